// A message catalogue read from a gettext PO file: translations looked up by their English
// text (msgid), with a context (msgctxt) where the same English needs two translations.
//
// What is read: `msgctxt`, `msgid`, `msgstr`, each with continued string lines, the escapes
// \n \t \" \\, comments (skipped) and the `#,` flags line. A fuzzy entry counts as untranslated,
// as gettext's own tools treat it; so does an empty msgstr. A plural entry (`msgid_plural`,
// `msgstr[N]`) keeps every form, chosen by the header's Plural-Forms formula. The header entry
// (empty msgid) is kept apart.
//
// Lookup never fails: a text the catalogue lacks comes back as the English it was asked with.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

class Catalogue {
 public:
  struct Entry {
    std::string context;
    std::string id;
    std::string text;                // empty when untranslated; a plural entry's first form
    std::string plural;              // a plural entry's English for many, else empty
    std::vector<std::string> forms;  // a plural entry's translations, by the formula's number
    bool cFormat = false;            // flagged `c-format`: its %d and %s are filled in
    bool fuzzy = false;
    int line = 0;  // where its msgid stands, for messages about it
  };

  // Reads PO text. Lines it cannot read go to `errors` as "line N: why"; the rest is kept.
  static Catalogue parse(std::string_view po, std::vector<std::string>* errors = nullptr);

  // The translation of `id` in `context` (empty: none), or `id` itself.
  std::string_view find(std::string_view context, std::string_view id) const;
  std::string_view find(std::string_view id) const { return find({}, id); }
  // The form for `n` of a plural entry, or the English `one` (n == 1) or `many`.
  std::string_view findPlural(std::string_view context, std::string_view one, std::string_view many,
                              long n) const;

  // Every entry but the header, in file order.
  const std::vector<Entry>& entries() const { return entries_; }
  // The header's field `name` ("Language", "Plural-Forms", ...), or empty.
  std::string header(std::string_view name) const;

 private:
  std::vector<Entry> entries_;
  std::string header_;
  std::string pluralForms_;                           // the header's Plural-Forms, found once
  std::map<std::string, size_t, std::less<>> index_;  // context \x04 id -> entry
};

// The form number a Plural-Forms formula ("nplurals=3; plural=(n%10==1 ? 0 : ...);") gives
// for `n`: C's arithmetic and logic on n, numbers and parentheses. -1 for a formula it cannot
// read, one nested past a small depth, a number past 32 bits, or arithmetic past 64 bits.
int pluralForm(std::string_view formula, long n);

// Fills a pattern's placeholders in order: each %d or %s takes the next value; %% is one %.
// A placeholder past the last value is left as it stands. Never reads the pattern as anything
// else, so a translation cannot make it misbehave.
std::string fillIn(std::string_view pattern, const std::vector<std::string>& values);

// A pattern's placeholders in order ("dd", "s", ...), for checking a translation keeps them.
std::string placeholders(std::string_view pattern);

}  // namespace hw
