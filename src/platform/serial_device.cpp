// The host tty as a serial device: opened exclusively and never the program's own terminal, set to
// the radio's line and read back, asked for low latency, its control lines, its reads and writes
// without waiting, and its settings and serial flags given back at every close and on a fatal
// signal.
#include "platform/serial_device.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <linux/sockios.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/fatal_signal.h"

char serialDeviceError[SERIAL_ERROR_SIZE] = "";
char ttySerialLatencyNote[SERIAL_ERROR_SIZE] = "";

static int getSerialFlags(int fd, serial_struct* flags) {
  return ioctl(fd, TIOCGSERIAL, flags);
}
static int setSerialFlags(int fd, const serial_struct* flags) {
  return ioctl(fd, TIOCSSERIAL, flags);
}
TtySerialFlagsOps ttySerialFlagsOps = {getSerialFlags, setSerialFlags};

static int deviceFd = -1;
static termios savedSettings;      // the settings found at open, given back at close
static char devicePath[200] = "";  // the device in use, for the error texts
// The device hung up or failed, or a fatal signal gave it back: nothing more is tried on it.
static volatile sig_atomic_t deviceGone = 0;
static volatile sig_atomic_t signalFd = -1;  // the descriptor a fatal signal gives back; -1 none

static constexpr int DRAIN_LIMIT = 64;  // reads per call at most, so a flood cannot hold the program

void clearSerialDeviceError() {
  serialDeviceError[0] = '\0';
}

void setSerialDeviceError(const char* path, const char* reason) {
  std::snprintf(serialDeviceError, sizeof serialDeviceError, "%.150s: %.100s", path, reason);
}

const char* serialDeviceErrorWithout(const char* device) {
  const size_t length = std::strlen(device);
  if (std::strncmp(serialDeviceError, device, length) == 0 && serialDeviceError[length] == ':' &&
      serialDeviceError[length + 1] == ' ')
    return serialDeviceError + length + 2;
  return serialDeviceError;
}

static void recordErrno(const char* path, int error) {
  setSerialDeviceError(path, std::strerror(error));
}

static int16_t openResultFor(int error) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
      return SERIAL_NO_DEVICE;
    case EACCES:
    case EPERM:
    case EROFS:
      return SERIAL_NOT_PERMITTED;
    case EBUSY:
    case EWOULDBLOCK:
      return SERIAL_BUSY;
    case ENOTTY:
    case EINVAL:
      return SERIAL_NOT_A_TTY;
    default:
      return SERIAL_OPEN_FAILED;
  }
}

// A pseudo-terminal (and some adapters) have no modem control lines; that is no failure.
static bool linesRefusalTolerated(int error) {
  return error == ENOTTY || error == EINVAL;
}

// Raw 9600 8N2: cfmakeraw leaves the receiver, the modem-status handling, the stop bits and two
// of the software flow-control bits alone, so they are set here. VMIN 1 on the non-blocking
// descriptor makes a read of an empty line fail with EAGAIN, so that a read returning nothing
// (end of file) means a hang-up and never just "no byte yet".
static void makeRadioLine(termios* t) {
  cfmakeraw(t);
  t->c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
  t->c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
  t->c_iflag &= ~(IXON | IXOFF | IXANY);
  t->c_cc[VMIN] = 1;
  t->c_cc[VTIME] = 0;
  cfsetispeed(t, B9600);
  cfsetospeed(t, B9600);
}

// The settings that matter to the radio, as the device reports them after they were set.
static bool radioLineTaken(const termios& t) {
  const tcflag_t cflagMask = CSIZE | CSTOPB | PARENB | CLOCAL | CREAD | CRTSCTS;
  const tcflag_t cflagWanted = CS8 | CSTOPB | CLOCAL | CREAD;
  if ((t.c_cflag & cflagMask) != cflagWanted) return false;
  if (t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK)) return false;
  if (t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) return false;
  if (t.c_oflag & OPOST) return false;
  return cfgetispeed(&t) == B9600 && cfgetospeed(&t) == B9600;
}

static volatile sig_atomic_t exclusiveSet = 0;   // this program set TIOCEXCL on the device it holds
static serial_struct savedSerialFlags;           // the serial flags found at open
static volatile sig_atomic_t lowLatencySet = 0;  // this program set ASYNC_LOW_LATENCY on the device

