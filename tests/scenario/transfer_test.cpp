// Read from radio and Write to radio on the headless console against the emulated radio: the
// dialogs, the progress box and its figures, the image discipline, and the failures a user meets.
#include "radio/transfer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "editors/channel_table.h"
#include "platform/headless_console.h"
#include "platform/host_devices.h"
#include "platform/pc_clock.h"
#include "platform/serial_device.h"
#include "program_fixture.h"
#include "radio/protocol.h"
#include "radio/radio_link.h"
#include "radio/serial_link.h"
#include "screen/dialogs.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/text_screen.h"
#include "screen_fixture.h"
#include "sim/demo_radio.h"
#include "sim/emulated_radio.h"
#include "sim_serial.h"
#include "test_keys.h"

// The link the radio commands run on, as the menu hands them theirs.
static RadioLink radioLink;

// Runs the transfer command with scripted keys against an emulated radio, then checks the screen,
// the serial line, the radio's memory and the edit image. The command works through its own
// dialogs before it returns, so a test queues keys and probes first, in the order the dialogs will
// take them, and calls the command last. startWithRadio sets up a new radio and line, so faults
// and image changes have to come after it. During a transfer recordProgress notes the progress box
// at the start of each block request, and the tests judge those notes afterwards.
static EmulatedRadio radio;

// The progress box as it stood when each block request began.
struct ProgressShown {
  std::string figure;
  std::string percent;
  int barCells;
  int presents;  // screen updates so far
};
static std::vector<ProgressShown> progressAtRequest;
static std::string titleShown;
static uint8_t titleAttr = 0;

// Counts the full-block characters (0xDB) in columns 24 to 55 of row 13. The bar is 32 cells wide,
// so in a read of 128 blocks one cell stands for four blocks.
static int barCells() {
  int n = 0;
  for (int c = 24; c < 56; ++c) n += screenText(c, 13, 1) == "\xDB" ? 1 : 0;
  return n;
}

// Called for bytes the program sends. A data byte inside a write block can also equal 'R' or 'W',
// so the frame length has to be 0 for the byte to count as the start of a request.
static void recordProgress(uint8_t byte) {
  // Only the first byte of a block request: 'R' or 'W' sent while the radio is between frames.
  if ((byte != 'R' && byte != 'W') || radio.frameLength != 0) return;
  progressAtRequest.push_back(
      ProgressShown{screenText(29, 12, 3), screenText(51, 12, 3), barCells(), headlessPresents()});
  titleShown = screenText(33, 10, 17);
  titleAttr = screenAttr(33, 10);
}

// The program on its main screen with the demo radio on COM1.
static void startWithRadio() {
  // The headless program is started once for this file's tests; later calls only rebuild the main
  // screen.
  static bool started = false;
  if (!started) startHeadlessProgram();
  started = true;
  buildMainScreen();
  uint8_t memory[SIM_MEMORY_SIZE];
  simBuildDemoMemory(memory);
  simInitRadioWithMemory(&radio, memory);
  // Installing the line also has to clear what an earlier case left on it: tests count opens from
  // zero, and a fault such as a missing device must not reach the next case.
  installSimSerial(&radio);
  simLine.onSend = recordProgress;
  progressAtRequest.clear();
}

static bool sameBytes(const uint8_t* a, const uint8_t* b, int n) {
  return std::memcmp(a, b, n) == 0;
}

TEST(ReadFromRadio, LoadsTheRadioAndShowsTheProgressOfEveryBlock) {
  startWithRadio();
  bool askedFirst = false, doneShown = false;
  scriptCall([&] { askedFirst = screenContains("Read data from the radio.") && simLine.opens == 0; });
  press(K_ENTER);  // Ok is preselected
  scriptCall([&] {
    doneShown = screenContains("Done reading the radio data.") && screenContains("Press any key.");
  });
  press(K_SPACE);
  EXPECT_EQ(readWriteCommand(radioLink, TRANSFER_READ), 0);
  EXPECT_TRUE(askedFirst);
  EXPECT_TRUE(doneShown);
  EXPECT_TRUE(sameBytes(editImage.bytes, radio.memory, IMAGE_SIZE));
  EXPECT_EQ(tableResetRequested, 1);
  EXPECT_EQ(lastKey, KEY_ESC);
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_READ], 128u);
  EXPECT_EQ(simLine.opens, 1);
  EXPECT_EQ(simLine.closes, 1);

  EXPECT_EQ(titleShown, "Now Data Reading.");
  EXPECT_TRUE(titleAttr & 0x80);
  ASSERT_EQ(progressAtRequest.size(), 128u);
  // Before block k the box shows the block before: k - 1 of 128, its percentage and bar.
  EXPECT_EQ(progressAtRequest[0].figure, "  0");
  EXPECT_EQ(progressAtRequest[0].percent, "  0");
  EXPECT_EQ(progressAtRequest[0].barCells, 0);
  EXPECT_EQ(progressAtRequest[51].figure, " 50");
  EXPECT_EQ(progressAtRequest[51].percent, " 39");
  EXPECT_EQ(progressAtRequest[51].barCells, 12);
  EXPECT_EQ(progressAtRequest[127].figure, "126");
  EXPECT_EQ(progressAtRequest[127].percent, " 98");
  EXPECT_EQ(progressAtRequest[127].barCells, 31);
}

