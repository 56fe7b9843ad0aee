// The memory map on the headless console: how the cursor and the view move, how bytes are edited
// and kept; and Clear EEPROM against the emulated radio.
#include "radio/memory_map.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/radio_image.h"
#include "platform/fatal_signal.h"
#include "platform/headless_console.h"
#include "platform/pc_clock.h"
#include "program_fixture.h"
#include "radio/radio_link.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/text_screen.h"
#include "sim/demo_radio.h"
#include "sim/emulated_radio.h"
#include "sim_serial.h"
#include "test_keys.h"

// The link the radio commands run on, as the menu hands them theirs.
static RadioLink radioLink;

static void startOnce() {
  static bool started = false;
  if (!started) startHeadlessProgram();
  started = true;
  buildMainScreen();
}

static void pressTimes(PcKey key, int times) {
  for (int i = 0; i < times; ++i) press(key);
}

// What the map shows once the keys are done.
struct MapView {
  std::string cursor;  // "[%03X]" at column 11, row 4
  std::string bottom;  // label of screen row 21 (the row at top)
  std::string below;   // label of screen row 20
  std::string top;     // label of screen row 6
  std::string marks;   // column 67 at rows 6 and 21
};

static MapView viewAfter(const std::vector<std::pair<PcKey, int>>& keys) {
  startOnce();
  for (const auto& [key, times] : keys) pressTimes(key, times);
  MapView view;
  scriptCall([&] {
    view = MapView{screenText(11, 4, 5), screenText(12, 21, 3), screenText(12, 20, 3), screenText(12, 6, 3),
                   screenText(67, 6, 1) + screenText(67, 21, 1)};
  });
  press(K_ESC);
  memoryMapCommand();
  EXPECT_EQ(scriptItemsLeft(), 0);
  return view;
}

struct MoveCase {
  const char* name;
  std::vector<std::pair<PcKey, int>> keys;
  MapView view;
};

