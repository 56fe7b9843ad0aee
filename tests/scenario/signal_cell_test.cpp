// The Dec and Enc cells of the channel table and the SG/DSG picker: typed codes, the tone clamp,
// the decode-to-encode rules, the errors, and the picker's paging, scrolling and choices.
#include "editors/signal_cell.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/radio_image.h"
#include "editors/channel_table.h"
#include "program_fixture.h"
#include "screen/buffer_numbers.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"
#include "table_fixture.h"

namespace {

// The cursor on the Dec (side 0) or Enc (side 1) cell of a used channel 1 with the given codes.
void startOnCodeCell(int16_t side, uint16_t decode, uint16_t encode) {
  startTableWithModel(MODEL_RV4470);
  putTestChannel(0, "150");
  // A tone is stored as four decimal digits in tenths, one per half byte: 88.5 is 0x0885. A
  // digital code has 0x8000 added to its digits, and the inverted form 0x4000 more, so D754I is
  // 0xC754. 0xFFFF means off.
  writeSignalCode(0, 0, decode);
  writeSignalCode(0, 1, encode);
  // Column 2 is the Dec cell and column 3 the Enc cell, which is why the tests expect 2 + side
  // when the cursor stays.
  channelTable.currentColumn = static_cast<int16_t>(2 + side);
}

// One line of the picker window as shown: three cells and the two column borders.
std::string pickerLine(const char* sg, const char* normal, const char* inverted) {
  // The first operand must be a std::string, as two plain character pointers cannot be added.
  // Three cells of five and two borders make the 17 columns that the tests read from column 60.
  return std::string(sg) + "\xB3" + normal + "\xB3" + inverted;
}

bool pickerShown() {
  // The title line stands for the whole window, so this also tells whether the table behind it has
  // been put back.
  return screenText(60, 5, 17) == "      SG/DSG     ";
}

int highlightedPickerCells() {
  // Counts over the ten list lines and their full width, borders included, so a highlight left
  // behind by a move or a scroll is found.
  int count = 0;
  for (int row = 7; row <= 16; ++row)
    for (int column = 60; column <= 76; ++column)
      count += screenAttr(column, row) == roleAttr[FEATURE_HIGHLIGHT];
  return count;
}

bool pickerCursorAt(int column, int windowRow) {
  // A cell and its border take six columns: (10 + 0) * 6 = 60, then 66 and 72. The count of 5
  // demands that exactly one cell of five characters is marked.
  return screenAttr((10 + column) * 6, 7 + windowRow) == roleAttr[FEATURE_HIGHLIGHT] &&
         highlightedPickerCells() == 5;
}

}  // namespace

TEST(SignalCell, DecodeCodeOnAChannelWithEncodeOffSetsBoth) {
  startOnCodeCell(0, 0xFFFF, 0xFFFF);
  typeLine("88.5");
  // Alt is the key that ends channelTableLoop, so the scripts in these tests finish with it.
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(readSignalCode(0, 0), 0x0885);
  EXPECT_EQ(readSignalCode(0, 1), 0x0885);
  EXPECT_EQ(screenText(36, 7, 5), " 88.5");
  EXPECT_EQ(screenText(43, 7, 5), " 88.5");
  // An accepted entry moves the cursor from Dec on to Enc.
  EXPECT_EQ(channelTable.currentColumn, 3);
  EXPECT_EQ(headlessBeeps(), 0);
}

TEST(SignalCell, TypedCodesAreStoredOrRefused) {
  // Tones outside 67.0 to 250.3 are pulled to the nearer limit with one beep. Further decimals are
  // rounded to tenths, so 99.95 becomes 100.0 and 123.44 becomes 123.4. A 'D' with fewer than
  // three digits is dropped without a beep or a message, and the old code is shown again.
  struct Case {
    const char* typed;
    uint16_t stored;  // the decode code afterwards; 0x2035 (the one before) when refused
    const char* shown;
    int beeps;
  } cases[] = {
      {"88.5", 0x0885, " 88.5", 0},  {"250.4", 0x2503, "250.3", 1},  {"60", 0x0670, " 67.0", 1},
      {"99.95", 0x1000, "100.0", 0}, {"123.44", 0x1234, "123.4", 0}, {"D023", 0x8023, "D023N", 0},
      {"D754I", 0xC754, "D754I", 0}, {"D", 0x2035, "203.5", 0},      {"D02", 0x2035, "203.5", 0},
      {"D0238", 0x8023, "D023N", 0},  // '8' and '9' are not taken after 'D'
  };
  for (const Case& c : cases) {
    startOnCodeCell(0, 0x2035, 0x1000);
    // Measured as a difference, so only the beeps of this entry count.
    const int beepsBefore = headlessBeeps();
    typeLine(c.typed);
    pressAlt();
    channelTableLoop();
    EXPECT_EQ(readSignalCode(0, 0), c.stored) << c.typed;
    EXPECT_EQ(screenText(36, 7, 5), c.shown) << c.typed;
    EXPECT_EQ(headlessBeeps() - beepsBefore, c.beeps) << c.typed;
    EXPECT_EQ(readSignalCode(0, 1), 0x1000) << c.typed;  // an encode code already set stays
    // The cursor moves on even when the text was refused.
    EXPECT_EQ(channelTable.currentColumn, 3) << c.typed;
  }
}

