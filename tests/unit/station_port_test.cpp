// One port of the bench station in process, against the emulated radio on the virtual clock:
// radios plugged one after another are each written once, a radio that stays is never written
// again, an empty port hears nothing but identification requests at the quiet interval, a radio
// of another model is refused and waited out, a radio pulled in the middle of its write is logged
// with the blocks it got and the port goes on, and a port that goes away is tried again until it
// is back. The radios come and go as each test's script reacts to the station's events.
#include "app/station_port.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/audit_log.h"
#include "app/exit_codes.h"
#include "app/timer_tick.h"
#include "app/verb_options.h"
#include "platform/headless_console.h"
#include "platform/host_devices.h"
#include "platform/pc_clock.h"
#include "platform/serial_device.h"
#include "program_fixture.h"
#include "sim/demo_radio.h"
#include "sim/emulated_radio.h"
#include "sim_serial.h"

static EmulatedRadio radio;
static uint8_t demo[SIM_MEMORY_SIZE];

// A new radio on the cable: the demo radio's memory, switched on, answering.
static void plugRadio() {
  simInitRadioWithMemory(&radio, demo);
}

// The radio taken away: it hears the line but never answers, as a cable with nothing at its end.
static void unplugRadio() {
  radio.silent = 1;
}

// What the port told, in order, and the test's answer to each event.
struct Told {
  StationEvent event;
  bool hasOutcome;
  RadioOutcome outcome;
};

static std::vector<Told> told;
static std::function<void(const StationEvent&, const RadioOutcome*)> script;

static constexpr int RUNAWAY_EVENTS = 40;  // a port that tells more than this (progress aside) is ended
static int eventsTold;

static void record(void*, const StationEvent& event, const RadioOutcome* outcome) {
  Told t{event, outcome != nullptr, {}};
  if (outcome != nullptr) t.outcome = *outcome;
  told.push_back(t);
  if (script) script(event, outcome);
  // A port that goes round and round fails its test instead of hanging it.
  if (event.kind != STATION_PROGRESS && ++eventsTold > RUNAWAY_EVENTS) stationPortEndRequested = 1;
}

static std::vector<Told> ofKind(int32_t kind) {
  std::vector<Told> found;
  for (const Told& t : told)
    if (t.event.kind == kind) found.push_back(t);
  return found;
}

// The port's work ends once the radio's identification requests reach this count (0: never).
static uint32_t endAtIdentifications = 0;

class StationPortTest : public ::testing::Test {
 protected:
  std::string dir;
  RadioImage file;
  StationPortJob portJob;

  void SetUp() override {
    installHeadlessConsole();
    installTimerTick();
    dir = makeTestDrives().root;
    simBuildDemoMemory(demo);
    plugRadio();
    installSimSerial(&radio);
    stationPortEndRequested = 0;
    radioJobStopRequested = RADIO_STOP_NONE;
    told.clear();
    eventsTold = 0;
    script = nullptr;
    endAtIdentifications = 0;
    std::memcpy(file.bytes, demo, IMAGE_SIZE);
    for (int i = 0x010; i < 0x050; ++i) file.bytes[i] = static_cast<uint8_t>(i);
    portJob.job = RadioJob{};
    portJob.job.verb = VERB_WRITE;
    portJob.job.port = "/dev/emulated-radio";
    portJob.job.file = file;
    portJob.job.verify = true;
    portJob.fileName = "FLEET.DAT";
    portJob.logFd = -1;
    portJob.run = RunIdentity{"0123456789abcdef0123456789abcdef", "tech", "", "bench-pc", "3.20"};
    simLine.onSend = [](uint8_t) {
      if (endAtIdentifications > 0 && radio.frameCounts[SIM_FRAME_IDENTIFY] >= endAtIdentifications)
        stationPortEndRequested = 1;
    };
  }

  void serve() {
    stationServePort(portJob, StationSink{record, nullptr});
    EXPECT_FALSE(simLine.isOpen) << "the port is given back at the end";
  }

  bool radioHoldsTheFile() const { return std::memcmp(radio.memory, file.bytes, RADIO_WRITE_LENGTH) == 0; }
};