TEST(ReadFromRadio, ProgressFiguresAtTheEndOfAReadAndOfAWrite) {
  startWithRadio();
  // No request follows the last block, so recordProgress cannot see the final figures; the box is
  // therefore drawn directly. 127 of 128 is 99.2 percent and 31.75 cells, both rounded down, so
  // 100 and the full bar appear only at the very end.
  updateProgress(IMAGE_SIZE, IMAGE_SIZE - 8, 0);
  EXPECT_EQ(screenText(29, 12, 3), "127");
  EXPECT_EQ(screenText(51, 12, 3), " 99");
  EXPECT_EQ(barCells(), 31);
  updateProgress(IMAGE_SIZE, IMAGE_SIZE, 0);
  EXPECT_EQ(screenText(29, 12, 3), "128");
  EXPECT_EQ(screenText(51, 12, 3), "100");
  EXPECT_EQ(barCells(), 32);
  // A write is 984 bytes long, 123 blocks, and its percentage is taken from that length and not
  // from the whole image.
  updateProgress(RADIO_WRITE_LENGTH, RADIO_WRITE_LENGTH, 0);
  EXPECT_EQ(screenText(29, 12, 3), "123");
  EXPECT_EQ(screenText(51, 12, 3), "100");
}

// Between two blocks the screen is updated once: the figure, the percentage and the bar together.
TEST(ReadFromRadio, EachProgressStepIsOneScreenUpdate) {
  for (int16_t kind : {TRANSFER_READ, TRANSFER_WRITE}) {
    SCOPED_TRACE(kind == TRANSFER_READ ? "read" : "write");
    startWithRadio();
    std::memcpy(editImage.bytes, radio.memory, IMAGE_SIZE);  // the radio's model, so a write asks nothing
    press(K_ENTER);
    press(K_SPACE);
    ASSERT_EQ(readWriteCommand(radioLink, kind), 0);
    ASSERT_EQ(progressAtRequest.size(), kind == TRANSFER_READ ? 128u : 123u);
    for (size_t i = 1; i < progressAtRequest.size(); ++i)
      ASSERT_EQ(progressAtRequest[i].presents - progressAtRequest[i - 1].presents, 1) << "block " << i;
  }
}

TEST(ReadFromRadio, CancelInTheQuestionOpensNothing) {
  startWithRadio();
  press(charKey('c'));
  EXPECT_EQ(readWriteCommand(radioLink, TRANSFER_READ), 0);
  EXPECT_EQ(simLine.opens, 0);
  EXPECT_EQ(radio.bytesReceived, 0u);
}

// One way to break the link. The arrange function is run after startWithRadio, which would
// otherwise undo the fault.
struct LinkFault {
  const char* name;
  std::function<void()> arrange;
  const char* reason;  // the line under the dialog: the device and the host's reason, or that the radio did
                       // not answer
};