TEST(SignalCell, EncodeFollowsTheDecodeCodeOnlyWhenItMay) {
  // Encode is filled from decode only if it was off and the channel can transmit. Without a
  // transmit frequency it is switched off, even if it held a code, as the third case shows with
  // 0x1000 becoming 0xFFFF. The last case shows that a refused text does not start the copying.
  struct Case {
    const char* name;
    bool hasTx;
    uint16_t decodeBefore, encodeBefore;
    const char* typed;
    uint16_t decodeAfter, encodeAfter;
  } cases[] = {
      {"encode off takes the decode code", true, 0xFFFF, 0xFFFF, "D023", 0x8023, 0x8023},
      {"encode set stays", true, 0xFFFF, 0x1000, "D023", 0x8023, 0x1000},
      {"no Tx keeps encode off", false, 0xFFFF, 0x1000, "D023", 0x8023, 0xFFFF},
      {"a refused text changes neither code", true, 0x1000, 0xFFFF, "D", 0x1000, 0xFFFF},
  };
  for (const Case& c : cases) {
    startOnCodeCell(0, c.decodeBefore, c.encodeBefore);
    // Four 0xFF bytes mean that no frequency is set. This comes after startOnCodeCell, which fills
    // the channel in again for each case.
    if (!c.hasTx) std::memset(editRecord(0) + REC_TX_FREQUENCY, 0xFF, 4);
    typeLine(c.typed);
    pressAlt();
    channelTableLoop();
    EXPECT_EQ(readSignalCode(0, 0), c.decodeAfter) << c.name;
    EXPECT_EQ(readSignalCode(0, 1), c.encodeAfter) << c.name;
  }
}

TEST(SignalCell, EmptiedTextTurnsTheCodeOff) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas capture nothing and just add keys to
    // the shared script.
    void (*keys)();
  } cases[] = {
      {"every character deleted",
       [] {
         for (int i = 0; i < 5; ++i) press(K_DEL);
         press(K_ENTER);
       }},
      {"five spaces", [] { typeLine("     "); }},
  };
  for (const Case& c : cases) {
    // The test works on the Enc side: switching encode off must leave the same code on the decode
    // side alone.
    startOnCodeCell(1, 0x0885, 0x0885);
    c.keys();
    pressAlt();
    channelTableLoop();
    EXPECT_EQ(readSignalCode(0, 1), 0xFFFF) << c.name;
    EXPECT_EQ(readSignalCode(0, 0), 0x0885) << c.name;
    EXPECT_EQ(screenText(43, 7, 5), "     ") << c.name;
    EXPECT_EQ(channelTable.currentColumn, 4) << c.name;
  }
}

// A refused entry beeps twice, keeps the cursor on its cell and waits for a key; a clamped tone
// beeps once and moves on. In the third case both frequencies are missing and the receive
// frequency is asked for first.
TEST(SignalCell, ErrorsStoreNothing) {
  struct Case {
    const char* name;
    int16_t side;
    bool hasRx, hasTx;
    const char* typed;
    const char* message;
  } cases[] = {
      {"space inside", 0, true, true, "88 5", "Invalid Data. Press any key."},
      {"decode without Rx", 0, false, false, "88.5", "First input Rx frequency data."},
      {"encode without Rx", 1, false, false, "88.5", "First input Rx frequency data."},
      {"encode without Tx", 1, true, false, "88.5", "First input Tx frequency data."},
  };
  for (const Case& c : cases) {
    startOnCodeCell(c.side, 0x1000, 0x1000);
    if (!c.hasRx) std::memset(editRecord(0) + REC_RX_FREQUENCY, 0xFF, 4);
    if (!c.hasTx) std::memset(editRecord(0) + REC_TX_FREQUENCY, 0xFF, 4);
    const int beepsBefore = headlessBeeps();
    typeLine(c.typed);
    // This runs while the box is still waiting for its key. The reference to c is valid because
    // channelTableLoop uses up the script within the same pass of the loop.
    scriptCall([&] { EXPECT_TRUE(screenContains(c.message)) << c.name; });
    press(K_ENTER);  // any key
    scriptCall([] { EXPECT_FALSE(screenContains("Error !!")); });
    pressAlt();
    channelTableLoop();
    EXPECT_EQ(readSignalCode(0, 0), 0x1000) << c.name;
    EXPECT_EQ(readSignalCode(0, 1), 0x1000) << c.name;
    EXPECT_EQ(channelTable.currentColumn, 2 + c.side) << c.name;
    EXPECT_EQ(headlessBeeps() - beepsBefore, 2) << c.name;
  }
}