// The serial flags as they were, where this program changed them. Async-signal-safe.
static void giveSerialFlagsBack(int fd) {
  if (lowLatencySet) ttySerialFlagsOps.set(fd, &savedSerialFlags);
  lowLatencySet = 0;
}

// The device's step on a fatal signal (platform/fatal_signal.h), in the handler: the settings it
// had and the exclusive flag, if it was ours, given back with async-signal-safe calls only.
static void releaseDeviceForSignal() {
  const int fd = signalFd;
  if (fd < 0) return;
  giveSerialFlagsBack(fd);
  tcsetattr(fd, TCSANOW, &savedSettings);
  if (exclusiveSet) ioctl(fd, TIOCNXCL);
  exclusiveSet = 0;
  deviceGone = 1;  // the program ends at its next wait; nothing more goes out on the given-back line
}

// From here on the device holds settings of ours that a fatal signal must give back.
static void holdForSignal(int fd) {
  signalFd = fd;
  setFatalRelease(FATAL_RELEASE_DEVICE, releaseDeviceForSignal);
}

static void releaseDevice(bool restoreSettings) {
  if (deviceFd < 0) return;
  setFatalRelease(FATAL_RELEASE_DEVICE, nullptr);
  signalFd = -1;
  giveSerialFlagsBack(deviceFd);
  if (restoreSettings) tcsetattr(deviceFd, TCSANOW, &savedSettings);
  // The exclusive flag belongs to the terminal, not to this descriptor: clear only our own.
  if (exclusiveSet) ioctl(deviceFd, TIOCNXCL);
  exclusiveSet = 0;
  flock(deviceFd, LOCK_UN);
  ::close(deviceFd);
  deviceFd = -1;
}

// The settings are given back even to a device that went away; a failure then changes nothing.
static void hostClose() {
  releaseDevice(true);
  deviceGone = 0;
}

static int16_t failOpen(int error, bool restoreSettings) {
  recordErrno(devicePath, error);
  releaseDevice(restoreSettings);
  return openResultFor(error);
}

// The controlling terminal's device number, as /proc/self/stat gives it (field 7, tty_nr); 0 none.
static dev_t controllingTerminal() {
  char text[1024];
  int fd = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return 0;
  text[n] = '\0';
  const char* after = std::strrchr(text, ')');  // the command name may hold spaces and brackets
  char state;
  int parent, group, session;
  unsigned long number;
  if (after == nullptr ||
      std::sscanf(after + 1, " %c %d %d %d %lu", &state, &parent, &group, &session, &number) != 5)
    return 0;
  if (number == 0) return 0;
  return makedev((number >> 8) & 0xFFF, (number & 0xFF) | ((number >> 12) & 0xFFF00));
}

// The program's own terminal, under any name: /dev/tty, the device of its input or output (a
// /dev/pts/N, a link to it), or its controlling terminal. Frames sent there would go to the screen.
static bool isOwnTerminal(int fd) {
  struct stat device;
  if (fstat(fd, &device) != 0 || !S_ISCHR(device.st_mode)) return false;
  if (device.st_rdev == makedev(5, 0)) return true;  // /dev/tty: whatever the controlling terminal is
  for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat own;
    if (fstat(standard, &own) == 0 && S_ISCHR(own.st_mode) && own.st_rdev == device.st_rdev) return true;
  }
  return device.st_rdev == controllingTerminal();
}

