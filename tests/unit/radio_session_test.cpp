// One radio's work for the verbs, in process against the emulated radio on the virtual clock: a
// read into a data file, a write with its backup and read-back, a verify, the model check's
// refusals and --force, every failure of the link and of the files with the exit code of the
// table, a stop on request, and that none of it draws on the screen. Then a network port that
// cannot be reached, on the host's clock as the verbs run.
#include "app/radio_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/exit_codes.h"
#include "app/timer_tick.h"
#include "app/verb_files.h"
#include "app/verb_options.h"
#include "core/sha256.h"
#include "fake_com_port_server.h"
#include "files/data_file.h"
#include "platform/batch_console.h"
#include "platform/headless_console.h"
#include "platform/host_devices.h"
#include "platform/net_serial.h"
#include "platform/pc_clock.h"
#include "program_fixture.h"
#include "radio/radio_link.h"
#include "radio/serial_link.h"
#include "sim/demo_radio.h"
#include "sim/emulated_radio.h"
#include "sim_serial.h"

// Runs whole radio jobs through runRadioJob and judges them by three things: the outcome it fills
// in, the emulated radio's memory, and the frames that radio counted. Before each fixture test,
// SetUp puts this one radio, loaded with the demo memory, behind the simulated serial line; job()
// then builds a request and run() carries it out. The radio and simLine are globals that faults
// are armed on, so a test with several cases has to set them up again before each case. The last
// test does without the fixture: it goes through the host's serial device to fake network servers
// and swaps netResolver meanwhile.
static EmulatedRadio radio;

static std::string sha256Of(const uint8_t* bytes, size_t size) {
  char hex[SHA256_HEX_SIZE];
  sha256Hex(bytes, size, hex);
  return hex;
}

// The data file at path holds the image bytes.
static bool dataFileHolds(const std::string& path, const uint8_t* bytes) {
  RadioImage kept;
  std::string reason;
  // An unreadable file and a differing one both give false, and the reason is dropped, so a failed
  // check does not tell which it was.
  if (verbReadDataFile(path, &kept, &reason) != EXIT_DONE) return false;
  return std::memcmp(kept.bytes, bytes, IMAGE_SIZE) == 0;
}

class RadioJobTest : public ::testing::Test {
 protected:
  std::string dir;
  // The reference for what the radio held before a job. Tests change radio.memory, never this
  // array, and load the radio from it again between cases.
  uint8_t demo[SIM_MEMORY_SIZE];
  RadioImage file;  // a data set for the demo radio's model, with other channels

  void SetUp() override {
    installHeadlessConsole();
    installTimerTick();
    dir = makeTestDrives().root;
    simBuildDemoMemory(demo);
    simInitRadioWithMemory(&radio, demo);
    installSimSerial(&radio);
    // A global that the stop test leaves at 1; without this reset a later job would find a stop
    // already requested.
    radioJobStopRequested = 0;
    std::memcpy(file.bytes, demo, IMAGE_SIZE);
    // Each byte gets its own address as value, so the eight blocks differ from one another and one
    // written to the wrong place shows up in the comparison.
    for (int i = 0x010; i < 0x050; ++i) file.bytes[i] = static_cast<uint8_t>(i);  // channels 1..4 changed
    // One more block, away from the channels. It has to differ from the demo data, or the dropped
    // write at 0x1A8 would leave nothing for the read-back to find.
    for (int i = 0x1A8; i < 0x1B0; ++i) file.bytes[i] = 0x5A;
    for (int i = TUNING_BLOCK_OFFSET; i < IMAGE_SIZE; ++i) file.bytes[i] = 0x00;  // never written
  }

  // The plain request that tests adjust: no backup, no verify, no force. It takes the fixture's
  // file as it is at the call, so a test that changes file must do so before calling job().
  RadioJob job(int16_t verb) {
    RadioJob j{};
    j.verb = verb;
    j.port = "/dev/emulated-radio";
    j.file = file;
    j.output = dir + "/READ.DAT";
    j.outputIsDirectory = false;
    j.verify = false;
    j.force = false;
    j.progress = nullptr;
    return j;
  }

