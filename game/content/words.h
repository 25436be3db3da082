// The languages the game speaks and the one it speaks now. Every text a player reads goes
// through `tr` with its English words; English is the source, and each other language is a
// gettext catalogue in po/ (po/heartwood.pot the template), carried inside the build.
//
//   - The language is the device's at start (the front end asks `fromLocale` with the
//     browser's or the system's locale names), unless the player chose one in the title's
//     info popup, which the front end remembers with its own settings, never in the saved game.
//   - Texts are looked up as they are put on the screen: a scene built after `use` speaks the
//     new language. The chooser rebuilds the title for that reason.
//   - What the game's design fixes as figures stays as it is in every language: the "Lv N"
//     label, the cost and heart numbers, the log lines and the saved keys never come here.
//   - A missing or empty translation shows the English; the catalogue test keeps that from
//     shipping.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/catalogue.h"

namespace game::words {

struct Language {
  int id;                 // what the desktop's settings keep; never renumbered
  std::string_view code;  // the PO file's name: "de", "pt_BR", ...
  std::string_view name;  // in the language itself, as the chooser shows it
  bool cjk;               // drawn with a font that covers Chinese, Japanese and Korean
};

// Every language, English first, in the chooser's order.
std::span<const Language> languages();
const Language* byCode(std::string_view code);
const Language* byId(int id);
// The language a locale name asks for ("de_DE.UTF-8", "pt-BR", "zh-Hans-CN", "ja"), or null
// for one the game does not speak ("C", "nl_NL", "").
const Language* fromLocale(std::string_view locale);
// The first of `locales` the game speaks, else English.
const Language& fromLocales(std::span<const std::string> locales);

const Language& current();
// Speaks `code` from now on; false (and no change) for a code the game does not know.
bool use(std::string_view code);

// The current language's words for `english`, in `context` where one English text needs two
// translations.
std::string_view tr(std::string_view english);
std::string_view trIn(std::string_view context, std::string_view english);
// A text with placeholders (%d, %s) filled in order, after it is translated.
std::string trFill(std::string_view english, const std::vector<std::string>& values);
// A count in words, "%d heart" for one and "%d hearts" for many in English, in the form the
// language gives that number, with the number filled in.
std::string trCount(std::string_view one, std::string_view many, long n);

// A language's catalogue (the template for English), read once from what the build carries.
const hw::Catalogue& catalogue(std::string_view code);
// The template's and a language's PO text as carried; empty for a code without a file.
std::string_view poText(std::string_view code);

// The player chose a language in the chooser: it is used, and whoever remembers settings
// (the front end) hears of it. One listener; an empty one forgets it.
void choose(const Language& language);
void onChosen(std::function<void(const Language&)> listener);

}  // namespace game::words