TEST_F(StationPortTest, RadiosOneAfterAnotherAreEachWrittenOnceAndLogged) {
  const std::string log = dir + "/station.log";
  std::string reason;
  portJob.logFd = auditLogOpen(log, &reason);
  ASSERT_GE(portJob.logFd, 0) << reason;
  static std::vector<bool> held;
  static std::vector<uint32_t> writes;
  held.clear();
  writes.clear();
  script = [this](const StationEvent& event, const RadioOutcome*) {
    if (event.kind == STATION_RADIO_ENDED) {
      held.push_back(radioHoldsTheFile());
      writes.push_back(radio.frameCounts[SIM_FRAME_WRITE]);
      if (event.sequence == 3) {
        // The third stays on the cable: a few more requests, then the end.
        endAtIdentifications = radio.frameCounts[SIM_FRAME_IDENTIFY] + 8;
        return;
      }
      unplugRadio();
    }
    if (event.kind == STATION_RADIO_GONE) plugRadio();  // the same radio plugged back is a new one
  };
  serve();
  close(portJob.logFd);

  const std::vector<Told> ended = ofKind(STATION_RADIO_ENDED);
  ASSERT_EQ(ended.size(), 3u);
  EXPECT_EQ(held, (std::vector<bool>{true, true, true})) << "each radio held the file when its work ended";
  const uint32_t blocks = RADIO_WRITE_LENGTH / 8;
  EXPECT_EQ(writes, (std::vector<uint32_t>{blocks, blocks, blocks}));
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_WRITE], blocks) << "the radio that stayed was not written again";
  for (size_t i = 0; i < ended.size(); ++i) {
    EXPECT_EQ(ended[i].event.sequence, static_cast<int32_t>(i + 1));
    EXPECT_EQ(ended[i].outcome.exitCode, EXIT_DONE) << ended[i].outcome.reason;
  }
  EXPECT_EQ(ofKind(STATION_RADIO_GONE).size(), 2u);
  EXPECT_EQ(ofKind(STATION_WAITING).size(), 1u) << "the port opened once; a radio gone means waiting";
  ASSERT_EQ(ofKind(STATION_RADIO_FOUND).size(), 3u);
  EXPECT_EQ(std::memcmp(ofKind(STATION_RADIO_FOUND)[0].event.identification, "P1508", 5), 0);
  EXPECT_EQ(simLine.opens, simLine.closes);

  std::ifstream in(log);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]["verb"], "station");
    EXPECT_EQ(lines[i]["sequence"], static_cast<int>(i + 1));
    EXPECT_EQ(lines[i]["run_id"], "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(lines[i]["file"], "FLEET.DAT");
    EXPECT_EQ(lines[i]["result"], "done");
  }
}

TEST_F(StationPortTest, AnEmptyPortHearsOnlyIdentificationRequestsAtTheQuietInterval) {
  static std::vector<std::pair<uint8_t, uint64_t>> frames;
  frames.clear();
  radio.frameObserver = [](const EmulatedRadio*, uint8_t kind, const uint8_t*, int, bool, void*) {
    frames.emplace_back(kind, clockMillis());
  };
  unplugRadio();
  endAtIdentifications = 20;
  serve();
  ASSERT_GE(frames.size(), 19u);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].first, SIM_FRAME_IDENTIFY) << "frame " << i << ": nothing but the identification";
    if (i > 0) {
      EXPECT_GE(frames[i].second - frames[i - 1].second, static_cast<uint64_t>(STATION_PROBE_INTERVAL_MS))
          << "request " << i << " came too soon";
    }
  }
  EXPECT_TRUE(ofKind(STATION_RADIO_FOUND).empty());
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_PROGRAM], 0u) << "\"PROGRAM\" changes the radio's mode; never sent";
}

TEST_F(StationPortTest, ARadioOfAnotherModelIsRefusedWaitedOutAndTheNextIsWritten) {
  const uint8_t rv8870[8] = {'P', '2', '5', '0', '8', 0xF4, 0, 0};
  simSetModelBlock(&radio, rv8870);
  static uint32_t refusedWrites;
  script = [](const StationEvent& event, const RadioOutcome*) {
    if (event.kind == STATION_RADIO_ENDED && event.sequence == 1) {
      // It stays for a few requests, then goes; the next one is of the file's model.
      static uint32_t goneAt;
      goneAt = radio.frameCounts[SIM_FRAME_IDENTIFY] + 6;
      simLine.onSend = [](uint8_t) {
        if (radio.frameCounts[SIM_FRAME_IDENTIFY] < goneAt) return;
        refusedWrites = radio.frameCounts[SIM_FRAME_WRITE];
        unplugRadio();
        simLine.onSend = nullptr;
      };
    }
    if (event.kind == STATION_RADIO_GONE) plugRadio();
    if (event.kind == STATION_RADIO_ENDED && event.sequence == 2) stationPortEndRequested = 1;
  };
  refusedWrites = 99;
  serve();
  const std::vector<Told> ended = ofKind(STATION_RADIO_ENDED);
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_EQ(ended[0].outcome.exitCode, EXIT_WRONG_MODEL);
  EXPECT_NE(std::string(ended[0].outcome.reason).find("the radio is RV-8870"), std::string::npos)
      << ended[0].outcome.reason;
  EXPECT_EQ(refusedWrites, 0u) << "the refused radio got no block, however long it stayed";
  EXPECT_EQ(ended[1].outcome.exitCode, EXIT_DONE) << ended[1].outcome.reason;
  EXPECT_TRUE(radioHoldsTheFile());
}

