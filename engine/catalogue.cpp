/*
 * Turns the text of a gettext PO catalogue into entries and looks up translations in them, giving
 * back the source text where there is no translation to use. Parsing gathers one pending entry
 * line by line and files it when the next begins; an index maps context and id to its place in the
 * entry list. The header entry is kept apart, and its plural formula is worked out afresh for each
 * count asked about. Two helpers at the end fill in and list the percent placeholders of a
 * message.
 */
#include "engine/catalogue.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace hw {

namespace {

// The separator byte keeps pairs apart that would otherwise join alike: "ab" with "c" and "a" with
// "bc" get different keys. Filing and lookup must both build their keys here.
std::string key(std::string_view context, std::string_view id) {
  std::string k(context);
  k += '\x04';
  k += id;
  return k;
}

// The string between the first and last quote of a line, unescaped; none if it is no string.
std::optional<std::string> quoted(std::string_view s) {
  const size_t open = s.find('"');
  const size_t close = s.rfind('"');
  // A lone quote is found from both ends, so open equals close.
  if (open == std::string_view::npos || close == open) return std::nullopt;
  for (size_t i = 0; i < open; ++i)
    if (s[i] != ' ' && s[i] != '\t') return std::nullopt;
  for (size_t i = close + 1; i < s.size(); ++i)
    if (s[i] != ' ' && s[i] != '\t' && s[i] != '\r') return std::nullopt;
  std::string out;
  for (size_t i = open + 1; i < close; ++i) {
    char c = s[i];
    if (c == '"') return std::nullopt;  // a bare quote inside
    if (c == '\\') {
      // In "abc\" the last quote is the escaped one, so the backslash has nothing left to escape
      // before close.
      if (++i >= close) return std::nullopt;
      switch (s[i]) {
        case 'n':
          c = '\n';
          break;
        case 't':
          c = '\t';
          break;
        case '"':
          c = '"';
          break;
        case '\\':
          c = '\\';
          break;
        default:
          return std::nullopt;
      }
    }
    out += c;
  }
  return out;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

// An error does not stop the reading: it is noted if errors is given, and the entries that can be
// read are still filed.
Catalogue Catalogue::parse(std::string_view po, std::vector<std::string>* errors) {
  Catalogue c;
  auto fail = [&](int line, const std::string& why) {
    if (errors) errors->push_back("line " + std::to_string(line) + ": " + why);
  };

  // The flags tell an absent line from an empty string, since the header has an empty id and an
  // untranslated entry an empty text.
  struct Pending {
    Entry entry;
    bool hasId = false, hasText = false;
  } p;
  // Points into p, so it must be cleared whenever p is replaced. It is also cleared after a bad
  // keyword line, so that the strings continuing that line are not added to an earlier field.
  std::string* field = nullptr;  // where a continued string line goes
  std::string flags;

  // Files the pending entry, if it has an id, and clears everything for the next one.
  auto finish = [&] {
    if (p.hasId) {
      if (!p.hasText) {
        fail(p.entry.line, "msgid without msgstr");
      } else if (p.entry.id.empty() && p.entry.context.empty()) {
        c.header_ = p.entry.text;
      } else {
        p.entry.cFormat = flags.find("c-format") != std::string::npos;
        p.entry.fuzzy = flags.find("fuzzy") != std::string::npos;
        // Until now forms holds only msgstr[1] onwards, with msgstr[0] in text. Putting text in
        // front makes the position the form number: "heart" and {"hearts"} become {"heart",
        // "hearts"}.
        if (!p.entry.plural.empty()) p.entry.forms.insert(p.entry.forms.begin(), p.entry.text);
        // A fuzzy entry is filed without its translation: lookups fall back to the source text,
        // yet a second entry with the same key is still reported.
        if (p.entry.fuzzy) {
          p.entry.text.clear();
          p.entry.forms.clear();
        }
        std::string k = key(p.entry.context, p.entry.id);
        if (c.index_.count(k)) {
          fail(p.entry.line, "msgid given twice");
        } else {
          // The size before the push is the new entry's position. A position stays valid when the
          // vector grows, where a pointer would not.
          c.index_.emplace(std::move(k), c.entries_.size());
          c.entries_.push_back(std::move(p.entry));
        }
      }
    }
    p = Pending{};
    field = nullptr;
    flags.clear();
  };

  int number = 0;
  size_t at = 0;
  // With at equal to the size, one last empty line is read and skipped; at then passes the size
  // and the loop ends.
  while (at <= po.size()) {
    size_t end = po.find('\n', at);
    if (end == std::string_view::npos) end = po.size();
    std::string_view line = po.substr(at, end - at);
    at = end + 1;
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    size_t lead = 0;
    while (lead < line.size() && (line[lead] == ' ' || line[lead] == '\t')) ++lead;
    line.remove_prefix(lead);

    if (line.empty()) continue;
    if (line[0] == '#') {
      if (startsWith(line, "#,")) {
        // Flags stand above the entry they describe, so a complete entry must be filed first or it
        // would take the flags of the next.
        if (p.hasText) finish();
        flags += std::string(line.substr(2)) + ",";
      }
      continue;
    }
    if (line[0] == '"') {
      const auto s = quoted(line);
      if (!field || !s) {
        fail(number, field ? "cannot read the string" : "a string outside any entry");
        continue;
      }
      *field += *s;
      continue;
    }
    const size_t space = line.find_first_of(" \t");
    const std::string_view word = line.substr(0, space);
    const auto s = space == std::string_view::npos ? std::nullopt : quoted(line.substr(space));
    if (!s) {
      fail(number, "cannot read the line");
      field = nullptr;
      continue;
    }
    if (word == "msgctxt") {
      if (p.hasId) finish();
      p.entry.context = *s;
      field = &p.entry.context;
    } else if (word == "msgid") {
      // After a msgctxt no id is held yet, so the context just read survives; otherwise the
      // previous entry is filed and its context cleared.
      if (p.hasId) finish();
      p.entry.id = *s;
      p.entry.line = number;
      p.hasId = true;
      field = &p.entry.id;
    } else if (word == "msgid_plural") {
      p.entry.plural = *s;
      field = &p.entry.plural;
    } else if (startsWith(word, "msgstr[") && word != "msgstr[0]") {
      if (!p.hasText) {
        fail(number, "a plural form before msgstr[0]");
        field = nullptr;
        continue;
      }
      // The number in the brackets is not used: forms are stored in line order, so they must come
      // in ascending order.
      p.entry.forms.push_back(*s);
      field = &p.entry.forms.back();
    } else if (word == "msgstr" || word == "msgstr[0]") {
      if (!p.hasId) {
        fail(number, "msgstr without msgid");
        field = nullptr;
        continue;
      }
      p.entry.text = *s;
      p.hasText = true;
      field = &p.entry.text;
    } else {
      fail(number, "unknown keyword " + std::string(word));
      field = nullptr;
    }
  }
  // No keyword follows the last entry to file it, and the header may be that entry, so this comes
  // before the formula is fetched.
  finish();
  c.pluralForms_ = c.header("Plural-Forms");
  return c;
}

// The view returned points either into this catalogue or at the caller's own id, so it must not
// outlive either.
std::string_view Catalogue::find(std::string_view context, std::string_view id) const {
  auto it = index_.find(key(context, id));
  if (it == index_.end()) return id;
  const Entry& e = entries_[it->second];
  return e.text.empty() ? id : std::string_view(e.text);
}

// Only the singular is part of the key. With "plural=n != 1;" and n = 3 the formula gives 1, so
// forms[1] is returned. An unreadable formula (-1), a form number past the list or an empty form
// gives the source text.
std::string_view Catalogue::findPlural(std::string_view context, std::string_view one,
                                       std::string_view many, long n) const {
  auto it = index_.find(key(context, one));
  const std::string_view english = n == 1 ? one : many;
  if (it == index_.end()) return english;
  const Entry& e = entries_[it->second];
  const int form = pluralForm(pluralForms_, n);
  if (form < 0 || static_cast<size_t>(form) >= e.forms.size() || e.forms[form].empty())
    return english;
  return e.forms[static_cast<size_t>(form)];
}

namespace {

// A C expression on n, read by recursive descent, lowest precedence first. A catalogue's
// formula is a few levels deep with small numbers; anything nested past kDeepest, a number past
// 32 bits or arithmetic that leaves 64 bits is not read. Worked in 64 bits on every platform
// (a long is 32 on the web).
class Formula {
  // Ternary and unary each count a level, so a pair of parentheses costs two: fifteen nested pairs
  // around n are read, sixteen are not.
  static constexpr int kDeepest = 32;
  static constexpr int64_t kLargestNumber = 0xFFFFFFFF;

 public:
  Formula(std::string_view s, int64_t n) : s_(s), n_(n) {}
  // Succeeds only if the whole text was used up, so "n 1" fails. The value means nothing when this
  // returns false.
  bool read(int64_t& value) {
    value = ternary();
    space();
    return ok_ && at_ == s_.size();
  }

 private:
  void space() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t')) ++at_;
  }
  bool take(std::string_view op) {
    space();
    if (s_.substr(at_, op.size()) != op) return false;
    // "<" is not "<=", "=" never stands alone, "|" and "&" only doubled.
    if ((op == "<" || op == ">" || op == "!") && at_ + 1 < s_.size() && s_[at_ + 1] == '=')
      return false;
    at_ += op.size();
    return true;
  }
  // Counts one level of nesting for as long as it lives.
  struct Deeper {
    explicit Deeper(Formula& f) : f_(f) {
      if (++f_.depth_ > kDeepest) f_.ok_ = false;
    }
    ~Deeper() { --f_.depth_; }
    Deeper(const Deeper&) = delete;
    Deeper& operator=(const Deeper&) = delete;
    Formula& f_;
  };
  int64_t checked(bool overflowed, int64_t v) {
    if (overflowed) ok_ = false;
    return overflowed ? 0 : v;
  }

  // Both branches are always read, to move past them, so a division by zero in the branch not
  // chosen still fails the formula. Chains group to the right: for n = 2, "n==1 ? 0 : n==2 ? 1 :
  // 2" gives 1.
  int64_t ternary() {
    const Deeper deeper(*this);
    if (!ok_) return 0;
    const int64_t c = logicalOr();
    if (!take("?")) return c;
    const int64_t a = ternary();
    if (!take(":")) ok_ = false;
    const int64_t b = ternary();
    return c ? a : b;
  }
  int64_t logicalOr() {
    int64_t v = logicalAnd();
    while (take("||")) {
      // The right side is read before the values are combined; a short circuit would leave its
      // text unread.
      const int64_t r = logicalAnd();
      v = (v || r) ? 1 : 0;
    }
    return v;
  }
  int64_t logicalAnd() {
    int64_t v = equality();
    while (take("&&")) {
      const int64_t r = equality();
      v = (v && r) ? 1 : 0;
    }
    return v;
  }
  int64_t equality() {
    int64_t v = relation();
    for (;;) {
      if (take("=="))
        v = v == relation();
      else if (take("!="))
        v = v != relation();
      else
        return v;
    }
  }
  // Comparisons give 1 or 0 and group from the left: "3 > 2 > 1" becomes 1 > 1, which is 0.
  int64_t relation() {
    int64_t v = sum();
    for (;;) {
      if (take("<="))
        v = v <= sum();
      else if (take(">="))
        v = v >= sum();
      else if (take("<"))
        v = v < sum();
      else if (take(">"))
        v = v > sum();
      else
        return v;
    }
  }
  int64_t sum() {
    int64_t v = product();
    for (;;) {
      const bool plus = take("+");
      if (!plus && !take("-")) return v;
      const int64_t r = product();
      int64_t out = 0;
      const bool overflowed =
          plus ? __builtin_add_overflow(v, r, &out) : __builtin_sub_overflow(v, r, &out);
      v = checked(overflowed, out);
    }
  }
  int64_t product() {
    int64_t v = unary();
    for (;;) {
      if (take("*")) {
        const int64_t r = unary();
        int64_t out = 0;
        const bool overflowed = __builtin_mul_overflow(v, r, &out);
        v = checked(overflowed, out);
      } else if (take("/") || take("%")) {
        // The operator just taken is the last character passed; this must be looked at before
        // unary moves on.
        const bool modulo = s_[at_ - 1] == '%';
        const int64_t r = unary();
        // Both cases are undefined in C++: division by zero, and the lowest value by -1, whose
        // result does not fit.
        if (r == 0 || (r == -1 && v == std::numeric_limits<int64_t>::min())) {
          ok_ = false;
          return 0;
        }
        v = modulo ? v % r : v / r;
      } else {
        return v;
      }
    }
  }
  int64_t unary() {
    const Deeper deeper(*this);
    if (!ok_) return 0;
    if (take("!")) return !unary();
    if (take("(")) {
      const int64_t v = ternary();
      if (!take(")")) ok_ = false;
      return v;
    }
    space();
    if (at_ < s_.size() && s_[at_] == 'n') {
      ++at_;
      return n_;
    }
    int64_t v = 0;
    const size_t start = at_;
    while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') {
      v = v * 10 + (s_[at_++] - '0');
      // Checked after each digit, so v * 10 stays far inside 64 bits however long the number is.
      if (v > kLargestNumber) {
        ok_ = false;
        return 0;
      }
    }
    // Neither n nor a digit stood here, as after the plus in "n +". A leading minus also ends
    // here, as there is no negation.
    if (at_ == start) ok_ = false;
    return v;
  }

  std::string_view s_;
  int64_t n_;
  size_t at_ = 0;
  int depth_ = 0;
  // Once false it stays false, so read can check it once at the end.
  bool ok_ = true;
};

}  // namespace

