// The game's words in every language: reading PO catalogues, filling in placeholders, the
// device's locale names, every catalogue complete against the English template, every text
// the scenes show going through the catalogues, the runner's `lang` and the title's chooser.
#include "game/content/words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/save_lock.h"
#include "engine/advert.h"
#include "engine/catalogue.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/scenes.h"
#include "game/services/save_code.h"
#include "game/session.h"
#include "platform/common/store_words.h"
#include "platform/headless/runner.h"

namespace {

namespace words = game::words;
using hw::Catalogue;
using ::testing::HasSubstr;

// ---------------------------------------------------------------- reading a catalogue

constexpr std::string_view kSample = R"po(# a translator's comment
msgid ""
msgstr ""
"Language: de\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"

#: game/main_scene.cpp
msgid "Next"
msgstr "Weiter"

#, c-format
msgid ""
"You've reached\n"
"Level %d!"
msgstr "Stufe %d\nerreicht!"

msgctxt "game name"
msgid "Heartwood"
msgstr "Herzholz-Spiel"

msgid "Heartwood"
msgstr "Kernholz"

msgid "Say \"hi\"\\\ttab"
msgstr "Sag \"hallo\"\\\tTab"

#, fuzzy
msgid "Close"
msgstr "Zu"

msgid "Cancel"
msgstr ""

msgid "One heart"
msgid_plural "%d hearts"
msgstr[0] "Ein Herz"
msgstr[1] "%d Herzen"
)po";

// The sample's blocks become entries in file order, with the header block kept apart: Next is
// entry 0, the two-line "You've reached" entry 1, Close entry 5, and the plural entry the eighth
// and last.
TEST(Catalogue, ReadsWhatTranslatorsToolsWrite) {
  std::vector<std::string> errors;
  const Catalogue c = Catalogue::parse(kSample, &errors);
  EXPECT_THAT(errors, ::testing::IsEmpty());
  EXPECT_EQ(c.header("Language"), "de");
  EXPECT_EQ(c.header("Plural-Forms"), "nplurals=2; plural=(n != 1);");
  // Where there is no usable translation, find gives back the id it was asked for. A plural entry
  // answers to its singular id with its first form.
  struct Case {
    std::string_view context, id, found;
  } cases[] = {
      {"", "Next", "Weiter"},
      {"", "You've reached\nLevel %d!", "Stufe %d\nerreicht!"},
      {"game name", "Heartwood", "Herzholz-Spiel"},
      {"", "Heartwood", "Kernholz"},
      {"", "Say \"hi\"\\\ttab", "Sag \"hallo\"\\\tTab"},
      {"", "Close", "Close"},    // fuzzy: not yet a translation
      {"", "Cancel", "Cancel"},  // empty: not yet translated
      {"", "One heart", "Ein Herz"},
      {"", "Not there", "Not there"},
      {"other", "Next", "Next"},  // a context of its own
  };
  for (const Case& k : cases) EXPECT_EQ(c.find(k.context, k.id), k.found) << k.id;
  // ASSERT rather than EXPECT, since the lines below index into the entries.
  ASSERT_EQ(c.entries().size(), 8u);
  EXPECT_TRUE(c.entries()[1].cFormat);
  EXPECT_FALSE(c.entries()[0].cFormat);
  EXPECT_TRUE(c.entries()[5].fuzzy);
}

TEST(Catalogue, SaysWhichLineItCannotRead) {
  struct Case {
    std::string_view po;
    std::string_view error;
  } cases[] = {
      {"msgid \"a\"\nmsgstr \"b\"\nmsgid \"a\"\nmsgstr \"c\"\n", "line 3: msgid given twice"},
      {"msgid \"a\"\nmsgstr \"b\nmsgid \"c\"\nmsgstr \"d\"\n", "line 2: cannot read the line"},
      {"msgid \"a\"\nmsgstr \"b\"\n\"stray\"\n", ""},
      {"\"stray\"\nmsgid \"a\"\nmsgstr \"b\"\n", "line 1: a string outside any entry"},
      {"msgid \"a\"\nmsgid \"b\"\nmsgstr \"c\"\n", "line 1: msgid without msgstr"},
      {"msgid \"a\\q\"\nmsgstr \"b\"\n", "line 1: cannot read the line"},
      {"msgfoo \"a\"\n", "line 1: unknown keyword msgfoo"},
  };
  for (const Case& k : cases) {
    std::vector<std::string> errors;
    Catalogue::parse(k.po, &errors);
    // The expected error only has to be among those reported, because one broken line can make the
    // reader stumble over the lines after it.
    if (k.error.empty())
      EXPECT_THAT(errors, ::testing::IsEmpty()) << k.po;  // a continued msgstr
    else
      EXPECT_THAT(errors, ::testing::Contains(std::string(k.error))) << k.po;
  }
}