  // Every fixture job goes through here, so the closed port and the untouched screen are checked
  // after failures and stops too. The checks are EXPECT because gtest's ASSERT cannot be used in a
  // function that returns a value.
  RadioOutcome run(const RadioJob& j) {
    RadioOutcome out;
    runRadioJob(j, &out);
    EXPECT_FALSE(simLine.isOpen) << "the port is given back";
    EXPECT_EQ(headlessPresents(), 0) << "nothing is drawn";
    return out;
  }

  void setRadioIdentification(const char* id, uint8_t band) {
    // The id fills bytes 0 to 4 and the band byte 5: "P1508" with 0xF1 becomes P 1 5 0 8 F1 00 00.
    // Exactly five bytes are copied, so id needs no terminator.
    uint8_t identification[8] = {0, 0, 0, 0, 0, band, 0, 0};
    std::memcpy(identification, id, 5);
    simSetModelBlock(&radio, identification);
  }

  // The demo radio answering with radioId and band; storedCode (or null) is the model code a
  // generic radio keeps in its memory, reversed there as the radio stores it.
  void fitRadio(const char* radioId, uint8_t band, const char* storedCode) {
    simInitRadioWithMemory(&radio, demo);
    if (storedCode == nullptr) {
      setRadioIdentification(radioId, band);
      return;
    }
    char id[6];
    for (int i = 0; i < 5; ++i) id[i] = storedCode[4 - i];
    setRadioIdentification(id, band);
    simSetReportedModel(&radio, radioId);
  }
};

TEST_F(RadioJobTest, AReadKeepsTheRadiosWholeImageInADataFile) {
  RadioOutcome out = run(job(VERB_READ));
  ASSERT_EQ(out.exitCode, EXIT_DONE) << out.reason;
  EXPECT_STREQ(out.model, "RV-4470");
  EXPECT_EQ(out.sha256, sha256Of(demo, IMAGE_SIZE));
  // 128 blocks of 8 bytes, from 0x000 to 0x3F8.
  EXPECT_EQ(out.blocks, 128);
  EXPECT_EQ(std::string(out.outputFile), dir + "/READ.DAT");
  EXPECT_TRUE(dataFileHolds(out.outputFile, demo));
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_WRITE], 0u);
}

TEST_F(RadioJobTest, AWriteWithBackupAndVerifyKeepsTheOldImageAndLeavesTheTuningAlone) {
  RadioJob j = job(VERB_WRITE);
  j.backupDirectory = dir;
  j.verify = true;
  RadioOutcome out = run(j);
  ASSERT_EQ(out.exitCode, EXIT_DONE) << out.reason;
  EXPECT_EQ(out.backupSha256, sha256Of(demo, IMAGE_SIZE));
  EXPECT_EQ(std::memcmp(radio.memory, file.bytes, RADIO_WRITE_LENGTH), 0);
  EXPECT_EQ(std::memcmp(radio.memory + RADIO_WRITE_LENGTH, demo + RADIO_WRITE_LENGTH,
                        IMAGE_SIZE - RADIO_WRITE_LENGTH),
            0);
  EXPECT_EQ(out.sha256, sha256Of(file.bytes, RADIO_WRITE_LENGTH));
  EXPECT_EQ(out.blocks, 123);
  // The backup: the radio's image before the write, under the name of the virtual clock's minute.
  EXPECT_EQ(std::string(out.backupFile), dir + "/12221000.DAT");
  EXPECT_TRUE(dataFileHolds(out.backupFile, demo));
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_READ], 128u + 123u);
}

// A verb's process ends right after its work: its link is drained and closed with the lines
// dropped right after the radio's last ACK, with no closing tick, and the radio's answer is whole:
// it heard every byte the program sent, nothing it sent was left on the line, and no frame was
// cut. The menu commands' close still waits its tick after the device is given back.
static uint32_t bytesSentByThePc = 0;

