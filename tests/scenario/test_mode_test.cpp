// The test mode on the headless console against the emulated radio: how it is entered, what each
// key of the test channel screen sends and shows, how it is left, and what a radio that stops
// answering leaves behind.
#include "radio/test_mode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "core/radio_image.h"
#include "menu/menus.h"
#include "platform/headless_console.h"
#include "platform/host_devices.h"
#include "radio/radio_link.h"
#include "screen/buffer_numbers.h"
#include "screen/help_topics.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/screen_modes.h"
#include "screen/text_screen.h"
#include "sim_serial.h"
#include "test_keys.h"
#include "test_mode_fixture.h"

// The link the radio commands run on, as the menu hands them theirs.
static RadioLink radioLink;

// What the test box shows.
struct TestBox {
  std::string title;    // row 3
  std::string channel;  // the channel field, column 32, row 5
  std::string tone;     // the signalling field, column 52, row 6
  std::string rx;       // column 25, row 7
  std::string tx;       // column 25, row 8
  std::string toneHz;   // column 42, row 7
  bool txMarked;        // TX (row 8) in BORDER_INFO, RX not
};

static TestBox testBox() {
  // Members fill in declaration order, so the calls must stay in the order of the struct's fields.
  // Each read has a fixed width and keeps its padding, so one-digit values come back as "1 " and a
  // missing tone as "None ". The mark is read from the attributes at column 21 and needs both
  // halves: row 8 in BORDER_INFO and row 7 not, so a box drawn wholly in that colour does not
  // count as transmitting.
  return TestBox{screenText(27, 3, 30),
                 screenText(32, 5, 2),
                 screenText(52, 6, 2),
                 screenText(25, 7, 9),
                 screenText(25, 8, 9),
                 screenText(42, 7, 5),
                 screenAttr(21, 8) == roleAttr[BORDER_INFO] && screenAttr(21, 7) != roleAttr[BORDER_INFO]};
}

TEST(TestMode, ANewDataSetEntersWithTheTestAreaFramesAndShowsTestChannelOne) {
  startTestModeRadio();
  // After start-up transferImage holds nothing of the new data set's test frequencies.
  ASSERT_EQ(isRecordEmpty(transferImage, TEST_RECORD_BASE, 0), -1);
  TestBox box;
  Frames entry;
  int16_t mode = 0, topic = 0;
  std::string hints;
  // Queued before the command starts, because testModeCommand keeps control until the screen is
  // left. The script runs in queue order while the command waits for input, so this callback sees
  // the finished entry screen and the Esc queued after it has not yet been taken.
  scriptCall([&] {
    box = testBox();
    // A copy, not a reference: its size later marks where the entry frames end, so that
    // framesSince(entry.size()) yields only what leaving the screen sent.
    entry = heardFrames;
    mode = screenMode;
    topic = helpTopic;
    hints = screenRow(24);
  });
  press(K_ESC);
  testModeCommand(radioLink);
  EXPECT_EQ(box.title, "Test Mode Channel & Signalling");
  EXPECT_EQ(box.channel, "1 ");
  EXPECT_EQ(box.tone, "0 ");
  EXPECT_EQ(box.rx, "162.10000");
  EXPECT_EQ(box.tx, "162.00000");
  EXPECT_EQ(box.toneHz, "None ");
  EXPECT_FALSE(box.txMarked);
  EXPECT_EQ(entry, ENTRY_FRAMES);
  EXPECT_EQ(mode, MODE_TEST_MODE);
  EXPECT_EQ(topic, HELP_TEST_CHANNEL);
  // \x18 and \x19 are the up and down arrows of the PC character set, searched for as the raw
  // bytes the screen holds.
  EXPECT_NE(hints.find("<-,->:Move \x18:Up \x19:Down Enter:Input Space,F2:Tx On/Off Alt:Abort Esc:Main"),
            std::string::npos);
  // Esc: the closing read of 0x3F8, the menus close, the port is given back.
  EXPECT_EQ(framesSince(entry.size()), (Frames{"R 03 F8 08", "ACK"}));
  EXPECT_EQ(lastKey, KEY_ESC);
  EXPECT_EQ(simLine.isOpen, 0);
  // Entering has copied the radio's tuning block into the edit data, which is why tests that
  // compare the whole image must allow for this block.
  EXPECT_EQ(std::memcmp(editImage.bytes + TUNING_BLOCK_OFFSET, testRadio.memory + TUNING_BLOCK_OFFSET,
                        TUNING_BLOCK_SIZE),
            0);
  // Zero means the command took each queued key and callback. A screen that closed too early would
  // leave items behind, and values set only in a callback would then be the initial ones.
  EXPECT_EQ(scriptItemsLeft(), 0);
}