// Values are used up from left to right, whatever the placeholder's letter. The kinds are the
// letters after each single %, so "%s and %d" gives "sd", while "%%" and a % at the very end give
// nothing. The catalogue check below compares translations by these kinds.
TEST(Catalogue, FillsPlaceholdersInOrderAndNothingElse) {
  struct Case {
    std::string_view pattern;
    std::vector<std::string> values;
    std::string_view filled, kinds;
  } cases[] = {
      {"Level %d!", {"2"}, "Level 2!", "d"},
      {"%s and %d", {"a", "3"}, "a and 3", "sd"},
      {"100%% of %d", {"7"}, "100% of 7", "d"},
      {"%d %d", {"1"}, "1 %d", "dd"},       // a missing value leaves the placeholder
      {"%n %x %", {"1"}, "%n %x %", "nx"},  // nothing but %d and %s is filled
  };
  for (const Case& k : cases) {
    EXPECT_EQ(hw::fillIn(k.pattern, k.values), k.filled) << k.pattern;
    EXPECT_EQ(hw::placeholders(k.pattern), k.kinds) << k.pattern;
  }
}

// The interesting Slavic cases are the teens. 112 ends in 2, but 112%100 is 12, neither below 10
// nor at least 20, so it takes form 2. 21 ends in 1 and 21%100 is not 11, so it takes form 0. A
// formula that cannot be worked out, by an unclosed bracket, a division by zero or a missing
// "plural=", gives -1.
TEST(Catalogue, CountsInEachLanguagesOwnForms) {
  constexpr std::string_view kSlavic =
      "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
      "n%100>=20) ? 1 : 2);";
  struct Case {
    std::string_view formula;
    long n;
    int form;
  } cases[] = {
      {kSlavic, 1, 0},
      {kSlavic, 2, 1},
      {kSlavic, 5, 2},
      {kSlavic, 11, 2},
      {kSlavic, 21, 0},
      {kSlavic, 112, 2},
      {kSlavic, 0, 2},
      {"nplurals=2; plural=(n > 1);", 0, 0},
      {"nplurals=2; plural=(n > 1);", 2, 1},
      {"nplurals=2; plural=(n != 1);", 0, 1},
      {"nplurals=1; plural=0;", 7, 0},
      {"nplurals=2; plural=(n != 1;", 1, -1},
      {"nplurals=2; plural=n/0;", 1, -1},
      {"nplurals=2;", 1, -1},
  };
  for (const Case& k : cases)
    EXPECT_EQ(hw::pluralForm(k.formula, k.n), k.form) << k.formula << " " << k.n;

  // From here the real catalogues are counted with. 250 ends in 0 and so takes the form for many,
  // and English uses its plural for 0 as well as for 2 and up. The language is shared by the whole
  // program, hence the return to English before the test ends.
  ASSERT_TRUE(words::use("ru"));
  EXPECT_EQ(words::trCount("%d heart", "%d hearts", 1), "1 сердечко");
  EXPECT_EQ(words::trCount("%d heart", "%d hearts", 3), "3 сердечка");
  EXPECT_EQ(words::trCount("%d heart", "%d hearts", 250), "250 сердечек");
  ASSERT_TRUE(words::use("en"));
  EXPECT_EQ(words::trCount("%d heart", "%d hearts", 1), "1 heart");
  EXPECT_EQ(words::trCount("%d heart", "%d hearts", 0), "0 hearts");
}