TEST_F(StationPortTest, ARadioPulledInTheMiddleOfItsWriteIsLoggedWithItsBlocksAndThePortGoesOn) {
  static int writes;
  writes = 0;
  simLine.onSend = [](uint8_t byte) {
    if (byte == 'W' && radio.frameLength == 0 && !radio.silent && ++writes == 40) unplugRadio();
  };
  script = [](const StationEvent& event, const RadioOutcome*) {
    if (event.kind == STATION_RADIO_GONE) {
      simLine.onSend = nullptr;
      plugRadio();
    }
    if (event.kind == STATION_RADIO_ENDED && event.sequence == 2) stationPortEndRequested = 1;
  };
  serve();
  const std::vector<Told> ended = ofKind(STATION_RADIO_ENDED);
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_EQ(ended[0].outcome.exitCode, EXIT_LINK);
  EXPECT_EQ(ended[0].outcome.stage, STAGE_WRITE);
  EXPECT_EQ(ended[0].outcome.blocks, 39) << "the blocks it acknowledged";
  EXPECT_NE(std::string(ended[0].outcome.reason).find("the write stopped at block 0x138"), std::string::npos)
      << ended[0].outcome.reason;
  EXPECT_EQ(ofKind(STATION_RADIO_GONE).size(), 1u);
  EXPECT_EQ(ended[1].outcome.exitCode, EXIT_DONE) << ended[1].outcome.reason;
  EXPECT_TRUE(radioHoldsTheFile());
}

// The line's open, counted, with the times of its attempts.
static std::vector<uint64_t> openAttempts;
static int16_t (*simOpen)(const char*) = nullptr;
static int16_t countedOpen(const char* path) {
  openAttempts.push_back(clockMillis());
  if (openAttempts.size() == 6) {  // the adapter is plugged back, with a radio on it
    simLine.missing = 0;
    simLine.unplugAfterBytes = -1;
    plugRadio();
  }
  return simOpen(path);
}

TEST_F(StationPortTest, APortThatGoesAwayIsSaidAndTriedAgainUntilItIsBack) {
  openAttempts.clear();
  simOpen = serialDeviceOps.open;
  serialDeviceOps.open = countedOpen;
  script = [](const StationEvent& event, const RadioOutcome*) {
    // The adapter is pulled, radio and all, while the port waits for the radio to go.
    if (event.kind == STATION_RADIO_ENDED && event.sequence == 1)
      simLine.unplugAfterBytes = static_cast<int32_t>(simLine.delivered);
    if (event.kind == STATION_PORT_MISSING) simLine.missing = 1;
    if (event.kind == STATION_RADIO_ENDED && event.sequence == 2) stationPortEndRequested = 1;
  };
  serve();
  const std::vector<Told> missing = ofKind(STATION_PORT_MISSING);
  ASSERT_EQ(missing.size(), 2u) << "each reason said once, however often it is tried";
  EXPECT_STREQ(missing[0].event.reason, "the port went away: Input/output error");
  EXPECT_STREQ(missing[1].event.reason, "No such file or directory");
  // Opened for the first radio's requests, its work and the wait for it to go, then in vain every
  // few seconds, until it is back.
  ASSERT_GE(openAttempts.size(), 7u);
  for (size_t i = 3; i < 6; ++i)
    EXPECT_GE(openAttempts[i] - openAttempts[i - 1], static_cast<uint64_t>(STATION_PORT_RETRY_MS)) << i;
  EXPECT_EQ(ofKind(STATION_WAITING).size(), 2u) << "waiting again once the port is back";
  const std::vector<Told> ended = ofKind(STATION_RADIO_ENDED);
  ASSERT_EQ(ended.size(), 2u) << "the radio on an adapter plugged back is a new radio";
  EXPECT_EQ(ended[1].outcome.exitCode, EXIT_DONE) << ended[1].outcome.reason;
}
