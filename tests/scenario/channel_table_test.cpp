// The channel table screen: layout, cursor, key hints, the Yes/No cells and the channel
// operations insert, delete and copy, driven by keys on the headless console.
#include "editors/channel_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/frequency.h"
#include "core/model_table.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "program_fixture.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"
#include "table_fixture.h"

namespace {

// The number takes columns 10 and 11 of the record's row. Both cells must carry the highlight
// attribute, so a half-painted number counts as not highlighted.
bool numberHighlighted(int16_t record) {
  return screenAttr(10, tableRowOf(record)) == roleAttr[FEATURE_HIGHLIGHT] &&
         screenAttr(11, tableRowOf(record)) == roleAttr[FEATURE_HIGHLIGHT];
}

// Looks at all CHANNEL_COUNT records and not only at the model's channels, so a highlight left on
// a row past the capacity is counted too. A result of 1 together with numberHighlighted(row)
// proves that the previous row was repainted.
int highlightedNumbers() {
  int count = 0;
  for (int16_t r = 0; r < CHANNEL_COUNT; ++r) count += numberHighlighted(r) ? 1 : 0;
  return count;
}

}  // namespace

// Script items are taken in order while channelTableLoop runs, so the checks in scriptCall see the
// screen as it stands between two keys. The closing Alt makes the loop return; without a key that
// ends it, the test would have no way out of the loop.
TEST(ChannelTable, ShowsHeaderRowsAndTheCursorOnChannelOne) {
  startTableWithModel(MODEL_RV4470);
  putTestChannel(0, "150");
  putTestChannel(15, "460.00625");
  // The code is stored as its decimal digits in hex: 0x0885 appears in the row as 88.5.
  writeSignalCode(0, 0, 0x0885);
  scriptCall([] {
    EXPECT_EQ(screenText(5, 2, 7), "RV-4470");
    EXPECT_EQ(screenText(16, 2, 20), "VHF 1: 150 - 174 MHz");
    EXPECT_EQ(screenText(38, 2, 6), "Wide  ");
    EXPECT_EQ(screenText(60, 2, 5), "File:");
    // The name field is 12 columns wide, room for 8 letters, the dot and 3 more; the 10 characters
    // of this name leave two blanks.
    EXPECT_EQ(screenText(66, 2, 12), "ZEP71R.DAT  ");
    EXPECT_EQ(screenText(0, 5, 12), "\xBA         Ch");  // the heading, inside the frame
    EXPECT_EQ(screenText(10, 7, 2), " 1");
    // Record 15 is channel 16 and stands on screen row 7 + 15 = 22.
    EXPECT_EQ(screenText(10, 22, 2), "16");
    EXPECT_EQ(screenText(15, 7, 43), "150.00000 150.00000   88.5         No   No ");
    EXPECT_EQ(screenText(15, 22, 20), "460.00625 460.00625 ");
    // An empty channel leaves all its cells blank, the Yes/No cells included, where a used one
    // shows "No".
    EXPECT_EQ(screenText(15, 8, 46), std::string(46, ' '));
    EXPECT_TRUE(numberHighlighted(0));
    EXPECT_EQ(highlightedNumbers(), 1);
    EXPECT_EQ(screenText(2, 24, 34), "Arrows:Move  Alt:Menu  Enter:Input");
  });
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(lastKey, KEY_ALT);
  // Zero items left proves that the scriptCall really ran; had the loop ended earlier, the
  // expectations inside it would have been skipped without a failure.
  EXPECT_EQ(scriptItemsLeft(), 0);
}

// The loop itself normalises the name when it draws the table: everything from the first dot on is
// dropped, the rest is cut to 8 characters and .DAT is added. So A.B.C gives A.DAT, and the 11
// letters of LONGNAMEXYZ give LONGNAME.DAT.
TEST(ChannelTable, DataFileNameGetsTheDataExtension) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"ZEP71R.DAT", "ZEP71R.DAT"}, {"MYDATA", "MYDATA.DAT"},        {"MYDATA.XYZ", "MYDATA.DAT"},
      {"A.B.C", "A.DAT"},           {"LONGNAMEXYZ", "LONGNAME.DAT"}, {"12345678.", "12345678.DAT"},
  };
  for (const Case& c : cases) {
    startTableWithModel(MODEL_RV4410);
    // Clears the whole buffer, since strcpy writes only up to its terminator and the tail of the
    // previous case's name would stay behind it.
    std::memset(dataFileName, 0, sizeof dataFileName);
    std::strcpy(dataFileName, c.before);
    pressAlt();
    channelTableLoop();
    EXPECT_STREQ(dataFileName, c.after) << c.before;
    // Padding the expected name with blanks and cutting it at 12 checks the full field, so
    // leftovers of a longer name on the screen would be found.
    EXPECT_EQ(screenText(66, 2, 12), (std::string(c.after) + "            ").substr(0, 12)) << c.before;
  }
}