TEST_F(RadioJobTest, TheVerbsCloseRightAfterTheLastAckAndLeaveTheRadiosAnswerWhole) {
  simLine.wirePaced = 1;
  radio.paced = 1;
  bytesSentByThePc = 0;
  simLine.onSend = [](uint8_t) { ++bytesSentByThePc; };
  RadioJob j = job(VERB_WRITE);
  j.verify = true;
  RadioOutcome out = run(j);
  ASSERT_EQ(out.exitCode, EXIT_DONE) << out.reason;
  EXPECT_EQ(simLine.closes, 1);
  EXPECT_EQ(simLine.drains, 1) << "the device is drained before it is given back";
  EXPECT_EQ(simLine.closedAt, clockMillis()) << "no tick is waited for after the close";
  EXPECT_EQ(radio.bytesReceived, bytesSentByThePc);
  EXPECT_EQ(simLine.delivered, radio.bytesSent);
  EXPECT_EQ(simNextDueMicros(&radio), -1) << "the radio still had bytes to send";
  EXPECT_EQ(radio.framesDropped, 0u);
  EXPECT_EQ(std::memcmp(radio.memory, file.bytes, RADIO_WRITE_LENGTH), 0);

  RadioLink menuLink;
  ASSERT_EQ(openLink(menuLink, "/dev/emulated-radio"), 0);
  closeLink(menuLink);
  EXPECT_GT(clockMillis(), simLine.closedAt) << "the menu commands' close waits its tick";
}

TEST_F(RadioJobTest, TheReadBackCatchesARadioThatSilentlyDropsOneBlock) {
  radio.dropWriteAddress = 0x1A8;
  RadioJob j = job(VERB_WRITE);
  j.verify = true;
  RadioOutcome out = run(j);
  EXPECT_EQ(out.exitCode, EXIT_DIFFERENT);
  ASSERT_EQ(out.differingCount, 1);
  EXPECT_EQ(out.differing[0], 0x1A8);
  EXPECT_NE(std::string(out.reason).find("0x1A8"), std::string::npos) << out.reason;
  EXPECT_EQ(std::memcmp(out.readBack + 0x1A8, demo + 0x1A8, 8), 0);
  // The fingerprint is of what the radio holds, the file's beside it.
  EXPECT_EQ(out.sha256, sha256Of(radio.memory, RADIO_WRITE_LENGTH));
  EXPECT_EQ(out.fileSha256, sha256Of(file.bytes, RADIO_WRITE_LENGTH));
  EXPECT_NE(std::string(out.sha256), std::string(out.fileSha256));

  // Without --verify the same write looks done: the radio acknowledged every block, and the
  // fingerprint is the file's, which is all the write knows.
  simInitRadioWithMemory(&radio, demo);
  radio.dropWriteAddress = 0x1A8;
  RadioOutcome plain = run(job(VERB_WRITE));
  EXPECT_EQ(plain.exitCode, EXIT_DONE);
  EXPECT_EQ(plain.sha256, sha256Of(file.bytes, RADIO_WRITE_LENGTH));
}

TEST_F(RadioJobTest, VerifyComparesWithoutWriting) {
  RadioOutcome differs = run(job(VERB_VERIFY));
  EXPECT_EQ(differs.exitCode, EXIT_DIFFERENT);
  EXPECT_EQ(differs.differingCount, 9);  // channels 1..4 in 8 blocks and the block at 0x1A8
  // The hash of a verify is that of the radio's data, not of the file it is compared with.
  EXPECT_EQ(differs.sha256, sha256Of(demo, RADIO_WRITE_LENGTH));
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_WRITE], 0u);

  // Just the writable part is made equal. The zeros SetUp put in the tuning block stay, and the
  // verify must still succeed because it does not compare that far.
  std::memcpy(file.bytes, demo, RADIO_WRITE_LENGTH);
  RadioOutcome equal = run(job(VERB_VERIFY));
  EXPECT_EQ(equal.exitCode, EXIT_DONE) << equal.reason;
  EXPECT_EQ(equal.differingCount, 0);
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_WRITE], 0u);
}