TEST(SignalCell, EnterWithNothingTypedOnAChannelWithoutRxMovesOn) {
  // No channel is put in, so a real entry here would ask for the receive frequency.
  startTableWithModel(MODEL_RV4470);
  channelTable.currentColumn = 2;
  press(K_ENTER);
  // A character typed and taken back counts as nothing typed, so the second Enter, on the Enc
  // cell, moves on without an error just like the first.
  type("5");
  press(K_BACKSPACE);
  press(K_ENTER);
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(channelTable.currentColumn, 4);
  EXPECT_EQ(headlessBeeps(), 0);
  EXPECT_EQ(readSignalCode(0, 0), 0xFFFF);
}

TEST(SignalCell, PickerOpensOnOffAndPagesThroughTheList) {
  startOnCodeCell(0, 0xFFFF, 0xFFFF);
  press(functionKey(2));
  scriptCall([] {
    EXPECT_EQ(screenText(60, 5, 17), "      SG/DSG     ");
    EXPECT_EQ(screenText(59, 6, 19),
              "\xC7\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xB6");
    EXPECT_EQ(screenText(60, 7, 17), pickerLine(" Off ", "D023N", "D023I"));
    EXPECT_EQ(screenText(60, 16, 17), pickerLine(" 91.5", "D065N", "D065I"));
    EXPECT_TRUE(pickerCursorAt(0, 0));
    EXPECT_EQ(screenText(2, 24, 55), "Arrows,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main");
  });
  press(K_END);
  scriptCall([] {
    EXPECT_EQ(screenText(60, 7, 17), pickerLine("     ", "D662N", "D662I"));   // row 73
    EXPECT_EQ(screenText(60, 16, 17), pickerLine("     ", "D754N", "D754I"));  // row 82
    EXPECT_TRUE(pickerCursorAt(0, 9));
    EXPECT_EQ(signalPicker.pickerSelected, 82);
  });
  // One page is ten rows: 73 - 10 = 63. The cursor goes to the top line of the window.
  press(K_PGUP);
  scriptCall([] {
    EXPECT_EQ(signalPicker.pickerTop, 63);
    EXPECT_EQ(screenText(66, 7, 5), "D532N");  // row 63
    EXPECT_TRUE(pickerCursorAt(0, 0));
  });
  press(K_PGDN);
  press(K_PGDN);  // not beyond row 73
  scriptCall([] {
    EXPECT_EQ(signalPicker.pickerTop, 73);
    EXPECT_EQ(screenText(66, 7, 5), "D662N");
  });
  press(K_HOME);
  // Left from the SG column goes round to the inverted codes, column 2.
  press(K_LEFT);  // columns wrap
  scriptCall([] {
    EXPECT_EQ(signalPicker.pickerTop, 0);
    EXPECT_TRUE(pickerCursorAt(2, 0));
  });
  press(K_ESC);
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(readSignalCode(0, 0), 0xFFFF);
  EXPECT_FALSE(pickerShown());
  // Both buffers must be released on leaving, the saved background as well as the window.
  EXPECT_FALSE(bufferOwned(SIGNAL_PICKER_BACK_BUFFER));
  EXPECT_FALSE(bufferOwned(SIGNAL_PICKER_WINDOW_BUFFER));
}

TEST(SignalCell, PickerScrollsOneLineAtATime) {
  startOnCodeCell(0, 0xFFFF, 0xFFFF);
  press(functionKey(2));
  // Nine steps reach the last line of the window without scrolling; the tenth has to bring row 10
  // in at the bottom, so the top becomes 1 and the window line stays 9.
  for (int i = 0; i < 9; ++i) press(K_DOWN);
  press(K_SPACE);  // Space moves down as well: the window scrolls by one line
  scriptCall([] {
    EXPECT_EQ(signalPicker.pickerTop, 1);
    EXPECT_EQ(signalPicker.pickerRow, 9);
    EXPECT_EQ(screenText(60, 7, 17), pickerLine(" 67.0", "D025N", "D025I"));
    EXPECT_EQ(screenText(60, 15, 17), pickerLine(" 91.5", "D065N", "D065I"));
    EXPECT_EQ(screenText(60, 16, 17), pickerLine(" 94.8", "D071N", "D071I"));
    EXPECT_TRUE(pickerCursorAt(0, 9));  // the highlight was not carried up by the scroll
  });
  for (int i = 0; i < 9; ++i) press(K_UP);
  pressWithShift(K_SPACE);  // Shift+Space moves up: back to the top line
  scriptCall([] {
    EXPECT_EQ(signalPicker.pickerTop, 0);
    EXPECT_EQ(signalPicker.pickerRow, 0);
    EXPECT_EQ(screenText(60, 7, 17), pickerLine(" Off ", "D023N", "D023I"));
    EXPECT_EQ(screenText(60, 8, 17), pickerLine(" 67.0", "D025N", "D025I"));
    EXPECT_TRUE(pickerCursorAt(0, 0));
  });
  press(K_UP);  // not above the first row
  scriptCall([] { EXPECT_EQ(signalPicker.pickerTop, 0); });
  press(K_ESC);
  pressAlt();
  channelTableLoop();
}

