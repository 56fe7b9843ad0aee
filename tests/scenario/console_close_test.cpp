// A close of the console (the window's close button) and its Print Screen key on the headless
// console: at a wait for a key the close asks the exit question, and Ok or a second close ends the
// program as a confirmed exit does; during a read or a write the close waits for the last block,
// and the test mode is left through its Esc path with its leaving frames first. Print Screen puts
// the screen's text on the printer, or says that the printer is not ready.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/program.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "platform/console_requests.h"
#include "platform/equipment.h"
#include "platform/headless_console.h"
#include "platform/printer.h"
#include "printer_capture.h"
#include "program_fixture.h"
#include "radio/memory_map.h"
#include "radio/radio_link.h"
#include "radio/test_mode.h"
#include "radio/transfer.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "sim/demo_radio.h"
#include "sim/emulated_radio.h"
#include "sim_serial.h"
#include "test_keys.h"
#include "test_mode_fixture.h"

// The link the radio commands run on, as the menu hands them theirs.
static RadioLink radioLink;

namespace {

void startForRun() {
  installHeadlessConsole();
  makeTestDrives();
  setEquipment(false, 1, 1);
}

void closeWhenWaiting() {
  scriptCall([] { EXPECT_EQ(requestClose(), CLOSE_WAITS); });
}

}  // namespace