TEST_F(RadioJobTest, TheModelCheckRefusesWhatTheMenuCommandsWouldAskOrRefuse) {
  struct Case {
    const char* name;
    int16_t verb;
    const char* radioId;
    uint8_t radioBand;
    const char* storedCode;  // a generic radio's stored code, or null
    bool force;
    int exitCode;
    bool written;
    const char* reason;  // a part of the reason ("" any)
  };
  const std::vector<Case> cases = {
      {"write, another band", VERB_WRITE, "P1508", 0xF1, nullptr, false, EXIT_WRONG_MODEL, false,
       "the radio is RV-4470 on VHF 2: 136 - 150 MHz (ID P1508, band byte F1), the file RV-4470 on VHF 1: "
       "150 - "
       "174 MHz (ID P1508, band byte F0); nothing was written"},
      {"write, another band, forced", VERB_WRITE, "P1508", 0xF1, nullptr, true, EXIT_DONE, true, ""},
      {"write, another model", VERB_WRITE, "P2508", 0xF0, nullptr, false, EXIT_WRONG_MODEL, false,
       "the radio is RV-8870 on VHF 1: 150 - 174 MHz (ID P2508, band byte F0)"},
      {"write, a model this program does not read, forced", VERB_WRITE, "P9999", 0xF0, nullptr, true,
       EXIT_DONE, true, ""},
      {"verify, another model", VERB_VERIFY, "P2508", 0xF0, nullptr, false, EXIT_WRONG_MODEL, false,
       "nothing was compared"},
      {"verify, another model, forced", VERB_VERIFY, "P2508", 0xF0, nullptr, true, EXIT_DIFFERENT, false, ""},
      {"read, an unknown radio", VERB_READ, "P9999", 0xF0, nullptr, false, EXIT_WRONG_MODEL, false,
       "the radio's model ID P9999 on VHF 1: 150 - 174 MHz (band byte F0) is none this program reads"},
      {"read, generic with 4052P stored", VERB_READ, "P2607", 0x24, "4052P", false, EXIT_WRONG_MODEL, false,
       "its stored model is none this program reads"},
      {"read, generic with 5052P stored", VERB_READ, "P2607", 0xF4, "5052P", false, EXIT_DONE, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fitRadio(c.radioId, c.radioBand, c.storedCode);
    RadioJob j = job(c.verb);
    j.force = c.force;
    RadioOutcome out = run(j);
    EXPECT_EQ(out.exitCode, c.exitCode) << out.reason;
    EXPECT_EQ(radio.frameCounts[SIM_FRAME_WRITE] > 0, c.written);
    EXPECT_NE(std::string(out.reason).find(c.reason), std::string::npos) << out.reason;
    if (c.exitCode == EXIT_WRONG_MODEL) {
      EXPECT_NE(out.reason[0], 0);
    }
  }
}

// identify: the model check of a read and nothing more; the model and band as the radio tells
// them (a generic radio's by its stored model block).
TEST_F(RadioJobTest, IdentifyTellsTheModelAndBandWithoutReadingTheMemory) {
  struct Case {
    const char* name;
    const char* radioId;
    uint8_t radioBand;
    const char* storedCode;  // a generic radio's stored code, or null
    int exitCode;
    const char* model;
    uint8_t bandByte;
    uint32_t blocksRead;
  };
  const std::vector<Case> cases = {
      {"an RV-4470", "P1508", 0xF1, nullptr, EXIT_DONE, "RV-4470", 0xF1, 0},
      {"a model this program does not read", "P9999", 0xF0, nullptr, EXIT_WRONG_MODEL, "RV-XXXX", 0xF0, 0},
      {"generic, 5052P stored", "P2607", 0xF8, "5052P", EXIT_DONE, "RV-8860Z", 0xF8, 1},
      {"generic, 4052P stored", "P2607", 0x24, "4052P", EXIT_WRONG_MODEL, "RV-8810", 0x24, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fitRadio(c.radioId, c.radioBand, c.storedCode);
    RadioOutcome out = run(job(VERB_IDENTIFY));
    EXPECT_EQ(out.exitCode, c.exitCode) << out.reason;
    EXPECT_TRUE(out.identified);
    EXPECT_STREQ(out.model, c.model);
    EXPECT_EQ(out.modelBlock[BAND_BYTE_OFFSET - MODEL_BLOCK_OFFSET], c.bandByte);
    EXPECT_EQ(std::memcmp(out.identification, c.radioId, 5), 0);
    EXPECT_EQ(radio.frameCounts[SIM_FRAME_READ], c.blocksRead);
    EXPECT_EQ(radio.frameCounts[SIM_FRAME_WRITE], 0u);
  }
  radio.silent = 1;
  RadioOutcome silent = run(job(VERB_IDENTIFY));
  EXPECT_EQ(silent.exitCode, EXIT_LINK);
  EXPECT_FALSE(silent.identified);
}

TEST_F(RadioJobTest, EveryLinkFailureIsExitThreeWithWhatFailed) {
  struct Case {
    const char* name;
    int16_t verb;
    bool backup;
    void (*fault)();
    const char* reason;
    bool written;
  };
  const std::vector<Case> cases = {
      {"silent radio", VERB_READ, false, [] { radio.silent = 1; }, "did not answer the identification",
       false},
      {"no device", VERB_WRITE, false, [] { simLine.missing = 1; }, "No such file or directory", false},
      {"device gone mid-read", VERB_READ, false, [] { simLine.unplugAfterBytes = 200; },
       "the read stopped at block", false},
      // The identification is the first of the frames the radio answers.
      {"silent mid-read", VERB_READ, false, [] { radio.stopAfterFrames = 40; },
       "the read stopped at block 0x138: the radio did not answer", false},
      // A radio that answers, but wrongly, is never said not to have answered.
      {"wrong echo", VERB_READ, false, [] { radio.wrongEcho = 1; },
       "the read stopped at block 0x000: the radio answered with a wrong reply", false},
      {"byte flood", VERB_READ, false, [] { radio.flood = 1; },
       "the radio answered the identification with a wrong reply", false},
      {"backup read fails: nothing written", VERB_WRITE, true, [] { radio.stopAfterFrames = 10; },
       "the backup read stopped at block 0x048: the radio did not answer; nothing was written", false},
      {"silent mid-write", VERB_WRITE, false, [] { radio.stopAfterFrames = 61; },
       "the write stopped at block 0x1E0: the radio did not answer; the radio may hold a partly written "
       "image",
       true},
      {"device gone mid-write", VERB_WRITE, false, [] { simLine.unplugAfterBytes = 60; },
       "Input/output error", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    simInitRadioWithMemory(&radio, demo);
    installSimSerial(&radio);
    c.fault();
    RadioJob j = job(c.verb);
    if (c.backup) j.backupDirectory = dir;
    RadioOutcome out = run(j);
    EXPECT_EQ(out.exitCode, EXIT_LINK);
    EXPECT_NE(std::string(out.reason).find(c.reason), std::string::npos) << out.reason;
    // The port is named by the summary and the message, not again in the reason.
    EXPECT_EQ(std::string(out.reason).find("/dev/emulated-radio"), std::string::npos) << out.reason;
    EXPECT_EQ(radio.frameCounts[SIM_FRAME_WRITE] > 0, c.written);
    EXPECT_EQ(out.sha256[0], '\0');
  }
}

TEST_F(RadioJobTest, FilesThatCannotBeWrittenAreExitFiveAndABackupThatCannotBeKeptStopsTheWrite) {
  RadioJob read = job(VERB_READ);
  read.output = dir + "/no-such-directory/READ.DAT";
  RadioOutcome out = run(read);
  EXPECT_EQ(out.exitCode, EXIT_FILE);
  EXPECT_NE(std::string(out.reason).find("the radio was read, but"), std::string::npos) << out.reason;

  RadioJob write = job(VERB_WRITE);
  write.backupDirectory = dir + "/no-such-directory";
  out = run(write);
  EXPECT_EQ(out.exitCode, EXIT_FILE);
  EXPECT_NE(std::string(out.reason).find("nothing was written"), std::string::npos) << out.reason;
  // The radio is not set up again between the two jobs, so this count covers both.
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_WRITE], 0u);
}

TEST_F(RadioJobTest, AStopRequestEndsTheWorkAfterTheCurrentBlockAndGivesThePortBack) {
  static int sent;
  sent = 0;
  simLine.onSend = [](uint8_t byte) {
    // A 'W' counts only as the first byte of a frame, since the same value may occur inside one.
    // The request comes as the 20th frame begins; that block is still finished, hence 20 blocks
    // and 20 frames below.
    if (byte == 'W' && radio.frameLength == 0 && ++sent == 20) radioJobStopRequested = 1;
  };
  RadioOutcome out = run(job(VERB_WRITE));
  EXPECT_EQ(out.exitCode, EXIT_STOPPED);
  EXPECT_EQ(out.stage, STAGE_WRITE);
  EXPECT_EQ(out.blocks, 20);
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_WRITE], 20u);
  EXPECT_EQ(simLine.opens, simLine.closes);
  EXPECT_NE(std::string(out.reason).find("partly written"), std::string::npos) << out.reason;
}