// From row 73 on the SG column is blank, and Enter there stores nothing but still moves on. End
// followed by Left lands on row 82, column 2, which is D754I. Two steps down from Off give 71.9,
// stored as 0x0719.
TEST(SignalCell, PickerChoices) {
  struct Case {
    const char* name;
    int16_t side;
    const char* typedFirst;  // typed into the cell before F2
    void (*keys)();          // keys in the picker
    uint16_t stored;         // the side's code afterwards (0x1000 before)
    int16_t column;          // the cursor column afterwards
  } cases[] = {
      {"Enter on D023N", 0, "",
       [] {
         press(K_RIGHT);
         press(K_ENTER);
       },
       0x8023, 3},
      {"Enter on D754I", 0, "",
       [] {
         press(K_END);
         press(K_LEFT);
         press(K_ENTER);
       },
       0xC754, 3},
      {"Enter on 67.0", 0, "",
       [] {
         press(K_DOWN);
         press(K_ENTER);
       },
       0x0670, 3},
      {"Enter on Off", 0, "", [] { press(K_ENTER); }, 0xFFFF, 3},
      {"Enter on a blank SG cell", 0, "",
       [] {
         press(K_END);
         press(K_ENTER);
       },
       0x1000, 3},
      {"Esc keeps the typed text", 0, "88.5",
       [] {
         press(K_DOWN);
         press(K_ESC);
       },
       0x0885, 2},
      {"Enter in the Enc cell", 1, "",
       [] {
         press(K_DOWN);
         press(K_DOWN);
         press(K_ENTER);
       },
       0x0719, 4},
  };
  for (const Case& c : cases) {
    startOnCodeCell(c.side, 0x1000, 0x1000);
    // A code different from the one under test, so a choice written to the wrong side shows up.
    writeSignalCode(0, 1 - c.side, 0x2035);
    type(c.typedFirst);
    press(functionKey(2));
    c.keys();
    pressAlt();
    channelTableLoop();
    EXPECT_EQ(readSignalCode(0, c.side), c.stored) << c.name;
    EXPECT_EQ(readSignalCode(0, 1 - c.side), 0x2035) << c.name;  // the other side was set: it stays
    EXPECT_EQ(channelTable.currentColumn, c.column) << c.name;
    EXPECT_FALSE(pickerShown()) << c.name;
  }
}

TEST(SignalCell, AltInThePickerStaysOnTheTable) {
  startOnCodeCell(0, 0x1000, 0x1000);
  press(functionKey(2));
  press(K_DOWN);
  pressAlt();  // leaves the picker only
  scriptCall([] {
    EXPECT_FALSE(pickerShown());
    // Although Alt was pressed, lastKey reads as Esc here, so the table does not take the same Alt
    // as its own signal to leave.
    EXPECT_EQ(lastKey, KEY_ESC);
  });
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(readSignalCode(0, 0), 0x1000);
  EXPECT_EQ(channelTable.currentColumn, 2);
  // Had the first Alt ended the table too, the second would still be in the script.
  EXPECT_EQ(scriptItemsLeft(), 0);
}

TEST(SignalCell, F2WithoutTheSidesFrequencyOpensNoPicker) {
  struct Case {
    int16_t side;
    // The transmit frequency is removed in both cases: the Enc cell then lacks its own frequency,
    // while the Dec cell is refused only once the receive frequency is gone too.
    bool hasRx;
  } cases[] = {{1, true}, {0, false}};
  for (const Case& c : cases) {
    startOnCodeCell(c.side, 0xFFFF, 0xFFFF);
    std::memset(editRecord(0) + REC_TX_FREQUENCY, 0xFF, 4);
    if (!c.hasRx) std::memset(editRecord(0) + REC_RX_FREQUENCY, 0xFF, 4);
    press(functionKey(2));
    scriptCall([] { EXPECT_FALSE(pickerShown()); });
    // No message waits for a key after the refused F2, so this Alt goes straight to the table and
    // ends it.
    pressAlt();
    channelTableLoop();
    EXPECT_EQ(channelTable.currentColumn, 2 + c.side);
    EXPECT_EQ(scriptItemsLeft(), 0);
  }
}
