// The link over a scripted line: the control-line pattern of an opening and a closing, the
// receive ring's limits, and what the link does without a device. Then the receive loop on a
// pseudo-terminal: the calls a reply costs, a radio that stops in the middle of one, and a device
// whose bytes come in bunches.
#include "radio/serial_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/timer_tick.h"
#include "core/program_state.h"
#include "platform/batch_console.h"
#include "platform/console.h"
#include "platform/host_devices.h"
#include "platform/serial_device.h"
#include "platform/serial_trace.h"
#include "program_fixture.h"
#include "radio/protocol.h"
#include "radio/radio_link.h"
#include "scripted_peer.h"
#include "sim/demo_radio.h"
#include "sim/emulated_radio.h"
#include "sim/sim_server.h"
#include "syscall_tally.h"

// The link the tests open, send and receive on.
static RadioLink radioLink;

TEST(SerialLink, OpeningAndClosingDriveTheControlLinesInTheirPattern) {
  startHeadlessProgram();
  installScriptedPeer();
  ASSERT_EQ(openLink(radioLink, comDevicePath[0].c_str()), 0);
  // Preparation: DTR off, RTS on; the opening: both off, then DTR on and RTS off.
  EXPECT_EQ(peerLines, std::vector<uint8_t>({SERIAL_LINE_RTS, 0, SERIAL_LINE_DTR}));
  EXPECT_EQ(radioLink.modemControl, MCR_DTR | MCR_OUT2);
  EXPECT_EQ(radioLink.lastBaudRate, LINK_BAUD);
  EXPECT_NE(radioLink.receiveRing.buffer, nullptr);
  radioLink.linkOps.close(radioLink);
  // Closing leaves DTR on and RTS off and gives the device back.
  EXPECT_EQ(peerLines.back(), SERIAL_LINE_DTR);
  EXPECT_EQ(radioLink.modemControl, MCR_DTR);
  EXPECT_EQ(radioLink.receiveRing.buffer, nullptr);
  EXPECT_EQ(peerOpens, 1);
  EXPECT_EQ(peerCloses, 1);
  radioLink.linkOps.close(
      radioLink);  // closing again, as a command does after a failed opening, does nothing more
  EXPECT_EQ(peerCloses, 1);
}

TEST(SerialLink, TheRingHoldsAtMostItsSizeAndDropsTheRest) {
  startHeadlessProgram();
  installScriptedPeer();
  ASSERT_EQ(openLink(radioLink, comDevicePath[0].c_str()), 0);
  std::vector<uint8_t> flood(RING_SIZE + 100);
  for (size_t i = 0; i < flood.size(); ++i) flood[i] = static_cast<uint8_t>(i);
  peerAnswerNow(flood);
  EXPECT_EQ(bytesAvailable(radioLink), RING_SIZE);
  EXPECT_EQ(radioLink.receiveRing.count, RING_SIZE);
  EXPECT_EQ(receiveByte(radioLink), 0);  // the oldest bytes stay; the ones that found the ring full are lost
  for (int i = 1; i < RING_SIZE; ++i) ASSERT_EQ(receiveByte(radioLink), i & 0xFF);
  EXPECT_EQ(receiveByte(radioLink), -1);
  EXPECT_EQ(bytesAvailable(radioLink), 0);
  // The free-running indices wrap at 65,536 without losing the order of the bytes.
  for (int round = 0; round < 24; ++round) {
    std::vector<uint8_t> chunk(3000);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 7 + round);
    peerAnswerNow(chunk);
    ASSERT_EQ(bytesAvailable(radioLink), 3000);
    for (size_t i = 0; i < chunk.size(); ++i)
      ASSERT_EQ(receiveByte(radioLink), chunk[i]) << round << " " << i;
  }
  EXPECT_EQ(radioLink.receiveRing.readIndex, (RING_SIZE + 24 * 3000) % 65536);
}

TEST(SerialLink, BaudRateZeroMeansTheLastRateAndChangesNothingBeforeTheFirst) {
  radioLink.lastBaudRate = 0;  // as at program start
  setBaudRate(radioLink, 0);
  EXPECT_EQ(radioLink.lastBaudRate, 0u);
  setBaudRate(radioLink, 4800);
  setBaudRate(radioLink, 0);
  EXPECT_EQ(radioLink.lastBaudRate, 4800u);
}

TEST(SerialLink, WithoutADeviceTheOpeningFailsAndTheOperationsStaySafe) {
  startHeadlessProgram();
  useHostSerialDevice();
  comDevicePath[0] = "/nonexistent/ttyUSB9";
  EXPECT_EQ(openLink(radioLink, comDevicePath[0].c_str()), 1);
  EXPECT_EQ(std::string(serialDeviceError), "/nonexistent/ttyUSB9: No such file or directory");
  EXPECT_EQ(radioLink.linkOps.send(radioLink, 0x02), -1);
  EXPECT_EQ(radioLink.linkOps.receive(radioLink), -1);
  EXPECT_EQ(radioLink.linkOps.available(radioLink), 0);
  radioLink.linkOps.close(radioLink);
}

