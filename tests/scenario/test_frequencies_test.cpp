// The Test Frequency window: the cursor walk, entering, changing and clearing receive and
// transmit frequencies, the refused entries, the clamp, and how the window is left.
#include "editors/test_frequencies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/frequency.h"
#include "core/radio_image.h"
#include "editors/editor_commands.h"
#include "menu/menus.h"
#include "platform/video.h"
#include "program_fixture.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"

namespace {

void start() {
  startHeadlessProgramWithScreen();
  applyDefaultColorScheme();
  registerMenuEditorCommands();
  // The menu and its item are preset so that the first Enter of a script opens the window.
  menuState.menuIndex = 2;
  menuState.editMenuItem = 2;
  // The window keeps its cursor from one opening to the next, so each test has to put it back to
  // RX 1 itself.
  testFreqRow = 0;
  testFreqColumn = 0;
}

void runMenuMode() {
  // The main screen is put back when the menus end. What the window shows must therefore be
  // checked in a scriptCall; checks after this function see the main screen.
  saveScreen(0);
  runMenus();
  restoreScreen(0);
}

// Test frequency k (1..16): its record, and the texts of its two cells on the screen.
int16_t recordOf(int k) {
  return static_cast<int16_t>(TEST_RECORD_BASE - 1 + k);
}
std::string rxCell(int k) {
  return screenText(30, 5 + k, 9);
}
std::string txCell(int k) {
  return screenText(44, 5 + k, 9);
}
std::string stored(int k, int16_t side) {
  char text[20];
  // Reads the image and not the screen, so a test can tell a stored value from a displayed one.
  // Side 0 is receive, side 1 transmit.
  formatFrequency(recordOf(k), side, text);
  return text;
}
void makeEmpty(int k) {
  // A record filled with 0xFF counts as empty on both sides.
  std::memset(editRecord(recordOf(k)), 0xFF, CHANNEL_RECORD_SIZE);
}

using Cursor = std::pair<int, int>;  // (row, column)
// Shared by the tests, so each one that uses it has to clear it before its script runs.
std::vector<Cursor> cursors;
void noteCursor() {
  scriptCall([] { cursors.push_back({testFreqRow, testFreqColumn}); });
}

TEST(TestFrequency, WindowLayout) {
  start();
  press(K_ENTER);
  scriptCall([] {
    EXPECT_EQ(screenText(21, 2, 1), "\xC9");
    EXPECT_EQ(screenText(56, 22, 1), "\xBC");
    EXPECT_EQ(screenText(22, 3, 34), "          Test Frequency          ");
    EXPECT_EQ(screenText(21, 4, 3), "\xC7\xC4\xC4");
    EXPECT_EQ(screenText(22, 5, 34), "         RX [MHz]      TX [MHz]   ");
    EXPECT_EQ(screenText(22, 21, 34), "  16 : [         ]   [         ]  ");
    EXPECT_EQ(screenText(29, 6, 1), "[");
    EXPECT_EQ(screenText(39, 6, 1), "]");
    EXPECT_EQ(rxCell(1), stored(1, 0));
    EXPECT_EQ(txCell(1), stored(1, 1));
    EXPECT_EQ(rxCell(9), "         ");
    EXPECT_EQ(screenAttr(57, 3), roleAttr[SHADOW]);
    EXPECT_EQ(screenAttr(22, 23), roleAttr[SHADOW]);
    EXPECT_EQ(screenText(2, 24, 45), "Arrows:Move  Enter:Input  Alt:Abort  Esc:Main");
    EXPECT_EQ(videoCursor.column, 30);
    EXPECT_EQ(videoCursor.row, 6);
  });
  press(K_ESC);
  runMenuMode();
}

TEST(TestFrequency, CursorMovesAndWraps) {
  start();
  cursors.clear();
  press(K_ENTER);
  // Up from row 0 wraps to 15 and Down returns. Left wraps from RX to TX, Left again goes back,
  // Right ends on TX. The remaining five keys must leave the cursor where it is.
  for (PcKey k : {K_UP, K_DOWN, K_LEFT, K_LEFT, K_RIGHT, K_PGUP, K_PGDN, K_HOME, K_END, functionKey(2)}) {
    press(k);
    noteCursor();
  }
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(cursors, (std::vector<Cursor>{
                         {15, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}));
}

TEST(TestFrequency, EnterWithoutTypingWalksEveryCell) {
  start();
  cursors.clear();
  uint8_t before[IMAGE_SIZE];
  std::memcpy(before, editImage.bytes, IMAGE_SIZE);
  press(K_ENTER);
  // There are 32 cells, so the 33rd Enter shows that the walk goes round.
  for (int i = 0; i < 33; ++i) {
    press(K_ENTER);
    noteCursor();
  }
  press(K_ESC);
  runMenuMode();
  ASSERT_EQ(cursors.size(), 33u);
  // After n = i + 1 steps the cursor is in row n / 2 and column n % 2: n = 3 is TX 2, or (1, 1).
  // The modulo 16 brings n = 32 back to row 0.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(cursors[i], Cursor((i + 1) / 2 % 16, (i + 1) % 2)) << i;
  EXPECT_EQ(cursors[31], Cursor(0, 0));  // TX 16 goes on to RX 1
  EXPECT_EQ(cursors[32], Cursor(0, 1));
  // Enter without typing must not write anything back to the image.
  EXPECT_EQ(std::memcmp(before, editImage.bytes, IMAGE_SIZE), 0);
}

TEST(TestFrequency, NewTestFrequencyTransmitsOnItsReceiveFrequency) {
  for (uint8_t narrow : {0, 1}) {
    start();
    makeEmpty(10);
    editRecord(recordOf(10))[REC_CHANNEL_FLAGS] = 0xFB;  // every bit but narrow set
    narrowMode = narrow;
    testFreqRow = 9;
    press(K_ENTER);
    typeLine("162.0");
    scriptCall([] {
      EXPECT_EQ(rxCell(10), "162.00000");
      EXPECT_EQ(txCell(10), "162.00000");
      EXPECT_EQ(videoCursor.column, 44);  // on its TX cell
      EXPECT_EQ(videoCursor.row, 15);
    });
    press(K_ESC);
    runMenuMode();
    EXPECT_EQ(stored(10, 0), "162.00000");
    EXPECT_EQ(stored(10, 1), "162.00000");
    const uint8_t* rec = editRecord(recordOf(10));
    // Bit 0 is cleared and the narrow bit, 0x04, follows narrowMode: 0xFB becomes 0xFA or 0xFE.
    // The other bits are left as they were.
    EXPECT_EQ(rec[REC_CHANNEL_FLAGS], narrow ? 0xFE : 0xFA);
    EXPECT_EQ(rec[REC_RX_STEP625], 0);  // on the 5 kHz raster
    EXPECT_EQ(rec[REC_TX_STEP625], 0);
  }
}

TEST(TestFrequency, ChangingAUsedReceiveFrequencyKeepsTheRest) {
  start();
  uint8_t before[CHANNEL_RECORD_SIZE];
  std::memcpy(before, editRecord(recordOf(1)), CHANNEL_RECORD_SIZE);
  press(K_ENTER);
  typeLine("151.5");
  press(K_ESC);
  runMenuMode();
  const uint8_t* after = editRecord(recordOf(1));
  EXPECT_EQ(stored(1, 0), "151.50000");
  // Skips the four receive frequency bytes at the front and the last three bytes of the record.
  // Unlike a new entry, this one must not copy 151.5 to the transmit side.
  EXPECT_EQ(std::memcmp(before + 4, after + 4, CHANNEL_RECORD_SIZE - 4 - 3), 0);  // Tx, codes, flags
  EXPECT_EQ(after[REC_TX_STEP625], before[REC_TX_STEP625]);
}

TEST(TestFrequency, ClearingCells) {
  // All characters deleted (Del keeps the old text, then Del removes it) and Enter.
  auto clearCell = [] {
    // Ten keys for a cell of nine characters, as the first Del just takes over the old text for
    // editing.
    for (int i = 0; i < 10; ++i) press(K_DEL);
    press(K_ENTER);
  };
  start();
  // The transmit side must be filled beforehand, or clearing it would prove nothing. The function
  // gives 0 for a filled side and -1 for an empty one.
  ASSERT_EQ(isRecordEmpty(recordOf(2), 1), 0);
  press(K_ENTER);
  clearCell();  // RX 1: the whole test frequency goes
  scriptCall([] {
    EXPECT_EQ(rxCell(1), "         ");
    EXPECT_EQ(txCell(1), "         ");
  });
  // Clearing RX 1 moved the cursor on to TX 1, so one step down is TX 2.
  press(K_DOWN);
  clearCell();  // TX 2: only the transmit side goes, the cursor goes on to RX 3
  noteCursor();
  press(K_ESC);
  // The queued noteCursor has not run yet, so clearing here does not lose its entry.
  cursors.clear();
  runMenuMode();
  const uint8_t* rec1 = editRecord(recordOf(1));
  for (int i = 0; i < CHANNEL_RECORD_SIZE; ++i) EXPECT_EQ(rec1[i], 0xFF) << i;
  EXPECT_EQ(isRecordEmpty(recordOf(2), 0), 0);
  EXPECT_EQ(isRecordEmpty(recordOf(2), 1), -1);
  EXPECT_EQ(cursors, (std::vector<Cursor>{{2, 0}}));
}

TEST(TestFrequency, TransmitNeedsAReceiveFrequency) {
  start();
  makeEmpty(12);
  testFreqRow = 11;
  testFreqColumn = 1;
  cursors.clear();
  press(K_ENTER);
  typeLine("440");
  scriptCall([] {
    EXPECT_TRUE(screenContains("First input Rx frequency data."));
    EXPECT_EQ(txCell(12), "         ");
  });
  press(K_SPACE);  // any key
  // After the message the cursor is on RX 12, the cell that has to be filled first.
  noteCursor();
  scriptCall([] { EXPECT_FALSE(screenContains("First input Rx frequency data.")); });
  press(K_RIGHT);
  for (int i = 0; i < 9; ++i) press(K_DEL);
  press(K_ENTER);  // an emptied TX cell of an empty test frequency only moves on
  noteCursor();
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(cursors, (std::vector<Cursor>{{11, 0}, {12, 0}}));
  EXPECT_EQ(isRecordEmpty(recordOf(12), 0), -1);
  EXPECT_EQ(isRecordEmpty(recordOf(12), 1), -1);
  // Both beeps belong to the error; clearing the empty cell adds none.
  EXPECT_EQ(headlessBeeps(), 2);
}

TEST(TestFrequency, SpaceInsideTheTextIsRefused) {
  start();
  const std::string old = stored(3, 1);
  testFreqRow = 2;
  testFreqColumn = 1;
  cursors.clear();
  press(K_ENTER);
  typeLine("16 2");
  scriptCall([] { EXPECT_TRUE(screenContains("Invalid Data. Press any key.")); });
  press(K_ENTER);
  noteCursor();
  scriptCall([] {
    EXPECT_FALSE(screenContains("Invalid Data."));
    EXPECT_EQ(screenText(20, 10, 1), " ");  // nothing of the box left beside the window
  });
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(stored(3, 1), old);
  // The cursor stays on the refused cell, TX 3, so the entry can be typed again.
  EXPECT_EQ(cursors, (std::vector<Cursor>{{2, 1}}));
}

TEST(TestFrequency, ValuesOutsideTheRangeAreClampedWithABeep) {
  struct Case {
    const char* code;
    const char* typed;
    const char* stored;
    int beeps;
  } cases[] = {
      {"4051P", "600", "550.00000", 1}, {"6081P", "300", "400.00000", 1}, {"4051P", "150.0", "150.00000", 0}};
  for (const Case& c : cases) {
    start();
    // The model code sets the permitted range, so it must be in the image before the window takes
    // the entry: 4051P limits 600 to 550, 6081P raises 300 to 400.
    std::memcpy(editImage.bytes + MODEL_CODE_OFFSET, c.code, 5);
    press(K_ENTER);
    typeLine(c.typed);
    press(K_ESC);
    runMenuMode();
    EXPECT_EQ(stored(1, 0), c.stored) << c.code << " " << c.typed;
    // An absolute count works because start() begins it anew: the last case expects 0 after two
    // cases that beeped.
    EXPECT_EQ(headlessBeeps(), c.beeps) << c.code << " " << c.typed;
  }
}

TEST(TestFrequency, EscClosesTheMenusAltReturnsToTheEditMenuAndTheCursorStays) {
  start();
  testFreqRow = 6;
  testFreqColumn = 1;
  press(K_ENTER);
  typeLine("150.1");  // TX 7, then the cursor moves on to RX 8
  press(K_UP);
  press(K_RIGHT);  // back on TX 7
  pressAlt();
  scriptCall([] { EXPECT_EQ(screenText(13, 0, 8), "\xB3 Edit \xB3"); });
  press(K_ENTER);
  scriptCall([] {
    EXPECT_EQ(videoCursor.column, 44);
    EXPECT_EQ(videoCursor.row, 12);
  });
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(scriptItemsLeft(), 0);
  EXPECT_EQ(stored(7, 1), "150.10000");
  // One Esc in the window was enough to leave the menus as well: the main screen is back with File
  // unmarked.
  EXPECT_EQ(screenText(0, 0, 8), "  File  ");
}

}  // namespace