// Each case sets the cursor, sends one key and leaves with Alt. Rows stop at the first channel and
// at the model's last one (row 15, 3 or 1 for 16, 4 or 2 channels), while the columns 0 to 5 wrap.
// F7 must act as End and PgDn do, F8 as Home and PgUp.
TEST(ChannelTable, CursorMovesWithinTheModelsChannels) {
  struct Case {
    int16_t model;
    int16_t startRow, startColumn;
    PcKey key;
    int16_t row, column;
  } cases[] = {
      {MODEL_RV4470, 0, 0, K_UP, 0, 0},      // no wrap at the top
      {MODEL_RV4470, 0, 0, K_DOWN, 1, 0},    //
      {MODEL_RV4470, 15, 0, K_DOWN, 15, 0},  // no wrap at the bottom
      {MODEL_RV4470, 7, 0, K_END, 15, 0},    //
      {MODEL_RV4470, 7, 1, K_PGDN, 15, 1},   //
      {MODEL_RV4470, 7, 0, functionKey(7), 15, 0},
      {MODEL_RV4470, 7, 0, K_HOME, 0, 0},  //
      {MODEL_RV4470, 7, 1, K_PGUP, 0, 1},  //
      {MODEL_RV4470, 7, 0, functionKey(8), 0, 0},
      {MODEL_RV4470, 3, 0, K_LEFT, 3, 5},   // columns wrap
      {MODEL_RV4470, 3, 5, K_RIGHT, 3, 0},  //
      {MODEL_RV4470, 3, 1, K_RIGHT, 3, 2},  //
      {MODEL_RV4410, 1, 0, K_DOWN, 1, 0},   // two channels: Down from channel 2 does nothing
      {MODEL_RV4410, 0, 0, K_END, 1, 0},    // and End goes to channel 2
      {MODEL_RV4410A, 0, 2, K_PGDN, 3, 2},  //
  };
  for (const Case& c : cases) {
    startTableWithModel(c.model);
    // Both rows are set together because the test expects them equal again after the move.
    channelTable.currentRow = channelTable.windowRow = c.startRow;
    channelTable.currentColumn = c.startColumn;
    press(c.key);
    pressAlt();
    channelTableLoop();
    EXPECT_EQ(channelTable.currentRow, c.row) << c.startRow << "/" << c.startColumn;
    EXPECT_EQ(channelTable.windowRow, c.row);
    EXPECT_EQ(channelTable.currentColumn, c.column) << c.startRow << "/" << c.startColumn;
    EXPECT_TRUE(numberHighlighted(c.row));
    EXPECT_EQ(highlightedNumbers(), 1);
  }
}

// A model of fewer channels under the cursor (a byte changed in the memory map) brings the cursor
// and the number highlight back to the last channel there is.
TEST(ChannelTable, CursorBeyondTheCapacityComesBackToTheLastChannel) {
  startTableWithModel(MODEL_RV4470);
  // Puts the cursor on row 15 while the model still has 16 channels, so that the smaller capacity
  // set below leaves it out of range.
  press(K_END);
  pressAlt();
  channelTableLoop();
  ASSERT_EQ(channelTable.currentRow, 15);
  editImage.bytes[MODEL_CODE_OFFSET] = '4';  // 8051P becomes 4051P, as the map edits it: 4 channels
  const int16_t capacity = channelCapacity();
  ASSERT_EQ(capacity, 4);
  press(K_UP);
  pressAlt();
  channelTableLoop();
  // The cursor is first pulled from row 15 to row 3, the last of 4 channels, and then Up takes it
  // to row 2. Without the pull, Up would have given row 14.
  EXPECT_EQ(channelTable.currentRow, capacity - 2);  // from the last channel, one up
  EXPECT_EQ(channelTable.windowRow, capacity - 2);
  EXPECT_TRUE(numberHighlighted(capacity - 2));
  EXPECT_EQ(highlightedNumbers(), 1);
}