TEST(MemoryMap, CursorAndViewMoveByTheirRules) {
  const std::string up = "\x1E", down = "\x1F";
  const std::vector<MoveCase> cases = {
      {"Down and Left at 000 do nothing",
       {{K_DOWN, 1}, {K_LEFT, 1}},
       {"[000]", "00_", "01_", "0F_", up + " "}},
      {"Right and Enter move one byte on",
       {{K_RIGHT, 1}, {K_ENTER, 1}},
       {"[002]", "00_", "01_", "0F_", up + " "}},
      {"Up inside the view does not scroll", {{K_UP, 15}}, {"[0F0]", "00_", "01_", "0F_", up + " "}},
      {"Up past the top scrolls one row", {{K_UP, 16}}, {"[100]", "01_", "02_", "10_", up + down}},
      {"Down past the bottom scrolls back",
       {{K_UP, 16}, {K_DOWN, 16}},
       {"[000]", "00_", "01_", "0F_", up + " "}},
      {"End shows the last page", {{K_END, 1}}, {"[3FF]", "30_", "31_", "3F_", " " + down}},
      {"Right stops at 3FF", {{K_END, 1}, {K_RIGHT, 1}}, {"[3FF]", "30_", "31_", "3F_", " " + down}},
      {"Up stops on the last row",
       {{K_END, 1}, {K_LEFT, 15}, {K_UP, 1}},
       {"[3F0]", "30_", "31_", "3F_", " " + down}},
      {"Home from the end", {{K_END, 1}, {K_HOME, 1}}, {"[000]", "00_", "01_", "0F_", up + " "}},
      {"PgUp from 2A5 shows 300..3FF",
       {{K_UP, 42}, {K_RIGHT, 5}, {K_PGUP, 1}},
       {"[300]", "30_", "31_", "3F_", " " + down}},
      {"PgUp from 300 does nothing",
       {{K_UP, 42}, {K_RIGHT, 5}, {K_PGUP, 2}},
       {"[300]", "30_", "31_", "3F_", " " + down}},
      {"PgDn from 2A5 goes to 100",
       {{K_UP, 42}, {K_RIGHT, 5}, {K_PGDN, 1}},
       {"[100]", "10_", "11_", "1F_", up + down}},
      {"PgDn below 100 does nothing", {{K_UP, 8}, {K_PGDN, 1}}, {"[080]", "00_", "01_", "0F_", up + " "}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    MapView v = viewAfter(c.keys);
    EXPECT_EQ(v.cursor, c.view.cursor);
    EXPECT_EQ(v.bottom, c.view.bottom);
    EXPECT_EQ(v.below, c.view.below);
    EXPECT_EQ(v.top, c.view.top);
    EXPECT_EQ(v.marks, c.view.marks);
  }
}

TEST(MemoryMap, ShowsTheFrameAndTheBytesOfTheEditData) {
  startOnce();
  for (int i = 0; i < 16; ++i) editImage.bytes[0x3F0 + i] = static_cast<uint8_t>(0xC0 + i);
  std::string title, heading, hints, lastRow;
  scriptCall([&] {
    title = screenText(10, 2, 59);
    heading = screenText(10, 4, 59);
    hints = screenRow(24);
  });
  press(K_END);
  scriptCall([&] { lastRow = screenText(12, 6, 53); });
  press(K_ESC);
  memoryMapCommand();
  EXPECT_EQ(title, "\xBA                      Memory Map                         \xBA");
  EXPECT_EQ(heading, "\xBA[000]  _0 _1 _2 _3 _4 _5 _6 _7 _8 _9 _A _B _C _D _E _F   \xBA");
  EXPECT_NE(hints.find("Arrows:Move  Enter:Input  Alt:Abort  Esc:Main"), std::string::npos);
  EXPECT_EQ(lastRow, "3F_ \xB3 C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB CC CD CE CF");
}

TEST(MemoryMap, TypedDigitsKeepTheLastTwoAndEnterStoresThem) {
  startOnce();
  uint8_t second = editImage.bytes[1];
  std::string whileTyping;
  uint8_t typingAttr = 0;
  std::string stored;
  type("12");
  scriptCall([&] {
    whileTyping = screenText(18, 21, 2);
    typingAttr = screenAttr(18, 21);
  });
  type("3");
  press(K_ENTER);  // stores 23 and moves to 001
  type("ab");
  press(K_RIGHT);  // a value left with an arrow key is dropped
  type("f");
  pressAlt();  // Alt leaves like Esc, keeping what was stored
  uint8_t third = editImage.bytes[2];
  memoryMapCommand();
  EXPECT_EQ(lastKey, KEY_ALT);
  scriptCall([&] { stored = screenText(18, 21, 8); });
  press(K_ESC);
  memoryMapCommand();  // a second run shows the kept edit from the start
  EXPECT_EQ(editImage.bytes[2], third);
  EXPECT_EQ(whileTyping, "12");
  EXPECT_EQ(typingAttr, roleAttr[INPUT_DATA]);
  EXPECT_EQ(editImage.bytes[0], 0x23);
  EXPECT_EQ(editImage.bytes[1], second);
  EXPECT_EQ(stored.substr(0, 2), "23");
  EXPECT_EQ(lastKey, KEY_ESC);
}

TEST(MemoryMap, LeavingReplacesTheEditDataAndRederivesTheNarrowSetting) {
  startOnce();
  editImage.bytes[0x010] = 0x00;  // channel 1 in use, wide
  editImage.bytes[0x01C] = 0x00;
  narrowMode = 0;
  pressTimes(K_RIGHT, 0x1C);
  type("04");  // channel 1 becomes narrow
  press(K_ENTER);
  press(K_ESC);
  memoryMapCommand();
  EXPECT_EQ(editImage.bytes[0x01C], 0x04);
  EXPECT_EQ(narrowMode, 1);
}

// --- Clear EEPROM ---

static EmulatedRadio radio;

static void startWithRadio() {
  startOnce();
  uint8_t memory[SIM_MEMORY_SIZE];
  simBuildDemoMemory(memory);
  simInitRadioWithMemory(&radio, memory);
  installSimSerial(&radio);
}

static bool radioErased() {
  for (int i = 0; i < SIM_MEMORY_SIZE; ++i) {
    if (i >= SIM_MODEL_BLOCK && i < SIM_MODEL_BLOCK + SIM_MODEL_BLOCK_SIZE) continue;
    if (radio.memory[i] != 0xFF) return false;
  }
  return true;
}

TEST(ClearEeprom, TheWarningPreselectsCancelAndCancelSendsNothing) {
  startWithRadio();
  int beeps = headlessBeeps();
  bool warned = false;
  scriptCall(
      [&] { warned = screenContains("Warning !!") && screenContains("EEPROM data will be cleared."); });
  press(K_ENTER);
  clearEepromCommand(radioLink);
  EXPECT_TRUE(warned);
  EXPECT_EQ(headlessBeeps() - beeps, 2);
  EXPECT_EQ(simLine.opens, 0);
  EXPECT_EQ(radio.bytesReceived, 0u);
  EXPECT_FALSE(radioErased());
}

TEST(ClearEeprom, OkErasesTheRadioAndLeavesTheImagesAlone) {
  for (uint8_t needsKeyword : {0, 1}) {
    SCOPED_TRACE(needsKeyword);
    startWithRadio();
    radio.needsProgram = needsKeyword;  // the identification goes unanswered: the maintenance keyword follows
    RadioImage edit = editImage, transfer = transferImage;
    bool waiting = false, done = false;
    press(charKey('o'));
    scriptCall([&] {
      waiting = screenContains("Please wait for initialzing") && screenContains("the EEPROM data.") &&
                screenRow(24).find("Alt:Abort") != std::string::npos;
    });
    scriptWaitTicks(20);  // the erase takes half a second
    scriptCall([&] {
      done = screenContains("Done initializing the EEPROM data.") && screenContains("Press any key.");
    });
    press(K_ENTER);
    clearEepromCommand(radioLink);
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(done);
    EXPECT_TRUE(radioErased());
    EXPECT_EQ(radio.frameCounts[SIM_FRAME_MAINTENANCE], needsKeyword);
    EXPECT_EQ(lastKey, KEY_ESC);
    EXPECT_EQ(std::memcmp(editImage.bytes, edit.bytes, IMAGE_SIZE), 0);
    EXPECT_EQ(std::memcmp(transferImage.bytes, transfer.bytes, IMAGE_SIZE), 0);
    EXPECT_EQ(simLine.isOpen, 0);
  }
}

TEST(ClearEeprom, NoAnswerOrAltDuringTheEraseEndsInTheConnectionDialog) {
  for (int altHeld : {0, 1}) {
    SCOPED_TRACE(altHeld);
    startWithRadio();
    if (altHeld)
      radio.eraseDelayMicros = 600000000;  // ten minutes
    else
      radio.silent = 1;
    uint64_t start = clockMillis();
    bool dialog = false;
    press(charKey('o'));
    if (altHeld) holdModifier(SHIFT_ALT);  // held while the radio erases
    scriptCall([&] { dialog = screenContains("Check connection. Retry or Cancel ?"); });
    if (altHeld)
      releaseModifier(SHIFT_ALT);  // a lone Alt answers Cancel
    else
      press(charKey('c'));
    clearEepromCommand(radioLink);
    EXPECT_TRUE(dialog);
    EXPECT_EQ(lastKey, KEY_ESC);
    EXPECT_LT(clockMillis() - start, 10000u);
    EXPECT_EQ(scriptItemsLeft(), 0);
    EXPECT_EQ(simLine.isOpen, 0);
  }
}

// A device that goes away while the radio erases can never answer: the wait ends in the
// connection dialog instead of lasting until the user thinks of holding Alt.
TEST(ClearEeprom, ADeviceThatVanishesDuringTheEraseEndsTheWait) {
  startWithRadio();
  radio.eraseDelayMicros = 600000000;  // ten minutes
  bool dialog = false;
  uint64_t start = clockMillis();
  press(charKey('o'));
  scriptCall([] { simLine.gone = 1; });  // the adapter is pulled out
  scriptCall([&] { dialog = screenContains("Check connection. Retry or Cancel ?"); });
  press(charKey('c'));
  clearEepromCommand(radioLink);
  EXPECT_TRUE(dialog);
  EXPECT_LT(clockMillis() - start, 10000u);
  EXPECT_EQ(scriptItemsLeft(), 0);
}

// SIGTSTP during the erase is held until the radio has answered it: the program stops then, and
// the "Done" box comes once it continues. The child tells what it saw through a pipe.
TEST(ClearEeprom, AStopSignalDuringTheEraseWaitsUntilTheEraseHasEnded) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ends[0]);
    startWithRadio();
    installFatalSignalHandlers();
    auto say = [&](bool seen, char letter) {
      char c = seen ? letter : '?';
      ssize_t ignored = write(ends[1], &c, 1);
      (void)ignored;
    };
    press(charKey('o'));
    scriptCall([&] {
      raise(SIGTSTP);
      say(stopSignalPending(), 'H');
    });
    scriptWaitTicks(20);  // the erase takes half a second
    scriptCall([&] { say(screenContains("Done initializing the EEPROM data."), 'D'); });
    press(K_ENTER);
    clearEepromCommand(radioLink);
    _exit(radioErased() && !stopSignalPending() ? 0 : 1);
  }
  close(ends[1]);
  auto report = [&] {
    std::string text;
    char c;
    pollfd p{ends[0], POLLIN, 0};
    while (poll(&p, 1, 0) == 1 && read(ends[0], &c, 1) == 1) text += c;
    return text;
  };
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(report(), "H");  // the stop came after the signal had been taken and held
  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(report(), "D");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(ends[0]);
}

// A byte stored in the map is in the edit data at once, so a save from inside the map keeps it.
TEST(MemoryMap, AStoredByteReachesTheEditDataAtOnce) {
  startOnce();
  uint8_t seen = 0;
  type("5a");
  press(K_ENTER);
  scriptCall([&] { seen = editImage.bytes[0]; });
  press(K_ESC);
  memoryMapCommand();
  EXPECT_EQ(seen, 0x5A);
}
