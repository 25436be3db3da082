// The page's words and languages for its loading screen (platform/web/page_words.h): what the
// catalogue reader keeps of the "page" entries, written as JSON the page reads as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "platform/web/page_words.h"

namespace {

const char* const kPo = R"(msgid ""
msgstr "Language: xx\n"

msgctxt "page"
msgid "Sound on"
msgstr "Ton an"

#, fuzzy
msgctxt "page"
msgid "Sound off"
msgstr "Ton aus"

msgid "Play"
msgstr "Spielen"

msgctxt "page"
msgid "Loading…"
msgstr ""

msgctxt "page"
msgid "Say \"hi\""
msgstr "Sag \"hallo\"\n"
"\tdann \\ weiter"

msgctxt "page"
msgid "%d page"
msgid_plural "%d pages"
msgstr[0] "%d Seite"
msgstr[1] "%d Seiten"
)";

TEST(WebPageWords, KeepsTranslatedPageEntriesOnlyAndEscapesThemForJson) {
  const hw::Catalogue catalogue = hw::Catalogue::parse(kPo);
  const hw::Catalogue empty = hw::Catalogue::parse("");
  const std::vector<hw::web::PageCatalogue> catalogues{{"xx", catalogue}, {"yy", empty}};
  const std::string json = hw::web::pageWordsJson(catalogues);
  // Not fuzzy, not another context, not untranslated, not a plural: two entries.
  EXPECT_EQ(
      json.substr(0, json.find(",\"speaks\"")),
      R"({"words":{"xx":{"Sound on":"Ton an","Say \"hi\"":"Sag \"hallo\"\u000a\u0009dann \\ weiter"},"yy":{}})");
}

TEST(WebPageWords, SaysWhichLanguageABrowserTagAsksForAsTheGameDoes) {
  const std::string json = hw::web::pageWordsJson({});
  for (const char* pair : {R"("en":"en")", R"("de":"de")", R"("pt":"pt_BR")", R"("zh":"zh_CN")"})
    EXPECT_NE(json.find(pair), std::string::npos) << pair << " in " << json;
  EXPECT_EQ(json.find("pt_BR\":"), std::string::npos) << "a tag's first part only: " << json;
  EXPECT_EQ(json.back(), '}');
}

}  // namespace
