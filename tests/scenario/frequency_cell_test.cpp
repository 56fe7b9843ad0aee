// The Rx and Tx cells of the channel table: entry, the range clamp and raster, the errors, and
// the rules that tie a channel's fields together.
#include "editors/frequency_cell.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/radio_image.h"
#include "editors/channel_table.h"
#include "program_fixture.h"
#include "screen/text_screen.h"
#include "table_fixture.h"

namespace {

// Copies exactly five bytes without a terminator, so the code passed in must have at least five
// characters, as "6081P" does. It writes into the edit image, so call it after
// startTableWithModel.
void setModelCode(const char* code) {
  std::memcpy(editImage.bytes + MODEL_CODE_OFFSET, code, 5);
}

// Nine Del keys as the first keys of a frequency cell: the stored text is erased.
void eraseCell() {
  // Nine matches the width of a stored frequency such as "150.00000", so the last Del removes the
  // last digit.
  for (int i = 0; i < 9; ++i) press(K_DEL);
}

// The explicit length of 16 keeps zero bytes from ending the string early. The result is a copy,
// so a snapshot taken before the keys can be compared with the record afterwards.
std::string recordBytes(int16_t r) {
  return std::string(reinterpret_cast<const char*>(editRecord(r)), 16);
}

}  // namespace

// Keys and callbacks are queued first and channelTableLoop then works through them in order. A
// scriptCall therefore sees the state at its place among the keys, and the Alt queued last makes
// the loop return.
TEST(FrequencyCell, RxOnAnEmptyChannelCreatesTheChannel) {
  startTableWithModel(MODEL_RV4470);
  typeLine("150");
  scriptCall([] { EXPECT_EQ(channelTable.currentColumn, 1); });  // on to the Tx cell
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(screenText(15, 7, 9), "150.00000");
  EXPECT_EQ(screenText(25, 7, 9), "150.00000");
  EXPECT_EQ(screenText(36, 7, 12), std::string(12, ' '));  // Dec and Enc off
  EXPECT_EQ(screenText(50, 7, 3), "No ");
  EXPECT_EQ(screenText(55, 7, 3), "No ");
  // The frequency is stored as packed decimal digits, lowest pair first: 150.00000 gives the
  // digits 15 00 00 00, held as 00 00 00 15.
  const uint8_t bytes[4] = {0x00, 0x00, 0x00, 0x15};
  EXPECT_EQ(std::memcmp(editRecord(0) + REC_RX_FREQUENCY, bytes, 4), 0);
  EXPECT_EQ(std::memcmp(editRecord(0) + REC_TX_FREQUENCY, bytes, 4), 0);
  EXPECT_EQ(editRecord(0)[REC_CHANNEL_FLAGS] & FLAG_NARROW, 0);
  EXPECT_EQ(headlessBeeps(), 0);

  // In Narrow mode the new channel is narrow.
  startTableWithModel(MODEL_RV4470);
  narrowMode = 1;
  // The narrow bit starts out clear, so 0xFF after the entry shows that the entry itself set it.
  // The second half does the reverse: the empty record has the bit set and the entry must clear
  // it.
  editRecord(0)[REC_CHANNEL_FLAGS] = 0xFF & ~FLAG_NARROW;  // what an empty record holds does not count
  typeLine("450");
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(editRecord(0)[REC_CHANNEL_FLAGS], 0xFF);
  narrowMode = 0;
  // The first entry left the cursor on the Tx cell, so it goes back to Rx before Down moves to the
  // next channel.
  channelTable.currentColumn = 0;
  press(K_DOWN);
  typeLine("451");
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(editRecord(1)[REC_CHANNEL_FLAGS], 0xFF & ~FLAG_NARROW);
}