TEST(ChannelTable, ChannelsBeyondTheCapacityShowTheirDataWithoutANumber) {
  startTableWithModel(MODEL_RV4410);
  // Record 2 is the third channel of a model with two, so it lies just past the capacity.
  putTestChannel(2, "151");
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(screenText(10, tableRowOf(2), 2), "  ");
  EXPECT_EQ(screenText(15, tableRowOf(2), 9), "151.00000");
}

TEST(ChannelTable, CursorComesBackAndTableResetHomesIt) {
  startTableWithModel(MODEL_RV4470);
  press(K_DOWN);
  press(K_DOWN);
  press(K_RIGHT);
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(channelTable.currentRow, 2);
  pressAlt();
  channelTableLoop();  // the cursor survives between runs of the loop
  EXPECT_EQ(channelTable.currentRow, 2);
  EXPECT_EQ(channelTable.currentColumn, 1);
  // The request is good for one run: the loop puts the cursor on the first row and sets the flag
  // back to 0, as checked below. Otherwise each later run would lose the cursor again.
  tableResetRequested = 1;
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(channelTable.currentRow, 0);
  EXPECT_EQ(channelTable.windowRow, 0);
  EXPECT_EQ(tableResetRequested, 0);
  EXPECT_TRUE(numberHighlighted(0));
  EXPECT_EQ(highlightedNumbers(), 1);
}

// The hints depend on the column, on whether the channel is used and on Shift. F3:Copy, for
// instance, is offered on used channels only, as is Space,F2:Select in the Yes/No columns.
TEST(ChannelTable, KeyHintsFollowTheCellAndTheShiftKey) {
  struct Case {
    int16_t column;
    bool used;
    const char* hints;
    const char* shiftHints;
  } cases[] = {
      {0, true, "Arrows:Move  Alt:Menu  Enter:Input", "F3:Copy  F9:Ins  F10:Del"},
      {1, false, "Arrows:Move  Alt:Menu  Enter:Input", "F9:Ins  F10:Del"},
      {2, true, "Arrows:Move  Alt:Menu  Enter:Input  F2:SG/DSG List", "F3:Copy  F9:Ins  F10:Del"},
      {3, false, "Arrows:Move  Alt:Menu", "F9:Ins  F10:Del"},
      {4, true, "Arrows:Move  Alt:Menu  Space,F2:Select", "Space,F2:Select  F3:Copy  F9:Ins  F10:Del"},
      {5, false, "Arrows:Move  Alt:Menu", "F9:Ins  F10:Del"},
  };
  for (const Case& c : cases) {
    startTableWithModel(MODEL_RV4470);
    if (c.used) putTestChannel(0, "150");
    channelTable.currentColumn = c.column;
    // Builds the whole 80-column row: a two-column prefix, blank or "S+", and the hints padded to
    // 78. The first hint has 34 characters and gets 44 blanks. Comparing the full row catches
    // remains of a longer hint.
    const std::string hints = std::string("  ") + c.hints + std::string(78 - std::strlen(c.hints), ' ');
    const std::string shiftHints =
        std::string("S+") + c.shiftHints + std::string(78 - std::strlen(c.shiftHints), ' ');
    // The lambdas hold references to c and the two strings, so the loop that runs them must be
    // called within this same iteration.
    scriptCall([&] { EXPECT_EQ(screenRow(24), hints) << c.column; });
    holdModifier(SHIFT_LEFT);
    scriptCall([&] { EXPECT_EQ(screenRow(24), shiftHints) << c.column; });
    releaseModifier(SHIFT_LEFT);
    scriptCall([&] { EXPECT_EQ(screenRow(24), hints) << c.column; });
    pressAlt();
    channelTableLoop();
    EXPECT_EQ(channelTable.currentColumn, c.column);  // Shift alone moves nothing
    EXPECT_EQ(scriptItemsLeft(), 0);
  }
}