// A bad catalogue's formula is refused, never a crash: nesting past a small depth, numbers past
// 32 bits and arithmetic that would overflow.
TEST(Catalogue, APluralFormulaPastItsBoundsIsRefused) {
  // Builds "plural=" with n wrapped depth times. With "!" and no closing part, ten of them on n=3
  // cancel out in pairs to 1.
  auto nested = [](int depth, std::string_view open, std::string_view close) {
    std::string f = "plural=";
    for (int i = 0; i < depth; ++i) f += open;
    f += "n";
    for (int i = 0; i < depth; ++i) f += close;
    return f;
  };
  // Each further "?:" sits in the else part of the one before, so a chain nests as brackets do.
  // Cut before "n==20?" it has 20 conditions and must work; the full 40 are refused even for n=7,
  // though the eighth condition would already have answered.
  std::string chain = "plural=";  // n==1?1:n==2?2:... right to left
  for (int i = 0; i < 40; ++i) chain += "n==" + std::to_string(i) + "?" + std::to_string(i) + ":";
  chain += "0";
  // The number limit is tried on both sides: 4294967295 is the largest 32-bit value and is read,
  // one more is refused. Products are watched too, as 4294967295 squared is about 1.8e19, past the
  // 9.2e18 a signed 64-bit number holds. The form itself must fit an int, so 2147483647 comes back
  // and 2147483648 gives -1.
  struct Case {
    std::string formula;
    long n;
    int form;
  } cases[] = {
      {nested(10, "(", ")"), 3, 3},
      {nested(100000, "(", ")"), 3, -1},
      {nested(10, "!", ""), 3, 1},
      {nested(100000, "!", ""), 3, -1},
      {chain.substr(0, chain.find("n==20?")) + "0", 7, 7},
      {chain, 7, -1},
      {"plural=n<4294967295", 3, 1},
      {"plural=n<4294967296", 3, -1},
      {"plural=99999999999999999999999 > n", 3, -1},
      {"plural=4294967295*4294967295*4294967295 > n", 3, -1},
      {"plural=0-4294967295*4294967295-4294967295*4294967295*2 > n", 3, -1},
      {"plural=n*2147483647", 1, 2147483647},
      {"plural=n*2147483648", 1, -1},
  };
  // The formula is cut to 60 characters in the message, since the deepest ones here run to over a
  // hundred thousand.
  for (const Case& k : cases)
    EXPECT_EQ(hw::pluralForm(k.formula, k.n), k.form) << k.formula.substr(0, 60) << " " << k.n;
}

// The language part decides, and region, script and encoding do not stand in the way: pt_PT gets
// pt_BR and zh_TW gets zh_CN, the one variant there is of each. That part has to match whole, so
// "english" is not taken for "en".
TEST(Words, LocaleNamesPickTheLanguage) {
  struct Case {
    std::string_view locale, code;
  } cases[] = {
      {"de_DE.UTF-8", "de"},
      {"de-AT", "de"},
      {"pt-BR", "pt_BR"},
      {"pt_PT", "pt_BR"},
      {"zh-Hans-CN", "zh_CN"},
      {"zh_TW", "zh_CN"},
      {"ja", "ja"},
      {"ko-KR", "ko"},
      {"sr_RS@latin", ""},
      {"uk_UA.UTF-8", "uk"},
      {"C", ""},
      {"POSIX", ""},
      {"", ""},
      {"en-GB", "en"},
      {"english", ""},
      {"vi_VN", "vi"},
  };
  for (const Case& k : cases) {
    // A null pointer means that no language fits, which the table writes as an empty code.
    const words::Language* l = words::fromLocale(k.locale);
    EXPECT_EQ(l ? l->code : "", k.code) << k.locale;
  }
  // The list is in order of preference and its first language with a catalogue wins: nl has none,
  // so fr is taken ahead of de. When nothing in the list fits, the answer is English and not an
  // empty result.
  const std::vector<std::string> browser = {"nl-NL", "fr-CA", "de"};
  EXPECT_EQ(words::fromLocales(browser).code, "fr");
  EXPECT_EQ(words::fromLocales(std::vector<std::string>{"nl"}).code, "en");
}

// ---------------------------------------------------------------- complete catalogues

