// The Tuning Mode menu on the headless console against the emulated radio: each item's frames and
// level box, the default of an item that is not set, the inverted items, leaving an item with
// Enter, Esc and Alt, the retry of a failed value, and Cancel unwinding the test mode.
#include "radio/tuning.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/radio_image.h"
#include "platform/headless_console.h"
#include "platform/host_devices.h"
#include "platform/pc_clock.h"
#include "radio/protocol.h"
#include "radio/radio_link.h"
#include "radio/test_mode.h"
#include "screen/buffer_numbers.h"
#include "screen/help_topics.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/text_screen.h"
#include "sim_serial.h"
#include "test_keys.h"
#include "test_mode_fixture.h"

// The link the radio commands run on, as the menu hands them theirs.
static RadioLink radioLink;

static const Frames KEY_RESET = {"K 13 01", "K 17 01", "K 13 02", "K 17 02"};

static void pressTimes(PcKey key, int times) {
  for (int i = 0; i < times; ++i) press(key);
}

// F10 on the test screen, then the menu line chosen with Down.
static void openItem(int line) {
  press(functionKey(10));
  pressTimes(K_DOWN, line);
  press(K_ENTER);
}

static std::string hex(uint8_t value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// What the level box shows.
struct LevelBox {
  std::string title;  // row 11, inside the frame
  std::string data;   // "Data : nnn" at column 35, row 18
  int coarse;         // full blocks from column 25, row 14
  int fine;           // full blocks from column 37, row 16
  bool txMarked;      // TX of the test box behind in BORDER_INFO, RX in WINDOWS
  bool rxMarked;      // the other way round
};

static int blocksFrom(int column, int row) {
  int n = 0;
  while (column + n < 80 && screenText(column + n, row, 1) == "\xDB") ++n;
  return n;
}

static LevelBox levelBox() {
  const uint8_t marked = roleAttr[BORDER_INFO], plain = roleAttr[WINDOWS];
  return LevelBox{screenText(24, 11, 33),
                  screenText(35, 18, 10),
                  blocksFrom(25, 14),
                  blocksFrom(37, 16),
                  screenAttr(21, 8) == marked && screenAttr(21, 7) == plain,
                  screenAttr(21, 7) == marked && screenAttr(21, 8) == plain};
}

// The title as the box shows it: centred in the 33 cells inside the frame.
static std::string centred(const char* text) {
  char out[40];
  centerText(text, out, 33);
  std::string line = out;
  line.resize(33, ' ');
  return line;
}

struct ItemCase {
  int16_t item;
  std::string menuLine;  // the menu line's text, column 12
  const char* title;
  Frames select;  // after the key reset: the frames that choose the item
  char letter;
  int16_t offset;
  bool inverted;
  bool transmits;
};

TEST(Tuning, EachItemIsChosenSentSteppedAndKeptWithEnter) {
  const std::vector<ItemCase> items = {
      {0, "  Frequency Tune         ", "Frequency Tune", {"K 17 01", "K 17 02"}, 'f', 0x3F7, false, true},
      {1, "  RF Power               ", "RF Power", {"K 11 01", "K 11 02"}, 'P', 0x3F3, false, true},
      {2, "  Battery                ", "Battery Level", {"K 16 01", "K 16 02"}, 'B', 0x3F0, true, true},
      {3,
       "  Squelch (Tight)        ",
       "Squelch Level (Tight)",
       {"K 12 01", "K 12 02"},
       'M',
       0x3F1,
       true,
       false},
      {4,
       "  Squelch (Open)         ",
       "Squelch Level (Open)",
       {"K 12 01", "K 12 02", "K 12 01", "K 12 02"},
       'm',
       0x3F2,
       true,
       false},
      {5,
       "  SG  Deviation (Wide)   ",
       "SG Deviation (Wide)",
       {"K 14 01", "K 14 02"},
       'Q',
       0x3F4,
       false,
       true},
      {6,
       "  DSG Deviation (Wide)   ",
       "DSG Deviation (Wide)",
       {"K 15 01", "K 15 02"},
       'D',
       0x3F5,
       false,
       true},
      {7,
       "  SG  Deviation (Narrow) ",
       "SG Deviation (Narrow)",
       {"n", "K 14 01", "K 14 02"},
       'Q',
       0x3F8,
       false,
       true},
      {8,
       "  DSG Deviation (Narrow) ",
       "DSG Deviation (Narrow)",
       {"n", "K 15 01", "K 15 02"},
       'D',
       0x3F9,
       false,
       true},
  };
  for (const ItemCase& c : items) {
    SCOPED_TRACE(c.title);
    startTestModeRadio();
    const uint8_t stored = testRadio.memory[c.offset];
    ASSERT_NE(stored, 0xFF);
    const uint8_t stepped = static_cast<uint8_t>(c.inverted ? stored - 1 : stored + 1);
    const int shownBefore = c.inverted ? 255 - stored : stored;
    size_t entered = 0;
    std::string menuLine;
    int16_t menuTopic = 0;
    bool barOnItem = false;
    LevelBox before{}, after{};
    Frames entering;
    scriptMark(&entered);
    press(functionKey(10));
    pressTimes(K_DOWN, c.item);
    scriptCall([&] {
      menuLine = screenText(12, 12 + c.item, 25);
      menuTopic = helpTopic;
      barOnItem = screenAttr(14, 12 + c.item) == roleAttr[FEATURE_HIGHLIGHT] &&
                  screenAttr(35, 12 + c.item) == roleAttr[FEATURE_HIGHLIGHT];
    });
    press(K_ENTER);
    scriptCall([&] {
      before = levelBox();
      entering = framesSince(entered);
    });
    press(K_RIGHT);
    scriptCall([&] { after = levelBox(); });
    press(K_ENTER);
    size_t left = 0;
    scriptMark(&left);
    press(K_ESC);
    testModeCommand(radioLink);

    EXPECT_EQ(menuLine, c.menuLine);
    EXPECT_EQ(menuTopic, HELP_TUNE_FREQUENCY + c.item);
    EXPECT_TRUE(barOnItem);
    const Frames expected = concat(concat(concat({"C 01", "S FF FF", "C 01"}, KEY_RESET), c.select),
                                   {std::string(1, c.letter) + " " + hex(stored)});
    EXPECT_EQ(entering, expected);
    EXPECT_EQ(before.title, centred(c.title));
    char data[12];
    std::snprintf(data, sizeof data, "Data : %3d", shownBefore);
    EXPECT_EQ(before.data, data);
    EXPECT_EQ(before.coarse, shownBefore / 8);
    EXPECT_EQ(before.fine, shownBefore % 8);
    EXPECT_EQ(before.txMarked, c.transmits);
    EXPECT_EQ(before.rxMarked, !c.transmits);
    std::snprintf(data, sizeof data, "Data : %3d", shownBefore + 1);  // Right raises the value shown
    EXPECT_EQ(after.data, data);
    // Right sent the new value; Enter sent the key reset and the test channel again; Esc from the
    // menu ended with the closing read.
    const Frames afterEntry = framesSince(entering.size() + entered);
    EXPECT_EQ(afterEntry, concat(concat({std::string(1, c.letter) + " " + hex(stepped)}, KEY_RESET),
                                 {"C 01", "R 03 F8 08", "ACK"}));
    EXPECT_EQ(editImage.bytes[c.offset], stepped);
    EXPECT_EQ(transferImage.bytes[c.offset], stepped);  // Enter stored the edit data
    EXPECT_EQ(testRadio.memory[c.offset], stepped);
    EXPECT_EQ(testRadio.transmitting, 0);
    EXPECT_EQ(scriptItemsLeft(), 0);
  }
}

TEST(Tuning, AnItemThatIsNotSetTakesTheDefaultOfTheModelsBandFirst) {
  startTestModeRadio();
  testRadio.memory[0x3F3] = 0xFF;
  size_t entered = 0;
  scriptMark(&entered);
  openItem(1);
  std::string data;
  scriptCall([&] { data = screenText(35, 18, 10); });
  press(K_ENTER);
  press(K_ESC);
  testModeCommand(radioLink);
  Frames frames = framesSince(entered);
  ASSERT_GE(frames.size(), 10u);
  EXPECT_EQ(frames[9], "P 32");  // 50, the RF power of a VHF model
  EXPECT_EQ(data, "Data :  50");
  EXPECT_EQ(editImage.bytes[0x3F3], 50);
}

struct StepCase {
  const char* name;
  int16_t offset;
  uint8_t stored;
  PcKey key;
  std::string frame;  // the value sent for the key
  uint8_t after;      // the byte afterwards
  std::string shown;  // the level box's figure afterwards
};

TEST(Tuning, TheInvertedItemsMoveTheirShownValueWithTheArrowAndTheEndsStillSend) {
  const std::vector<StepCase> cases = {
      {"Battery: Right lowers the byte, raises the value shown", 0x3F0, 90, K_RIGHT, "B 59", 89,
       "Data : 166"},
      {"Battery: Left raises the byte", 0x3F0, 90, K_LEFT, "B 5B", 91, "Data : 164"},
      {"Battery shown at 255: Right changes nothing but sends", 0x3F0, 0, K_RIGHT, "B 00", 0, "Data : 255"},
      {"RF Power at 0: Left changes nothing but sends", 0x3F3, 0, K_LEFT, "P 00", 0, "Data :   0"},
      {"RF Power at 254: Right gives 255", 0x3F3, 254, K_RIGHT, "P FF", 255, "Data : 255"},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    startTestModeRadio();
    testRadio.memory[c.offset] = c.stored;
    size_t entered = 0;
    std::string shown;
    openItem(c.offset == 0x3F0 ? 2 : 1);
    scriptMark(&entered);
    press(c.key);
    scriptCall([&] { shown = screenText(35, 18, 10); });
    press(K_ENTER);
    press(K_ESC);
    testModeCommand(radioLink);
    ASSERT_FALSE(framesSince(entered).empty());
    EXPECT_EQ(framesSince(entered)[0], c.frame);
    EXPECT_EQ(editImage.bytes[c.offset], c.after);
    EXPECT_EQ(shown, c.shown);
  }
}

struct LeaveItemCase {
  const char* name;
  PcKey key;  // the key that leaves the item (K_ESC or, for Alt, unused)
  bool alt;
  Frames frames;  // from the leaving key on
  int16_t endKey;
};

TEST(Tuning, EscAndAltPutTheEntryValueBackEscLeavesTheTestModeAltOnlyTheItem) {
  const Frames escFrames = concat(concat({"P 30"}, KEY_RESET), {"C 01", "R 03 F8 08", "ACK"});
  const std::vector<LeaveItemCase> cases = {
      {"Esc", K_ESC, false, escFrames, KEY_ESC},
      // Alt leaves the item; the menu is left with Alt, then the test screen with Esc.
      {"Alt", K_ESC, true, concat(concat({"P 30"}, KEY_RESET), {"C 01", "R 03 F8 08", "ACK"}), KEY_ESC},
  };
  for (const LeaveItemCase& c : cases) {
    SCOPED_TRACE(c.name);
    startTestModeRadio();
    ASSERT_EQ(testRadio.memory[0x3F3], 0x30);
    size_t leaving = 0;
    bool menuBack = false, testScreenBack = false;
    openItem(1);
    press(K_RIGHT);
    press(K_RIGHT);
    scriptMark(&leaving);
    if (c.alt) {
      pressAlt();
      scriptCall([&] { menuBack = screenContains("Tuning Mode") && !screenContains("Data :"); });
      pressAlt();
      scriptCall(
          [&] { testScreenBack = !screenContains("Caution !!") && screenContains("Test Mode Channel"); });
      press(K_ESC);
    } else {
      press(c.key);
    }
    testModeCommand(radioLink);
    EXPECT_EQ(framesSince(leaving), c.frames);
    EXPECT_EQ(editImage.bytes[0x3F3], 0x30);
    EXPECT_EQ(testRadio.memory[0x3F3], 0x30);
    EXPECT_EQ(lastKey, c.endKey);
    if (c.alt) {
      EXPECT_TRUE(menuBack);
      EXPECT_TRUE(testScreenBack);
    }
    EXPECT_EQ(scriptItemsLeft(), 0);
  }
}

TEST(Tuning, AFailedValueAnsweredRetrySendsTheValueTheRadioLastAcknowledged) {
  startTestModeRadio();
  size_t stepping = 0;
  bool dialog = false;
  openItem(1);
  scriptMark(&stepping);
  scriptCall([] { testRadio.stopAfterFrames = static_cast<int32_t>(testRadio.framesAnswered); });
  press(K_RIGHT);
  uint8_t storedInDialog = 0;
  scriptCall([&] {
    dialog = screenContains("Check connection. Retry or Cancel ?");
    storedInDialog = transferImage.bytes[0x3F3];
    testRadio.stopAfterFrames = -1;
  });
  press(charKey('r'));
  std::string shown;
  scriptCall([&] { shown = screenText(35, 18, 10); });
  press(K_ENTER);
  press(K_ESC);
  testModeCommand(radioLink);
  EXPECT_TRUE(dialog);
  EXPECT_EQ(storedInDialog, 0x30);  // the byte put back and stored before the question
  const Frames frames = framesSince(stepping);
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[0], "P 31 -");
  EXPECT_EQ(frames[1], "P 30");
  EXPECT_EQ(shown, "Data :  48");
  EXPECT_EQ(editImage.bytes[0x3F3], 0x30);
  EXPECT_EQ(testRadio.memory[0x3F3], 0x30);
}