TEST(FrequencyCell, TypedFrequenciesAreClampedAndPutOnARaster) {
  struct Case {
    const char* modelCode;  // nullptr: the RV-4470
    // 0 is Rx and 1 is Tx; the same number serves as the table column of the cell.
    int16_t side;
    const char* typed;
    const char* stored;
    // 1 when the frequency was put on the 6.25 kHz raster, 0 for the 5 kHz one. 460.005 fits only
    // 5 kHz steps, so it gets 0 although 450 gets 1. Off-raster text is rounded down: 151.0124
    // becomes 151.01000 with flag 0.
    uint8_t step625;
    int beeps;
  } cases[] = {
      {nullptr, 0, "150", "150.00000", 0, 0},       {nullptr, 0, "450", "450.00000", 1, 0},
      {nullptr, 0, "150.0125", "150.01250", 1, 0},  {nullptr, 0, "460.005", "460.00500", 0, 0},
      {nullptr, 0, "150.003", "150.00000", 0, 0},   {nullptr, 0, "450.003", "450.00000", 1, 0},
      {nullptr, 0, "151.0124", "151.01000", 0, 0},  {nullptr, 0, "99", "100.00000", 0, 1},
      {nullptr, 0, "600", "550.00000", 1, 1},       {nullptr, 1, "600", "550.00000", 1, 1},
      {nullptr, 1, "99", "100.00000", 0, 1},        {nullptr, 1, "160.00625", "160.00625", 1, 0},
      {"6081P", 0, "300", "400.00000", 1, 1},       {"6081P", 0, "560", "512.00000", 1, 1},
      {"6081P", 1, "327", "327.00000", 1, 0},       {"6071P", 0, "99", "136.00000", 0, 1},
      {"6071P", 0, "300", "174.00000", 0, 1},       {"6071P", 1, "270", "270.00000", 0, 0},
      {nullptr, 0, "1234567.8", "550.00000", 1, 1},
  };
  for (const Case& c : cases) {
    // Every case needs a fresh start: the last row expects the RV-4470 limit of 550 right after
    // rows that set another model code. For the same reason setModelCode has to follow this call.
    startTableWithModel(MODEL_RV4470);
    if (c.modelCode) setModelCode(c.modelCode);
    // No row stores 200, so an entry that was ignored, or one that hit the wrong side, shows up in
    // the checks below.
    putTestChannel(0, "200");
    channelTable.currentColumn = c.side;
    const int beepsBefore = headlessBeeps();
    typeLine(c.typed);
    pressAlt();
    channelTableLoop();
    EXPECT_EQ(storedFrequency(0, c.side), c.stored) << c.typed << " side " << c.side;
    EXPECT_EQ(editRecord(0)[c.side == 0 ? REC_RX_STEP625 : REC_TX_STEP625], c.step625) << c.typed;
    EXPECT_EQ(headlessBeeps() - beepsBefore, c.beeps) << c.typed;
    EXPECT_EQ(storedFrequency(0, 1 - c.side), "200.00000") << c.typed;  // the other side stays
    // The Rx text starts at screen column 15 and the Tx text ten columns further right, at 25.
    EXPECT_EQ(screenText(15 + 10 * c.side, 7, 9), c.stored) << c.typed;
    EXPECT_EQ(channelTable.currentColumn, c.side + 1) << c.typed;
  }
}

TEST(FrequencyCell, ASpaceInTheTextIsInvalidData) {
  struct Case {
    int16_t side;
    // A single space is refused here, while a text of nine spaces counts as cleared; the last test
    // of the file covers that.
    const char* typed;
  } cases[] = {{0, "150 .1"}, {0, " "}, {0, "1 "}, {1, "150 .1"}};
  for (const Case& c : cases) {
    startTableWithModel(MODEL_RV4470);
    putTestChannel(0, "200");
    const std::string before = recordBytes(0);
    channelTable.currentColumn = c.side;
    const int beepsBefore = headlessBeeps();
    typeLine(c.typed);
    // Runs while the message is waiting for its key, so the box must still be on the screen.
    scriptCall([] {
      EXPECT_TRUE(screenContains("Error !!"));
      EXPECT_TRUE(screenContains("Invalid Data. Press any key."));
    });
    // The message uses up this Enter. If it reached the cell, the cursor would move right and the
    // column check below would fail.
    press(K_ENTER);  // any key
    scriptCall([] { EXPECT_FALSE(screenContains("Invalid Data")); });
    pressAlt();
    channelTableLoop();
    EXPECT_EQ(recordBytes(0), before) << c.typed;
    EXPECT_EQ(channelTable.currentColumn, c.side) << c.typed;  // the cursor stays on the cell
    EXPECT_EQ(headlessBeeps() - beepsBefore, 2) << c.typed;
    EXPECT_EQ(screenText(15, 7, 19), "200.00000 200.00000") << c.typed;
  }
}