// What is wrong with a language's catalogue against the template, one line a problem.
std::vector<std::string> problems(std::string_view code, std::string_view po) {
  std::vector<std::string> found;
  std::vector<std::string> errors;
  // The reader's own errors are passed on as problems, which covers entries given twice, so the
  // search below need not look for them.
  const Catalogue lang = Catalogue::parse(po, &errors);
  for (const std::string& e : errors) found.push_back(e);
  if (lang.header("Language") != code)
    found.push_back("its Language is " + lang.header("Language"));
  // The English catalogue serves as the template that the others are measured against.
  const Catalogue& english = words::catalogue("en");
  for (const Catalogue::Entry& t : english.entries()) {
    // The entries are searched by hand because find answers a missing entry with its id, which
    // would hide the difference between a missing and a translated one. The context must match
    // too, as one id may stand under several.
    const Catalogue::Entry* e = nullptr;
    for (const Catalogue::Entry& l : lang.entries())
      if (l.context == t.context && l.id == t.id) e = &l;
    const std::string name = "\"" + t.id.substr(0, 30) + "\"";
    if (!e) {
      found.push_back(name + " is missing");
    } else if (e->text.empty()) {
      // The reader leaves the text of a fuzzy entry empty, so both cases arrive here and the flag
      // tells them apart.
      found.push_back(name + (e->fuzzy ? " is fuzzy" : " is empty"));
    } else if (!t.plural.empty()) {
      // Every form the language counts with, each keeping the English's placeholders.
      const std::string rule = lang.header("Plural-Forms");
      const size_t at = rule.find("nplurals=");
      // The count starts after the nine characters of "nplurals=", and stoul stops at the
      // semicolon. A header without it counts as 0 forms, so an entry that has forms is reported.
      const size_t forms = at == std::string::npos ? 0 : std::stoul(rule.substr(at + 9));
      // Trying the formula on one number, 5, is enough to catch one that cannot be read, as
      // pluralForm then gives -1.
      if (e->forms.size() != forms || hw::pluralForm(rule, 5) < 0)
        found.push_back(name + " has " + std::to_string(e->forms.size()) + " forms, not " +
                        std::to_string(forms));
      // The forms are all held against the English plural, so the form for one must carry its %d
      // as well.
      for (const std::string& form : e->forms)
        if (form.empty() || hw::placeholders(form) != hw::placeholders(t.plural))
          found.push_back(name + " has a form \"" + form + "\"");
    } else if (hw::placeholders(e->text) != hw::placeholders(t.id) || e->cFormat != t.cFormat) {
      // Kinds are compared in order, since values are filled in from left to right: "%d %s" in
      // place of "%s %d" is a problem, not a free choice of word order.
      found.push_back(name + " has other placeholders");
    }
  }
  // The other direction: entries the template does not have. When find knows no such entry it
  // returns a view of the very id passed in, so equal data pointers mark a candidate, and the
  // search by context and id settles it.
  for (const Catalogue::Entry& l : lang.entries())
    if (english.find(l.context, l.id).data() == l.id.data() &&
        std::none_of(
            english.entries().begin(), english.entries().end(),
            [&](const Catalogue::Entry& t) { return t.context == l.context && t.id == l.id; }))
      found.push_back("\"" + l.id.substr(0, 30) + "\" is not in the template");
  return found;
}