// --- the receive loop on a pseudo-terminal, on the host's clock as the verbs run ---

namespace {
// A peer on the far end of a new pseudo-terminal, in a child process: the emulated radio paced
// both ways, or a radio that answers a block read with only the first bytes of its reply.
struct LinePeer {
  pid_t pid = -1;
  int stop = -1;  // closing it ends the child
  std::string device;
};
}  // namespace

// The peer holds the slave open too, as the radio simulator does: a master whose slave nobody
// holds reports a hang-up, and the line would be gone before the program opens it.
static void startPeer(LinePeer* peer, void (*serve)(int master, int stop)) {
  int master, stop[2];
  ASSERT_EQ(simOpenPty(&master, &peer->device), 0);
  const int held = open(peer->device.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(pipe(stop), 0);
  peer->pid = fork();
  ASSERT_GE(peer->pid, 0);
  if (peer->pid == 0) {
    close(stop[1]);
    serve(master, stop[0]);
    _exit(0);
  }
  close(held);
  close(master);
  close(stop[0]);
  peer->stop = stop[1];
}

static void stopPeer(LinePeer* peer) {
  if (peer->pid <= 0) return;
  close(peer->stop);
  waitpid(peer->pid, nullptr, 0);
  peer->pid = -1;
}

static uint8_t demoMemory[SIM_MEMORY_SIZE];

static void servePacedRadio(int master, int stop) {
  static EmulatedRadio radio;
  simBuildDemoMemory(demoMemory);
  simInitRadioWithMemory(&radio, demoMemory);
  radio.paced = 1;
  SimServeOptions options;
  simDefaultServeOptions(&options);
  options.stopFd = stop;
  simServe(&radio, master, &options);
}

static LinePeer linePeer;
static constexpr int TRACED_BLOCKS = 8;

// The traced child's setup: the verbs' console and timer, the link open on the peer's line.
static int openPeerLine() {
  installBatchConsole();
  installTimerTick();
  useHostSerialDevice();
  if (openLink(radioLink, linePeer.device.c_str()) != 0) return -1;
  return serialDeviceOps.watchFd();
}

static int readTracedBlocks() {
  simBuildDemoMemory(demoMemory);
  for (int block = 0; block < TRACED_BLOCKS; ++block) {
    uint8_t data[BLOCK_LENGTH];
    const uint16_t address = static_cast<uint16_t>(0x010 + block * BLOCK_LENGTH);
    if (readBlock(radioLink, address, data) != 0) return 1;
    if (std::memcmp(data, demoMemory + address, BLOCK_LENGTH) != 0) return 2;
  }
  closeLinkDrained(radioLink);
  return 0;
}

// A radio that answers every block read 30 ms late, the whole reply at once, and the PC's ACK at
// once: an answer not there when an answer at once would be whole.
static void serveLateRadio(int master, int stop) {
  simBuildDemoMemory(demoMemory);
  uint8_t frame[READ_HEADER_LENGTH];
  size_t got = 0;
  for (;;) {
    pollfd fds[2] = {{master, POLLIN, 0}, {stop, POLLIN, 0}};
    if (poll(fds, 2, 5000) <= 0 || fds[1].revents) return;
    uint8_t byte;
    if (read(master, &byte, 1) != 1) return;
    if (got == 0 && byte == ACK) {
      if (write(master, &ACK, 1) != 1) return;
      continue;
    }
    frame[got++] = byte;
    if (got < sizeof frame) continue;
    got = 0;
    const uint16_t address = static_cast<uint16_t>(frame[1] << 8 | frame[2]);
    uint8_t reply[READ_HEADER_LENGTH + BLOCK_LENGTH] = {WRITE_REQUEST, frame[1], frame[2], BLOCK_LENGTH};
    std::memcpy(reply + READ_HEADER_LENGTH, demoMemory + address, BLOCK_LENGTH);
    usleep(30000);
    if (write(master, reply, sizeof reply) != static_cast<ssize_t>(sizeof reply)) return;
  }
}

// A reply comes in with a wake-up on the clock for all but its last byte and one on the line for
// that byte (one call to wait and one read each), never with a read that finds nothing: a block
// read of 13 received bytes costs a handful of calls on the line, not one or more per byte. A radio
// that answers late costs one read that finds nothing, after which its answers are waited for on
// the line.
TEST(SerialLinkOnALine, AReplyIsTakenInWithFewCallsAndNoReadThatFindsNothing) {
  const struct {
    const char* radio;
    void (*serve)(int master, int stop);
  } cases[] = {{"paced both ways", servePacedRadio}, {"answering late", serveLateRadio}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radio);
    startPeer(&linePeer, c.serve);
    SyscallTally tally;
    const bool traced = tallySyscalls(openPeerLine, readTracedBlocks, &tally);
    stopPeer(&linePeer);
    ASSERT_TRUE(traced) << "the calls could not be traced";
    ASSERT_EQ(tally.exitCode, 0);
    const int received = TRACED_BLOCKS * (READ_HEADER_LENGTH + BLOCK_LENGTH + 1);
    EXPECT_EQ(tally.writes, 2 * TRACED_BLOCKS);  // each request and each ACK in one write
    EXPECT_LE(tally.emptyReads, 1) << "reads that found nothing";
    EXPECT_LE(tally.reads + tally.polls, received) << tally.reads << " reads, " << tally.polls << " polls";
    EXPECT_EQ(tally.zeroPolls, 0);
  }
}

