// The window's picture: cells drawn with the font in the page's colours, blinking, the cursor,
// only what changed drawn again, and the whole-number scaling in any window size.
#include "platform/window_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

constexpr CursorState HIDDEN = {15, 0, 0, 0};

struct WindowPictureDrawing : ::testing::Test {
  uint8_t page[VIDEO_PAGE_BYTES];
  std::unique_ptr<WindowPicture> picture = std::make_unique<WindowPicture>();

  void SetUp() override {
    for (int i = 0; i < VIDEO_PAGE_BYTES / 2; ++i) {
      page[2 * i] = ' ';
      page[2 * i + 1] = 0x07;
    }
    invalidateWindowPicture(picture.get());
  }
  void put(int column, int row, uint8_t ch, uint8_t attr) {
    page[2 * (column + VIDEO_COLUMNS * row)] = ch;
    page[2 * (column + VIDEO_COLUMNS * row) + 1] = attr;
  }
  int render(const CursorState& cursor = HIDDEN, bool blinkOn = true, bool cursorOn = true,
             bool blinkSelected = true) {
    return renderWindowPicture(page, cursor, blinkSelected, blinkOn, cursorOn, picture.get());
  }
  // The colour of each of the cell's pixels, compared with a glyph drawn in fg on bg, with
  // scan lines top..bottom all in fg (a cursor); a mismatch is reported.
  bool cellShows(int column, int row, uint8_t ch, uint8_t fg, uint8_t bg, int top = 99, int bottom = -1) {
    for (int line = 0; line < WINDOW_GLYPH_HEIGHT; ++line) {
      for (int x = 0; x < WINDOW_GLYPH_WIDTH; ++x) {
        bool lit = (windowFontGlyphs[ch][line] & (0x80 >> x)) != 0 || (line >= top && line <= bottom);
        uint8_t want = lit ? fg : bg;
        uint8_t got = picture->pixels[row * WINDOW_GLYPH_HEIGHT + line][column * WINDOW_GLYPH_WIDTH + x];
        if (got != want) {
          ADD_FAILURE() << "cell " << column << "," << row << " pixel " << x << "," << line << ": "
                        << int(got) << " instead of " << int(want);
          return false;
        }
      }
    }
    return true;
  }
};

}  // namespace

TEST_F(WindowPictureDrawing, CellsAreDrawnInTheirColoursAndOnlyChangesAreDrawnAgain) {
  put(0, 0, 'A', 0x1F);
  put(79, 24, 0xC9, 0x4E);
  put(40, 12, 0, 0x70);  // NUL shows as a blank
  EXPECT_EQ(render(), DISPLAY_CELLS);
  EXPECT_TRUE(cellShows(0, 0, 'A', 15, 1));
  EXPECT_TRUE(cellShows(79, 24, 0xC9, 14, 4));
  EXPECT_TRUE(cellShows(40, 12, ' ', 0, 7));
  EXPECT_EQ(render(), 0);
  put(1, 0, 'B', 0x1F);
  put(0, 0, 'A', 0x1E);  // the colour alone changed
  EXPECT_EQ(render(), 2);
  EXPECT_TRUE(picture->cellChanged[0] && picture->cellChanged[1] && !picture->cellChanged[2]);
  EXPECT_TRUE(cellShows(0, 0, 'A', 14, 1));
  EXPECT_TRUE(cellShows(1, 0, 'B', 15, 1));
  invalidateWindowPicture(picture.get());
  EXPECT_EQ(render(), DISPLAY_CELLS);
}

TEST_F(WindowPictureDrawing, BitSevenBlinksOrBrightensTheBackground) {
  put(5, 5, 'X', 0x9F);
  render(HIDDEN, true);
  EXPECT_TRUE(cellShows(5, 5, 'X', 15, 1));
  EXPECT_EQ(render(HIDDEN, false), 1);  // the off phase: the character in its background colour
  EXPECT_TRUE(cellShows(5, 5, 'X', 1, 1));
  render(HIDDEN, false, true, false);  // blinking not selected: a bright background
  EXPECT_TRUE(cellShows(5, 5, 'X', 15, 9));
}

TEST_F(WindowPictureDrawing, TheCursorTakesItsShapeAndTheCellsForegroundColour) {
  put(3, 2, 'k', 0x1E);
  put(4, 2, 'l', 0x1E);
  render(CursorState{0, 7, 3, 2});  // block
  EXPECT_TRUE(cellShows(3, 2, 'k', 14, 1, 0, 15));
  EXPECT_EQ(render(CursorState{6, 7, 3, 2}), 1);  // underline: the same cell again
  EXPECT_TRUE(cellShows(3, 2, 'k', 14, 1, 12, 15));
  EXPECT_EQ(render(CursorState{6, 7, 4, 2}), 2);  // moved: the cell it left and the cell it entered
  EXPECT_TRUE(cellShows(3, 2, 'k', 14, 1));
  EXPECT_TRUE(cellShows(4, 2, 'l', 14, 1, 12, 15));
  render(CursorState{6, 7, 4, 2}, true, false);  // its blink's off phase
  EXPECT_TRUE(cellShows(4, 2, 'l', 14, 1));
  render(CursorState{15, 0, 4, 2});  // hidden
  EXPECT_TRUE(cellShows(4, 2, 'l', 14, 1));
}