// The checker itself, on a catalogue broken each way it must catch.
TEST(Catalogues, TheCheckFindsWhatIsMissingEmptyOrMisformatted) {
  std::string po =
      "msgid \"\"\nmsgstr \"Language: de\\n\"\n\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n";
  const Catalogue& english = words::catalogue("en");
  ASSERT_GT(english.entries().size(), 100u);
  // A catalogue that must pass: the template written out again as PO, each entry translated by its
  // own English. The cases below each spoil one place in it.
  std::string full = po;
  for (const Catalogue::Entry& t : english.entries()) {
    std::string id;
    // Newlines and quotes are escaped again, because the ids come from the reader already
    // unescaped and would otherwise break the lines of the PO text.
    for (const char c : t.id)
      id += c == '\n' ? std::string("\\n") : c == '"' ? std::string("\\\"") : std::string(1, c);
    if (t.cFormat) full += "#, c-format\n";
    if (!t.context.empty()) full += "msgctxt \"" + t.context + "\"\n";
    if (t.plural.empty())
      full += "msgid \"" + id + "\"\nmsgstr \"" + id + "\"\n\n";
    else
      full += "msgid \"" + id + "\"\nmsgid_plural \"" + t.plural + "\"\nmsgstr[0] \"" + id +
              "\"\nmsgstr[1] \"" + t.plural + "\"\n\n";
  }
  // The unspoiled text must have no problems, or a problem found below could have been there
  // before the change.
  EXPECT_THAT(problems("de", full), ::testing::IsEmpty());

  // Each case replaces the first place where "from" stands. Dropping the second "%d hearts" form,
  // for example, leaves one form where the header promises two, which gives "has 1 forms, not 2".
  struct Case {
    std::string from, to, problem;
  } cases[] = {
      {"msgid \"Play\"\nmsgstr \"Play\"\n", "", "\"Play\" is missing"},
      {"msgid \"Play\"\nmsgstr \"Play\"\n", "msgid \"Play\"\nmsgstr \"\"\n", "\"Play\" is empty"},
      {"msgid \"Play\"\nmsgstr \"Play\"\n", "#, fuzzy\nmsgid \"Play\"\nmsgstr \"Play\"\n",
       "\"Play\" is fuzzy"},
      {"msgid \"Version %s\"\nmsgstr \"Version %s\"\n",
       "msgid \"Version %s\"\nmsgstr \"Version\"\n", "\"Version %s\" has other placeholders"},
      {"Language: de", "Language: fr", "its Language is fr"},
      {"msgstr[1] \"%d hearts\"\n", "", "\"%d heart\" has 1 forms, not 2"},
      {"msgstr[1] \"%d hearts\"", "msgstr[1] \"hearts\"", "\"%d heart\" has a form \"hearts\""},
      {"msgid \"Play\"\nmsgstr \"Play\"\n",
       "msgid \"Play\"\nmsgstr \"Play\"\nmsgid \"Plya\"\nmsgstr \"x\"\n",
       "\"Plya\" is not in the template"},
  };
  for (const Case& k : cases) {
    std::string broken = full;
    const size_t at = broken.find(k.from);
    // If the template's wording changes, the case stops here instead of checking a catalogue that
    // was never broken.
    ASSERT_NE(at, std::string::npos) << k.from;
    broken.replace(at, k.from.size(), k.to);
    EXPECT_THAT(problems("de", broken), ::testing::Contains(k.problem)) << k.problem;
  }
}

class EveryCatalogue : public ::testing::TestWithParam<std::string_view> {};

TEST_P(EveryCatalogue, IsCompleteAgainstTheTemplate) {
  const std::string_view po = words::poText(GetParam());
  // A language listed without its PO text is caught here, with a clearer message than a missing
  // line for every entry.
  ASSERT_FALSE(po.empty()) << "po/" << GetParam() << ".po is missing";
  EXPECT_THAT(problems(GetParam(), po), ::testing::IsEmpty());
}

// English is left out because it is the template itself. A language added to words::languages()
// gets its test with no change here.
std::vector<std::string_view> translated() {
  std::vector<std::string_view> codes;
  for (const words::Language& l : words::languages())
    if (l.code != "en") codes.push_back(l.code);
  return codes;
}
// The code becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores, so "pt_BR" fits and "pt-BR" would not.
INSTANTIATE_TEST_SUITE_P(Languages, EveryCatalogue, ::testing::ValuesIn(translated()),
                         [](const auto& info) { return std::string(info.param); });

// ---------------------------------------------------------------- the words the player reads

// Every label's words in both scenes, as built in the language spoken.
std::vector<std::pair<std::string, std::string>> labels(bool developer) {
  // The labels get their words while loadScene builds each scene, so the language has to be chosen
  // before this function is called. The result keeps the order of the visit and repeated names,
  // which lets two languages be compared index by index.
  hw::MemoryPreferenceStore store;
  hw::Engine engine(store);
  game::registerScenes(engine, {.developer = developer});
  std::vector<std::pair<std::string, std::string>> found;
  for (const int scene : {game::kTitleScene, game::kMainScene}) {
    engine.loadScene(scene);
    engine.scene()->root().visit([&](hw::SceneObject& o) {
      if (o.label() && !o.label()->text().empty()) found.emplace_back(o.name(), o.label()->text());
    });
  }
  return found;
}

// Compares the whole text with the ids alone, leaving aside the context, so a text with a number
// already filled in does not match its pattern.
bool isTemplateText(std::string_view text) {
  for (const Catalogue::Entry& t : words::catalogue("en").entries())
    if (t.id == text) return true;
  return false;
}

