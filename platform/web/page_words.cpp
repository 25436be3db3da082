/*
 * Builds the JSON by appending to one string: first the catalogues' entries that pass the filter,
 * then the languages' tags as words::fromLocale resolves them. In both parts a separator starts
 * empty and turns into a comma once an item is written, so skipped entries and languages leave no
 * stray comma.
 */
#include "platform/web/page_words.h"

#include <cstdio>

#include "game/content/words.h"

namespace hw::web {

namespace {

// A JSON string: quotes, backslashes and control characters escaped, the rest as it is (UTF-8).
void quote(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

std::string pageWordsJson(std::span<const PageCatalogue> catalogues) {
  std::string out = "{\"words\":{";
  const char* between = "";
  for (const PageCatalogue& c : catalogues) {
    out += between;
    between = ",";
    quote(out, c.code);
    out += ":{";
    const char* next = "";
    for (const hw::Catalogue::Entry& e : c.catalogue.entries()) {
      if (e.context != "page" || e.text.empty() || e.fuzzy || !e.plural.empty()) continue;
      out += next;
      next = ",";
      quote(out, e.id);
      out += ':';
      quote(out, e.text);
    }
    out += '}';
  }
  out += "},\"speaks\":{";
  between = "";
  for (const game::words::Language& l : game::words::languages()) {
    // Without an underscore find gives npos and substr keeps the whole code: "pt_BR" gives "pt",
    // "de" stays "de".
    const std::string_view tag = l.code.substr(0, l.code.find('_'));
    const game::words::Language* asked = game::words::fromLocale(tag);
    if (!asked) continue;
    out += between;
    between = ",";
    quote(out, tag);
    out += ':';
    quote(out, asked->code);
  }
  out += "}}";
  return out;
}

}  // namespace hw::web
