// The drawing primitives and the screen buffers, read back from the buffers and the page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/video.h"
#include "program_fixture.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"

namespace {

// A buffer keeps two bytes for each cell, the character and then its attribute, with 80 cells to a
// row. The loop steps over the attributes: column 5 of row 5 is cell 405, so its character is byte
// 810. A run past column 79 goes on in the next row.
std::string cells(int16_t buffer, int16_t column, int16_t row, int length) {
  std::string out;
  const uint8_t* b = bufferBytes(buffer);
  for (int i = 0; i < length; ++i) out.push_back(static_cast<char>(b[2 * (column + i + 80 * row)]));
  return out;
}

// Takes the odd byte of the pair, so column 5 of row 5 reads byte 811.
uint8_t attrOf(int16_t buffer, int16_t column, int16_t row) {
  return bufferBytes(buffer)[2 * (column + 80 * row) + 1];
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installHeadlessConsole();
    applyDefaultColorScheme();
    // saveScreen copies the page, so a zeroed page gives buffers whose untouched cells read 0. The
    // tab test relies on that.
    std::memset(videoPage, 0, sizeof videoPage);
  }
};

TEST_F(ScreenTest, HotLetterStandsOutFromItsBackground) {
  struct Case {
    // The background nibble stays and the foreground changes. It depends on both nibbles: on
    // background 7, foreground E becomes 2 while foreground 0 becomes E.
    uint8_t attribute, expected;
  } cases[] = {{0x2E, 0x21}, {0x7E, 0x72}, {0x3F, 0x3E}, {0x70, 0x7E}};
  saveScreen(1);
  for (const Case& c : cases) {
    putHotLetter(1, 5, 5, c.attribute, 'X');
    EXPECT_EQ(attrOf(1, 5, 5), c.expected) << std::hex << int(c.attribute);
    EXPECT_EQ(cells(1, 5, 5, 1), "X");
  }
  discardScreen(1);
}

TEST_F(ScreenTest, CenterTextCentresOrGivesNothing) {
  char out[41];
  std::string exact(38, 'a');
  centerText(exact.c_str(), out, 38);
  EXPECT_EQ(std::string(out), exact);
  // One character more than the field gives an empty string, not a cut one.
  std::string tooLong(39, 'a');
  centerText(tooLong.c_str(), out, 38);
  EXPECT_EQ(std::string(out), "");
  // Seven cells are left over, and half of that rounded down puts three blanks in front.
  centerText("abc", out, 10);
  EXPECT_EQ(std::string(out), "   abc");  // no trailing blanks
}

TEST_F(ScreenTest, TextWidthExpandsTabsToTheStopsAfterEight) {
  saveScreen(1);
  // A lands in column 0, the tab covers columns 1 to 8 and B follows in column 9. The newline ends
  // the row, and the returned pointer stands just behind it, ready for the next call.
  const char* next = putTextWidth(1, 0, 3, 20, "A\tB\nrest");
  const uint8_t* b = bufferBytes(1) + 2 * 80 * 3;
  EXPECT_EQ(b[0], 'A');
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(b[2 * i], 0) << i;
  EXPECT_EQ(b[2 * 9], 'B');
  for (int i = 10; i < 20; ++i) EXPECT_EQ(b[2 * i], 0) << i;
  EXPECT_STREQ(next, "rest");
  // A line longer than the field is cut and the next line starts after its newline.
  next = putTextWidth(1, 0, 4, 3, "abcdef\nxyz");
  EXPECT_EQ(cells(1, 0, 4, 3), "abc");
  EXPECT_STREQ(next, "xyz");
  discardScreen(1);
}

TEST_F(ScreenTest, ShadowCoversTheRowBelowAndTheColumnRight) {
  saveScreen(1);
  // A known attribute everywhere makes cells outside the shadow recognizable.
  fillAttrs(1, 0x1F);
  // The box covers columns 20 to 59 and rows 8 to 13. Its shadow is shifted by one cell each way:
  // row 14 from column 21 to 60, and column 60 from row 9 to 14.
  drawShadow(1, 20, 8, 40, 6);
  for (int c = 21; c <= 60; ++c) EXPECT_EQ(attrOf(1, c, 14), roleAttr[SHADOW]) << c;
  for (int r = 9; r <= 14; ++r) EXPECT_EQ(attrOf(1, 60, r), roleAttr[SHADOW]) << r;
  EXPECT_EQ(attrOf(1, 20, 14), 0x1F);
  EXPECT_EQ(attrOf(1, 61, 14), 0x1F);
  EXPECT_EQ(attrOf(1, 60, 8), 0x1F);
  discardScreen(1);
}

