#include "platform/cp437.h"

#include <gtest/gtest.h>

TEST(Cp437, TableShowsThePcGlyphs) {
  struct Case {
    int byte;
    uint16_t unicode;
  };
  const Case cases[] = {
      {0x00, 0x0020},  // NUL shows as a blank
      {0x01, 0x263A}, {0x0F, 0x263C}, {0x18, 0x2191}, {0x19, 0x2193}, {0x1A, 0x2192}, {0x1B, 0x2190},
      {0x1F, 0x25BC}, {0x41, 'A'},    {0x7E, '~'},    {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9E, 0x20A7},
      {0xB0, 0x2591}, {0xB3, 0x2502}, {0xBA, 0x2551}, {0xBB, 0x2557}, {0xBC, 0x255D}, {0xC4, 0x2500},
      {0xC8, 0x255A}, {0xC9, 0x2554}, {0xCD, 0x2550}, {0xDA, 0x250C}, {0xDB, 0x2588}, {0xE1, 0x00DF},
      {0xE6, 0x00B5}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437ToUnicode[c.byte], c.unicode) << "byte " << c.byte;
}

TEST(Cp437, EveryByteButNulComesBackFromItsUnicode) {
  // Also proves the table has no two bytes with the same character.
  for (int b = 1; b < 256; ++b) EXPECT_EQ(unicodeToCp437(cp437ToUnicode[b]), b) << "byte " << b;
  EXPECT_EQ(unicodeToCp437(' '), 0x20);
}

TEST(Cp437, ReverseLookupOfOtherCharacters) {
  EXPECT_EQ(unicodeToCp437(0x0D), 0x0D);    // control characters stay themselves
  EXPECT_EQ(unicodeToCp437(0x03B2), 0xE1);  // Greek beta, drawn like the sharp s
  EXPECT_EQ(unicodeToCp437(0x03BC), 0xE6);  // Greek mu, drawn like the micro sign
  EXPECT_EQ(unicodeToCp437(0x20AC), -1);    // the euro sign is not in code page 437
  EXPECT_EQ(unicodeToCp437(0x1F600), -1);
}

TEST(Cp437, Utf8Encoding) {
  struct Case {
    uint32_t codePoint;
    std::string bytes;
  };
  const Case cases[] = {
      {'A', "A"},
      {0x00E9, "\xC3\xA9"},
      {0x2550, "\xE2\x95\x90"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0xD800, "\xEF\xBF\xBD"},    // a lone surrogate is no character
      {0x110000, "\xEF\xBF\xBD"},  // beyond Unicode
  };
  for (const Case& c : cases) {
    std::string out = "x";
    appendUtf8(out, c.codePoint);
    EXPECT_EQ(out, "x" + c.bytes) << "U+" << std::hex << c.codePoint;
  }
}