// In "nplurals=2; plural=n != 1;" the search passes over "nplurals=", where an s comes before the
// equals sign. The count 1 then gives form 0 and 5 gives form 1; -1 means no usable form.
int pluralForm(std::string_view formula, long n) {
  const size_t at = formula.find("plural=");
  if (at == std::string_view::npos) return -1;
  std::string_view e = formula.substr(at + 7);
  while (!e.empty() && (e.back() == ';' || e.back() == ' ')) e.remove_suffix(1);
  int64_t value = 0;
  if (!Formula(e, n).read(value) || value < 0 || value > std::numeric_limits<int>::max()) return -1;
  return static_cast<int>(value);
}

std::string Catalogue::header(std::string_view name) const {
  size_t at = 0;
  while (at < header_.size()) {
    size_t end = header_.find('\n', at);
    if (end == std::string::npos) end = header_.size();
    std::string_view line = std::string_view(header_).substr(at, end - at);
    at = end + 1;
    // The colon check keeps a name from matching a longer one that begins with it.
    if (line.size() > name.size() && startsWith(line, name) && line[name.size()] == ':') {
      line.remove_prefix(name.size() + 1);
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      return std::string(line);
    }
  }
  return {};
}

// Values are used in order: "%d of %s" with {"3", "hearts"} gives "3 of hearts". A placeholder
// with no value left, another letter or a final percent sign stays as written, and inserted values
// are not scanned again.
std::string fillIn(std::string_view pattern, const std::vector<std::string>& values) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size()) {
      const char kind = pattern[i + 1];
      if (kind == '%') {
        out += '%';
        ++i;
        continue;
      }
      if ((kind == 'd' || kind == 's') && next < values.size()) {
        out += values[next++];
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// Gives the letters after the percent signs in order: "%d%% of %s" gives "ds". A doubled sign is
// skipped whole, so the d in "%%d" does not count.
std::string placeholders(std::string_view pattern) {
  std::string found;
  for (size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    const char kind = pattern[i + 1];
    if (kind == '%') {
      ++i;
    } else {
      found += kind;
      ++i;
    }
  }
  return found;
}

}  // namespace hw
