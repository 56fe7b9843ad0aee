// The key instructions of the help text, tried as a reader would follow them: each test finds the
// instruction in help/ZEP71R.txt (a page's lines joined, so a sentence may wrap), then types its
// keys into the whole program on the headless console and checks that the program does what the
// help says. A help text that drifts from the program fails here, either way round.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/program.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "editors/channel_table.h"
#include "help_fixture.h"
#include "platform/equipment.h"
#include "printer_capture.h"
#include "program_fixture.h"
#include "radio/radio_link.h"
#include "radio/test_mode.h"
#include "screen/hot_keys.h"
#include "screen/key_codes.h"
#include "test_mode_fixture.h"

// The link the radio commands run on, as the menu hands them theirs.
static RadioLink radioLink;

namespace {

// Page `page` of the help source as one line: its text lines joined, every run of blanks one.
std::string helpPage(int page) {
  std::ifstream in(ZEP_HELP_TEXT);
  std::string line, text;
  bool inPage = false;
  const std::string start = "@page " + std::to_string(page) + " ";
  while (std::getline(in, line)) {
    if (line.rfind("@page ", 0) == 0) {
      inPage = line.rfind(start, 0) == 0;
      continue;
    }
    if (inPage) text += " " + line;
  }
  std::string joined;
  for (char c : text)
    if (c != ' ' || (!joined.empty() && joined.back() != ' ')) joined += c;
  return joined;
}

void expectHelpSays(int page, const std::string& words) {
  EXPECT_NE(helpPage(page).find(words), std::string::npos) << "page " << page << " does not say: " << words;
}

// The whole program from its title screen, on one serial port, with the sample help file.
void startRun(int serialPorts = 1) {
  installHeadlessConsole();
  makeTestDrives();
  setEquipment(false, serialPorts, 1);
  installSampleHelpFile({60, 60});
  installPrinterCapture();
  press(K_ENTER);  // "Press any key to start."
}

// F3 and Ok end it; every scripted key was used.
void endRun() {
  press(functionKey(3));
  press(K_ENTER);
  EXPECT_EQ(runProgram(false), 0);
  EXPECT_EQ(scriptItemsLeft(), 0);
}

void pressTimes(PcKey key, int times) {
  for (int i = 0; i < times; ++i) press(key);
}

void expectScreen(int column, int row, const std::string& text) {
  scriptCall(
      [=] { EXPECT_EQ(screenText(column, row, static_cast<int>(text.size())), text) << screenRow(row); });
}

bool recordEmpty(int16_t record) {
  for (int i = 0; i < CHANNEL_RECORD_SIZE; ++i)
    if (editRecord(record)[i] != 0xFF) return false;
  return true;
}

const std::string BLANK_ROW(46, ' ');

}  // namespace

// Erasing a channel, its transmit side and one character, as Keyboard Help and the Rx/Tx page
// tell it.
TEST(HelpTextKeys, DelNineTimesAndEnterEraseAChannelOrItsTransmitSide) {
  expectHelpSays(1,
                 "To erase a channel press Del nine times in its Rx cell (each Del removes one "
                 "character) and then Enter; one Del and Enter would store 100.00000.");
  expectHelpSays(1, "Ins or Del first keeps the old text to edit (Del removes its first character)");
  expectHelpSays(20,
                 "Del nine times empties the cell (each Del removes one character); an emptied Rx and "
                 "Enter erase the whole channel, an emptied Tx the transmit side and the encode code. "
                 "One Del and Enter keep the rest: 50.00000, which becomes 100.00000.");
  startRun();
  typeLine("150");  // channel 1, then the cursor on its Tx cell
  press(K_LEFT);
  press(K_DEL);
  expectScreen(15, 7, "50.00000 ");  // the first Del removed the first character
  press(K_ESC);                      // Esc keeps the stored value
  expectScreen(15, 7, "150.00000");
  pressTimes(K_DEL, 9);
  press(K_ENTER);
  scriptCall([] {
    EXPECT_EQ(screenText(15, 7, 46), BLANK_ROW);
    EXPECT_TRUE(recordEmpty(0));
  });
  press(K_LEFT);  // from the Tx cell back to Rx
  typeLine("150");
  press(K_LEFT);
  press(K_DEL);
  press(K_ENTER);
  expectScreen(15, 7, "100.00000 150.00000");  // what one Del and Enter store
  pressTimes(K_DEL, 9);                        // now in the Tx cell
  press(K_ENTER);
  expectScreen(15, 7, "100.00000          ");
  endRun();
}

