// The serial trace: its lines (time, kind, hex with the characters beside), runs of bytes split
// by direction, length and pause; a small exchange over a network port with the Telnet
// negotiation apart from the data; the protocol's receive time-out; a file that cannot be
// opened; and what a program ended by a signal still writes.
#include "platform/serial_trace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_com_port_server.h"
#include "platform/fatal_signal.h"
#include "platform/host_devices.h"
#include "platform/serial_device.h"
#include "program_fixture.h"
#include "radio/protocol.h"
#include "radio/radio_link.h"
#include "radio/serial_link.h"
#include "sim/emulated_radio.h"
#include "sim_serial.h"

// The link the tests open, send and receive on.
static RadioLink radioLink;

// Shared clock of these tests in microseconds. openTrace sets it to START and the tests add to it,
// so a stamp in the trace depends on these additions and not on how fast the machine runs.
static uint64_t fakeNow = 0;
static uint64_t fakeClock() {
  return fakeNow;
}

// 2026-12-22 10:00:00 UTC, in microseconds.
static constexpr uint64_t START = 1797933600ull * 1000000u;

// The path is built on the first call and then kept. The process id in it keeps test processes
// running side by side apart. A child made by fork after that first call inherits the finished
// string, with the parent's id, so parent and child name the same file.
static std::string traceFile() {
  static std::string path = testing::TempDir() + "zep71r-serial-" + std::to_string(getpid()) + ".trace";
  return path;
}

// Opens the trace on the fake clock, in a new file unless `fresh` is false.
static void openTrace(bool fresh = true) {
  // Opening appends to a file that exists, so lines of an earlier test would stay in front of the
  // new ones without this.
  if (fresh) unlink(traceFile().c_str());
  static bool removedAtExit = false;
  // Registered once per process, however many tests open a trace. A child that ends through _exit
  // or a signal does not run it, so the file is still there for its parent to read.
  if (!removedAtExit) std::atexit([] { unlink(traceFile().c_str()); });
  removedAtExit = true;
  // The time column is checked as text. With the zone fixed to UTC, START reads as 10:00:00 on a
  // machine in another zone too; tzset makes the C library take up the changed variable.
  setenv("TZ", "UTC0", 1);
  tzset();
  fakeNow = START;
  serialTraceClock = fakeClock;
  char reason[128];
  ASSERT_EQ(serialTraceOpen(traceFile().c_str(), reason, sizeof reason), 0) << reason;
}

