// A saved value kept as text (the browser's storage holds nothing else), read as the file
// store reads a value (stored_value.h): a number is truncated toward zero and clamped to
// INT32_MIN..INT32_MAX; what is no number at all reads as 0, as if it were missing.
//
// A number is written as a script writes one: an optional sign, digits with an optional
// fraction, an optional exponent ("12", "-3.75", "4e12"), or "Infinity" with its sign. No
// spaces, no hex; "NaN" is no number.
#pragma once

#include <cstdint>
#include <string_view>

namespace hw {

int32_t wholeFromText(std::string_view text);

}  // namespace hw