// The cursor keys of Keyboard Help's channel table, on the two channels of a new RV-4410 data set.
TEST(HelpTextKeys, TheChannelTableCursorKeys) {
  struct Step {
    const char* helpLine;  // the line of Keyboard Help the key comes from
    PcKey key;
    int16_t row, column;  // where the cursor is then
  };
  const Step steps[] = {
      {"Left, Right previous, next column: Rx Tx Dec Enc Bsy Shft (wraps)", K_LEFT, 0, 5},
      {"Left, Right previous, next column: Rx Tx Dec Enc Bsy Shft (wraps)", K_RIGHT, 0, 0},
      {"Up, Down previous, next channel of the model", K_DOWN, 1, 0},
      {"Up, Down previous, next channel of the model", K_DOWN, 1, 0},
      {"Up, Down previous, next channel of the model", K_UP, 0, 0},
      {"End, PgDn, F7 the last channel of the model", K_END, 1, 0},
      {"Home, PgUp, F8 channel 1", K_HOME, 0, 0},
      {"End, PgDn, F7 the last channel of the model", K_PGDN, 1, 0},
      {"Home, PgUp, F8 channel 1", K_PGUP, 0, 0},
      {"End, PgDn, F7 the last channel of the model", functionKey(7), 1, 0},
      {"Home, PgUp, F8 channel 1", functionKey(8), 0, 0},
      {"Enter accept what was typed and go to the next cell; without typing, just the next cell", K_ENTER, 0,
       1},
  };
  startRun();
  for (const Step& step : steps) {
    expectHelpSays(1, step.helpLine);
    press(step.key);
    scriptCall([&step] {
      EXPECT_EQ(channelTable.currentRow, step.row) << step.helpLine;
      EXPECT_EQ(channelTable.currentColumn, step.column) << step.helpLine;
    });
  }
  press(K_LEFT);  // back to Rx, where F3 ends the program as everywhere
  endRun();
}

TEST(HelpTextKeys, DelFiveTimesAndEnterSwitchACodeOff) {
  expectHelpSays(21,
                 "To switch a code off press Del five times (each removes one character of the cell) "
                 "and then Enter.");
  startRun();
  typeLine("150");
  press(K_ENTER);    // Tx: on to Dec without typing
  typeLine("88.5");  // Dec, copied to Enc; on to Enc
  press(K_LEFT);
  pressTimes(K_DEL, 5);
  press(K_ENTER);
  expectScreen(36, 7, "        88.5");  // Dec off, Enc kept
  endRun();
}

TEST(HelpTextKeys, DelNineTimesAndEnterEraseATestFrequency) {
  expectHelpSays(19,
                 "Del nine times empties a cell (each Del removes one character): an emptied RX cell "
                 "and Enter delete the whole test frequency");
  startRun();
  pressAlt();
  pressTimes(K_RIGHT, 2);  // the Edit menu
  press(charKey('t'));
  scriptCall([] { EXPECT_FALSE(recordEmpty(TEST_RECORD_BASE)); });
  pressTimes(K_DEL, 9);
  press(K_ENTER);
  scriptCall([] {
    EXPECT_EQ(screenText(30, 6, 9), std::string(9, ' '));
    EXPECT_EQ(screenText(44, 6, 9), std::string(9, ' '));
    EXPECT_TRUE(recordEmpty(TEST_RECORD_BASE));
  });
  press(K_ESC);
  endRun();
}

