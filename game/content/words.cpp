/*
 * Picks the language the game speaks and turns English words into it. g_current is the shared
 * state: use and choose set it, and tr, trIn, trFill and trCount read it at every call, so a
 * change shows in the next words asked for. English comes back as given; for another language the
 * embedded PO text is parsed on first use and kept.
 */
#include "game/content/words.h"

#include <array>
#include <cctype>
#include <map>

#include "game/content/embedded_po.h"

namespace game::words {

namespace {

// The first entry is both the starting language and the fallback of fromLocales, so English must
// stay in front. A code has to equal its catalogue's code in kEmbeddedPo, or poText finds nothing.
constexpr std::array<Language, 15> kLanguages{{
    {1, "en", "English", false},
    {2, "es", "Español", false},
    {3, "pt_BR", "Português (Brasil)", false},
    {4, "fr", "Français", false},
    {5, "de", "Deutsch", false},
    {6, "it", "Italiano", false},
    {7, "pl", "Polski", false},
    {8, "tr", "Türkçe", false},
    {9, "ru", "Русский", false},
    {10, "uk", "Українська", false},
    {11, "id", "Bahasa Indonesia", false},
    {12, "vi", "Tiếng Việt", false},
    {13, "ja", "日本語", true},
    {14, "ko", "한국어", true},
    {15, "zh_CN", "简体中文", true},
}};

const Language* g_current = &kLanguages[0];
std::function<void(const Language&)> g_listener;

// std::tolower is undefined for a negative char, hence the cast to unsigned char first.
std::string lower(std::string_view s) {
  std::string out;
  for (const char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::span<const Language> languages() {
  return kLanguages;
}

const Language* byCode(std::string_view code) {
  for (const Language& l : kLanguages)
    if (l.code == code) return &l;
  return nullptr;
}

const Language* byId(int id) {
  for (const Language& l : kLanguages)
    if (l.id == id) return &l;
  return nullptr;
}

// "de-AT.UTF-8" is cut to "de-AT", becomes "de_at" and finds "de"; "C" and "POSIX" fail the length
// test and give null.
const Language* fromLocale(std::string_view locale) {
  // "ll_CC.charset@modifier" or a web tag "ll-Script-CC": the language, then what follows it.
  locale = locale.substr(0, locale.find_first_of(".@"));
  std::string tag = lower(locale);
  for (char& c : tag)
    if (c == '-') c = '_';
  const std::string lang = tag.substr(0, tag.find('_'));
  // Portuguese and Chinese have one catalogue each: Brazil's, and the simplified characters.
  if (lang == "pt") return byCode("pt_BR");
  if (lang == "zh") return byCode("zh_CN");
  if (lang.size() < 2 || lang.size() > 3) return nullptr;
  return byCode(lang);
}

const Language& fromLocales(std::span<const std::string> locales) {
  for (const std::string& l : locales)
    if (const Language* found = fromLocale(l)) return *found;
  return kLanguages[0];
}

const Language& current() {
  return *g_current;
}

// Unlike choose, changes the language without calling the listener; an unknown code leaves it as
// it was.
bool use(std::string_view code) {
  const Language* l = byCode(code);
  if (!l) return false;
  g_current = l;
  return true;
}

std::string_view poText(std::string_view code) {
  const std::string_view file = code == "en" ? std::string_view{} : code;
  for (size_t i = 0; i < kEmbeddedPoCount; ++i)
    if (kEmbeddedPo[i].code == file) return kEmbeddedPo[i].text;
  return {};
}

const hw::Catalogue& catalogue(std::string_view code) {
  // A map's entries do not move when others are added, so references returned earlier stay good.
  static std::map<std::string, hw::Catalogue, std::less<>> read;
  if (auto it = read.find(code); it != read.end()) return it->second;
  return read.emplace(std::string(code), hw::Catalogue::parse(poText(code))).first->second;
}

std::string_view tr(std::string_view english) {
  return trIn({}, english);
}

std::string_view trIn(std::string_view context, std::string_view english) {
  if (g_current->code == "en") return english;
  return catalogue(g_current->code).find(context, english);
}

std::string trFill(std::string_view english, const std::vector<std::string>& values) {
  return hw::fillIn(tr(english), values);
}

std::string trCount(std::string_view one, std::string_view many, long n) {
  const std::string_view pattern = g_current->code == "en"
                                       ? (n == 1 ? one : many)
                                       : catalogue(g_current->code).findPlural({}, one, many, n);
  return hw::fillIn(pattern, {std::to_string(n)});
}

// Keeps the address, so the language must outlive its use, as the entries of languages() do. The
// listener runs after the change, so words it asks for are already in the new language.
void choose(const Language& language) {
  g_current = &language;
  if (g_listener) g_listener(language);
}

void onChosen(std::function<void(const Language&)> listener) {
  g_listener = std::move(listener);
}

}  // namespace game::words
