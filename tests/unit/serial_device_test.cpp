// The host serial device on pseudo-terminals: the line settings and their return at close, the
// exclusive open, the failures a user meets (missing, not permitted, busy, not a serial device) with
// their texts, the input flush, a device that goes away, and low latency asked of a driver (a fake
// one: a pseudo-terminal has no serial flags) and given back.
#include "platform/serial_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/serial.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/settings.h"
#include "platform/console.h"
#include "platform/fatal_signal.h"
#include "platform/host_devices.h"
#include "platform/terminal_display.h"
#include "program_fixture.h"
#include "radio/radio_link.h"
#include "radio/serial_link.h"
#include "syscall_tally.h"

// The link the tests open, send and receive on.
static RadioLink radioLink;

namespace {
// A pseudo-terminal pair; the slave is also held open, as a radio simulator holds it, so its
// settings can be looked at from outside the driver.
struct Pty {
  int master = -1;
  int holder = -1;
  std::string slave;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = ptsname(master);
    holder = open(slave.c_str(), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (holder >= 0) close(holder);
    if (master >= 0) close(master);
  }
};
}  // namespace

static bool contains(const char* text, const char* part) {
  return std::string(text).find(part) != std::string::npos;
}

// Bytes the device has received, waiting up to a second for the pseudo-terminal to pass them on.
static std::string readFromDevice(size_t want) {
  std::string got;
  for (int i = 0; i < 100 && got.size() < want; ++i) {
    uint8_t buffer[64];
    int16_t n = serialDeviceOps.read(buffer, sizeof buffer);
    if (n == SERIAL_GONE) break;
    if (n > 0) {
      got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
      continue;
    }
    pollfd p{serialDeviceOps.watchFd(), POLLIN, 0};
    poll(&p, 1, 10);
  }
  return got;
}

