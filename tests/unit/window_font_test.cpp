// The window's font table: a glyph for every character, and box-drawing characters whose lines
// meet the lines of their neighbours at the cell edges.
#include "platform/window_font.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

bool lit(uint8_t ch, int x, int line) {
  return (windowFontGlyphs[ch][line] & (0x80 >> x)) != 0;
}
// The lit scan lines of a column, and the lit columns of a scan line, as bit masks.
unsigned columnMask(uint8_t ch, int x) {
  unsigned mask = 0;
  for (int line = 0; line < WINDOW_GLYPH_HEIGHT; ++line)
    if (lit(ch, x, line)) mask |= 1u << line;
  return mask;
}
unsigned lineMask(uint8_t ch, int line) {
  return windowFontGlyphs[ch][line];
}
// The number of separate lines in a mask (runs of set bits).
int runs(unsigned mask) {
  int count = 0;
  for (int bit = 0; bit < 16; ++bit)
    if ((mask >> bit & 1u) && (bit == 0 || !(mask >> (bit - 1) & 1u))) ++count;
  return count;
}

}  // namespace

TEST(WindowFont, EveryCharacterHasAGlyphOfItsOwn) {
  std::set<std::string> seen;
  for (int ch = 0; ch < 256; ++ch) {
    std::string rows(reinterpret_cast<const char*>(windowFontGlyphs[ch]), WINDOW_GLYPH_HEIGHT);
    bool blank = rows == std::string(WINDOW_GLYPH_HEIGHT, '\0');
    bool blankCode = ch == 0x00 || ch == 0x20 || ch == 0xFF;
    EXPECT_EQ(blank, blankCode) << std::hex << ch;
    if (!blankCode) {
      EXPECT_TRUE(seen.insert(rows).second) << "the glyph of " << std::hex << ch << " repeats";
    }
  }
}

TEST(WindowFont, BoxDrawingCharactersMeetAtTheCellEdges) {
  // The lines of the plain pieces: where a single or a double line crosses a cell edge.
  const unsigned singleRows = columnMask(0xC4, 0), doubleRows = columnMask(0xCD, 0);
  const unsigned singleColumns = lineMask(0xB3, 0), doubleColumns = lineMask(0xBA, 0);
  ASSERT_EQ(runs(singleRows), 1);
  ASSERT_EQ(runs(doubleRows), 2);
  ASSERT_EQ(runs(singleColumns), 1);
  ASSERT_EQ(runs(doubleColumns), 2);
  // The lines of each piece towards left, right, up and down: 0 none, 1 single, 2 double.
  struct Piece {
    uint8_t ch;
    int left, right, up, down;
  } pieces[] = {
      {0xB3, 0, 0, 1, 1}, {0xB4, 1, 0, 1, 1}, {0xB5, 2, 0, 1, 1}, {0xB6, 1, 0, 2, 2}, {0xB7, 1, 0, 0, 2},
      {0xB8, 2, 0, 0, 1}, {0xB9, 2, 0, 2, 2}, {0xBA, 0, 0, 2, 2}, {0xBB, 2, 0, 0, 2}, {0xBC, 2, 0, 2, 0},
      {0xBD, 1, 0, 2, 0}, {0xBE, 2, 0, 1, 0}, {0xBF, 1, 0, 0, 1}, {0xC0, 0, 1, 1, 0}, {0xC1, 1, 1, 1, 0},
      {0xC2, 1, 1, 0, 1}, {0xC3, 0, 1, 1, 1}, {0xC4, 1, 1, 0, 0}, {0xC5, 1, 1, 1, 1}, {0xC6, 0, 2, 1, 1},
      {0xC7, 0, 1, 2, 2}, {0xC8, 0, 2, 2, 0}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 2, 2, 0}, {0xCB, 2, 2, 0, 2},
      {0xCC, 0, 2, 2, 2}, {0xCD, 2, 2, 0, 0}, {0xCE, 2, 2, 2, 2}, {0xCF, 2, 2, 1, 0}, {0xD0, 1, 1, 2, 0},
      {0xD1, 2, 2, 0, 1}, {0xD2, 1, 1, 0, 2}, {0xD3, 0, 1, 2, 0}, {0xD4, 0, 2, 1, 0}, {0xD5, 0, 2, 0, 1},
      {0xD6, 0, 1, 0, 2}, {0xD7, 1, 1, 2, 2}, {0xD8, 2, 2, 1, 1}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
  };
  const unsigned rowsOf[3] = {0, singleRows, doubleRows};
  const unsigned columnsOf[3] = {0, singleColumns, doubleColumns};
  const int last = WINDOW_GLYPH_WIDTH - 1, bottom = WINDOW_GLYPH_HEIGHT - 1;
  for (const Piece& p : pieces) {
    char name[8];
    std::snprintf(name, sizeof name, "%02X", p.ch);
    EXPECT_EQ(columnMask(p.ch, 0), rowsOf[p.left]) << name << " left edge";
    EXPECT_EQ(columnMask(p.ch, last), rowsOf[p.right]) << name << " right edge";
    EXPECT_EQ(lineMask(p.ch, 0), columnsOf[p.up]) << name << " top edge";
    EXPECT_EQ(lineMask(p.ch, bottom), columnsOf[p.down]) << name << " bottom edge";
  }
  // The block characters fill their halves to the edges.
  EXPECT_EQ(columnMask(0xDB, 0), 0xFFFFu);
  EXPECT_EQ(lineMask(0xDF, 0), 0xFFu);
  EXPECT_EQ(lineMask(0xDC, bottom), 0xFFu);
}