// Reads the file afresh on each call, without the line ends. A file that is missing gives an empty
// list, which then fails the comparison in the test.
static std::vector<std::string> traceLines() {
  std::ifstream in(traceFile());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(SerialTrace, LinesHoldTheTimeTheKindAndTheBytesInHexAndAsText) {
  openTrace();
  serialTraceEvent("open", "%s %s", "/dev/ttyUSB0", "9600 baud, 8 data bits, no parity, 2 stop bits");
  const uint8_t identify = 0x02;
  // Stamps are cut to whole milliseconds, not rounded: 1500 microseconds after the start prints as
  // .001, and the reply 10000 later, at 11500, as .011.
  fakeNow += 1500;
  serialTraceBytes(TRACE_SENT, &identify, 1);
  const uint8_t reply[] = {'P', '1', '5', '0', '8', 0xF0, 0x00, 0x00};
  fakeNow += 10000;
  serialTraceBytes(TRACE_RECEIVED, reply, 5);  // one reply in two reads, close together: one line
  fakeNow += 1000;
  serialTraceBytes(TRACE_RECEIVED, reply + 5, 3);
  uint8_t block[18];
  // The bytes are 0x41 to 0x52, the letters A to R. Sixteen fill one line and the last two, Q and
  // R, begin another that stays open for what follows.
  for (int i = 0; i < 18; ++i) block[i] = static_cast<uint8_t>(0x41 + i);
  fakeNow += 20000;
  serialTraceBytes(TRACE_RECEIVED, block, 18);  // a pause, and more than a line holds
  // The next byte therefore joins Q and R as "51 52 41", and that line keeps the time .032 at
  // which it began.
  fakeNow += TRACE_RUN_GAP_MICROS;
  serialTraceBytes(TRACE_RECEIVED, block, 1);  // a pause of exactly the limit continues the run
  fakeNow += TRACE_RUN_GAP_MICROS + 1;
  serialTraceBytes(TRACE_RECEIVED, block, 1);  // one longer does not
  // The clock has not moved since the byte before, so the direction alone splits these two, and
  // both lines carry .038.
  serialTraceBytes(TRACE_SENT, reply, 1);      // nor does the other direction
  fakeNow += 500000;
  // The sent byte is still held back as an unfinished run here. It has to reach the file ahead of
  // the event, or the trace would show the time-out before the byte that preceded it.
  serialTraceEvent("time-out", "no reply byte for %d ticks", 9);
  serialTraceClose();
  // Bytes without a printable character, such as 02, F0 and 00, stand as dots. Short lines are
  // padded so that the text column begins at the same place as on a full line of sixteen.
  const std::vector<std::string> expected = {
      "10:00:00.000 trace    started 2026-12-22",
      "10:00:00.000 open     /dev/ttyUSB0 9600 baud, 8 data bits, no parity, 2 stop bits",
      "10:00:00.001 >        02                                               |.|",
      "10:00:00.011 <        50 31 35 30 38 F0 00 00                          |P1508...|",
      "10:00:00.032 <        41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  |ABCDEFGHIJKLMNOP|",
      "10:00:00.032 <        51 52 41                                         |QRA|",
      "10:00:00.038 <        41                                               |A|",
      "10:00:00.038 >        50                                               |P|",
      "10:00:00.538 time-out no reply byte for 9 ticks",
      "10:00:00.538 trace    ended",
  };
  EXPECT_EQ(traceLines(), expected);
  EXPECT_FALSE(serialTraceActive());
}

TEST(SerialTrace, NothingIsWrittenWhileNoTraceIsOpenAndAnotherRunAppends) {
  openTrace();
  serialTraceClose();
  const uint8_t byte = 0x06;
  serialTraceBytes(TRACE_SENT, &byte, 1);
  serialTraceEvent("lines", "DTR on, RTS off");
  // Keeps the file, so the second run's two lines follow the first's. Both runs show the same time
  // because openTrace sets the clock back to START.
  openTrace(false);
  serialTraceClose();
  EXPECT_EQ(traceLines(), (std::vector<std::string>{
                              "10:00:00.000 trace    started 2026-12-22", "10:00:00.000 trace    ended",
                              "10:00:00.000 trace    started 2026-12-22", "10:00:00.000 trace    ended"}));
}

TEST(SerialTrace, AFileThatCannotBeOpenedIsRefusedWithTheReason) {
  char reason[128] = "";
  EXPECT_EQ(serialTraceOpen("/nonexistent-directory/serial.trace", reason, sizeof reason), 1);
  EXPECT_STREQ(reason, "No such file or directory");
  EXPECT_FALSE(serialTraceActive());
}

// The trace without its time column.
static std::vector<std::string> traceTexts() {
  std::vector<std::string> texts;
  // The time, as in "10:00:00.000", takes 12 characters and the space after it one more. substr
  // throws on a line shorter than 13 characters, so each line needs its time column.
  for (const std::string& line : traceLines()) texts.push_back(line.substr(13));
  return texts;
}

static bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// Gives the first line equal to the whole text, or lines.size() if there is none; callers test for
// that value before using the index.
static size_t lineIndex(const std::vector<std::string>& lines, const std::string& line) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == line) return i;
  return lines.size();
}