TEST(Tuning, EscWhoseEntryValueFailsAnsweredRetrySendsTheChangedValueAndKeepsIt) {
  startTestModeRadio();
  size_t leaving = 0;
  openItem(1);
  press(K_RIGHT);
  scriptMark(&leaving);
  scriptCall([] { testRadio.stopAfterFrames = static_cast<int32_t>(testRadio.framesAnswered); });
  press(K_ESC);
  scriptCall([] { testRadio.stopAfterFrames = -1; });
  press(charKey('r'));
  testModeCommand(radioLink);
  EXPECT_EQ(framesSince(leaving),
            concat(concat({"P 30 -", "P 31"}, KEY_RESET), {"C 01", "R 03 F8 08", "ACK"}));
  EXPECT_EQ(editImage.bytes[0x3F3], 0x31);
  EXPECT_EQ(lastKey, KEY_ESC);
}

struct AbortCase {
  const char* name;
  int line;        // the menu line of the item
  Frames lastTry;  // what the radio hears after Cancel: the key reset once more, or nothing
};

// Cancel in a tuning dialog unwinds the item, the menu and the test screen without the closing
// read; a transmit item gets the key reset once more before the link closes.
TEST(Tuning, CancelUnwindsWithoutTheClosingReadAndStopsATransmittingRadio) {
  const std::vector<AbortCase> cases = {
      // A radio that hears but no longer answers gets every frame of the key reset all the same.
      {"RF Power", 1, {"K 13 01 -", "K 17 01 -", "K 13 02 -", "K 17 02 -"}},
      {"Squelch (Tight)", 3, {}},
  };
  for (const AbortCase& c : cases) {
    SCOPED_TRACE(c.name);
    startTestModeRadio();
    size_t cancelled = 0;
    std::string armed;
    openItem(c.line);
    scriptCall([&] {
      uint8_t bytes[SERIAL_EXIT_FRAME_SIZE];
      armed.assign(reinterpret_cast<char*>(bytes), static_cast<size_t>(serialDeviceExitFrame(bytes)));
      testRadio.silent = 1;
    });
    press(K_RIGHT);
    scriptMark(&cancelled);
    uint64_t cancelledAt = 0;
    scriptCall([&] { cancelledAt = clockMillis(); });
    press(charKey('c'));
    testModeCommand(radioLink);
    EXPECT_EQ(framesSince(cancelled), c.lastTry);
    // Each frame of the last try waits only the normal time-out for its answer.
    EXPECT_LT(clockMillis() - cancelledAt, tickStartMillis(KEY_RESET_FRAMES * RX_LONG_TIMEOUT));
    int closingReads = 0;  // the read of 0x3F8 on entry is the only one
    for (const std::string& frame : heardFrames) closingReads += frame == "R 03 F8 08" ? 1 : 0;
    EXPECT_EQ(closingReads, 1);
    EXPECT_EQ(lastKey, KEY_C);
    EXPECT_EQ(simLine.isOpen, 0);
    if (c.lastTry.empty())
      EXPECT_EQ(armed, "");
    else
      EXPECT_EQ(armed, std::string("K\x13\x01K\x17\x01K\x13\x02K\x17\x02", 12));
    EXPECT_EQ(scriptItemsLeft(), 0);
  }
}