TEST(ReadFromRadio, EveryLinkFailureEndsInTheConnectionDialogWithTheEditDataUnchanged) {
  const char* const noAnswer = "/dev/ttyS0: the radio did not answer";
  const char* const wrongReply = "/dev/ttyS0: the radio answered with a wrong reply";
  const std::vector<LinkFault> faults = {
      {"silent radio", [] { radio.silent = 1; }, noAnswer},
      {"wrong echo", [] { radio.wrongEcho = 1; }, wrongReply},
      {"byte flood", [] { radio.flood = 1; }, wrongReply},
      {"radio stops at block 50", [] { radio.stopAfterFrames = 51; }, noAnswer},
      {"no device", [] { simLine.missing = 1; }, "/dev/ttyS0: No such file or directory"},
      {"device unplugged at block 50", [] { simLine.unplugAfterBytes = 9 + 50 * 13 + 5; },
       "/dev/ttyS0: Input/output error"},
  };
  for (const LinkFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    startWithRadio();
    editImage.bytes[0x020] = 0x5C;  // edit data unlike the radio's
    RadioImage before = editImage;
    fault.arrange();
    int beepsBefore = headlessBeeps();
    uint64_t shownAfter = 0;
    bool dialog = false, reasonShown = false, errorRow = false, portFree = false;
    press(K_ENTER);
    scriptCall([&] {
      shownAfter = clockMillis() - simLine.openTriedAt;
      dialog = screenContains("Check connection. Retry or Cancel ?");
      portFree = simLine.isOpen == 0;  // the device is given back while the user reads the message
      errorRow = screenText(20, 8, 42).find("Error !!") != std::string::npos;
      reasonShown = screenRow(DIALOG_REASON_ROW).find(fault.reason) != std::string::npos;
    });
    press(charKey('c'));
    EXPECT_EQ(readWriteCommand(radioLink, TRANSFER_READ), 0);
    EXPECT_TRUE(dialog);
    EXPECT_TRUE(errorRow);
    EXPECT_TRUE(portFree);
    EXPECT_TRUE(reasonShown) << screenRow(DIALOG_REASON_ROW);
    EXPECT_GE(headlessBeeps() - beepsBefore, 2);
    // Within the time-outs: two identifications and the keyword at most, then two beeps.
    EXPECT_LT(shownAfter, 3000u);
    EXPECT_TRUE(sameBytes(editImage.bytes, before.bytes, IMAGE_SIZE));
    EXPECT_TRUE(sameBytes(transferImage.bytes, before.bytes, IMAGE_SIZE));
    EXPECT_EQ(simLine.isOpen, 0);
    EXPECT_EQ(scriptItemsLeft(), 0);
  }
}

// The line under the dialog keeps the whole device path readable, the path on a row of its own
// when path and reason do not fit one row, and a path longer than a row goes on over two.
TEST(ReadFromRadio, ALongDevicePathStaysWholeUnderTheDialog) {
  const std::string byId = "/dev/serial/by-id/usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_";
  struct Case {
    std::string path;
    std::vector<std::string> rows;  // the rows under the dialog, trimmed
  } cases[] = {
      {"/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0",
       {"/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0: No such file or directory"}},
      {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
       {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0:", "No such file or directory"}},
      {byId + "3c1e2f4d5a6b7c8d9e0f1a2b3c4d5e6f-if00-port0",
       {byId, "3c1e2f4d5a6b7c8d9e0f1a2b3c4d5e6f-if00-port0:", "No such file or directory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    startWithRadio();
    simLine.missing = 1;
    comDevicePath[0] = c.path;
    std::vector<std::string> rows;
    press(K_ENTER);
    scriptCall([&] {
      for (int row = DIALOG_REASON_ROW; row < DIALOG_REASON_ROW + DIALOG_REASON_ROWS; ++row) {
        std::string text = trimmed(screenText(1, row, 78));
        if (!text.empty()) rows.push_back(text);
      }
    });
    press(charKey('c'));
    EXPECT_EQ(readWriteCommand(radioLink, TRANSFER_READ), 0);
    EXPECT_EQ(rows, c.rows);
  }
  comDevicePath[0] = "/dev/ttyS0";
}

TEST(ReadFromRadio, RetryStartsAgainWithTheIdentificationAndReadsEverything) {
  startWithRadio();
  radio.stopAfterFrames = 51;
  press(K_ENTER);
  bool dialogGone = false;
  scriptCall([&] { radio.stopAfterFrames = -1; });  // the cable is put right
  press(charKey('r'));
  scriptCall([&] { dialogGone = screenContains("Done reading") && !screenContains("Check connection"); });
  press(K_ENTER);
  EXPECT_EQ(readWriteCommand(radioLink, TRANSFER_READ), 0);
  EXPECT_TRUE(dialogGone);
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_IDENTIFY], 2u);
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_READ], 51u + 128u);
  EXPECT_TRUE(sameBytes(editImage.bytes, radio.memory, IMAGE_SIZE));
  EXPECT_EQ(simLine.opens, 2);
  EXPECT_EQ(simLine.closes, 2);
}

TEST(ReadFromRadio, ARadioOfAnotherTypeIsRefusedAndRetryAsksItAgain) {
  startWithRadio();
  simSetReportedModel(&radio, "P9999");
  RadioImage before = editImage;
  bool cancelPreselected = false;
  press(K_ENTER);
  scriptCall([&] {
    cancelPreselected = screenContains("Check radio type. Retry or Cancel ?") &&
                        screenAttr(45, 12) == roleAttr[FEATURE_HIGHLIGHT];
  });
  press(charKey('r'));
  press(charKey('c'));
  EXPECT_EQ(readWriteCommand(radioLink, TRANSFER_READ), 0);
  EXPECT_TRUE(cancelPreselected);
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_IDENTIFY], 2u);
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_READ], 0u);
  EXPECT_TRUE(sameBytes(editImage.bytes, before.bytes, IMAGE_SIZE));
}

