// The page's own words and languages, which the site maker writes into the page's script
// (shell/words.js) for the loading screen, shown before the game's module runs. Read by the
// game's own catalogue reader from the catalogues it carries (po/ stays their source):
//   {"words": {"de": {"Loading…": "Wird geladen…", ...}, ...},
//    "speaks": {"de": "de", "pt": "pt_BR", ...}}
// "words" holds every catalogue's entries in the context "page" that have a translation (a
// fuzzy one has none), plural entries apart (the page has no counts); "speaks" says which language
// a browser's language tag asks for by its first part, as words::fromLocale decides. Once the
// module runs the page asks it (hw_speak).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/catalogue.h"

namespace hw::web {

struct PageCatalogue {
  std::string_view code;  // "de", "pt_BR", ...
  const hw::Catalogue& catalogue;
};

// The JSON above, for these catalogues and the game's languages.
std::string pageWordsJson(std::span<const PageCatalogue> catalogues);

}  // namespace hw::web