// Yes is stored as a cleared flag bit, No as a set one. Busy goes Yes, No, Yes and shift goes once
// to Yes, so both bits must end up 0.
TEST(ChannelTable, YesNoCellsSwitchOnUsedChannelsOnly) {
  startTableWithModel(MODEL_RV4470);
  putTestChannel(0, "150");
  channelTable.currentColumn = 4;
  press(K_SPACE);  // Bsy: No -> Yes
  scriptCall([] {
    EXPECT_EQ(screenText(50, 7, 3), "Yes");
    EXPECT_EQ(screenAttr(50, 7), roleAttr[FEATURE_HIGHLIGHT]);  // the cell stays highlighted
  });
  press(functionKey(2));    // F2: back to No
  pressWithShift(K_SPACE);  // Shift+Space: Yes again
  press(charKey('x'));      // ignored
  press(K_ENTER);           // on to Shft
  press(functionKey(2));    // Shft: No -> Yes
  press(K_DOWN);            // channel 2 is empty
  press(K_SPACE);           // nothing happens
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(editRecord(0)[REC_CHANNEL_FLAGS] & (FLAG_BUSY_LOCKOUT_OFF | FLAG_BEAT_SHIFT_OFF), 0);
  EXPECT_EQ(screenText(50, 7, 8), "Yes  Yes");
  EXPECT_EQ(screenAttr(55, 7), roleAttr[DISPLAY_BACK]);  // highlight gone after leaving the cell
  // isRecordEmpty answers -1 for an empty record, so a comparison with 1 would fail.
  EXPECT_EQ(isRecordEmpty(1, 0), -1);
  // Still 0xFF: Space on the empty channel cleared no bit, which would have left a partly written
  // record.
  EXPECT_EQ(editRecord(1)[REC_CHANNEL_FLAGS], 0xFF);
  EXPECT_EQ(channelTable.currentColumn, 5);
  EXPECT_EQ(channelTable.currentRow, 1);
  EXPECT_EQ(headlessBeeps(), 0);
}

// Enter in the last column moves on to column 0 of the next row. On the model's last channel the
// row stays, but the column still goes back to 0.
TEST(ChannelTable, EnterInTheShiftCellGoesToTheNextChannelsRxCell) {
  struct Case {
    int16_t model, row, rowAfter;
  } cases[] = {{MODEL_RV4470, 4, 5}, {MODEL_RV4470, 15, 15}, {MODEL_RV4410A, 3, 3}};
  for (const Case& c : cases) {
    startTableWithModel(c.model);
    channelTable.currentRow = channelTable.windowRow = c.row;
    channelTable.currentColumn = 5;
    press(K_ENTER);
    pressAlt();
    channelTableLoop();
    EXPECT_EQ(channelTable.currentColumn, 0);
    EXPECT_EQ(channelTable.currentRow, c.rowAfter);
  }
}

TEST(ChannelTable, DeleteMovesChannelsUpAndKeepsByteFifteen) {
  startTableWithModel(MODEL_RV4470);
  for (int16_t r = 0; r < CHANNEL_COUNT; ++r) {
    char rx[16];
    std::snprintf(rx, sizeof rx, "%d", 150 + r);
    putTestChannel(r, rx);
  }
  editImage.bytes[0x3F0] = 0x5A;  // outside the records: carried along
  // The cursor is on row 0, so channel 1 is deleted and the other 15 all move up by one.
  pressWithShift(shiftFunctionKey(10));
  pressAlt();
  channelTableLoop();
  // The table references move with their channel. putTestChannel gave record r the references r +
  // 1 and r + 21, so record 0 now holds 2 and 22 from the old record 1, with its 151.00000.
  for (int16_t r = 0; r < 15; ++r) {
    EXPECT_EQ(storedFrequency(r, 0), std::to_string(151 + r) + ".00000") << r;
    EXPECT_EQ(editImage.bytes[DECODE_TABLE_REF_OFFSET + r], r + 2) << r;
    EXPECT_EQ(editImage.bytes[ENCODE_TABLE_REF_OFFSET + r], r + 22) << r;
  }
  // Byte 15 belongs to the place and not to the channel: each record keeps its own 0xA0 + r
  // although the 15 bytes before it moved.
  for (int16_t r = 0; r < CHANNEL_COUNT; ++r) EXPECT_EQ(editRecord(r)[15], 0xA0 + r) << r;
  EXPECT_EQ(isRecordEmpty(15, 0), -1);
  // Only 15 bytes are compared, because the freed last record is filled with 0xFF except for its
  // byte 15, which stays 0xAF.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(editRecord(15)), 15), std::string(15, '\xFF'));
  EXPECT_EQ(editImage.bytes[DECODE_TABLE_REF_OFFSET + 15], 0xFF);
  EXPECT_EQ(editImage.bytes[0x3F0], 0x5A);
  EXPECT_EQ(screenText(15, 7, 9), "151.00000");
  EXPECT_EQ(screenText(15, 22, 9), "         ");
  EXPECT_EQ(channelTable.currentRow, 0);
}

