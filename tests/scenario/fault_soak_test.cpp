// The fault soak: reads and writes against the emulated radio paced at the wire rate on the virtual
// clock, each with one fault chosen at random (silent from frame N, a wrong echo from frame N, a
// byte flood from frame N, the cable cut after byte N, the device gone after byte N or missing),
// and in a quarter of the runs the fault put right and Retry answered. Every run must end in the
// "Done" box or the connection dialog, within the time a fault-free transfer takes plus the
// time-outs of one failed exchange (virtual ticks, so the bound is exact); a failed read leaves
// the edit data as it was, a write never changes it, a write that ends in "Done" leaves the radio
// holding it, and every opening of the device is closed again with the lines set as on every
// opening. ZEP_SOAK_RUNS (default 1,000) and ZEP_SOAK_SEED (default 7101) choose the runs; the
// counts of each fault and outcome are printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "app/program.h"
#include "core/radio_image.h"
#include "platform/bios_keyboard.h"
#include "platform/headless_console.h"
#include "platform/pc_clock.h"
#include "platform/serial_device.h"
#include "program_fixture.h"
#include "radio/protocol.h"
#include "radio/radio_link.h"
#include "radio/serial_link.h"
#include "radio/transfer.h"
#include "sim/demo_radio.h"
#include "sim/emulated_radio.h"
#include "sim_serial.h"
#include "test_keys.h"

// The link the radio commands run on, as the menu hands them theirs.
static RadioLink radioLink;