TEST(SerialDevice, OpensTheRadioLineAndGivesTheSettingsBackAtClose) {
  useHostSerialDevice();
  Pty pty;
  ASSERT_GE(pty.holder, 0);
  termios original;
  ASSERT_EQ(tcgetattr(pty.holder, &original), 0);
  ASSERT_TRUE(original.c_lflag & ICANON);  // a fresh pseudo-terminal is cooked

  ASSERT_EQ(serialDeviceOps.open(pty.slave.c_str()), SERIAL_OPEN_OK);
  EXPECT_TRUE(serialDeviceOps.isOpen());
  termios t;
  ASSERT_EQ(tcgetattr(pty.holder, &t), 0);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_cflag & PARENB);
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_TRUE(t.c_cflag & CREAD);
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | IXANY));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(t.c_oflag & OPOST);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
  int exclusive = 0;
  ASSERT_EQ(ioctl(pty.holder, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  // A pseudo-terminal has no control lines; that is tolerated.
  EXPECT_EQ(serialDeviceOps.setLines(SERIAL_LINE_DTR, SERIAL_LINE_RTS), 0);

  serialDeviceOps.close();
  EXPECT_FALSE(serialDeviceOps.isOpen());
  ASSERT_EQ(tcgetattr(pty.holder, &t), 0);
  EXPECT_EQ(t.c_cflag, original.c_cflag);
  EXPECT_EQ(t.c_iflag, original.c_iflag);
  EXPECT_EQ(t.c_lflag, original.c_lflag);
  EXPECT_EQ(t.c_oflag, original.c_oflag);
  EXPECT_EQ(cfgetospeed(&t), cfgetospeed(&original));
  ASSERT_EQ(ioctl(pty.holder, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
}

TEST(SerialDevice, BytesPassBothWaysAndOldInputIsFlushedAtOpen) {
  useHostSerialDevice();
  Pty pty;
  ASSERT_GE(pty.holder, 0);
  termios raw;
  tcgetattr(pty.holder, &raw);
  cfmakeraw(&raw);
  tcsetattr(pty.holder, TCSANOW, &raw);
  ASSERT_EQ(write(pty.master, "old", 3), 3);
  usleep(50000);  // let the pseudo-terminal pass the old bytes on before the device opens
  ASSERT_EQ(serialDeviceOps.open(pty.slave.c_str()), SERIAL_OPEN_OK);
  ASSERT_EQ(write(pty.master, "\x02\x06", 2), 2);
  EXPECT_EQ(readFromDevice(2), std::string("\x02\x06"));
  const uint8_t frame[2] = {'R', 0x00};
  EXPECT_EQ(serialDeviceOps.write(frame, 1), 1);
  EXPECT_EQ(serialDeviceOps.write(frame + 1, 1), 1);
  // The two bytes were written one at a time, so they may arrive in two reads.
  char back[2] = {};
  size_t got = 0;
  while (got < 2) {
    pollfd p{pty.master, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    ssize_t n = read(pty.master, back + got, 2 - got);
    ASSERT_GT(n, 0);
    got += static_cast<size_t>(n);
  }
  EXPECT_EQ(back[0], 'R');
  EXPECT_EQ(back[1], 0x00);
  serialDeviceOps.close();
}

TEST(SerialDevice, ADeviceThatGoesAwayIsReportedAndNeverWaitedOn) {
  useHostSerialDevice();
  Pty pty;
  ASSERT_GE(pty.holder, 0);
  ASSERT_EQ(serialDeviceOps.open(pty.slave.c_str()), SERIAL_OPEN_OK);
  clearSerialDeviceError();
  // The far end disappears, as when a USB adapter is pulled: the line hangs up.
  close(pty.master);
  pty.master = -1;
  close(pty.holder);
  pty.holder = -1;
  uint8_t buffer[8];
  EXPECT_EQ(serialDeviceOps.read(buffer, sizeof buffer), SERIAL_GONE);
  EXPECT_TRUE(contains(serialDeviceError, pty.slave.c_str())) << serialDeviceError;
  EXPECT_TRUE(contains(serialDeviceError, "Input/output error") || contains(serialDeviceError, "hung up"))
      << serialDeviceError;
  const uint8_t identify = 0x02;
  EXPECT_EQ(serialDeviceOps.write(&identify, 1), SERIAL_GONE);
  EXPECT_EQ(serialDeviceOps.watchFd(), -1);
  serialDeviceOps.close();
  EXPECT_FALSE(serialDeviceOps.isOpen());
}

// Reading the line is one read() a call, with no poll() asked first: on an empty line, on one that
// brought bytes, and on one that hung up, which the read itself tells; a line known gone is not
// read at all. Counted by tracing the calls the kernel sees.
static Pty* tracedPty = nullptr;

static int openTracedLine() {
  tracedPty = new Pty;
  useHostSerialDevice();
  if (tracedPty->holder < 0 || serialDeviceOps.open(tracedPty->slave.c_str()) != SERIAL_OPEN_OK) return -1;
  return serialDeviceOps.watchFd();
}

static int readTracedLine() {
  uint8_t buffer[8];
  if (serialDeviceOps.read(buffer, sizeof buffer) != 0) return 1;  // nothing yet
  if (write(tracedPty->master, "\x06W\x01", 3) != 3) return 2;
  int waiting = 0;  // asked without a read or a poll, so the count stays the device's own
  for (int i = 0; i < 2000 && waiting < 3; ++i) {
    if (ioctl(serialDeviceOps.watchFd(), FIONREAD, &waiting) != 0) return 3;
    if (waiting < 3) usleep(1000);
  }
  if (serialDeviceOps.read(buffer, sizeof buffer) != 3 ||
      std::string(reinterpret_cast<char*>(buffer), 3) != "\x06W\x01")
    return 4;
  close(tracedPty->master);  // the far end goes away
  close(tracedPty->holder);
  if (serialDeviceOps.read(buffer, sizeof buffer) != SERIAL_GONE) return 5;
  if (serialDeviceOps.read(buffer, sizeof buffer) != SERIAL_GONE) return 6;
  return 0;
}

TEST(SerialDevice, ReadingTheLineIsOneReadAndNoPoll) {
  SyscallTally tally;
  ASSERT_TRUE(tallySyscalls(openTracedLine, readTracedLine, &tally)) << "the calls could not be traced";
  EXPECT_EQ(tally.exitCode, 0);
  EXPECT_EQ(tally.reads, 3);
  EXPECT_EQ(tally.polls, 0);
  EXPECT_EQ(tally.zeroPolls, 0);
}

// Bytes handed to the device together leave in one write().
static int writeTracedFrame() {
  const uint8_t frame[12] = {'W', 0x01, 0x28, 0x08, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  if (serialDeviceOps.write(frame, sizeof frame) != 12) return 1;
  char back[12];
  size_t got = 0;
  while (got < sizeof back) {
    pollfd p{tracedPty->master, POLLIN, 0};
    if (poll(&p, 1, 1000) != 1) return 2;
    ssize_t n = read(tracedPty->master, back + got, sizeof back - got);
    if (n <= 0) return 3;
    got += static_cast<size_t>(n);
  }
  return std::memcmp(back, frame, sizeof frame) == 0 ? 0 : 4;
}

TEST(SerialDevice, BytesHandedOverTogetherLeaveInOneWrite) {
  SyscallTally tally;
  ASSERT_TRUE(tallySyscalls(openTracedLine, writeTracedFrame, &tally)) << "the calls could not be traced";
  EXPECT_EQ(tally.exitCode, 0);
  EXPECT_EQ(tally.writes, 1);
  EXPECT_EQ(tally.bytesWritten, 12);
}

TEST(SerialDevice, MissingBusyAndNotASerialDeviceEachSayWhy) {
  useHostSerialDevice();
  EXPECT_EQ(serialDeviceOps.open("/dev/serial/by-id/no-such-adapter"), SERIAL_NO_DEVICE);
  EXPECT_STREQ(serialDeviceError, "/dev/serial/by-id/no-such-adapter: No such file or directory");

  Pty pty;
  ASSERT_GE(pty.holder, 0);
  int other = open(pty.slave.c_str(), O_RDWR | O_NOCTTY);  // another program has the port
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(serialDeviceOps.open(pty.slave.c_str()), SERIAL_BUSY);
  EXPECT_TRUE(contains(serialDeviceError, (pty.slave + ": Device or resource busy").c_str()))
      << serialDeviceError;
  EXPECT_FALSE(serialDeviceOps.isOpen());
  close(other);
  EXPECT_EQ(serialDeviceOps.open(pty.slave.c_str()), SERIAL_OPEN_OK);
  serialDeviceOps.close();

  char file[] = "/tmp/zep71r-not-a-tty-XXXXXX";
  int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(serialDeviceOps.open(file), SERIAL_NOT_A_TTY);
  EXPECT_TRUE(contains(serialDeviceError, "not a serial device")) << serialDeviceError;
  unlink(file);
}

// The reason without the device in front: only "device: " exactly is taken away.
TEST(SerialDevice, TheReasonWithoutTheDeviceTakesOnlyThatDeviceAway) {
  struct Case {
    const char* path;
    const char* reason;
    const char* device;
    const char* without;
  } cases[] = {
      {"/dev/ttyUSB0", "No such file or directory", "/dev/ttyUSB0", "No such file or directory"},
      {"/dev/ttyUSB0", "No such file or directory", "/dev/ttyUSB1",
       "/dev/ttyUSB0: No such file or directory"},
      {"/dev/ttyUSB0", "gone", "/dev/ttyUSB", "/dev/ttyUSB0: gone"},
      {"tcp://a: b", "refused", "tcp://a: b", "refused"},
      {"tcp://a: b", "refused", "tcp://a", "b: refused"},
  };
  for (const Case& c : cases) {
    setSerialDeviceError(c.path, c.reason);
    EXPECT_STREQ(serialDeviceErrorWithout(c.device), c.without) << c.device;
  }
  clearSerialDeviceError();
  EXPECT_STREQ(serialDeviceErrorWithout("/dev/ttyUSB0"), "");
}

// Another program's exclusive hold (TIOCEXCL) makes the device busy, also for the superuser whom
// the kernel lets open it anyway, and the hold is left as it was: only a flag we set is cleared.
TEST(SerialDevice, AnotherProgramsExclusiveHoldIsBusyAndStays) {
  useHostSerialDevice();
  Pty pty;
  ASSERT_GE(pty.holder, 0);
  termios before;
  ASSERT_EQ(tcgetattr(pty.holder, &before), 0);
  ASSERT_EQ(ioctl(pty.holder, TIOCEXCL), 0);  // the other program holds the line
  EXPECT_EQ(serialDeviceOps.open(pty.slave.c_str()), SERIAL_BUSY);
  EXPECT_TRUE(contains(serialDeviceError, (pty.slave + ": Device or resource busy").c_str()))
      << serialDeviceError;
  EXPECT_FALSE(serialDeviceOps.isOpen());
  serialDeviceOps.close();
  int exclusive = 0;
  ASSERT_EQ(ioctl(pty.holder, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  termios after;
  ASSERT_EQ(tcgetattr(pty.holder, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);  // its settings were not touched either
  EXPECT_EQ(after.c_cflag, before.c_cflag);
}

// The program's own terminal is refused under every name it has (/dev/tty, its /dev/pts/N, a link
// to it), with the reason, and its modes are not touched; another pseudo-terminal still opens.
TEST(SerialDevice, TheProgramsOwnTerminalIsRefused) {
  Pty own, other;
  ASSERT_GE(own.holder, 0);
  ASSERT_GE(other.holder, 0);
  termios before;
  ASSERT_EQ(tcgetattr(own.holder, &before), 0);
  const std::string link = "/tmp/zep71r-own-terminal-" + std::to_string(getpid());
  ASSERT_EQ(symlink(own.slave.c_str(), link.c_str()), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A session of its own whose controlling terminal, input and output are `own`.
    if (setsid() < 0) _exit(10);
    int terminal = open(own.slave.c_str(), O_RDWR);
    if (terminal < 0 || dup2(terminal, 0) < 0 || dup2(terminal, 1) < 0) _exit(11);
    useHostSerialDevice();
    int failed = 0;
    for (const std::string& path : {std::string("/dev/tty"), own.slave, link}) {
      ++failed;
      if (serialDeviceOps.open(path.c_str()) != SERIAL_OWN_TERMINAL) _exit(failed);
      if (!contains(serialDeviceError, (path + ": the program's own terminal").c_str())) _exit(20 + failed);
      if (serialDeviceOps.isOpen()) _exit(30 + failed);
    }
    if (serialDeviceOps.open(other.slave.c_str()) != SERIAL_OPEN_OK) _exit(40);
    serialDeviceOps.close();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  unlink(link.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  termios after;
  ASSERT_EQ(tcgetattr(own.holder, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  int exclusive = 1;
  ASSERT_EQ(ioctl(own.holder, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
}

TEST(SerialDevice, APortTheUserMayNotOpenIsReportedAsNotPermitted) {
  useHostSerialDevice();
  Pty pty;
  ASSERT_GE(pty.holder, 0);
  ASSERT_EQ(chmod(pty.slave.c_str(), 0600), 0);
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(pty.slave.c_str(), 0000), 0);
    EXPECT_EQ(serialDeviceOps.open(pty.slave.c_str()), SERIAL_NOT_PERMITTED);
    EXPECT_TRUE(contains(serialDeviceError, "Permission denied")) << serialDeviceError;
    return;
  }
  // The superuser may open anything: the open is tried as an ordinary user in a child process.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    int16_t result = serialDeviceOps.open(pty.slave.c_str());
    bool said = contains(serialDeviceError, (pty.slave + ": Permission denied").c_str());
    _exit(result == SERIAL_NOT_PERMITTED && said ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A fatal signal in the middle of a radio operation: the handler gives the line its settings back
// and clears our exclusive flag at once, after the step of a transmitting radio, whose bytes still
// go out on the radio's raw line (a newline the restored, cooked line would turn into CR LF).
TEST(SerialDevice, AFatalSignalGivesTheLineBackAfterTheRadiosLastBytes) {
  Pty pty;
  ASSERT_GE(pty.holder, 0);
  termios original;
  ASSERT_EQ(tcgetattr(pty.holder, &original), 0);
  ASSERT_TRUE(original.c_oflag & ONLCR);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    useHostSerialDevice();
    installFatalSignalHandlers();
    if (serialDeviceOps.open(pty.slave.c_str()) != SERIAL_OPEN_OK) _exit(2);
    setFatalRelease(FATAL_RELEASE_RADIO, [] {
      static const uint8_t lastFrame[] = {'\n'};
      serialDeviceWriteFromSignal(lastFrame, 1);
    });
    raise(SIGTERM);        // the handler runs the release steps and notes the signal
    serviceFatalSignal();  // the next wait: the program ends by the signal
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  termios after;
  ASSERT_EQ(tcgetattr(pty.holder, &after), 0);
  EXPECT_EQ(after.c_cflag, original.c_cflag);
  EXPECT_EQ(after.c_iflag, original.c_iflag);
  EXPECT_EQ(after.c_lflag, original.c_lflag);
  EXPECT_EQ(after.c_oflag, original.c_oflag);
  int exclusive = 1;
  ASSERT_EQ(ioctl(pty.holder, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  char sent[4] = {};
  pollfd p{pty.master, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  const ssize_t n = read(pty.master, sent, sizeof sent);
  EXPECT_EQ(std::string(sent, n > 0 ? static_cast<size_t>(n) : 0), "\n");
}

// While the link is open, a wait takes in what the line brought, as the receive interrupt would:
// a byte nobody has asked for yet must not keep waking every later wait at once.
TEST(SerialDevice, AnIdleWaitTakesInWhatTheOpenLinkReceived) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  startHeadlessProgram();
  comDevicePath[0] = pty.slave;
  comPort = 0;
  ASSERT_EQ(openLink(radioLink, comDevicePath[0].c_str()), 0);
  ASSERT_EQ(write(pty.master, "\x06\x07", 2), 2);
  for (int i = 0; i < 100 && radioLink.receiveRing.count < 2; ++i) {
    usleep(10000);
    platformIdle();
  }
  EXPECT_EQ(radioLink.receiveRing.count, 2);
  radioLink.linkOps.close(radioLink);
  EXPECT_EQ(idleWatchFd(), -1);
}

// The bytes waiting on the far end of a pseudo-terminal, within a second.
static std::string readAtFarEnd(int master, size_t want) {
  std::string got;
  while (got.size() < want) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 1000) != 1) break;
    char buffer[64];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

static bool farEndQuiet(int master) {
  pollfd p{master, POLLIN, 0};
  return poll(&p, 1, 0) == 0;
}

TEST(SerialDevice, TheArmedExitFrameGoesToTheOpenDeviceOnceAndOnlyWhileArmed) {
  useHostSerialDevice();
  Pty pty;
  ASSERT_GE(pty.holder, 0);
  const uint8_t release[] = {'K', 0x11, 0x02};
  // No device open: nothing to write to, and nothing breaks.
  serialDeviceArmExitFrame(release, sizeof release);
  serialDeviceWriteExitFrame();

  ASSERT_EQ(serialDeviceOps.open(pty.slave.c_str()), SERIAL_OPEN_OK);
  serialDeviceWriteExitFrame();  // the frame was used up above
  EXPECT_TRUE(farEndQuiet(pty.master));
  serialDeviceArmExitFrame(release, sizeof release);
  uint8_t armed[SERIAL_EXIT_FRAME_SIZE];
  ASSERT_EQ(serialDeviceExitFrame(armed), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(armed), 3), "K\x11\x02");
  serialDeviceWriteExitFrame();
  EXPECT_EQ(readAtFarEnd(pty.master, 3), "K\x11\x02");
  serialDeviceWriteExitFrame();
  EXPECT_TRUE(farEndQuiet(pty.master));
  serialDeviceArmExitFrame(release, sizeof release);
  serialDeviceArmExitFrame(nullptr, 0);  // disarmed
  EXPECT_EQ(serialDeviceExitFrame(armed), 0);
  serialDeviceWriteExitFrame();
  EXPECT_TRUE(farEndQuiet(pty.master));
  serialDeviceOps.close();
}

// The whole path: a program holding its terminal and the radio's line ends on SIGTERM, and the
// radio receives the armed frame before the program is gone.
TEST(SerialDevice, AFatalSignalSendsTheArmedExitFrameToTheRadio) {
  Pty radioLine;
  Pty terminal;
  ASSERT_GE(radioLine.holder, 0);
  ASSERT_GE(terminal.holder, 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int tty = open(terminal.slave.c_str(), O_RDWR | O_NOCTTY);
    if (tty < 0 || terminalDisplayStart(tty, tty) != 0) _exit(2);
    useHostSerialDevice();
    if (serialDeviceOps.open(radioLine.slave.c_str()) != SERIAL_OPEN_OK) _exit(3);
    const uint8_t release[] = {'K', 0x11, 0x02};
    serialDeviceArmExitFrame(release, sizeof release);
    raise(SIGTERM);        // the handler sends the frame at once ...
    serviceFatalSignal();  // ... and the program's next wait ends it by the signal
    _exit(4);              // not reached
  }
  // The terminal's bytes are drained so the child never blocks writing to it.
  std::string line;
  for (int i = 0; i < 200 && line.size() < 3; ++i) {
    pollfd p[2] = {{radioLine.master, POLLIN, 0}, {terminal.master, POLLIN, 0}};
    if (poll(p, 2, 50) <= 0) continue;
    char buffer[256];
    if (p[1].revents & POLLIN) (void)!read(terminal.master, buffer, sizeof buffer);
    if (p[0].revents & POLLIN) {
      ssize_t n = read(radioLine.master, buffer, sizeof buffer);
      if (n > 0) line.append(buffer, static_cast<size_t>(n));
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(line, "K\x11\x02");
}

// --- low latency: a USB adapter's driver asked for its shortest latency timer ---

namespace {
// A driver's serial flags as a test's fake keeps them, in memory shared with a forked child.
struct FakeSerialDriver {
  serial_struct flags;
  bool refusesSet;  // TIOCSSERIAL fails as a driver without it fails
  int sets;         // TIOCSSERIAL calls
};
}  // namespace

static FakeSerialDriver* fakeDriver = nullptr;

static int fakeGetFlags(int, serial_struct* flags) {
  *flags = fakeDriver->flags;
  return 0;
}

static int fakeSetFlags(int, const serial_struct* flags) {
  ++fakeDriver->sets;
  if (fakeDriver->refusesSet) {
    errno = EINVAL;
    return -1;
  }
  fakeDriver->flags = *flags;
  return 0;
}

static FakeSerialDriver* installFakeSerialDriver(int flags, bool refusesSet) {
  void* shared =
      mmap(nullptr, sizeof(FakeSerialDriver), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  fakeDriver = static_cast<FakeSerialDriver*>(shared);
  *fakeDriver = FakeSerialDriver{};
  fakeDriver->flags.flags = flags;
  fakeDriver->flags.close_delay = 50;
  fakeDriver->refusesSet = refusesSet;
  ttySerialFlagsOps = TtySerialFlagsOps{fakeGetFlags, fakeSetFlags};
  return fakeDriver;
}

static const TtySerialFlagsOps REAL_SERIAL_FLAGS = ttySerialFlagsOps;

// Low latency is asked for while the port is held and the flags the port had are given back at
// the close; a port that already has it is left as it is; one that refuses is used as it is, and
// the trace's note says so; and a pseudo-terminal, which has no serial flags, opens as before.
TEST(SerialDevice, LowLatencyIsAskedForAtOpenAndTheOldFlagsComeBackAtClose) {
  useHostSerialDevice();
  struct Case {
    const char* name;
    bool fake;
    int flags;
    bool refuses;
    int whileOpen;  // the driver's flags while the port is held
    int sets;       // TIOCSSERIAL calls by the open and the close
    const char* note;
  };
  const int SPD = ASYNC_SPD_HI;  // a flag of the port's own that must survive
  const Case cases[] = {
      {"takes it", true, SPD, false, SPD | ASYNC_LOW_LATENCY, 2, "low latency asked and taken"},
      {"has it already", true, SPD | ASYNC_LOW_LATENCY, false, SPD | ASYNC_LOW_LATENCY, 0,
       "low latency already on"},
      {"refuses it", true, SPD, true, SPD, 1,
       "low latency refused by the port (Invalid argument): used as it is"},
      {"a pseudo-terminal", false, 0, false, 0, 0, "low latency not asked: the port has no serial flags"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    ASSERT_GE(pty.holder, 0);
    FakeSerialDriver* driver = installFakeSerialDriver(c.flags, c.refuses);
    if (!c.fake) ttySerialFlagsOps = REAL_SERIAL_FLAGS;
    ASSERT_EQ(serialDeviceOps.open(pty.slave.c_str()), SERIAL_OPEN_OK);
    EXPECT_TRUE(contains(ttySerialLatencyNote, c.note)) << ttySerialLatencyNote;
    if (c.fake) {
      EXPECT_EQ(static_cast<int>(driver->flags.flags), c.whileOpen);
    }
    serialDeviceOps.close();
    EXPECT_EQ(driver->sets, c.fake ? c.sets : 0);
    if (c.fake) {
      EXPECT_EQ(static_cast<int>(driver->flags.flags), c.flags) << "the flags are given back";
    }
    EXPECT_EQ(driver->flags.close_delay, 50) << "the rest of the port's settings is its own";
  }
  ttySerialFlagsOps = REAL_SERIAL_FLAGS;
}

TEST(SerialDevice, AFatalSignalGivesTheOldSerialFlagsBack) {
  Pty pty;
  ASSERT_GE(pty.holder, 0);
  FakeSerialDriver* driver = installFakeSerialDriver(ASYNC_SPD_HI, false);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    useHostSerialDevice();
    installFatalSignalHandlers();
    if (serialDeviceOps.open(pty.slave.c_str()) != SERIAL_OPEN_OK) _exit(2);
    if (!(driver->flags.flags & ASYNC_LOW_LATENCY)) _exit(4);
    raise(SIGTERM);
    serviceFatalSignal();
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(static_cast<int>(driver->flags.flags), ASYNC_SPD_HI);
  EXPECT_EQ(driver->sets, 2);
  ttySerialFlagsOps = REAL_SERIAL_FLAGS;
}
