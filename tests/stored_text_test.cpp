// The browser's saved values, kept as text, read as the file store reads a number: truncated
// toward zero and clamped to 32 bits; what is no number reads as 0.
#include "platform/common/stored_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(StoredText, ReadsAsTheFileStoreReadsANumber) {
  struct Case {
    std::string text;
    int32_t read;
  };
  const Case cases[] = {
      {"0", 0},
      {"1200", 1200},
      {"-7", -7},
      {"+7", 7},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      // Wider than 32 bits: the nearest end, never 0.
      {"2147483648", INT32_MAX},
      {"-2147483649", INT32_MIN},
      {"99999999999999999999999999", INT32_MAX},
      {"-99999999999999999999999999", INT32_MIN},
      {"1e12", INT32_MAX},
      {"-4E+15", INT32_MIN},
      {"1e400", INT32_MAX},
      {"Infinity", INT32_MAX},
      {"-Infinity", INT32_MIN},
      // Fractions go toward zero.
      {"12.9", 12},
      {"-12.9", -12},
      {"0.5", 0},
      {".5", 0},
      {"5.", 5},
      {"2147483647.9", INT32_MAX},
      {"3.5e2", 350},
      {"1e-400", 0},
      // No number at all.
      {"", 0},
      {"-", 0},
      {"abc", 0},
      {"NaN", 0},
      {"0x10", 0},
      {" 12", 0},
      {"12 ", 0},
      {"1e", 0},
      {"1.2.3", 0},
      {"infinity", 0},
      {"12abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hw::wholeFromText(c.text), c.read);
  }
}

}  // namespace