// F3, F4 and F5 in the help: nothing in a topic or an index; F5 in a long page prints all of it,
// not the screen shown.
TEST(HelpTextKeys, TheHotKeysInTheHelp) {
  expectHelpSays(0,
                 "F1 help, F3 exit, F4 save and F5 print work on every screen but the help, where F3 "
                 "and F4 do nothing and F5 prints only a long page.");
  expectHelpSays(1,
                 "In the help F1 goes to the index above, F3 and F4 do nothing and F5 prints only a "
                 "long page (all of it).");
  expectHelpSays(1, "F3, F4 nothing in the help; F5 nothing in an index or a topic");
  expectHelpSays(8, "F5 prints the whole page, every screen of it, not only the one shown.");
  startRun();
  auto nothingHappens = [](const char* shown) {
    for (int f : {3, 4, 5}) {
      press(functionKey(f));
      scriptCall([=] {
        EXPECT_TRUE(screenContains(shown)) << "F" << f;
        EXPECT_FALSE(screenContains("Return to Dos !")) << "F" << f;
        EXPECT_FALSE(screenContains("Save file name")) << "F" << f;
        EXPECT_FALSE(screenContains("print out.")) << "F" << f;
      });
    }
  };
  press(functionKey(1));  // the topic of the Rx cell
  nothingHappens("< Frequency Receive/Transmit >");
  press(functionKey(1));  // its index
  nothingHappens("< Channel Information Index >");
  press(K_ESC);

  pressAlt();
  pressTimes(K_RIGHT, 5);  // F1=Help
  press(charKey('g'));     // General help, a page of three screens
  press(functionKey(3));
  scriptCall([] {
    EXPECT_TRUE(screenContains("< General Help >"));
    EXPECT_FALSE(screenContains("Return to Dos !"));
  });
  press(functionKey(5));
  scriptCall([] { EXPECT_TRUE(screenContains("Help file print out.")); });
  press(K_ENTER);
  scriptCall([] { EXPECT_TRUE(screenContains("Print out complete.")); });
  press(K_SPACE);
  press(K_ESC);
  endRun();
  EXPECT_NE(printedBytes.find("Page 0 line 1\n\r"), std::string::npos);
  EXPECT_NE(printedBytes.find("Page 0 line 60\n\r"), std::string::npos);  // the last line, on screen three
}

// What Setup > Communication port shows without a COM2 device, and with one. (The whole program
// runs once per test process.)
TEST(HelpTextKeys, CommunicationPortWithoutCom2) {
  expectHelpSays(41,
                 "When it does not, no box opens: \"Error !!\" / \"There is no COM2 port.\" / \"COM1 "
                 "port now selected.\" / \"Press any key.\" (two beeps), and any key goes back; COM1 is "
                 "used.");
  startRun(1);
  pressAlt();
  pressTimes(K_RIGHT, 4);
  int beepsBefore = 0;
  scriptCall([&] { beepsBefore = headlessBeeps(); });
  press(charKey('c'));
  scriptCall([&] {
    EXPECT_TRUE(screenContains("Error !!"));
    EXPECT_TRUE(screenContains("COM1 port now selected."));
    EXPECT_TRUE(screenContains("Press any key."));
    EXPECT_FALSE(screenContains("[ COM2 ]"));
    EXPECT_EQ(headlessBeeps() - beepsBefore, 2);
  });
  press(K_SPACE);
  scriptCall([] { EXPECT_TRUE(screenContains("Communication port")); });  // back in the Setup menu
  press(K_ESC);
  endRun();
  EXPECT_EQ(comPort, 0);
}

TEST(HelpTextKeys, CommunicationPortWithCom2) {
  expectHelpSays(41,
                 "When the COM2 device exists, the box [ COM1 ] [ COM2 ] opens: Left, Right, Space or "
                 "F2 move the bar; 1, 2 or Enter choose; F10 puts the bar back on COM1");
  startRun(2);
  pressAlt();
  pressTimes(K_RIGHT, 4);
  press(charKey('c'));
  scriptCall([] { EXPECT_TRUE(screenContains("[ COM1 ]    [ COM2 ]")); });
  press(K_RIGHT);
  press(functionKey(10));  // the bar back on COM1, the box still open
  scriptCall([] { EXPECT_TRUE(screenContains("[ COM1 ]    [ COM2 ]")); });
  press(charKey('2'));
  endRun();
  EXPECT_EQ(comPort, 1);
}

// F5 in the two receive items of the tuning, as in every other item.
TEST(HelpTextKeys, F5PrintsTheTuningDataInTheSquelchItems) {
  for (int page : {34, 35}) expectHelpSays(page, "back and returns to the menu. F5 prints the tuning data.");
  for (int line : {3, 4}) {  // Squelch (Tight), Squelch (Open) in the Tuning Mode menu
    SCOPED_TRACE(line);
    startTestModeRadio();
    press(functionKey(10));
    pressTimes(K_DOWN, line);
    press(K_ENTER);
    press(functionKey(5));
    press(K_ENTER);  // keep the value, back to the menu
    press(K_ESC);    // leave the test mode
    testModeCommand(radioLink);
    ASSERT_EQ(printCalls.size(), 1u);
    EXPECT_EQ(printCalls[0].kind, PRINT_KIND_TUNING_DATA);
    EXPECT_EQ(scriptItemsLeft(), 0);
  }
}