// In English every text is the template's own words (or figures, which no language changes);
// in another language each of those is its translation.
TEST(Words, EveryTextOfTheScenesComesFromTheCatalogue) {
  // "Lv 3", "+10", "120": an optional "Lv ", an optional "+", then digits.
  const auto figures = [](std::string_view t) {
    // "Lv 3" loses its "Lv " and "+10" its "+", and what remains must be digits only. "Lv " with
    // nothing after it is not a figure, thanks to the check for an empty rest.
    if (t.substr(0, 3) == "Lv ") t.remove_prefix(3);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const auto english = labels(false);
  // Guards against scenes that come up nearly empty, with which the loops below would pass without
  // checking much.
  ASSERT_GT(english.size(), 60u);
  std::set<std::string> wordy;
  for (const auto& [name, text] : english) {
    if (figures(text)) continue;
    // The name is noted before the exceptions, so InfoTxt, which is excused from matching a single
    // entry, must still differ in German.
    wordy.insert(name);
    if (name.rfind("BtnLanguage", 0) == 0) continue;  // the languages' own names
    if (name == "BtnTempClearAllData") continue;      // a developer's control, in English
    if (name == "InfoTxt") continue;                  // made of three entries
    EXPECT_TRUE(isTemplateText(text)) << name << " \"" << text << "\" is not in po/heartwood.pot";
  }
  ASSERT_TRUE(words::use("de"));
  const auto german = labels(false);
  // English comes back before the assertion, which could end the test early and leave German to
  // the tests after it.
  words::use("en");
  // With equal counts, index i is taken to be the same label in both lists; without that the
  // comparison would mean nothing.
  ASSERT_EQ(german.size(), english.size());
  for (size_t i = 0; i < english.size(); ++i) {
    const std::string& name = english[i].first;
    if (name.rfind("BtnLanguage", 0) == 0 || name == "BtnTempClearAllData") continue;
    if (!wordy.count(name)) {
      // A label that held only figures in English must be the same in German, while a wordy one
      // must differ, so a German text that equals the English fails even where it is the right
      // word.
      EXPECT_EQ(german[i].second, english[i].second) << name << " is a figure";
    } else {
      EXPECT_NE(german[i].second, english[i].second) << english[i].first << " is not translated";
    }
  }
}

TEST(Words, TheNoticesOfTheSavedGameAreInTheTemplate) {
  for (const hw::StoreHolds holds : {hw::StoreHolds::Progress, hw::StoreHolds::SoundSetting})
    for (const hw::StoreTrouble trouble : hw::kStoreTroubles)
      EXPECT_TRUE(isTemplateText(hw::playerLine(holds, trouble))) << hw::playerLine(holds, trouble);
  EXPECT_TRUE(isTemplateText(app::kNotKeptOut)) << app::kNotKeptOut;
  // What the page says of a code it cannot read: each sentence is the catalogue's, and the one
  // naming a sign is its pattern filled.
  const std::vector<std::string> codes = {"",
                                          std::string(5000, 'A'),
                                          "ABC",
                                          "HW1-ABCD-EFGH",
                                          "\x01\x02",
                                          "#### ####",
                                          game::sealCode({0, 0, 0, 0, 0, 0}),
                                          game::encodeSaveCode({.level = -5}),
                                          game::encodeSaveCode({.hearts = -5})};
  for (const std::string& code : codes) {
    const game::CodeReading r = game::readSaveCode(code);
    // A code that does read as a game has no complaint to check.
    if (r.game) continue;
    EXPECT_TRUE(isTemplateText(std::string(r.pattern))) << r.pattern;
    // Without an offending sign the problem is the pattern as it stands. With one, the pattern is
    // the catalogue's entry and the problem has the sign filled in, so only the pattern can be
    // looked up.
    if (r.sign.empty())
      EXPECT_EQ(r.problem, r.pattern);
    else
      EXPECT_EQ(r.problem, "The code has \"" + r.sign +
                               "\" in it, which no code has: check it letter by letter.");
  }
}

// ---------------------------------------------------------------- lang and the chooser

struct Played {
  int status;
  std::string trace, errors;
};
// The store is the caller's and outlives the play, so a test can look at what the script saved,
// and values set by one script are still there for the next.
Played play(const std::string& script, hw::PreferenceStore& store) {
  hw::LocalAdvert advert;
  game::Session session(store, game::scriptStart(advert));
  std::istringstream in(script);
  std::ostringstream trace, errors;
  const int status = headless::runScript(in, "test", session.engine(), advert, trace, errors);
  return {status, trace.str(), errors.str()};
}

TEST(Lang, AScriptSpeaksEnglishUntilItSaysOtherwise) {
  hw::MemoryPreferenceStore store;
  struct Case {
    std::string script;
    int status;
    std::string_view error;
  } cases[] = {
      {"load 0\nexpect text BtnPlay \"Play\"\n", 0, ""},
      {"lang ja\nload 0\nexpect text BtnPlay \"あそぶ\"\nexpect text BtnLanguage \"日本語\"\n", 0,
       ""},
      // The level's notice: the same number, in the language's own sentence.
      {"lang de\npref afterTuto 1\npref Level 1\npref Heart 100\nload 1\npress BtnUpgrade\n"
       "frames 2\nexpect text textLvAlarm \"Du hast Stufe 2\\nerreicht!\"\n"
       "expect text stageLvTxt \"Lv 2\"\nexpect text UpgradeHeartNum \"200\"\n",
       0, ""},
      {"lang xx\n", 2, "line 1: no language xx"},
      {"lang\n", 2, "line 1: missing language code"},
  };
  for (const Case& k : cases) {
    // Russian is set before each script on purpose: the first case finds "Play" only if a script
    // starts in English whatever was spoken before, and the check at the end sees that Russian
    // returns, also after a script that fails with status 2.
    ASSERT_TRUE(words::use("ru"));
    const Played p = play(k.script, store);
    EXPECT_EQ(p.status, k.status) << k.script << p.errors;
    if (!k.error.empty()) {
      EXPECT_THAT(p.errors, HasSubstr(std::string(k.error)));
    }
    EXPECT_EQ(words::current().code, "ru") << "the language spoken before comes back";
  }
  words::use("en");
}

// The chooser on the title's info popup: a pick speaks the language at once, with the popup
// open again, and tells whoever keeps the settings; back closes the list before the popup.
TEST(Chooser, APickRebuildsTheTitleInThatLanguageAndIsTold) {
  hw::MemoryPreferenceStore store;
  std::vector<std::string> told;
  // The callback holds a reference to the local list, so it has to be taken off again before this
  // test returns.
  words::onChosen([&](const words::Language& l) { told.emplace_back(l.code); });
  // The frame after the first pick gives the title time to be rebuilt, and only then are the
  // Russian texts and the reopened popup checked. The second pick is Russian again: it closes the
  // list but must not be told, so the list of codes ends up with one "ru".
  const Played p = play(
      "load 0\npress BtnOpenInfoPopup\npress BtnLanguage\nexpect active LanguageList yes\n"
      "press BtnLanguage_ru\nframes 1\n"
      "expect text BtnPlay \"Играть\"\nexpect active InfoPopup yes\n"
      "expect active LanguageList no\nexpect text BtnLanguage \"Русский\"\n"
      "expect text LanguageLabel \"Язык\"\n"
      "press BtnLanguage\npress BtnLanguage_ru\nexpect active LanguageList no\n",
      store);
  words::onChosen({});
  words::use("en");
  EXPECT_EQ(p.status, 0) << p.errors;
  EXPECT_EQ(told, std::vector<std::string>{"ru"}) << "the language already spoken is no news";
  EXPECT_THAT(p.trace, HasSubstr("scene 0"));
  EXPECT_EQ(store.getInt("language"), 0) << "nothing of it goes into the saved game";

  hw::LocalAdvert advert;
  game::Session session(store, {.adverts = &advert});
  // One frame is run first, so that the session has its title scene before objects are looked up
  // in it.
  session.engine().runFrame(1.0 / 60);
  session.engine().scene()->find("InfoPopup")->setActive(true);
  session.engine().scene()->find("LanguageList")->setActive(true);
  // With both open, one step back closes the list and leaves the popup for the next.
  session.back();
  EXPECT_FALSE(session.engine().scene()->find("LanguageList")->activeSelf());
  EXPECT_TRUE(session.engine().scene()->find("InfoPopup")->activeSelf());
}

}  // namespace