// A radio that answers a block read with the first bytes of its reply and then says no more.
static int partialReplyBytes = 0;

static void servePartialReply(int master, int stop) {
  const uint8_t reply[READ_HEADER_LENGTH + BLOCK_LENGTH] = {
      WRITE_REQUEST, 0x00, 0x10, BLOCK_LENGTH, 1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t request[READ_HEADER_LENGTH];
  size_t got = 0;
  while (got < sizeof request) {
    pollfd fds[2] = {{master, POLLIN, 0}, {stop, POLLIN, 0}};
    if (poll(fds, 2, 5000) <= 0 || fds[1].revents) return;
    const ssize_t n = read(master, request + got, sizeof request - got);
    if (n <= 0) return;
    got += static_cast<size_t>(n);
  }
  if (write(master, reply, static_cast<size_t>(partialReplyBytes)) != partialReplyBytes) return;
  pollfd wait{stop, POLLIN, 0};
  poll(&wait, 1, 10000);  // the line stays open, silent, until the test is done
}

// The new loop keeps the time-out of a gap: a radio that stops in the middle of a reply fails the
// frame once no byte came for RX_TIMEOUT ticks after the last one it sent, which were all taken
// in (the trace says how many), and the line is given back.
TEST(SerialLinkOnALine, ARadioThatStopsMidReplyTimesOutAfterTheBytesItSent) {
  struct Case {
    int sent;           // bytes of the 12-byte reply the radio sends
    const char* trace;  // the time-out's line
  };
  const Case cases[] = {
      {0, "no reply byte for 9 ticks (0 of 1 bytes received)"},
      {6, "no reply byte for 9 ticks (2 of 8 bytes received)"},
      {11, "no reply byte for 9 ticks (7 of 8 bytes received)"},
  };
  char tracePath[] = "/tmp/zep71r-link-trace-XXXXXX";
  const int traceFd = mkstemp(tracePath);
  ASSERT_GE(traceFd, 0);
  close(traceFd);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    partialReplyBytes = c.sent;
    startPeer(&linePeer, servePartialReply);
    char reason[128];
    ASSERT_EQ(serialTraceOpen(tracePath, reason, sizeof reason), 0) << reason;
    ASSERT_GE(openPeerLine(), 0);
    uint8_t data[BLOCK_LENGTH];
    EXPECT_EQ(readBlock(radioLink, 0x010, data), 1);
    EXPECT_EQ(tickCount, RX_TIMEOUT) << "ticks since the last byte taken in";
    closeLinkDrained(radioLink);
    EXPECT_FALSE(serialDeviceOps.isOpen());
    serialTraceClose();
    stopPeer(&linePeer);
    std::ifstream trace(tracePath);
    std::string text((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(c.trace), std::string::npos) << text;
    std::ofstream(tracePath, std::ios::trunc);
  }
  unlink(tracePath);
}

// A device whose bytes do not come at the line's pace (a network port) is waited for on the line
// throughout: a wait planned on the clock would hold back what a server sent in bunches and leave
// its acknowledgements late. A tty is waited for on the clock for the rest of a reply.
static SerialDeviceOps ttyOps;
static bool linePacedAnswer = true;
static bool sawWaitOnTheClock = false;

static int16_t readNotingTheWait(uint8_t* buffer, int16_t max) {
  if (idleWatchFd() < 0) sawWaitOnTheClock = true;  // the wait that just ended watched the clock
  return ttyOps.read(buffer, max);
}

static bool linePacedAsTold() {
  return linePacedAnswer;
}

TEST(SerialLinkOnALine, ADeviceWhoseBytesComeInBunchesIsWaitedForOnTheLine) {
  for (const bool paced : {true, false}) {
    SCOPED_TRACE(paced ? "a tty" : "bytes in bunches");
    startPeer(&linePeer, servePacedRadio);
    ASSERT_GE(openPeerLine(), 0);
    ttyOps = serialDeviceOps;
    serialDeviceOps.read = readNotingTheWait;
    serialDeviceOps.linePaced = linePacedAsTold;
    linePacedAnswer = paced;
    sawWaitOnTheClock = false;
    simBuildDemoMemory(demoMemory);
    uint8_t data[BLOCK_LENGTH];
    EXPECT_EQ(readBlock(radioLink, 0x010, data), 0);
    EXPECT_EQ(std::memcmp(data, demoMemory + 0x010, BLOCK_LENGTH), 0);
    EXPECT_EQ(sawWaitOnTheClock, paced);
    closeLinkDrained(radioLink);
    useHostSerialDevice();
    stopPeer(&linePeer);
  }
}
