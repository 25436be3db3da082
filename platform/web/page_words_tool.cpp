// Prints the page's words and languages (page_words.h) from the catalogues the game carries.
// The web build makes it a program for node, which the site maker runs.
#include <cstdio>
#include <vector>

#include "game/content/words.h"
#include "platform/web/page_words.h"

int main() {
  std::vector<hw::web::PageCatalogue> catalogues;
  for (const game::words::Language& l : game::words::languages())
    if (l.code != "en") catalogues.push_back({l.code, game::words::catalogue(l.code)});
  const std::string json = hw::web::pageWordsJson(catalogues);
  return std::fwrite(json.data(), 1, json.size(), stdout) == json.size() ? 0 : 1;
}