TEST_F(ScreenTest, MessageAttributesFollowTheScheme) {
  applyDefaultColorScheme();
  EXPECT_EQ(errorAttr, 0x4C);
  EXPECT_EQ(roleAttr[GENERAL_MESSAGE], 0x4E);
  const uint8_t defaults[10] = {0x1F, 0x6F, 0x5F, 0x2F, 0x3F, 0x4E, 0x7F, 0x7F, 0x0E, 0x01};
  EXPECT_EQ(0, std::memcmp(colorScheme, defaults, 10));
  applyStoredScheme();
  // With the stored scheme, errors lose the colour of their own that the defaults gave them and
  // share the general message's.
  EXPECT_EQ(errorAttr, roleAttr[GENERAL_MESSAGE]);
  applyMonochromeScheme();
  EXPECT_EQ(roleAttr[INPUT_DATA], 0x70);
  EXPECT_EQ(0, std::memcmp(colorScheme, defaults, 10));  // the stored scheme is untouched
}

TEST_F(ScreenTest, BufferFaultsAreReportedAndChangeNothing) {
  // Numbers past 120 are ignored without a word.
  saveScreen(121);
  restoreScreen(121);
  EXPECT_EQ(headlessBeeps(), 0);

  // Saving twice keeps the first picture and reports with two beeps.
  videoPage[0] = 'F';
  saveScreen(3);
  videoPage[0] = 'S';
  // Enter has to be scripted before the faulty call, because the report waits for a key.
  scriptEvents({InputEvent{EVENT_KEY, 0x1C, 0x0D, 0}});
  saveScreen(3);
  EXPECT_EQ(headlessBeeps(), 2);
  EXPECT_EQ(bufferBytes(3)[0], 'F');
  EXPECT_NE(screenRow(0).find("Error: Can not save(3)..."), std::string::npos);
  discardScreen(3);

  // Discarding an empty slot reports without a beep; restoring one beeps twice.
  scriptEvents({InputEvent{EVENT_KEY, 0x1C, 0x0D, 0}});
  discardScreen(4);
  // The count runs on through the test: still the 2 from the double save here, and 4 after the
  // failed restore below.
  EXPECT_EQ(headlessBeeps(), 2);
  EXPECT_TRUE(screenContains("Error: Can not cancel(4)..."));
  scriptEvents({InputEvent{EVENT_KEY, 0x1C, 0x0D, 0}});
  restoreScreen(4);
  EXPECT_EQ(headlessBeeps(), 4);
  EXPECT_TRUE(screenContains("Error: Can not load(4)..."));

  // Drawing into an empty slot or past the end is refused.
  scriptEvents({InputEvent{EVENT_KEY, 0x1C, 0x0D, 0}});
  putText(8, 0, 0, "x");
  EXPECT_TRUE(screenContains("Error: Unsaving 8 "));
  saveScreen(8);
  scriptEvents({InputEvent{EVENT_KEY, 0x1C, 0x0D, 0}});
  putText(8, 79, 25, "abcdef");  // cells 2,079.. lie past cell 2,004
  EXPECT_TRUE(screenContains("Error: Overflow"));
  // Row 25 lies below the 25 visible rows. It starts at cell 2,000, so five characters fill cells
  // 2,000 to 2,004 exactly.
  putText(8, 0, 25, "abcde");  // the last five cells still fit
  EXPECT_EQ(cells(8, 0, 25, 5), "abcde");
  discardScreen(8);
}

TEST_F(ScreenTest, CopyAndReleaseWorkOnOwnedSlotsOnly) {
  videoPage[0] = 'A';
  saveScreen(1);
  copyScreen(2, 1);  // destination empty: nothing happens
  EXPECT_FALSE(bufferOwned(2));
  saveScreen(2);
  // Both buffers began with 'A' from the page, so a changed source is needed to show that the copy
  // took place.
  bufferBytes(1)[0] = 'Z';
  copyScreen(2, 1);
  EXPECT_EQ(bufferBytes(2)[0], 'Z');
  // 120 is the highest number accepted, so the release is checked at the end of the range too.
  saveScreen(120);
  releaseAllScreens();
  EXPECT_FALSE(bufferOwned(1));
  EXPECT_FALSE(bufferOwned(2));
  EXPECT_FALSE(bufferOwned(120));
}

TEST_F(ScreenTest, ScrollPrimitivesMoveRowsAndWriteTheNewLine) {
  saveScreen(1);
  for (int16_t r = 7; r <= 9; ++r) putText(1, 10, r, std::string(1, static_cast<char>('a' + r - 7)).c_str());
  // The region is columns 10 to 12 of rows 7 to 9. Row 7's "a" drops out, "b" and "c" move up, and
  // the text goes into the freed bottom row.
  scrollUpPut(1, 10, 7, 12, 9, "new");
  EXPECT_EQ(cells(1, 10, 7, 1), "b");
  EXPECT_EQ(cells(1, 10, 8, 1), "c");
  EXPECT_EQ(cells(1, 10, 9, 3), "new");
  // The other way round: "new" drops out at the bottom and the text takes the top row.
  scrollDownPut(1, 10, 7, 12, 9, "top");
  EXPECT_EQ(cells(1, 10, 7, 3), "top");
  EXPECT_EQ(cells(1, 10, 8, 1), "b");
  EXPECT_EQ(cells(1, 10, 9, 1), "c");
  discardScreen(1);
}

}  // namespace