namespace {

enum FaultKind { SILENT_FROM_FRAME, WRONG_ECHO, BYTE_FLOOD, CUT_MID_FRAME, DEVICE_GONE, FAULT_KINDS };
const char* const FAULT_NAMES[FAULT_KINDS] = {"silent from frame N", "wrong echo from frame N",
                                              "byte flood from frame N", "cable cut after byte N",
                                              "device gone after byte N"};

enum Outcome { DONE, DIALOG_CANCELLED, DIALOG_RETRIED_DONE, OTHER, OUTCOMES };
const char* const OUTCOME_NAMES[OUTCOMES] = {"done", "dialog, Cancel", "dialog, Retry: done", "other"};

// Frames the radio answers in a whole transfer (the identification, then the blocks) and the
// bytes it sends (8 of identification and an ACK; a read reply and an ACK, or an ACK, per block).
constexpr int READ_FRAMES = 1 + IMAGE_SIZE / BLOCK_LENGTH;
constexpr int WRITE_FRAMES = 1 + RADIO_WRITE_LENGTH / BLOCK_LENGTH;
constexpr int READ_REPLY_BYTES = 9 + (IMAGE_SIZE / BLOCK_LENGTH) * 13;
constexpr int WRITE_REPLY_BYTES = 9 + RADIO_WRITE_LENGTH / BLOCK_LENGTH;

// What one failed exchange may add to a transfer: at worst the model check's three receive
// time-outs and the keyword sent a tick a byte, the two beeps before the dialog (three ticks
// each) and the ticks of opening and closing the port.
constexpr uint64_t FAILURE_TICKS = 3 * RX_TIMEOUT + KEYWORD_LENGTH + 2 * 3 + 3;

// The lines of one opening: DTR off and RTS on while the port is prepared, both off, DTR on while
// the link is open, and DTR left on when it is given back.
const uint8_t OPENING_LINES[4] = {SERIAL_LINE_RTS, 0, SERIAL_LINE_DTR, SERIAL_LINE_DTR};

EmulatedRadio radio;
RadioImage radioMemory;  // the demo radio's memory, as every run starts

struct SoakRun {
  int16_t kind;  // TRANSFER_READ or TRANSFER_WRITE
  FaultKind fault;
  int32_t position;  // the frame or byte the fault begins at; -1: the device is missing at the open
  bool retry;        // when the dialog comes, put the fault right and answer Retry
};

struct Seen {
  uint64_t startedAt = 0;  // clockMillis() when the question was answered
  uint64_t firstEnd = 0;   // when the first attempt ended in a box
  uint64_t retryEnd = 0;   // when the retried attempt ended
  bool firstDialog = false, firstDone = false, retryDone = false;
};

bool doneShown(int16_t kind) {
  return screenContains(kind == TRANSFER_READ ? "Done reading the radio data." : "Done writing the PC data.");
}

void arrangeFault(const SoakRun& run) {
  switch (run.fault) {
    case SILENT_FROM_FRAME:
      radio.stopAfterFrames = run.position;
      break;
    case WRONG_ECHO:
      radio.wrongEcho = 1;
      radio.faultAfterFrames = run.position;
      break;
    case BYTE_FLOOD:
      radio.flood = 1;
      radio.faultAfterFrames = run.position;
      break;
    case CUT_MID_FRAME:
      simLine.cutAfterBytes = run.position;
      break;
    default:
      if (run.position < 0)
        simLine.missing = 1;
      else
        simLine.unplugAfterBytes = run.position;
      break;
  }
}

// The user switches the radio off and on and puts the cable right.
void putRight() {
  radio.stopAfterFrames = -1;
  radio.wrongEcho = 0;
  radio.flood = 0;
  radio.faultAfterFrames = 0;
  simPowerCycle(&radio);
  simLine.cutAfterBytes = -1;
  simLine.unplugAfterBytes = -1;
  simLine.missing = 0;
}

// A fresh main screen, console and radio; the edit data unlike the radio's for a read, the radio's
// with a changed channel for a write.
void prepare() {
  installHeadlessConsole();
  clearInputTimeline();
  buildMainScreen();
  simInitRadioWithMemory(&radio, radioMemory.bytes);
  radio.paced = 1;
  installSimSerial(&radio);
  simLine.wirePaced = 1;
  editImage = radioMemory;
  editImage.bytes[CHANNEL_RECORDS_OFFSET + 1] ^= 0x11;
  storeEditImage();
}

// Runs one command through its question and whatever box it ends in.
Seen runCommand(const SoakRun& run) {
  Seen seen;
  scriptCall([&] { seen.startedAt = clockMillis(); });
  press(K_ENTER);  // Ok: read or write
  scriptCall([&] {
    seen.firstEnd = clockMillis();
    seen.firstDialog = screenContains("Check connection. Retry or Cancel ?");
    seen.firstDone = doneShown(run.kind);
    if (seen.firstDialog && run.retry) putRight();
  });
  press(charKey(run.retry ? 'r' : 'c'));  // Retry or Cancel (either closes "Done")
  if (run.retry) {
    scriptCall([&] {
      seen.retryEnd = clockMillis();
      seen.retryDone = doneShown(run.kind);
    });
    press(K_ENTER);
  }
  readWriteCommand(radioLink, run.kind);
  return seen;
}

int envOr(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

TEST(FaultSoak, EveryFaultEndsInDoneOrTheConnectionDialogInTimeWithTheDataSafeAndTheDeviceGivenBack) {
  const int runs = envOr("ZEP_SOAK_RUNS", 1000);
  const unsigned seed = static_cast<unsigned>(envOr("ZEP_SOAK_SEED", 7101));
  std::printf("fault soak: %d runs, seed %u (ZEP_SOAK_RUNS, ZEP_SOAK_SEED)\n", runs, seed);
  startHeadlessProgram();
  uint8_t memory[SIM_MEMORY_SIZE];
  simBuildDemoMemory(memory);
  std::memcpy(radioMemory.bytes, memory, IMAGE_SIZE);

  // A fault-free read and write: the time every faulty run is measured against.
  uint64_t faultFreeTicks[2];
  for (int16_t kind : {TRANSFER_READ, TRANSFER_WRITE}) {
    prepare();
    Seen seen = runCommand(SoakRun{kind, SILENT_FROM_FRAME, -1, false});
    ASSERT_TRUE(seen.firstDone);
    faultFreeTicks[kind] = tickIndexAt(seen.firstEnd) - tickIndexAt(seen.startedAt);
  }

  std::mt19937 random(seed);
  int counts[2][FAULT_KINDS][OUTCOMES] = {};
  for (int n = 0; n < runs; ++n) {
    SoakRun run;
    run.kind = (random() & 1) ? TRANSFER_WRITE : TRANSFER_READ;
    run.fault = static_cast<FaultKind>(random() % FAULT_KINDS);
    const bool read = run.kind == TRANSFER_READ;
    const int frames = read ? READ_FRAMES : WRITE_FRAMES;
    const int bytes = read ? READ_REPLY_BYTES : WRITE_REPLY_BYTES;
    if (run.fault == CUT_MID_FRAME || run.fault == DEVICE_GONE)
      run.position = static_cast<int32_t>(random() % (bytes + 2)) - (run.fault == DEVICE_GONE ? 1 : 0);
    else
      run.position = static_cast<int32_t>(random() % (frames + 2));
    run.retry = random() % 4 == 0;
    SCOPED_TRACE("run " + std::to_string(n) + ": " + (read ? "read, " : "write, ") + FAULT_NAMES[run.fault] +
                 ", N = " + std::to_string(run.position) + (run.retry ? ", retried" : ""));

    prepare();
    arrangeFault(run);
    const RadioImage before = editImage;
    const Seen seen = runCommand(run);

    Outcome outcome = OTHER;
    if (seen.firstDone) outcome = DONE;
    if (seen.firstDialog)
      outcome = !run.retry ? DIALOG_CANCELLED : (seen.retryDone ? DIALOG_RETRIED_DONE : OTHER);
    counts[run.kind][run.fault][outcome]++;
    ASSERT_NE(outcome, OTHER) << screenRow(10) << "\n" << screenRow(11);

    // One tick more than the fault-free run for the phase of the clock the run began at.
    const uint64_t ticks = tickIndexAt(seen.firstEnd) - tickIndexAt(seen.startedAt);
    EXPECT_LE(ticks, faultFreeTicks[run.kind] + 1 + (seen.firstDialog ? FAILURE_TICKS : 0));
    if (outcome == DIALOG_RETRIED_DONE) {
      EXPECT_LE(tickIndexAt(seen.retryEnd) - tickIndexAt(seen.firstEnd), faultFreeTicks[run.kind] + 1);
    }

    const bool done = outcome != DIALOG_CANCELLED;
    if (read && done) {
      EXPECT_EQ(std::memcmp(editImage.bytes, radio.memory, IMAGE_SIZE), 0);
    } else {
      EXPECT_EQ(std::memcmp(editImage.bytes, before.bytes, IMAGE_SIZE), 0);
    }
    if (!read && done) {
      EXPECT_EQ(std::memcmp(radio.memory, before.bytes, RADIO_WRITE_LENGTH), 0);
    }
    if (!done) {
      EXPECT_EQ(std::memcmp(transferImage.bytes, before.bytes, IMAGE_SIZE), 0);
    }

    EXPECT_EQ(simLine.isOpen, 0);
    EXPECT_EQ(simLine.opens, simLine.closes);
    // A device that vanished takes no line change any more: its openings are only counted.
    const bool vanished = run.fault == DEVICE_GONE && run.position >= 0 &&
                          static_cast<uint32_t>(run.position) <= simLine.delivered;
    if (!vanished) {
      ASSERT_EQ(simLine.lineLogCount, 4 * simLine.opens);
      for (int i = 0; i < simLine.lineLogCount; ++i) EXPECT_EQ(simLine.lineLog[i], OPENING_LINES[i % 4]) << i;
    }
    if (::testing::Test::HasFailure()) return;
  }

  std::printf("%-6s %-26s", "", "fault");
  for (const char* name : OUTCOME_NAMES) std::printf(" %20s", name);
  std::printf("\n");
  for (int16_t kind : {TRANSFER_READ, TRANSFER_WRITE})
    for (int f = 0; f < FAULT_KINDS; ++f) {
      std::printf("%-6s %-26s", kind == TRANSFER_READ ? "read" : "write", FAULT_NAMES[f]);
      for (int o = 0; o < OUTCOMES; ++o) std::printf(" %20d", counts[kind][f][o]);
      std::printf("\n");
    }
  std::printf("fault-free: read %llu ticks, write %llu ticks; a failure may add %llu\n",
              static_cast<unsigned long long>(faultFreeTicks[TRANSFER_READ]),
              static_cast<unsigned long long>(faultFreeTicks[TRANSFER_WRITE]),
              static_cast<unsigned long long>(FAILURE_TICKS));
}

}  // namespace