TEST(ChannelTable, InsertOpensAnEmptyChannelUnlessTheTableIsFull) {
  // Four channels, three used, on channel 2: channels 2 and 3 move down.
  startTableWithModel(MODEL_RV4410A);
  putTestChannel(0, "150");
  putTestChannel(1, "151");
  putTestChannel(2, "152");
  putTestChannel(4, "154");  // beyond the capacity: never touched
  channelTable.currentRow = channelTable.windowRow = 1;
  // Record 2 goes to 3, record 1 to 2, and record 1 is cleared. That fills channel 4, so the
  // second insert would push a used channel out of the table and is refused.
  pressWithShift(shiftFunctionKey(9));
  pressWithShift(shiftFunctionKey(9));  // now channel 4 is used: one beep, nothing moves
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(storedFrequency(0, 0), "150.00000");
  EXPECT_EQ(isRecordEmpty(1, 0), -1);
  EXPECT_EQ(editImage.bytes[DECODE_TABLE_REF_OFFSET + 1], 0xFF);
  EXPECT_EQ(storedFrequency(2, 0), "151.00000");
  EXPECT_EQ(storedFrequency(3, 0), "152.00000");
  // The reference 23 is the one record 2 had (2 + 21), carried along to record 3.
  EXPECT_EQ(editImage.bytes[ENCODE_TABLE_REF_OFFSET + 3], 3 + 20);
  EXPECT_EQ(storedFrequency(4, 0), "154.00000");
  EXPECT_EQ(editImage.bytes[DECODE_TABLE_REF_OFFSET + 4], 5);
  for (int16_t r = 0; r <= 2; ++r) EXPECT_EQ(editRecord(r)[15], 0xA0 + r) << r;
  // Record 3 was never filled by putTestChannel, so its byte 15 is still 0xFF; 0xA2 here would
  // mean that the insert had moved byte 15 as well.
  EXPECT_EQ(editRecord(3)[15], 0xFF);
  EXPECT_EQ(headlessBeeps(), 1);
  EXPECT_EQ(screenText(15, 8, 9), "         ");
  EXPECT_EQ(screenText(15, 9, 9), "151.00000");

  // On the last channel of a 16-channel table with that channel empty: it is just cleared.
  startTableWithModel(MODEL_RV4470);
  // The first half of the test has already beeped, so this half compares with the count so far
  // instead of with 0.
  const int beepsBefore = headlessBeeps();
  putTestChannel(0, "150");
  // A code alone does not make the record count as used: the insert goes ahead without a beep and
  // wipes it to 0xFF.
  editRecord(15)[REC_DECODE_CODE] = 0x12;  // junk in an empty record
  channelTable.currentRow = channelTable.windowRow = 15;
  pressWithShift(shiftFunctionKey(9));
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(storedFrequency(0, 0), "150.00000");
  EXPECT_EQ(editRecord(15)[REC_DECODE_CODE], 0xFF);
  EXPECT_EQ(headlessBeeps(), beepsBefore);
}

// The destination starts at the current channel and runs in a ring over the model's 4 channels:
// Space and F2 go up, Shift+Space goes down. A typed number outside 1 to 4 beeps and brings the
// starting number back.
TEST(ChannelTable, CopyDialogCyclesAndChecksTheDestination) {
  startTableWithModel(MODEL_RV4410A);
  putTestChannel(0, "150");
  channelTable.currentRow = channelTable.windowRow = 0;
  pressWithShift(shiftFunctionKey(3));
  scriptCall([] {
    EXPECT_EQ(screenText(41, 9, 23), "       Data Copy       ");
    EXPECT_EQ(screenText(41, 11, 23), "  No 1  ----> No [ 1]  ");
    EXPECT_EQ(screenText(2, 24, 45), "Space,F2:Up  Enter:Input  Alt:Abort  Esc:Main");
  });
  press(K_SPACE);         // 2
  press(K_SPACE);         // 3
  press(functionKey(2));  // 4
  press(K_SPACE);         // back to 1
  scriptCall([] { EXPECT_EQ(screenText(59, 11, 2), " 1"); });
  pressWithShift(K_SPACE);  // 4
  scriptCall([] { EXPECT_EQ(screenText(59, 11, 2), " 4"); });
  typeLine("5");  // beyond the table: one beep, 1 comes back
  scriptCall([] {
    EXPECT_EQ(screenText(59, 11, 2), " 1");
    EXPECT_EQ(headlessBeeps(), 1);
  });
  typeLine("0");  // also refused
  // Esc closes only the box; the Alt after it is what ends the table loop.
  press(K_ESC);
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(headlessBeeps(), 2);
  // Number 4 was shown twice but never confirmed with Enter, so channel 4 must still be empty.
  EXPECT_EQ(isRecordEmpty(3, 0), -1);                       // nothing copied
  EXPECT_EQ(screenText(41, 11, 10), std::string(10, ' '));  // the table is back under the box
  EXPECT_FALSE(screenContains("Data Copy"));
}