TEST(ConsoleClose, AtAWaitForAKeyItAsksTheExitQuestionAndOkOrASecondCloseEndsTheProgram) {
  struct Case {
    const char* what;
    void (*afterStart)();  // from the channel table on, or from the title screen's wait
    bool onTheTitleScreen;
  } cases[] = {
      {"close, then Ok",
       [] {
         closeWhenWaiting();
         scriptCall([] { EXPECT_TRUE(screenContains("Return to Dos !")); });
         press(K_ENTER);
       },
       false},
      {"close, Cancel keeps the program; close twice ends it",
       [] {
         closeWhenWaiting();
         press(K_ESC);
         scriptCall([] {
           EXPECT_FALSE(screenContains("Return to Dos !"));
           EXPECT_EQ(closeRequest, CLOSE_NONE);
         });
         closeWhenWaiting();
         scriptCall([] { EXPECT_TRUE(screenContains("Return to Dos !")); });
         closeWhenWaiting();
       },
       false},
      {"a close while F3's question is shown answers it",
       [] {
         press(functionKey(3));
         closeWhenWaiting();
       },
       false},
      {"in the help viewer",
       [] {
         press(functionKey(1));
         closeWhenWaiting();
         scriptCall([] { EXPECT_TRUE(screenContains("Return to Dos !")); });
         press(K_ENTER);
       },
       false},
      {"on the title screen's wait",
       [] {
         closeWhenWaiting();
         scriptCall([] { EXPECT_TRUE(screenContains("Return to Dos !")); });
         press(K_ENTER);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startForRun();
    if (!c.onTheTitleScreen) press(K_ENTER);  // "Press any key to start."
    c.afterStart();
    EXPECT_EQ(runProgram(false), 0);
    EXPECT_EQ(exitRequested, 1);
    EXPECT_EQ(readFileBytes("ZEP71R.BK").size(), 80u) << "the settings written as at an exit";
    EXPECT_EQ(scriptItemsLeft(), 0);
  }
}

// The demo radio on COM1; a close comes at the given block request.
static EmulatedRadio transferRadio;
static int blockRequests = 0;
static int closeAtBlock = 0;
static std::string waitShown;  // the close's words while the transfer went on

static void closeDuringTransfer(uint8_t byte) {
  if ((byte != 'R' && byte != 'W') || transferRadio.frameLength != 0) return;
  ++blockRequests;
  if (blockRequests == closeAtBlock) {
    EXPECT_EQ(requestClose(), CLOSE_WAITS);
  }
  if (blockRequests == closeAtBlock + 5) waitShown = closeWaitText();
}

TEST(ConsoleClose, DuringAReadOrAWriteItWaitsForTheLastBlockThenEndsTheProgram) {
  struct Case {
    const char* what;
    int16_t kind;
    uint32_t blocks;  // the radio heard them all
    const char* words;
  } cases[] = {
      {"read", TRANSFER_READ, 128, "closing after the read"},
      {"write", TRANSFER_WRITE, 123, "closing after the write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startHeadlessProgramWithScreen();
    uint8_t memory[SIM_MEMORY_SIZE];
    simBuildDemoMemory(memory);
    simInitRadioWithMemory(&transferRadio, memory);
    installSimSerial(&transferRadio);
    std::memcpy(editImage.bytes, transferRadio.memory, IMAGE_SIZE);  // the radio's model: no warning
    blockRequests = 0;
    closeAtBlock = 20;
    waitShown.clear();
    simLine.onSend = closeDuringTransfer;
    press(K_ENTER);  // Ok; no key for "Press any key.": the close ends that wait
    EXPECT_EQ(readWriteCommand(radioLink, c.kind), 0);
    EXPECT_EQ(transferRadio.frameCounts[c.kind == TRANSFER_READ ? SIM_FRAME_READ : SIM_FRAME_WRITE],
              c.blocks);
    EXPECT_EQ(waitShown, c.words);
    EXPECT_EQ(closeRequest, CLOSE_NOW);
    EXPECT_EQ(exitRequested, 1) << "the Done box's wait ended for the exit";
    EXPECT_EQ(simLine.isOpen, 0);
    getKey();
    EXPECT_EQ(lastKey, KEY_ESC) << "every screen after it unwinds";
    // A second close now ends the program at once (the window raises SIGHUP for it).
    EXPECT_EQ(requestClose(), CLOSE_AT_ONCE);
  }
}

TEST(ConsoleClose, AWriteThatStopsHalfWayLeavesTheQuestionToTheUserAndTheCloseFollowsTheAnswer) {
  startHeadlessProgramWithScreen();
  uint8_t memory[SIM_MEMORY_SIZE];
  simBuildDemoMemory(memory);
  simInitRadioWithMemory(&transferRadio, memory);
  installSimSerial(&transferRadio);
  std::memcpy(editImage.bytes, transferRadio.memory, IMAGE_SIZE);
  transferRadio.stopAfterFrames = 40;
  blockRequests = 0;
  closeAtBlock = 10;
  simLine.onSend = closeDuringTransfer;
  bool asked = false;
  press(K_ENTER);
  scriptCall([&] {
    asked = screenContains("Check connection. Retry or Cancel ?") &&
            std::string(closeWaitText()) == "closing after the write";
  });
  press(charKey('c'));  // the user cancels; the close then ends the program
  EXPECT_EQ(readWriteCommand(radioLink, TRANSFER_WRITE), 0);
  EXPECT_TRUE(asked);
  EXPECT_EQ(closeRequest, CLOSE_NOW);
  EXPECT_EQ(scriptItemsLeft(), 0);
}

static int bytesSent = 0;
static void closeDuringTheErase(uint8_t) {
  if (++bytesSent == 1) {
    EXPECT_EQ(requestClose(), CLOSE_WAITS);
  }
  waitShown = closeWaitText();
}

TEST(ConsoleClose, DuringClearEepromItWaitsForTheErase) {
  startHeadlessProgramWithScreen();
  uint8_t memory[SIM_MEMORY_SIZE];
  simBuildDemoMemory(memory);
  simInitRadioWithMemory(&transferRadio, memory);
  installSimSerial(&transferRadio);
  transferRadio.eraseDelayMicros = 500000;
  bytesSent = 0;
  simLine.onSend = closeDuringTheErase;
  press(charKey('o'));  // Ok in the warning; no key for "Press any key."
  clearEepromCommand(radioLink);
  EXPECT_EQ(waitShown, "closing after Clear EEPROM");
  EXPECT_EQ(transferRadio.memory[0x010], 0xFF) << "erased";
  EXPECT_EQ(closeRequest, CLOSE_NOW);
  EXPECT_EQ(exitRequested, 1);
  EXPECT_EQ(scriptItemsLeft(), 0);
}

TEST(ConsoleClose, TheTestModeIsLeftThroughItsEscPathWithItsLeavingFrames) {
  const Frames keyReset = {"K 13 01", "K 17 01", "K 13 02", "K 17 02"};
  struct Case {
    const char* what;
    void (*keys)();
    Frames leaving;  // from the close on
  } cases[] = {
      {"the transmitter keyed", [] { press(K_SPACE); }, {"K 11 02", "R 03 F8 08", "ACK"}},
      {"a transmitting tuning item open",
       [] {
         press(functionKey(10));
         press(K_DOWN);
         press(K_ENTER);  // RF Power
       },
       concat(concat({"P 30"}, keyReset), {"C 01", "R 03 F8 08", "ACK"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startTestModeRadio();
    clearConsoleRequests();  // the close of the case before ended its program
    c.keys();
    size_t closedAt = 0;
    std::string words;
    scriptCall([&] {
      closedAt = heardFrames.size();
      EXPECT_EQ(requestClose(), CLOSE_WAITS);
      words = closeWaitText();
    });
    testModeCommand(radioLink);
    EXPECT_EQ(words, "closing after the test mode");
    EXPECT_EQ(framesSince(closedAt), c.leaving);
    EXPECT_EQ(testRadio.transmitting, 0);
    EXPECT_EQ(closeRequest, CLOSE_NOW);
    EXPECT_EQ(simLine.isOpen, 0);
    EXPECT_EQ(scriptItemsLeft(), 0);
  }
}

TEST(PrintScreen, PrintsTheScreensTextOrSaysThePrinterIsNotReady) {
  startHeadlessProgramWithScreen();
  installPrinterCapture();
  const std::string tableRow = screenRow(7);
  EXPECT_TRUE(requestPrintScreen());
  getKey();  // the print-out runs at the wait for a key
  EXPECT_EQ(lastKey, KEY_HANDLED) << "Print Screen is no key of the screen";
  const std::string printed = printedBytes;
  EXPECT_EQ(printerJobsEnded, 1);
  EXPECT_NE(printed.find(tableRow.substr(0, tableRow.find_last_not_of(' ') + 1) + "\n\r"), std::string::npos);
  EXPECT_EQ(printed.find("  \n\r"), std::string::npos) << "no trailing blanks";
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 25);

  printerOffLineChecks = 1000;
  EXPECT_TRUE(requestPrintScreen());
  bool refused = false;
  scriptCall([&] { refused = screenContains("Printer not ready."); });
  press(K_ESC);  // gives up
  getKey();
  EXPECT_TRUE(refused);
  EXPECT_EQ(printerJobsEnded, 1);

  setRadioWork(RADIO_WORK_TEST_MODE);
  EXPECT_FALSE(requestPrintScreen()) << "never during radio work";
}