TEST(ReadFromRadio, AHostDeviceThatIsBusyIsNamedUnderTheDialog) {
  startWithRadio();
  useHostSerialDevice();
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string slave = ptsname(master);
  int other = open(slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  comDevicePath[0] = slave;
  std::string row;
  press(K_ENTER);
  scriptCall([&] { row = screenRow(DIALOG_REASON_ROW); });
  press(charKey('c'));
  EXPECT_EQ(readWriteCommand(radioLink, TRANSFER_READ), 0);
  EXPECT_NE(row.find(slave + ": Device or resource busy"), std::string::npos) << row;
  close(other);
  close(master);
}

// The demo radio's memory with its own values in the part a write never sends.
static void markRadioTail() {
  for (int i = 0x3D8; i < IMAGE_SIZE; ++i) radio.memory[i] = 0xA5;
}

TEST(WriteToRadio, SendsTheEditDataUpTo3D7AndLeavesTheRestOfTheRadioAlone) {
  startWithRadio();
  markRadioTail();
  std::memcpy(editImage.bytes, radio.memory, IMAGE_SIZE);
  const uint8_t rx[4] = {0x00, 0x50, 0x12, 0x15};  // channel 1 receives on 151.250 MHz
  std::memcpy(editImage.bytes + 0x010, rx, 4);
  for (int i = 0x3D8; i < IMAGE_SIZE; ++i) editImage.bytes[i] = 0x5A;
  RadioImage before = editImage;
  bool doneShown = false;
  press(K_ENTER);
  scriptCall(
      [&] { doneShown = screenContains("Done writing the PC data.") && screenContains("Press any key"); });
  press(K_ENTER);
  tableResetRequested = 0;
  EXPECT_EQ(readWriteCommand(radioLink, TRANSFER_WRITE), 0);
  EXPECT_TRUE(doneShown);
  EXPECT_EQ(lastKey, KEY_ESC);
  EXPECT_EQ(tableResetRequested, 0);
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_WRITE], 123u);
  EXPECT_TRUE(sameBytes(radio.memory, before.bytes, RADIO_WRITE_LENGTH));
  for (int i = 0x3D8; i < IMAGE_SIZE; ++i) ASSERT_EQ(radio.memory[i], 0xA5) << i;
  EXPECT_TRUE(sameBytes(editImage.bytes, before.bytes, IMAGE_SIZE));
  EXPECT_EQ(titleShown, "Now Data Writing.");
  ASSERT_EQ(progressAtRequest.size(), 123u);
  EXPECT_EQ(progressAtRequest[122].figure, "121");
  EXPECT_EQ(progressAtRequest[122].percent, " 98");
  EXPECT_EQ(progressAtRequest[122].barCells, 31);
}

TEST(WriteToRadio, AnotherModelAnsweredCancelWritesNothingAndSaysNothingMore) {
  startWithRadio();
  markRadioTail();
  simSetReportedModel(&radio, "P2504");
  RadioImage radioBefore;
  std::memcpy(radioBefore.bytes, radio.memory, IMAGE_SIZE);
  bool asked = false;
  press(K_ENTER);
  scriptCall([&] { asked = screenContains("Model type is wrong. Overwrite ?"); });
  press(charKey('c'));
  EXPECT_EQ(readWriteCommand(radioLink, TRANSFER_WRITE), 0);
  EXPECT_TRUE(asked);
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_WRITE], 0u);
  EXPECT_TRUE(sameBytes(radio.memory, radioBefore.bytes, IMAGE_SIZE));
  EXPECT_FALSE(screenContains("Check connection"));
  EXPECT_EQ(scriptItemsLeft(), 0);
  EXPECT_EQ(simLine.isOpen, 0);
}

TEST(WriteToRadio, AWriteThatBreaksOffIsReportedAndTheEditDataStay) {
  startWithRadio();
  markRadioTail();
  radio.stopAfterFrames = 1 + 60;
  std::memcpy(editImage.bytes + MODEL_BLOCK_OFFSET, radio.memory + MODEL_BLOCK_OFFSET, MODEL_BLOCK_SIZE);
  RadioImage before = editImage;
  bool dialog = false;
  press(K_ENTER);
  scriptCall([&] { dialog = screenContains("Check connection. Retry or Cancel ?"); });
  press(charKey('c'));
  EXPECT_EQ(readWriteCommand(radioLink, TRANSFER_WRITE), 0);
  EXPECT_TRUE(dialog);
  EXPECT_TRUE(sameBytes(editImage.bytes, before.bytes, IMAGE_SIZE));
  // The radio holds the blocks it took before the line broke.
  EXPECT_TRUE(sameBytes(radio.memory, before.bytes, 60 * 8));
}