// A USB adapter holds the bytes it receives until its latency timer runs out (16 ms by default
// on an FTDI chip), which would add that to every reply of the radio: the port is asked for low
// latency, which such a driver answers with its shortest timer for as long as the port is open. A
// port that refuses (a pseudo-terminal, a driver without the flags) is used as it is.
static void askLowLatency(int fd) {
  if (ttySerialFlagsOps.get(fd, &savedSerialFlags) != 0) {
    std::snprintf(ttySerialLatencyNote, sizeof ttySerialLatencyNote,
                  "low latency not asked: the port has no serial flags (%s)", std::strerror(errno));
    return;
  }
  if (savedSerialFlags.flags & ASYNC_LOW_LATENCY) {
    std::snprintf(ttySerialLatencyNote, sizeof ttySerialLatencyNote, "low latency already on");
    return;
  }
  serial_struct wanted = savedSerialFlags;
  wanted.flags |= ASYNC_LOW_LATENCY;
  lowLatencySet = 1;  // from before the request, so that a signal meanwhile gives the old flags back
  if (ttySerialFlagsOps.set(fd, &wanted) != 0) {
    lowLatencySet = 0;
    std::snprintf(ttySerialLatencyNote, sizeof ttySerialLatencyNote,
                  "low latency refused by the port (%s): used as it is", std::strerror(errno));
    return;
  }
  std::snprintf(ttySerialLatencyNote, sizeof ttySerialLatencyNote, "low latency asked and taken");
}