TEST(SerialTrace, ANetworkPortShowsItsNegotiationApartFromTheData) {
  openTrace();
  useHostSerialDevice();
  FakeServer server;
  ASSERT_TRUE(fakeServerStart(&server, {}));
  std::string url = fakeServerUrl(&server, "rfc2217");
  std::string port = std::to_string(server.port);
  ASSERT_EQ(serialDeviceOps.open(url.c_str()), SERIAL_OPEN_OK) << serialDeviceError;
  ASSERT_EQ(serialDeviceOps.setLines(SERIAL_LINE_DTR, SERIAL_LINE_RTS), 0);
  // 0xFF is Telnet's escape byte and travels doubled on the network. The trace is to show it once,
  // as data. The fake clock stands still between the two writes, so they form one run, "02 FF".
  const uint8_t sent[2] = {0x02, 0xFF};
  ASSERT_EQ(serialDeviceOps.write(sent, 1), 1);
  ASSERT_EQ(serialDeviceOps.write(sent + 1, 1), 1);
  ASSERT_TRUE(fakeServerWaitData(&server, 2));
  // On the wire FF F1 is the NOP command, 06 is data and FF FF is one escaped data byte. The
  // reader must get just 06 FF, which is why the loop below waits for two bytes.
  ASSERT_TRUE(fakeServerSend(&server, {0xFF, 0xF1, 0x06, 0xFF, 0xFF}));  // a NOP among the data
  uint8_t got[8];
  int16_t n = 0;
  // Up to 500 rounds with a wait of at most 10 ms each, so a lost byte fails the test after about
  // five seconds instead of hanging it. The wait ends early when the port has something to read.
  for (int i = 0; i < 500 && n < 2; ++i) {
    int16_t r = serialDeviceOps.read(got + n, static_cast<int16_t>(sizeof got - n));
    if (r > 0) n = static_cast<int16_t>(n + r);
    pollfd p{serialDeviceOps.watchFd(), POLLIN, 0};
    if (n < 2) poll(&p, 1, 10);
  }
  ASSERT_EQ(n, 2);
  serialDeviceOps.close();
  serialTraceClose();

  std::vector<std::string> lines = traceTexts();
  // These lines follow from this side's own calls, so their order is fixed. The server's answers
  // arrive at moments that vary from run to run and are looked for further down without regard to
  // place.
  const std::vector<std::string> inOrder = {
      "open     " + url + " 9600 baud, 8 data bits, no parity, 2 stop bits",
      "connect  127.0.0.1 port " + port,
      "telnet   > WILL BINARY",
      "telnet   > DO BINARY",
      "telnet   > WILL COM-PORT-OPTION",
      "telnet   > SB COM-PORT-OPTION SET-BAUDRATE 9600",
      "telnet   > SB COM-PORT-OPTION SET-DATASIZE 8",
      "telnet   > SB COM-PORT-OPTION SET-PARITY NONE",
      "telnet   > SB COM-PORT-OPTION SET-STOPSIZE 2",
      "telnet   > SB COM-PORT-OPTION SET-CONTROL NO-FLOW",
      "opened   " + url,
      "lines    DTR on, RTS off",
      "telnet   > SB COM-PORT-OPTION SET-CONTROL DTR-ON",
      "telnet   > SB COM-PORT-OPTION SET-CONTROL RTS-OFF",
      ">        02 FF                                            |..|",
      "<        06 FF                                            |..|",
      "close    " + url,
  };
  size_t last = 0;
  for (const std::string& line : inOrder) {
    size_t at = lineIndex(lines, line);
    EXPECT_LT(at, lines.size()) << "missing: " << line;
    // A missing line leaves `last` as it was. Otherwise its index, the size of the list, would
    // make each later line count as out of order too.
    if (at < lines.size()) {
      EXPECT_GE(at, last) << "out of order: " << line;
      last = at;
    }
  }
  for (const char* answer : {"telnet   < WILL SUPPRESS-GO-AHEAD", "telnet   > DO SUPPRESS-GO-AHEAD",
                             "telnet   < WILL ECHO", "telnet   > DONT ECHO", "telnet   < DO COM-PORT-OPTION",
                             "telnet   < SB COM-PORT-OPTION SET-BAUDRATE 9600",
                             "telnet   < SB COM-PORT-OPTION SET-STOPSIZE 2", "telnet   < NOP"})
    EXPECT_TRUE(hasLine(lines, answer)) << "missing: " << answer;
}