TEST(Tuning, AWrongBatteryReplyIsALinkFailure) {
  startTestModeRadio();
  testRadio.badLevelReply = 1;
  bool dialog = false;
  openItem(2);
  scriptCall([&] { dialog = screenContains("Check connection. Retry or Cancel ?"); });
  press(charKey('c'));
  testModeCommand(radioLink);
  EXPECT_TRUE(dialog);
  EXPECT_EQ(testRadio.transmitting, 0);  // the key reset was sent once more
  EXPECT_EQ(scriptItemsLeft(), 0);
}

TEST(Tuning, PrintLineAndF5PrintTheTuningDataAndEscInThePrintLeaves) {
  startTestModeRadio();
  press(functionKey(10));
  pressTimes(K_UP, 1);  // Up from the first line: "Print Tuning Data(=F5)"
  std::string bar;
  scriptCall([&] { bar = screenText(14, 21, 22); });
  press(K_ENTER);
  press(functionKey(5));  // the hot key in the menu
  press(K_DOWN);          // to Frequency Tune
  press(K_ENTER);
  press(functionKey(5));  // the hot key in the level box
  press(K_ENTER);
  pressTimes(K_UP, 1);
  scriptCall([] { printEndKey = KEY_ESC; });  // the print dialog left with Esc
  press(K_ENTER);
  testModeCommand(radioLink);
  EXPECT_EQ(bar, "Print Tuning Data(=F5)");
  ASSERT_EQ(printCalls.size(), 4u);
  for (const PrintCall& call : printCalls) {
    EXPECT_EQ(call.buffer, PRINT_BUFFER);
    EXPECT_EQ(call.kind, 2);
  }
  // Esc from the print leaves the menu and the test mode with the closing read.
  EXPECT_EQ(heardFrames.back(), "ACK");
  EXPECT_EQ(heardFrames[heardFrames.size() - 2], "R 03 F8 08");
  EXPECT_EQ(lastKey, KEY_ESC);
}