struct CommandCase {
  const char* name;
  std::function<void()> arrange;
  // The text need only occur somewhere in columns 20 to 59 of its row, so a message may move
  // sideways within the box without failing the test.
  std::vector<std::pair<int, std::string>> rows;  // error box rows that must show their text
};

TEST(TestMode, ARadioOrDataItCannotTestEndInTheirMessages) {
  // The first five characters are the same model name as before; only what follows them differs,
  // so this case fails if the comparison stops at the name.
  const uint8_t otherSuffix[SIM_MODEL_BLOCK_SIZE] = {'P', '1', '5', '0', '4', 0x20, 0, 'A'};
  const std::vector<CommandCase> cases = {
      {"another model (the demo radio before a read)",
       [] { simSetReportedModel(&testRadio, "P1508"); },
       {{9, "Error !!"},
        {10, "Model name mismatch"},
        {11, "Execute read from radio."},
        {12, "Press any key."}}},
      {"the same model with another suffix",
       [&] { simSetReportedIdentification(&testRadio, otherSuffix); },
       {{10, "Model name mismatch"}, {11, "Execute read from radio."}}},
      {"no test frequency in the data",
       [] {
         // Fills the first 16 bytes of each record from TEST_RECORD_BASE to the end with 0xFF,
         // which leaves no test channel to start on.
         for (int16_t r = TEST_RECORD_BASE; r < RECORD_COUNT; ++r) std::memset(editRecord(r), 0xFF, 16);
       },
       {{9, "Error !!"}, {11, "Test frequency is none."}, {12, "Press any key."}}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    startTestModeRadio();
    // Must follow startTestModeRadio, which sets up the radio and data that the case then spoils.
    // The copy of the edit data comes after it in turn, since the last case changes the edit data
    // itself and that change must not count as the command's doing.
    c.arrange();
    RadioImage before = editImage;
    std::vector<std::string> shown;
    scriptCall([&] {
      for (const auto& [row, text] : c.rows) shown.push_back(screenText(20, row, 40));
    });
    // Answers "Press any key." and so ends the command; the test screen never opens in these
    // cases.
    press(K_SPACE);
    testModeCommand(radioLink);
    // Guards the indexing below: if no message came up and the callback did not run, shown is
    // empty and shown[i] would read past its end.
    ASSERT_EQ(shown.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_NE(shown[i].find(c.rows[i].second), std::string::npos) << shown[i];
    // The refusal has to come before the radio is put into its test state, so the TESTING frame
    // must be absent from all that was heard.
    for (const std::string& frame : heardFrames) EXPECT_NE(frame, "TESTING");
    // Compares the whole image, tuning block included: a refused start must not have loaded even
    // that.
    EXPECT_EQ(std::memcmp(editImage.bytes, before.bytes, IMAGE_SIZE), 0);
    EXPECT_EQ(simLine.isOpen, 0);
    EXPECT_EQ(scriptItemsLeft(), 0);
  }
}

TEST(TestMode, ARadioWithTheGenericIdentificationIsTested) {
  startTestModeRadio();
  // The reported model differs from the one in the edit data, yet the screen must open. It is the
  // exception to the mismatch refusal tested above.
  simSetReportedModel(&testRadio, "P2607");
  bool shown = false;
  scriptCall([&] { shown = screenContains("Test Mode Channel & Signalling"); });
  press(K_ESC);
  testModeCommand(radioLink);
  EXPECT_TRUE(shown);
}

// One row of the test channel screen's key table: the keys after entering, what the radio heard
// from them, and what the box shows afterwards.
struct KeyCase {
  const char* name;
  std::function<void()> keys;
  Frames frames;
  TestBox box;  // title unused
  // Counted from the entry screen to the snapshot, so beeps made while starting do not matter.
  int beeps;
  int16_t topic;
};

TEST(TestMode, EachKeyOfTheTestScreenSendsAndShowsWhatItShould) {
  const PcKey space = K_SPACE;
  // K 11 02 releases the transmitter and K 11 01 keys it. Applying a channel therefore sends
  // channel, tone and release, while keying sends the same first two frames and then the key. S FF
  // FF stands for no tone.
  const Frames applyChannel1 = {"C 01", "S FF FF", "K 11 02"};
  const Frames keyOn = {"C 01", "S FF FF", "K 11 01"};
  const std::vector<KeyCase> cases = {
      {"Enter applies the channel typed",
       [] { typeLine("2"); },
       {"C 02", "S FF FF", "K 11 02"},
       {"", "2 ", "0 ", "150.10000", "150.00000", "None ", false},
       0,
       HELP_TEST_CHANNEL},
      {"Enter alone applies the channel shown",
       [] { press(K_ENTER); },
       applyChannel1,
       {"", "1 ", "0 ", "162.10000", "162.00000", "None ", false},
       0,
       HELP_TEST_CHANNEL},
      {"17 is refused with two beeps and the channel sent again",
       [] { typeLine("17"); },
       applyChannel1,
       {"", "1 ", "0 ", "162.10000", "162.00000", "None ", false},
       2,
       HELP_TEST_CHANNEL},
      {"a test channel without a receive frequency is refused",
       [] { typeLine("9"); },
       applyChannel1,
       {"", "1 ", "0 ", "162.10000", "162.00000", "None ", false},
       2,
       HELP_TEST_CHANNEL},
      {"tone 45 becomes 38 with two beeps",
       [] {
         press(K_RIGHT);
         // A tone above 38 is replaced by 38 and sent, unlike a refused channel, where the one in
         // force is sent again. The tone frame carries the frequency in tenths of a hertz, two
         // decimal digits to a byte: 250.3 Hz is 2503, hence S 25 03, and 67.0 Hz is 0670, hence S
         // 06 70.
         typeLine("45");
       },
       {"S 25 03", "K 11 02"},
       {"", "1 ", "38", "162.10000", "162.00000", "250.3", false},
       2,
       HELP_TEST_SIGNALLING},
      {"tone 1 is 67.0 Hz",
       [] {
         press(K_RIGHT);
         typeLine("1");
       },
       {"S 06 70", "K 11 02"},
       {"", "1 ", "1 ", "162.10000", "162.00000", "67.0 ", false},
       0,
       HELP_TEST_SIGNALLING},
      {"tone 0 sends no tone",
       [] {
         press(K_RIGHT);
         // Tone 0 is valid input: it sends the no-tone frame and, unlike a number out of range,
         // makes no beep.
         typeLine("0");
       },
       {"S FF FF", "K 11 02"},
       {"", "1 ", "0 ", "162.10000", "162.00000", "None ", false},
       0,
       HELP_TEST_SIGNALLING},
      {"Space keys the transmitter",
       [&] { press(space); },
       keyOn,
       {"", "1 ", "0 ", "162.10000", "162.00000", "None ", true},
       0,
       HELP_TEST_CHANNEL},
      {"Space again releases it",
       [&] {
         press(space);
         // The second press sends the release alone; channel and tone are not repeated.
         press(space);
       },
       concat(keyOn, {"K 11 02"}),
       {"", "1 ", "0 ", "162.10000", "162.00000", "None ", false},
       0,
       HELP_TEST_CHANNEL},
      {"F2 keys it",
       [] { press(functionKey(2)); },
       keyOn,
       {"", "1 ", "0 ", "162.10000", "162.00000", "None ", true},
       0,
       HELP_TEST_CHANNEL},
      {"Shift+Space keys it",
       [&] { pressWithShift(space); },
       keyOn,
       {"", "1 ", "0 ", "162.10000", "162.00000", "None ", true},
       0,
       HELP_TEST_CHANNEL},
      {"Shift+F2 keys it",
       [] { pressWithShift(shiftFunctionKey(2)); },
       keyOn,
       {"", "1 ", "0 ", "162.10000", "162.00000", "None ", true},
       0,
       HELP_TEST_CHANNEL},
      {"Up shows the next test channel and sends nothing",
       [] { press(K_UP); },
       {},
       {"", "2 ", "0 ", "150.10000", "150.00000", "None ", false},
       0,
       HELP_TEST_CHANNEL},
      {"Down on the first wraps to the last usable one",
       [] { press(K_DOWN); },
       {},
       {"", "8 ", "0 ", "162.65000", "162.65000", "None ", false},
       0,
       HELP_TEST_CHANNEL},
      {"Up then Left goes back to the channel applied, on the tone field",
       [] {
         press(K_UP);
         // Up only previews channel 2. Leaving the field without Enter or Space drops the preview,
         // so the box is back on channel 1 and the radio has heard nothing.
         press(K_LEFT);
       },
       {},
       {"", "1 ", "0 ", "162.10000", "162.00000", "None ", false},
       0,
       HELP_TEST_SIGNALLING},
      {"Up on the tone field shows the next tone only",
       [] {
         press(K_RIGHT);
         // Stepping the tone changes number and frequency on the screen only; the radio gets it
         // with a later Enter or Space.
         press(K_UP);
       },
       {},
       {"", "1 ", "1 ", "162.10000", "162.00000", "67.0 ", false},
       0,
       HELP_TEST_SIGNALLING},
      {"Down on tone 0 wraps to 38",
       [] {
         press(K_RIGHT);
         press(K_DOWN);
       },
       {},
       {"", "1 ", "38", "162.10000", "162.00000", "250.3", false},
       0,
       HELP_TEST_SIGNALLING},
      {"Up while transmitting releases the key first",
       [&] {
         press(space);
         // The release has to go out before the shown channel changes; otherwise the box would
         // name channel 2 while the radio still transmitted on channel 1. Channel 2 itself is not
         // sent.
         press(K_UP);
       },
       concat(keyOn, {"K 11 02"}),
       {"", "2 ", "0 ", "150.10000", "150.00000", "None ", false},
       0,
       HELP_TEST_CHANNEL},
      {"Space after Up transmits on the channel shown",
       [&] {
         press(K_UP);
         // Unlike leaving the field, keying takes over the previewed channel: C 02 goes out
         // without an Enter first.
         press(space);
       },
       {"C 02", "S FF FF", "K 11 01"},
       {"", "2 ", "0 ", "150.10000", "150.00000", "None ", true},
       0,
       HELP_TEST_CHANNEL},
      {"Space after a tone stepped with Up sends that tone",
       [&] {
         press(K_RIGHT);
         press(K_UP);
         press(space);
       },
       {"C 01", "S 06 70", "K 11 01"},
       {"", "1 ", "1 ", "162.10000", "162.00000", "67.0 ", true},
       0,
       HELP_TEST_SIGNALLING},
      {"F10 sends the tone last converted, not one stepped since",
       [] {
         press(K_RIGHT);
         press(K_UP);
         // The box shows tone 1 (67.0) but F10 still sends S FF FF, because Up changed only the
         // display. Space in the same state sends S 06 70, as the case above shows.
         press(functionKey(10));
         pressAlt();  // back from the tuning menu
       },
       {"C 01", "S FF FF"},
       {"", "1 ", "1 ", "162.10000", "162.00000", "67.0 ", false},
       0,
       HELP_TEST_SIGNALLING},
      {"other keys do nothing",
       [] {
         // None of these may send a frame, beep, or move to the other field; the unchanged help
         // topic shows the last.
         press(K_PGUP);
         press(functionKey(9));
         press(K_TAB);
       },
       {},
       {"", "1 ", "0 ", "162.10000", "162.00000", "None ", false},
       0,
       HELP_TEST_CHANNEL},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    startTestModeRadio();
    size_t entered = 0;
    int beepsAtEntry = 0, beeps = 0;
    Frames frames;
    TestBox box;
    int16_t topic = 0;
    // Runs once the entry screen waits for input, so the frames of the start, which are the same
    // for each case, are left out of the comparison.
    scriptMark(&entered);
    scriptCall([&] { beepsAtEntry = headlessBeeps(); });
    c.keys();
    // The snapshot is taken before Esc, so the closing read is not among the frames and the box is
    // still on the screen. The entry mark is captured by reference and has its value by the time
    // this runs.
    scriptCall([&] {
      frames = framesSince(entered);
      box = testBox();
      beeps = headlessBeeps() - beepsAtEntry;
      topic = helpTopic;
    });
    press(K_ESC);
    testModeCommand(radioLink);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(box.channel, c.box.channel);
    EXPECT_EQ(box.tone, c.box.tone);
    EXPECT_EQ(box.rx, c.box.rx);
    EXPECT_EQ(box.tx, c.box.tx);
    EXPECT_EQ(box.toneHz, c.box.toneHz);
    EXPECT_EQ(box.txMarked, c.box.txMarked);
    EXPECT_EQ(beeps, c.beeps);
    EXPECT_EQ(topic, c.topic);
    EXPECT_EQ(testRadio.transmitting, 0);  // Esc released whatever was keyed
    EXPECT_EQ(scriptItemsLeft(), 0);
  }
}

struct LeaveCase {
  const char* name;
  std::function<void()> keys;
  Frames frames;  // from the leaving key on
  int16_t endKey;
  // Compared in both directions: false demands that row 3 differs from what it was on entry, so a
  // case that wrongly restored the screen fails too.
  bool entryScreenBack;  // the screen found on entry is shown again
};

TEST(TestMode, EscAndAltLeaveWithTheTransmitterOffAndTheClosingRead) {
  const std::vector<LeaveCase> cases = {
      {"Esc", [] { press(K_ESC); }, {"R 03 F8 08", "ACK"}, KEY_ESC, false},
      {"Alt", [] { pressAlt(); }, {"R 03 F8 08", "ACK"}, KEY_ALT, true},
      {"Esc while transmitting",
       [] {
         press(K_SPACE);
         press(K_ESC);
       },
       {"C 01", "S FF FF", "K 11 01", "K 11 02", "R 03 F8 08", "ACK"},
       KEY_ESC,
       false},
      {"a closing read that fails, then Retry",
       [] {
         // The fault is set only after the test screen is up, so the start succeeds and the
         // closing read is the first exchange to meet it.
         scriptCall([] { testRadio.wrongEcho = 1; });
         press(K_ESC);
         // Runs while the dialog waits for its answer, so Retry finds a sound radio. The failed
         // read shows as one R frame without an ACK, and the repeat as R and ACK.
         scriptCall([] { testRadio.wrongEcho = 0; });
         press(charKey('r'));
       },
       {"R 03 F8 08", "R 03 F8 08", "ACK"},
       KEY_ESC,
       false},
      {"a closing read that fails, then Cancel",
       [] {
         scriptCall([] { testRadio.wrongEcho = 1; });
         press(K_ESC);
         // Cancel gives up the closing read but not the exit: the end key is still KEY_ESC and the
         // port is closed.
         press(charKey('c'));
       },
       {"R 03 F8 08"},
       KEY_ESC,
       false},
      {"a confirmed exit (F3) while transmitting",
       [] {
         press(K_SPACE);
         press(functionKey(3));
         press(K_ENTER);  // "Return to Dos !": Ok
       },
       {"C 01", "S FF FF", "K 11 01", "K 11 02", "R 03 F8 08", "ACK"},
       KEY_ESC,
       false},
      {"Esc from the tuning menu",
       [] {
         press(functionKey(10));
         // In the tuning menu Esc leaves the whole test mode with the closing read, whereas Alt
         // there only goes back to the test screen.
         press(K_ESC);
       },
       {"C 01", "S FF FF", "R 03 F8 08", "ACK"},
       KEY_ESC,
       false},
  };
  for (const LeaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    startTestModeRadio();
    // The confirmed exit sets this flag, and it would otherwise still be set when the next case
    // starts.
    exitRequested = 0;
    // Something to tell the screen found on entry from the test box.
    const std::string entryRow = screenRow(3);
    size_t entered = 0;
    // The mark precedes the case's first key, so where a case keys the transmitter before leaving,
    // those frames belong to its expected list.
    scriptMark(&entered);
    c.keys();
    testModeCommand(radioLink);
    EXPECT_EQ(framesSince(entered), c.frames);
    EXPECT_EQ(lastKey, c.endKey);
    EXPECT_EQ(screenRow(3) == entryRow, c.entryScreenBack);
    EXPECT_EQ(testRadio.transmitting, 0);
    EXPECT_EQ(simLine.isOpen, 0);
    EXPECT_EQ(scriptItemsLeft(), 0);
  }
}

TEST(TestMode, F5PrintsTheTuningDataAndTheScreenGoesOn) {
  startTestModeRadio();
  press(functionKey(5));
  press(K_RIGHT);
  // The second F5 is pressed on the tone field, so printing is covered from both fields.
  press(functionKey(5));
  bool stillThere = false;
  scriptCall([&] { stillThere = screenContains("Test Mode Channel & Signalling"); });
  press(K_ESC);
  testModeCommand(radioLink);
  // Stops the test on a wrong count; with no print calls at all the loop below would pass without
  // checking anything.
  ASSERT_EQ(printCalls.size(), 2u);
  for (const PrintCall& call : printCalls) {
    EXPECT_EQ(call.buffer, PRINT_BUFFER);
    EXPECT_EQ(call.kind, 2);
  }
  EXPECT_TRUE(stillThere);
}

// The radio stops answering or the cable is pulled in the middle of the test screen.
struct FaultCase {
  const char* name;
  std::function<void()> fault;
};

// Each fault is a function because it must act in the middle of the script. The cable is pulled by
// setting the limit to the bytes delivered at that moment, so no further byte gets through; worked
// out earlier, the limit would fall inside the start.
static const std::vector<FaultCase> LINE_FAULTS = {
    {"a silent radio", [] { testRadio.silent = 1; }},
    {"the cable pulled", [] { simLine.unplugAfterBytes = static_cast<int32_t>(simLine.delivered); }},
};

TEST(TestMode, ALinkFailureOnTheScreenAsksRetryOrCancelAndCancelEndsWithoutTheClosingRead) {
  for (const FaultCase& f : LINE_FAULTS) {
    SCOPED_TRACE(f.name);
    startTestModeRadio();
    RadioImage before = editImage;
    size_t entered = 0;
    bool dialog = false;
    scriptMark(&entered);
    scriptCall(f.fault);
    press(K_ENTER);
    scriptCall([&] { dialog = screenContains("Check connection. Retry or Cancel ?"); });
    press(charKey('c'));
    testModeCommand(radioLink);
    EXPECT_TRUE(dialog);
    // rfind with position 0 tests only the beginning of the frame, so an unanswered closing read,
    // which is recorded with a trailing " -", would be caught as well.
    for (const std::string& frame : framesSince(entered)) EXPECT_NE(frame.rfind("R 03 F8", 0), 0u) << frame;
    // The data as they were, but for the tuning block the test mode reads.
    std::memcpy(before.bytes + TUNING_BLOCK_OFFSET, editImage.bytes + TUNING_BLOCK_OFFSET, TUNING_BLOCK_SIZE);
    EXPECT_EQ(std::memcmp(editImage.bytes, before.bytes, IMAGE_SIZE), 0);
    EXPECT_EQ(lastKey, KEY_C);  // the Program menu stays open
    EXPECT_EQ(simLine.isOpen, 0);
    EXPECT_EQ(scriptItemsLeft(), 0);
  }
}

TEST(TestMode, RetryAfterALinkFailureSendsTheWholeGroupAgain) {
  startTestModeRadio();
  size_t entered = 0;
  scriptMark(&entered);
  // Allows one more answer than the radio has given so far: C 02 is answered and S FF FF is not.
  // The count is read inside the callback because the start itself uses up answers.
  scriptCall([] { testRadio.stopAfterFrames = static_cast<int32_t>(testRadio.framesAnswered + 1); });
  typeLine("2");
  // -1 lifts the limit. It has to come before the Retry key, or the repeated group would fail as
  // well.
  scriptCall([] { testRadio.stopAfterFrames = -1; });
  press(charKey('r'));
  Frames frames;
  std::string channel;
  scriptCall([&] {
    frames = framesSince(entered);
    channel = screenText(32, 5, 2);
  });
  press(K_ESC);
  testModeCommand(radioLink);
  // The trailing " -" marks the frame that got no answer. Retry begins again at C 02, not at the
  // frame that failed, so the radio always gets channel, tone and release as a group.
  EXPECT_EQ(frames, (Frames{"C 02", "S FF FF -", "C 02", "S FF FF", "K 11 02"}));
  EXPECT_EQ(channel, "2 ");
}

TEST(TestMode, ASilentRadioAtTheStartEndsInTheConnectionDialogAndRetryStartsAgain) {
  startTestModeRadio();
  testRadio.silent = 1;
  bool dialog = false;
  // The port must already be closed while the dialog is up, which is why Retry opens it a second
  // time and the test ends with two opens and two closes.
  scriptCall([&] { dialog = screenContains("Check connection. Retry or Cancel ?") && simLine.isOpen == 0; });
  scriptCall([] { testRadio.silent = 0; });
  press(charKey('r'));
  bool entered = false;
  scriptCall([&] { entered = screenContains("Test Mode Channel & Signalling"); });
  press(K_ESC);
  testModeCommand(radioLink);
  EXPECT_TRUE(dialog);
  EXPECT_TRUE(entered);
  EXPECT_EQ(simLine.opens, 2);
  EXPECT_EQ(simLine.closes, 2);
}

// The release is armed for the fatal-signal path exactly while the radio may transmit.
TEST(TestMode, TheKeyReleaseIsArmedForAFatalSignalWhileTheTransmitterIsKeyed) {
  startTestModeRadio();
  // Reads the armed frame as a string of raw bytes. A length of 0 means nothing is armed and gives
  // an empty string.
  auto armed = [] {
    uint8_t bytes[SERIAL_EXIT_FRAME_SIZE];
    int16_t n = serialDeviceExitFrame(bytes);
    return std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(n));
  };
  std::vector<std::string> seen;
  scriptCall([&] { seen.push_back(armed()); });
  press(K_SPACE);
  scriptCall([&] { seen.push_back(armed()); });
  press(K_SPACE);
  scriptCall([&] { seen.push_back(armed()); });
  // Keys again so that Esc leaves from the transmitting state; the last sample, taken after the
  // command has returned, shows that this path disarms the release too.
  press(K_SPACE);
  press(K_ESC);
  testModeCommand(radioLink);
  seen.push_back(armed());
  EXPECT_EQ(seen, (std::vector<std::string>{"", "K\x11\x02", "", ""}));
}

// The radio goes away while it transmits: the release is tried, the dialog answered, and after
// Cancel (or a confirmed exit inside the dialog) the release is tried once more, with no dialog
// after it and no wait beyond its time-out.
TEST(TestMode, ARadioLostWhileKeyedIsSentTheReleaseOnceMoreAndNothingHangs) {
  struct EndCase {
    const char* name;
    std::function<void()> answer;
    // The value exitRequested must have afterwards: Cancel leaves it 0, the confirmed exit sets it
    // to 1.
    uint8_t exits;
  };
  const std::vector<EndCase> ends = {
      {"Cancel", [] { press(charKey('c')); }, 0},
      {"a confirmed exit in the dialog",
       [] {
         press(functionKey(3));
         press(K_ENTER);  // "Return to Dos !": Ok
       },
       1},
  };
  for (const FaultCase& f : LINE_FAULTS) {
    for (const EndCase& e : ends) {
      SCOPED_TRACE(std::string(f.name) + ", " + e.name);
      startTestModeRadio();
      exitRequested = 0;
      size_t keyed = 0;
      int beepsAtAnswer = 0;
      press(K_SPACE);
      scriptMark(&keyed);
      scriptCall(f.fault);
      // This Space is the release that meets the fault; the first one keyed the transmitter while
      // the line still worked.
      press(K_SPACE);
      // Taken while the dialog waits, after its own beeps. An equal count at the end means no
      // second dialog sounded after the last release attempt.
      scriptCall([&] { beepsAtAnswer = headlessBeeps(); });
      e.answer();
      testModeCommand(radioLink);
      const Frames heard = framesSince(keyed);
      // Tells the two faults apart: silent is set only by the first, where the radio still hears
      // frames.
      if (testRadio.silent) {
        // The radio heard both releases and answered neither.
        EXPECT_EQ(heard, (Frames{"K 11 02 -", "K 11 02 -"}));
      } else {
        EXPECT_TRUE(heard.empty());  // nothing reaches a radio behind a pulled cable
      }
      EXPECT_EQ(headlessBeeps(), beepsAtAnswer);  // no dialog after the last try
      EXPECT_EQ(exitRequested, e.exits);
      uint8_t bytes[SERIAL_EXIT_FRAME_SIZE];
      // The release is disarmed even though the radio never confirmed it.
      EXPECT_EQ(serialDeviceExitFrame(bytes), 0);
      EXPECT_EQ(simLine.isOpen, 0);
      EXPECT_EQ(scriptItemsLeft(), 0);
    }
  }
  // The last case ends with a confirmed exit, so the flag is cleared for the tests that follow.
  exitRequested = 0;
}

TEST(TestMode, TheChannelAndTheSignallingFrameCanFailAtTheFirstFrameOfTheScreen) {
  startTestModeRadio();
  // The radio answers everything up to the maintenance keyword and the key 0x16 frames.
  testRadio.stopAfterFrames = 1 + 18 + 2 + 1 + 2;
  bool dialog = false;
  scriptCall([&] { dialog = screenContains("Check connection. Retry or Cancel ?"); });
  press(charKey('c'));
  testModeCommand(radioLink);
  EXPECT_TRUE(dialog);
  // The limit adds up to 1 + 18 + 2 + 1 + 2 = 24 answered frames, which makes C 01 the first
  // without an answer. It is also the last frame heard, since Cancel sends nothing more.
  EXPECT_EQ(heardFrames.back(), "C 01 -");
  EXPECT_EQ(scriptItemsLeft(), 0);
}

TEST(TestMode, TheProgramMenusTestModeItemRunsItAndEscClosesTheMenus) {
  startTestModeRadio();
  menuState.menuIndex = 3;  // the Program menu
  // Starts away from the Test Mode item, so the 2 expected at the end shows that the letter t
  // moved the selection.
  menuState.programMenuItem = 0;
  bool shown = false;
  press(charKey('t'));
  scriptCall([&] { shown = screenContains("Test Mode Channel & Signalling"); });
  // One Esc is enough: it ends the test screen and, through the end key, the menus, so that
  // runMenus returns.
  press(K_ESC);
  runMenus();
  EXPECT_TRUE(shown);
  EXPECT_EQ(menuState.programMenuItem, 2);
  EXPECT_EQ(heardFrames.back(), "ACK");
  EXPECT_EQ(heardFrames[heardFrames.size() - 2], "R 03 F8 08");
  EXPECT_EQ(scriptItemsLeft(), 0);
}