// A hang-up (SIGHUP, or the parent gone) at the 20th frame of a stage: a write that has begun is
// finished, anything else stops after the current block; a stop a user asks for afterwards still
// stops a write after its current block.
struct HangUpCase {
  const char* name;
  int16_t verb;
  bool backup, verify;
  uint8_t frame;            // the request letter whose 20th frame brings the hang-up
  sig_atomic_t thenAt40;    // the stop asked at the 40th such frame, RADIO_STOP_NONE none
  int16_t exitCode, stage;  // how it ends
  uint32_t writes, reads;   // the block frames the radio heard
  const char* reason;       // a part of the reason; "" for none
};

static uint8_t hangUpFrame;
static sig_atomic_t hangUpThenAt40;

TEST_F(RadioJobTest, AHangUpFinishesAWriteThatHasBegunAndStopsAnythingElse) {
  const std::vector<HangUpCase> cases = {
      {"write", VERB_WRITE, false, false, 'W', RADIO_STOP_NONE, EXIT_DONE, STAGE_END, 123, 0, ""},
      {"write --verify: no read-back", VERB_WRITE, false, true, 'W', RADIO_STOP_NONE, EXIT_STOPPED,
       STAGE_WRITE, 123, 0, "hung up (the terminal closed or the parent ended) after the write was complete"},
      {"write --backup: stopped before a block is written", VERB_WRITE, true, false, 'R', RADIO_STOP_NONE,
       EXIT_STOPPED, STAGE_BACKUP, 0, 20,
       "hung up (the terminal closed or the parent ended) during the backup read"},
      {"read", VERB_READ, false, false, 'R', RADIO_STOP_NONE, EXIT_STOPPED, STAGE_READ, 0, 20,
       "during the read after 20 blocks"},
      {"verify", VERB_VERIFY, false, false, 'R', RADIO_STOP_NONE, EXIT_STOPPED, STAGE_VERIFY, 0, 20,
       "during the read-back after 20 blocks"},
      {"write, then Ctrl+C", VERB_WRITE, false, false, 'W', RADIO_STOP_INTERRUPT, EXIT_STOPPED, STAGE_WRITE,
       40, 0, "interrupted during the write after 40 blocks"},
  };
  for (const HangUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    static int sent;
    sent = 0;
    hangUpFrame = c.frame;
    hangUpThenAt40 = c.thenAt40;
    simLine.onSend = [](uint8_t byte) {
      if (byte != hangUpFrame || radio.frameLength != 0) return;
      ++sent;
      if (sent == 20) radioJobStopRequested = RADIO_STOP_HANG_UP;
      if (sent == 40 && hangUpThenAt40 != RADIO_STOP_NONE) radioJobStopRequested = hangUpThenAt40;
    };
    RadioJob j = job(c.verb);
    if (c.backup) j.backupDirectory = dir;
    j.verify = c.verify;
    RadioOutcome out = run(j);
    EXPECT_EQ(out.exitCode, c.exitCode) << out.reason;
    EXPECT_EQ(out.stage, c.stage);
    EXPECT_EQ(radio.frameCounts[SIM_FRAME_WRITE], c.writes);
    EXPECT_EQ(radio.frameCounts[SIM_FRAME_READ], c.reads);
    EXPECT_NE(std::string(out.reason).find(c.reason), std::string::npos) << out.reason;
    EXPECT_EQ(simLine.opens, simLine.closes);
  }
}