TEST(Tuning, MenuLinesWrapAndOtherKeysDoNothing) {
  startTestModeRadio();
  press(functionKey(10));
  std::vector<int16_t> topics;
  auto note = [&] { scriptCall([&] { topics.push_back(helpTopic); }); };
  note();
  press(K_UP);
  note();
  press(K_DOWN);
  note();
  press(K_PGDN);
  press(K_LEFT);
  note();
  press(K_ESC);
  testModeCommand(radioLink);
  EXPECT_EQ(topics, (std::vector<int16_t>{HELP_TUNE_FREQUENCY, HELP_PRINT_TUNING_DATA, HELP_TUNE_FREQUENCY,
                                          HELP_TUNE_FREQUENCY}));
}

// F4 in a connection question of the tuning (which holds the screen under it in its own buffer)
// runs the Save command's question on top and gives the question back.
TEST(Tuning, F4InAConnectionQuestionAsksTheSaveQuestionOnTopAndComesBack) {
  startTestModeRadio();
  openItem(1);
  scriptCall([] { testRadio.silent = 1; });
  press(K_RIGHT);
  bool saveAsked = false, retryBack = false;
  press(functionKey(4));
  scriptCall([&] { saveAsked = screenContains("Save file name : ZEP71R.DAT"); });
  press(charKey('c'));
  scriptCall([&] {
    retryBack = screenContains("Check connection. Retry or Cancel ?") && !screenContains("Save file name");
  });
  press(charKey('c'));
  testModeCommand(radioLink);
  EXPECT_TRUE(saveAsked);
  EXPECT_TRUE(retryBack);
  EXPECT_FALSE(screenContains("Can not"));
  EXPECT_EQ(scriptItemsLeft(), 0);
}