TEST(WindowPicture, CursorLinesFollowTheBiosValues) {
  struct Case {
    CursorState cursor;
    bool shown;
    int top, bottom;
  } cases[] = {
      {{0, 7, 0, 0}, true, 0, 15},  {{6, 7, 0, 0}, true, 12, 15},      {{13, 14, 0, 0}, true, 13, 14},
      {{15, 0, 0, 0}, false, 0, 0}, {{0x20, 0x27, 0, 0}, false, 0, 0},  // bit 5: the cursor is off
      {{0, 7, 80, 0}, false, 0, 0}, {{0, 7, 0, 25}, false, 0, 0},      {{10, 31, 0, 0}, true, 10, 15},
  };
  for (const Case& c : cases) {
    uint8_t top = 0, bottom = 0;
    EXPECT_EQ(windowCursorLines(c.cursor, &top, &bottom), c.shown) << int(c.cursor.startLine);
    if (!c.shown) continue;
    EXPECT_EQ(top, c.top) << int(c.cursor.startLine);
    EXPECT_EQ(bottom, c.bottom) << int(c.cursor.startLine);
  }
}

TEST(WindowPicture, ThePictureIsScaledByWholeNumbersAndCentred) {
  struct Case {
    int width, height, scale, left, top;
  } cases[] = {
      {640, 400, 1, 0, 0},
      {1280, 800, 2, 0, 0},
      {1300, 900, 2, 10, 50},
      {1279, 1000, 1, 319, 300},
      {1920, 1080, 2, 320, 140},
      {2560, 1600, 4, 0, 0},
      // Smaller than the picture: its own size, cut where the window ends, centred where it fits.
      {500, 300, 1, 0, 0},
      {100, 50, 1, 0, 0},
      {1000, 300, 1, 180, 0},
      {0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    WindowLayout layout = windowLayoutFor(c.width, c.height);
    EXPECT_EQ(layout.scale, c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(layout.left, c.left) << c.width << "x" << c.height;
    EXPECT_EQ(layout.top, c.top) << c.width << "x" << c.height;
  }
}

TEST(WindowPicture, AChosenScaleCapsThePictureInAWindowOfAnySize) {
  WindowLayout full = windowLayoutFor(1920, 1200, 2);  // a desktop's full screen at scale 2
  EXPECT_EQ(full.scale, 2);
  EXPECT_EQ(full.left, 320);
  EXPECT_EQ(full.top, 200);
  EXPECT_EQ(windowLayoutFor(1920, 1200, 9).scale, 3);  // never more than fits
  EXPECT_EQ(windowLayoutFor(300, 200, 2).scale, 1);
}

TEST(WindowPicture, CellRectanglesAreClippedToTheWindow) {
  const WindowLayout cut = windowLayoutFor(300, 200);
  struct Case {
    const char* what;
    int first, cells, width, height;
    bool shown;
    WindowRect clipped;
  } cases[] = {
      {"a run inside", 0, 10, 300, 200, true, {0, 0, 80, 16}},
      {"a run across the right edge", 30, 20, 300, 200, true, {240, 0, 60, 16}},
      {"a run right of the edge", 40, 10, 300, 200, false, {0, 0, 0, 0}},
      {"a row below the bottom", 80 * 24, 80, 300, 200, false, {0, 0, 0, 0}},
      {"the row the bottom cuts", 80 * 12, 3, 300, 200, true, {0, 192, 24, 8}},
      {"a window of no size", 0, 1, 0, 0, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    WindowRect rect = windowCellsRect(cut, c.first, c.cells);
    EXPECT_EQ(clipWindowRect(&rect, c.width, c.height), c.shown) << c.what;
    EXPECT_EQ(rect.x, c.clipped.x) << c.what;
    EXPECT_EQ(rect.y, c.clipped.y) << c.what;
    EXPECT_EQ(rect.w, c.clipped.w) << c.what;
    EXPECT_EQ(rect.h, c.clipped.h) << c.what;
  }
  // At scale 2, centred: the rectangle of cell (1, 1).
  WindowRect cell = windowCellsRect(windowLayoutFor(1300, 900), 81, 1);
  EXPECT_EQ(cell.x, 10 + 16);
  EXPECT_EQ(cell.y, 50 + 32);
  EXPECT_EQ(cell.w, 16);
  EXPECT_EQ(cell.h, 32);
}