TEST_F(RadioJobTest, ProgressComesForEveryStageAndBlock) {
  static std::vector<std::vector<int>> calls;
  calls.clear();
  RadioJob j = job(VERB_WRITE);
  j.backupDirectory = dir;
  j.verify = true;
  j.progress = [](int16_t stage, int16_t done, int16_t total) { calls.push_back({stage, done, total}); };
  ASSERT_EQ(run(j).exitCode, EXIT_DONE);
  // One call for the check, then for each stage one at 0 and one after each block: 1 + 128 for the
  // backup, 1 + 123 each for the write and the verify. The backup thus fills calls 1 to 129 and
  // the write begins at 130.
  ASSERT_EQ(calls.size(), 1u + 129u + 124u + 124u);
  EXPECT_EQ(calls[0], (std::vector<int>{STAGE_CHECK, 0, 0}));
  EXPECT_EQ(calls[1], (std::vector<int>{STAGE_BACKUP, 0, IMAGE_SIZE}));
  EXPECT_EQ(calls[129], (std::vector<int>{STAGE_BACKUP, IMAGE_SIZE, IMAGE_SIZE}));
  EXPECT_EQ(calls[130], (std::vector<int>{STAGE_WRITE, 0, RADIO_WRITE_LENGTH}));
  EXPECT_EQ(calls.back(), (std::vector<int>{STAGE_VERIFY, RADIO_WRITE_LENGTH, RADIO_WRITE_LENGTH}));
}