TEST(FrequencyCell, ErasingTheRxTextErasesTheChannel) {
  startTableWithModel(MODEL_RV4470);
  putTestChannel(3, "150");
  // Gives the channel a decode code, so that erasing it has more to remove than the 16 record
  // bytes: the table references kept outside the record must go back to 0xFF too.
  writeSignalCode(3, 0, 0x0885);
  channelTable.currentRow = channelTable.windowRow = 3;
  eraseCell();
  press(K_ENTER);
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(recordBytes(3), std::string(16, '\xFF'));
  EXPECT_EQ(editImage.bytes[DECODE_TABLE_REF_OFFSET + 3], 0xFF);
  EXPECT_EQ(editImage.bytes[ENCODE_TABLE_REF_OFFSET + 3], 0xFF);
  EXPECT_EQ(screenText(15, 10, 46), std::string(46, ' '));
  EXPECT_EQ(channelTable.currentColumn, 1);
}

TEST(FrequencyCell, TxCellOfAnEmptyChannel) {
  // An emptied text jumps to the Dec column.
  startTableWithModel(MODEL_RV4470);
  channelTable.currentColumn = 1;
  // Typing one character and deleting it leaves an entry whose text is empty.
  type("1");
  press(K_BACKSPACE);
  press(K_ENTER);
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(channelTable.currentColumn, 2);
  // isRecordEmpty answers -1 for a side that holds no frequency.
  EXPECT_EQ(isRecordEmpty(0, 0), -1);

  // A typed frequency asks for the Rx frequency first and stores nothing.
  startTableWithModel(MODEL_RV4470);
  channelTable.currentColumn = 1;
  typeLine("150");
  scriptCall([] {
    EXPECT_TRUE(screenContains("First input Rx frequency data."));
    EXPECT_TRUE(screenContains("Press any key."));
  });
  press(K_SPACE);
  pressAlt();
  channelTableLoop();
  // All 16 bytes must still be 0xFF, so the refused Tx entry may not leave even a flag or a step
  // bit behind.
  EXPECT_EQ(recordBytes(0), std::string(16, '\xFF'));
  EXPECT_EQ(channelTable.currentColumn, 1);
  EXPECT_FALSE(screenContains("First input"));
}

TEST(FrequencyCell, TxEntryAndClearingCarryTheEncodeCode) {
  startTableWithModel(MODEL_RV4470);
  putTestChannel(0, "150");
  writeSignalCode(0, 0, 0x0885);
  // The two codes differ, so the later checks can tell a copied decode code from a kept encode
  // code.
  writeSignalCode(0, 1, 0x1000);
  channelTable.currentColumn = 1;
  eraseCell();
  press(K_ENTER);  // Tx cleared: encode off, its reference gone
  scriptCall([] {
    EXPECT_EQ(isRecordEmpty(0, 1), -1);
    EXPECT_EQ(readSignalCode(0, 1), 0xFFFF);
    EXPECT_EQ(editImage.bytes[ENCODE_TABLE_REF_OFFSET], 0xFF);
    EXPECT_EQ(readSignalCode(0, 0), 0x0885);  // the decode side stays
    EXPECT_EQ(channelTable.currentColumn, 2);
  });
  press(K_LEFT);
  typeLine("151");  // a first Tx frequency starts with the decode code
  scriptCall([] {
    EXPECT_EQ(readSignalCode(0, 1), 0x0885);
    EXPECT_EQ(editImage.bytes[ENCODE_TABLE_REF_OFFSET], editImage.bytes[DECODE_TABLE_REF_OFFSET]);
    // Makes the encode code differ from the decode code again before the next entry is handled.
    // Without this, keeping the code and copying it afresh would give the same result.
    writeSignalCode(0, 1, 0x1000);
  });
  press(K_LEFT);
  typeLine("152");  // Tx was set: the encode code stays
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(storedFrequency(0, 1), "152.00000");
  EXPECT_EQ(readSignalCode(0, 1), 0x1000);
  EXPECT_EQ(storedFrequency(0, 0), "150.00000");
}

