/*
 * Checks the whitespace trimming rule code point by code point, using a small local encoder to
 * build the input. It then checks generated ids, the hex writer and the clock, whose fixed value
 * outlasts each call until the test releases it.
 */
#include <gtest/gtest.h>

#include "core/ids.h"
#include "core/text_rules.h"

namespace kovrel {
namespace {

// Writes one to three bytes, so `cp` must not exceed U+FFFF. U+0085 gives C2 85: 0x85 >> 6 is 2,
// and the low six bits are 5.
std::string utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

TEST(TextRules, TrimsExactlyTheWhiteSpaceProperty) {
  const char32_t white[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                            0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                            0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t cp : white) {
    EXPECT_EQ(trim_ws(utf8(cp) + "a" + utf8(cp) + "b" + utf8(cp)), "a" + utf8(cp) + "b")
        << std::hex << static_cast<uint32_t>(cp);
  }
  // Not White_Space: zero-width space, Mongolian vowel separator, byte-order mark.
  for (char32_t cp : {char32_t{0x200B}, char32_t{0x180E}, char32_t{0xFEFF}}) {
    EXPECT_EQ(trim_ws(utf8(cp) + "a"), utf8(cp) + "a") << std::hex << static_cast<uint32_t>(cp);
  }
}

TEST(Ids, ShapeAndClock) {
  for (auto [prefix, size] : {std::pair{"", 32u}, {"term_", 37u}, {"install_", 40u}}) {
    std::string id = new_id(prefix);
    EXPECT_EQ(id.size(), size);
    EXPECT_TRUE(id.starts_with(prefix));
    // The search starts behind the prefix, because "term_" itself holds characters outside the hex
    // digits.
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef", std::string_view(prefix).size()),
              std::string::npos);
  }
  EXPECT_NE(new_id(), new_id());
  const unsigned char low[] = {0x00, 0x0a, 0xff};
  EXPECT_EQ(hex_lower(low), "000aff");
  // A time before the epoch is written as 0, not as a negative number.
  set_fixed_now(-86400);  // a clock set to 1969
  EXPECT_EQ(now_unix_text(), "0");
  set_fixed_now(1'700'000'000);
  EXPECT_EQ(now_unix_text(), "1700000000");
  // Releases the fixed clock. Left set, it would fail the strict comparison below and leak into
  // later tests of the same process.
  set_fixed_now(std::nullopt);
  EXPECT_GT(now_unix(), 1'700'000'000);
}

}  // namespace
}  // namespace kovrel