static int16_t hostOpen(const char* path) {
  hostClose();
  ttySerialLatencyNote[0] = '\0';
  std::snprintf(devicePath, sizeof devicePath, "%s", path ? path : "");
  if (devicePath[0] == '\0') {
    setSerialDeviceError("(none)", "no serial device configured");
    return SERIAL_NO_DEVICE;
  }
  int fd;
  do {
    fd = ::open(devicePath, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int error = errno;
    recordErrno(devicePath, error);
    return openResultFor(error);
  }
  deviceFd = fd;
  if (isOwnTerminal(fd)) {
    setSerialDeviceError(devicePath,
                         "the program's own terminal (its screen and keyboard), not a radio line");
    releaseDevice(false);
    return SERIAL_OWN_TERMINAL;
  }
  // Another program holds the line: by its lock, or by the exclusive flag, which the kernel does
  // not enforce against the superuser (and which only its owner may clear).
  int heldExclusively = 0;
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
  const int lockError = errno;
  if (!locked && ioctl(fd, TIOCGEXCL, &heldExclusively) != 0) heldExclusively = 0;
  if ((locked && lockError == EWOULDBLOCK) || heldExclusively) {
    setSerialDeviceError(devicePath, "Device or resource busy (another program has it open)");
    releaseDevice(false);
    return SERIAL_BUSY;
  }
  if (locked) return failOpen(lockError, false);
  if (tcgetattr(fd, &savedSettings) != 0) {
    int error = errno;
    if (error == ENOTTY || error == EINVAL) {
      setSerialDeviceError(devicePath, "not a serial device (Inappropriate ioctl for device)");
      releaseDevice(false);
      return SERIAL_NOT_A_TTY;
    }
    return failOpen(error, false);
  }
  // From here a fatal signal gives the line back; the flag counts as ours from before it is set,
  // as nobody else held it.
  holdForSignal(fd);
  exclusiveSet = 1;
  if (ioctl(fd, TIOCEXCL) != 0) {
    exclusiveSet = 0;
    if (!linesRefusalTolerated(errno)) return failOpen(errno, false);
  }

  termios wanted = savedSettings;
  makeRadioLine(&wanted);
  if (tcsetattr(fd, TCSANOW, &wanted) != 0) return failOpen(errno, true);
  termios taken;
  if (tcgetattr(fd, &taken) != 0) return failOpen(errno, true);
  if (!radioLineTaken(taken)) {
    char reason[SERIAL_ERROR_SIZE];
    std::snprintf(reason, sizeof reason, "the device refused %s", SERIAL_RADIO_LINE_TEXT);
    setSerialDeviceError(devicePath, reason);
    releaseDevice(true);
    return SERIAL_SETTINGS_FAILED;
  }
  askLowLatency(fd);
  tcflush(fd, TCIFLUSH);
  deviceGone = 0;
  return SERIAL_OPEN_OK;
}

static int16_t markGone(int error) {
  if (!deviceGone) {
    if (error == 0)
      setSerialDeviceError(devicePath, "the line hung up (device unplugged or closed)");
    else
      recordErrno(devicePath, error);
  }
  deviceGone = 1;
  return SERIAL_GONE;
}

// The device is non-blocking, so a read that finds nothing says so itself (EAGAIN): no poll is
// asked first. A hang-up is told by the read as well: the tty layer answers a line that hung up
// with end of file and a pseudo-terminal whose far end closed with EIO, before it would say
// "nothing now". A read that gives fewer bytes than asked has taken all the driver held.
static int16_t hostRead(uint8_t* buffer, int16_t max) {
  if (deviceFd < 0 || deviceGone) return SERIAL_GONE;
  if (max <= 0) return 0;
  int16_t total = 0;
  for (int round = 0; round < DRAIN_LIMIT && total < max; ++round) {
    const size_t wanted = static_cast<size_t>(max - total);
    ssize_t n = ::read(deviceFd, buffer + total, wanted);
    if (n > 0) {
      total = static_cast<int16_t>(total + n);
      if (static_cast<size_t>(n) < wanted) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // End of file on a tty is a hang-up; EIO is what an unplugged adapter or a closed
    // pseudo-terminal gives.
    int error = n == 0 ? 0 : errno;
    return total > 0 ? total : markGone(error);
  }
  return total;
}

// The bytes the device takes now, without waiting; *error is the errno of a write that failed
// (EIO for one that took nothing), 0 when the line only takes no more now. Async-signal-safe (the
// signal path uses it).
static int16_t writeWithoutWaiting(int fd, const uint8_t* bytes, int16_t count, int* error) {
  *error = 0;
  int16_t taken = 0;
  while (taken < count) {
    ssize_t n = ::write(fd, bytes + taken, static_cast<size_t>(count - taken));
    if (n > 0) {
      taken = static_cast<int16_t>(taken + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    *error = n == 0 ? EIO : errno;
    break;
  }
  return taken;
}

// All the bytes in one write() when the driver has room for them; what it did not take is for
// the caller to hand over again.
static int16_t hostWrite(const uint8_t* bytes, int16_t count) {
  if (deviceFd < 0 || deviceGone) return SERIAL_GONE;
  int error;
  const int16_t taken = writeWithoutWaiting(deviceFd, bytes, count, &error);
  // A failure after some bytes shows at the next write, after these bytes.
  if (taken == 0 && error != 0) return markGone(error);
  return taken;
}

static int16_t hostSetLines(uint8_t raise, uint8_t lower) {
  if (deviceFd < 0 || deviceGone) return -1;
  int on = 0, off = 0;
  if (raise & SERIAL_LINE_DTR) on |= TIOCM_DTR;
  if (raise & SERIAL_LINE_RTS) on |= TIOCM_RTS;
  if (lower & SERIAL_LINE_DTR) off |= TIOCM_DTR;
  if (lower & SERIAL_LINE_RTS) off |= TIOCM_RTS;
  if (on != 0 && ioctl(deviceFd, TIOCMBIS, &on) != 0) {
    if (!linesRefusalTolerated(errno)) {
      recordErrno(devicePath, errno);
      return -1;
    }
  }
  if (off != 0 && ioctl(deviceFd, TIOCMBIC, &off) != 0) {
    if (!linesRefusalTolerated(errno)) {
      recordErrno(devicePath, errno);
      return -1;
    }
  }
  return 0;
}

static bool hostIsOpen() {
  return deviceFd >= 0;
}
static int hostWatchFd() {
  return deviceGone ? -1 : deviceFd;
}
static uint64_t hostNextInput() {
  return 0;
}

// The driver sends what it holds; a signal ends the wait, and a line that went away has nothing
// more to send.
static void hostDrain() {
  if (deviceFd >= 0 && !deviceGone) tcdrain(deviceFd);
}

static bool hostLinePaced() {
  return true;
}

const SerialDeviceOps ttySerialDevice = {hostOpen,   hostRead,    hostWrite,     hostSetLines, hostClose,
                                         hostIsOpen, hostWatchFd, hostNextInput, hostDrain,    hostLinePaced};

int16_t ttySerialWriteFromSignal(const uint8_t* bytes, int16_t count) {
  const int fd = signalFd;
  if (fd < 0 || count < 0) return -1;
  int error;  // the line takes no more now, or went away: nothing may wait here either way
  return writeWithoutWaiting(fd, bytes, count, &error);
}

bool ttySerialOutputPending() {
  const int fd = signalFd;
  int queued = 0;
  return fd >= 0 && ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0;
}