TEST(FrequencyCell, RxOfAUsedChannelChangesOnlyRx) {
  startTableWithModel(MODEL_RV4470);
  putTestChannel(0, "150");
  editRecord(0)[REC_CHANNEL_FLAGS] = 0;
  // Narrow mode would set the flag on a new channel; with the flags at 0 beforehand, the test
  // shows that a used channel keeps its own.
  narrowMode = 1;
  typeLine("155.5");
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(storedFrequency(0, 0), "155.50000");
  EXPECT_EQ(storedFrequency(0, 1), "150.00000");
  EXPECT_EQ(editRecord(0)[REC_CHANNEL_FLAGS], 0);
}

TEST(FrequencyCell, KeysThatDoNotEnterChangeNothing) {
  struct Case {
    const char* name;
    void (*keys)();
    int16_t column;   // column after the keys
    // Such a case brings its own Alt. A second one would stay unread in the script and fail the
    // scriptItemsLeft check.
    bool leavesLoop;  // Alt: the loop returns at once
  } cases[] = {
      {"Enter alone moves right", [] { press(K_ENTER); }, 1, false},
      {"F2 alone", [] { press(functionKey(2)); }, 0, false},
      {"Esc after typing",
       [] {
         type("160");
         press(K_ESC);
       },
       0, false},
      {"Up alone on channel 1", [] { press(K_UP); }, 0, false},
      {"Alt after typing",
       [] {
         type("160");
         pressAlt();
       },
       0, true},
  };
  for (const Case& c : cases) {
    startTableWithModel(MODEL_RV4470);
    putTestChannel(0, "150");
    const std::string before = recordBytes(0);
    c.keys();
    if (!c.leavesLoop) pressAlt();
    channelTableLoop();
    EXPECT_EQ(recordBytes(0), before) << c.name;
    EXPECT_EQ(channelTable.currentColumn, c.column) << c.name;
    EXPECT_EQ(screenText(15, 7, 9), "150.00000") << c.name;
    EXPECT_EQ(screenAttr(15, 7), roleAttr[DISPLAY_BACK]) << c.name;  // no field colour left behind
    EXPECT_EQ(scriptItemsLeft(), 0) << c.name;
  }
}

TEST(FrequencyCell, ClampFrequencyTextBeepsOnlyWhenItClamps) {
  startTableWithModel(MODEL_RV4470);
  // The text is rewritten in place and can grow, here from two characters to nine plus the
  // terminator, so the buffer must have room for that.
  char text[16] = "99";
  clampFrequencyText(text);
  EXPECT_STREQ(text, "100.00000");
  EXPECT_EQ(headlessBeeps(), 1);
  // A value within the range is still filled up to five decimals, but the beep count stays at 1.
  std::strcpy(text, "150.5");
  clampFrequencyText(text);
  EXPECT_STREQ(text, "150.50000");
  EXPECT_EQ(headlessBeeps(), 1);
}

TEST(FrequencyCell, AnEnteredTextIsClearedRefusedOrClampedForStoring) {
  const struct Case {
    const char* typed;
    // The number of characters entered, passed along with the text; it is 0 for the empty text and
    // 9 for the nine spaces.
    int16_t length;
    FrequencyEntry verdict;
    const char* after;  // the text once judged
    int beeps;
  } cases[] = {
      {"", 0, FREQUENCY_CLEAR, "", 0},
      {"         ", 9, FREQUENCY_CLEAR, "         ", 0},  // nine spaces clear; they are no invalid data
      {"150 .1", 6, FREQUENCY_INVALID, "150 .1", 0},
      {" 150", 4, FREQUENCY_INVALID, " 150", 0},
      {"150.0125", 8, FREQUENCY_STORE, "150.01250", 0},
      {"600", 3, FREQUENCY_STORE, "550.00000", 1},
  };
  for (const Case& c : cases) {
    // Selects the model whose range applies, so that 600 is clamped to 550.
    startTableWithModel(MODEL_RV4470);
    char text[16] = {};
    std::strcpy(text, c.typed);
    EXPECT_EQ(judgeFrequencyEntry(text, c.length), c.verdict) << '"' << c.typed << '"';
    EXPECT_STREQ(text, c.after) << '"' << c.typed << '"';
    EXPECT_EQ(headlessBeeps(), c.beeps) << '"' << c.typed << '"';
  }
}