TEST(ChannelTable, CopyDialogCopiesUntilLeftAndKeepsByteFifteen) {
  startTableWithModel(MODEL_RV4470);
  putTestChannel(2, "152.5");
  writeSignalCode(2, 0, 0x8023);
  // Gives the destination a byte 15 that differs from both the source's 0xA2 and the blank 0xFF,
  // so the check below can tell whose value survived.
  editRecord(6)[15] = 0x77;
  channelTable.currentRow = channelTable.windowRow = 2;
  pressWithShift(shiftFunctionKey(3));
  press(K_ENTER);  // Enter alone on the unchanged number does nothing
  typeLine("7");
  scriptCall([] {
    EXPECT_EQ(screenText(15, tableRowOf(6), 9), "152.50000");  // the table behind is already redrawn
    EXPECT_TRUE(screenContains("Data Copy"));                  // and the box stays open
  });
  // The box keeps the last destination after a copy, so Space goes on from 7. The number has now
  // changed, and Enter alone is enough to copy.
  press(K_SPACE);  // 8
  press(K_ENTER);
  typeLine("3");  // channel 3 onto itself needs the number typed
  pressAlt();     // Alt closes the box only
  scriptCall([] { EXPECT_FALSE(screenContains("Data Copy")); });
  pressAlt();
  channelTableLoop();
  for (int16_t r : {6, 7}) {
    // Compares 15 bytes, leaving out byte 15, which a copy must not take over. Record 7 therefore
    // keeps 0xFF and record 6 its 0x77.
    EXPECT_EQ(std::memcmp(editRecord(r), editRecord(2), 15), 0) << r;
    EXPECT_EQ(editImage.bytes[DECODE_TABLE_REF_OFFSET + r], 3) << r;
    EXPECT_EQ(editImage.bytes[ENCODE_TABLE_REF_OFFSET + r], 23) << r;
  }
  EXPECT_EQ(editRecord(6)[15], 0x77);
  EXPECT_EQ(editRecord(7)[15], 0xFF);
  EXPECT_EQ(editRecord(2)[15], 0xA2);
  EXPECT_EQ(isRecordEmpty(3, 0), -1);
  EXPECT_EQ(headlessBeeps(), 0);
  EXPECT_EQ(screenText(15, tableRowOf(7), 26), "152.50000 152.50000  D023N");
}

// One Alt has to end the loop here. Had the box opened, that Alt would only have closed it, and
// the loop would still be waiting for a key.
TEST(ChannelTable, CopyDialogOnAnEmptyChannelDoesNotOpen) {
  startTableWithModel(MODEL_RV4470);
  channelTable.currentRow = channelTable.windowRow = 1;
  pressWithShift(shiftFunctionKey(3));
  scriptCall([] { EXPECT_FALSE(screenContains("Data Copy")); });
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(scriptItemsLeft(), 0);
}

// No Alt is scripted: Enter accepts the exit question, and the loop must then end by itself,
// through the open box, with exitRequested set and KEY_ESC as the last key.
TEST(ChannelTable, ConfirmedExitLeavesTheLoopFromInsideTheCopyDialog) {
  startTableWithModel(MODEL_RV4470);
  putTestChannel(0, "150");
  pressWithShift(shiftFunctionKey(3));
  type("4");
  press(functionKey(3));  // "Return to Dos !" while typing
  press(K_ENTER);
  channelTableLoop();
  EXPECT_EQ(exitRequested, 1);
  EXPECT_EQ(lastKey, KEY_ESC);
  EXPECT_FALSE(screenContains("Data Copy"));
  // The 4 was typed but not entered, so leaving must not copy anything to channel 4.
  EXPECT_EQ(isRecordEmpty(3, 0), -1);
  // Both buffer slots must be free again even though the loop was left from inside the dialog and
  // not by closing it with a key.
  EXPECT_FALSE(bufferOwned(11));
  EXPECT_FALSE(bufferOwned(12));
}