TEST(SerialTrace, TheProtocolsReceiveTimeOutIsMarked) {
  startHeadlessProgram();
  openTrace();
  static EmulatedRadio radio;
  uint8_t id[SIM_MODEL_BLOCK_SIZE] = {'P', '1', '5', '0', '8', 0xF0, 0, 0};
  simInitRadio(&radio, id);
  // The radio takes in the request and answers nothing, so the wait for the 8 reply bytes ends
  // with 0 received, the count the marked line has to show.
  radio.silent = 1;
  installSimSerial(&radio);
  ASSERT_EQ(openLink(radioLink, comDevicePath[0].c_str()), 0);
  IdentificationReply reply;
  EXPECT_EQ(identifyRadio(radioLink, &reply), 1);
  radioLink.linkOps.close(radioLink);
  serialTraceClose();
  EXPECT_TRUE(hasLine(traceTexts(), "time-out no reply byte for 9 ticks (0 of 8 bytes received)"));
}

// A program ended by a signal while the radio may transmit: the handler writes the run the trace
// still held back (the radio's acknowledgement of the press), the exit frame it sends itself and
// the end, each line with one write on the trace file's descriptor.
TEST(SerialTrace, AFatalSignalWritesTheHeldBackRunAndTheExitFrameItSends) {
  for (int sig : {SIGTERM, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    // A second opening of the slave side, held by the parent, keeps the pseudo-terminal from
    // hanging up when the child's own descriptor goes away with it.
    int holder = open(slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    // Done before the fork so that the child's trace starts in a new file. It also makes sure the
    // path is built in the parent, with the parent's process id.
    unlink(traceFile().c_str());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // SIGQUIT by default leaves a core file; a limit of zero suppresses it while the process
      // still ends by the signal.
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      openTrace(false);
      useHostSerialDevice();
      installFatalSignalHandlers();
      // Each step that can fail leaves with its own code, which the parent prints as part of the
      // status: _exit(5) shows there as 1280, that is 5 * 256.
      if (serialDeviceOps.open(slave.c_str()) != SERIAL_OPEN_OK) _exit(2);
      const uint8_t press[] = {'K', 0x11, 0x01}, release[] = {'K', 0x11, 0x02};
      serialDeviceArmExitFrame(release, sizeof release);
      fakeNow += 1000;
      if (serialDeviceOps.write(press, sizeof press) != 3) _exit(3);
      const uint8_t ack = ACK;
      // The child plays the radio itself through the inherited master side, so the acknowledgement
      // needs no second process to be timed against it.
      if (write(master, &ack, 1) != 1) _exit(4);
      uint8_t got = 0;
      fakeNow += 20000;
      // Real time passes in usleep, at most about a second in all, but the fake clock does not, so
      // the byte is stamped .021 however many tries it takes.
      for (int i = 0; i < 100 && serialDeviceOps.read(&got, 1) != 1; ++i) usleep(10000);
      if (got != ACK) _exit(5);
      fakeNow += 500000;
      raise(sig);
      serviceFatalSignal();
      _exit(6);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The program has to end by the signal itself. An ordinary exit, whatever its code, fails
    // here, so that whoever started the program can see why it ended.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    std::vector<std::string> lines = traceLines();
    ASSERT_GE(lines.size(), 5u);
    // Drops the lines of the start and the opening, which are not the subject here. The size check
    // above has to come first, as end() - 5 needs five lines to step back over.
    lines.erase(lines.begin(), lines.end() - 5);
    const std::vector<std::string> expected = {
        "10:00:00.001 >        4B 11 01                                         |K..|",
        "10:00:00.021 <        06                                               |.|",
        "10:00:00.521 signal   the radio's exit frame, sent before the program ends or stops",
        "10:00:00.521 >        4B 11 02                                         |K..|",
        "10:00:00.521 signal   the program ends by a signal",
    };
    EXPECT_EQ(lines, expected);
    close(holder);
    close(master);
  }
}