// --- network ports, on the host's clock as the verbs run ---

// The name service of the test: addresses as they are, no name found.
static int numericResolver(const char* host, const char* service, const addrinfo* hints, addrinfo** result) {
  // The hints are const, so the flag goes into a copy. AI_NUMERICHOST keeps getaddrinfo from
  // asking a name server, so the .invalid host fails the same way on any machine.
  addrinfo numeric = *hints;
  numeric.ai_flags |= AI_NUMERICHOST;
  return getaddrinfo(host, service, &numeric, result) == 0 ? 0 : EAI_NONAME;
}

TEST(RadioJobNetwork, APortOnAnotherMachineThatCannotBeReachedIsALinkFailureWithItsReason) {
  installBatchConsole();
  installTimerTick();
  useHostSerialDevice();
  FakeServerSettings refusing;
  refusing.refuseComPort = true;
  FakeServer server;
  ASSERT_TRUE(fakeServerStart(&server, refusing));
  FakeServerSettings wrongRate;
  wrongRate.answerBaud = 4800;
  FakeServer other;
  ASSERT_TRUE(fakeServerStart(&other, wrongRate));
  struct Case {
    std::string port;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"rfc2217://radio-bench.invalid:2217", "host name not found"},
      {fakeServerUrl(&server, "rfc2217"), "does not offer the COM port option"},
      {fakeServerUrl(&other, "rfc2217"), "refused"},
  };
  netResolver = numericResolver;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    RadioJob j{};
    j.verb = VERB_READ;
    j.port = c.port;
    j.output = "/nonexistent/READ.DAT";
    RadioOutcome out;
    runRadioJob(j, &out);
    EXPECT_EQ(out.exitCode, EXIT_LINK);
    EXPECT_NE(std::string(out.reason).find(c.reason), std::string::npos) << out.reason;
    EXPECT_NE(std::string(out.reason).rfind(c.port + ": ", 0), 0u) << "the port named again: " << out.reason;
    EXPECT_FALSE(serialDeviceOps.isOpen());
  }
  netResolver = getaddrinfo;
  fakeServerStop(&server);
  fakeServerStop(&other);
}
