#include "platform/common/stored_text.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace hw {

namespace {

bool digit(char c) {
  return c >= '0' && c <= '9';
}

// The plain decimal form, whole: [sign] (digits [. [digits]] | . digits) [e [sign] digits].
bool plainNumber(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < s.size() && digit(s[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == s.size();
}

}  // namespace

int32_t wholeFromText(std::string_view text) {
  constexpr int32_t lo = std::numeric_limits<int32_t>::min();
  constexpr int32_t hi = std::numeric_limits<int32_t>::max();
  std::string_view body = text;
  const bool negative = !body.empty() && body.front() == '-';
  if (!body.empty() && (body.front() == '-' || body.front() == '+')) body.remove_prefix(1);
  if (body == "Infinity") return negative ? lo : hi;
  if (!plainNumber(text)) return 0;
  // Whole numbers of any length are exact this way; strtod would round the wide ones, which
  // cannot matter once they are clamped.
  const std::string s(text);
  const double v = std::trunc(std::strtod(s.c_str(), nullptr));
  if (std::isnan(v)) return 0;
  if (v <= lo) return lo;
  if (v >= hi) return hi;
  return static_cast<int32_t>(v);
}

}  // namespace hw
