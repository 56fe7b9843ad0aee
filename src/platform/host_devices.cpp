// The host devices behind the PC's ports: the paths of COM1, COM2 and LPT1, and the serial device
// in use, a tty or a port on another machine as the path's form says, traced, with the exit frame
// that a fatal signal sends to it.
#include "platform/host_devices.h"

#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/fatal_signal.h"
#include "platform/net_serial.h"
#include "platform/serial_trace.h"

std::string comDevicePath[2] = {"/dev/ttyS0", "/dev/ttyS1"};
std::string printerTarget = "ZEP71R.PRN";

// A port on another machine cannot be looked at without connecting: a well-formed one counts as there.
bool hostDeviceExists(const std::string& path) {
  if (netPortIsNetwork(path.c_str())) return netPortParse(path.c_str(), nullptr, nullptr) > NET_PORT_NONE;
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

// --- the device in use: a tty, or a port on another machine; traced while a trace is open ---

static const SerialDeviceOps* openBackend = &ttySerialDevice;  // the backend of the last opening
static char openPath[200] = "";                                // the port of the last opening
static bool goneTraced = false;                                // its end is in the trace already

static void traceGone() {
  if (!goneTraced && openBackend->isOpen()) serialTraceEvent("gone", "%s", serialDeviceError);
  goneTraced = true;
}

static void deviceClose() {
  if (openBackend->isOpen()) serialTraceEvent("close", "%s", openPath);
  openBackend->close();
}

// The port's form chooses the backend; the other operations go to it until the next opening.
static int16_t deviceOpen(const char* path) {
  deviceClose();
  std::snprintf(openPath, sizeof openPath, "%s", path ? path : "");
  int16_t kind = netPortParse(openPath, nullptr, nullptr);
  openBackend = kind == NET_PORT_NONE ? &ttySerialDevice : &netSerialDevice;
  goneTraced = false;
  serialTraceEvent("open", "%s %s", openPath,
                   kind == NET_PORT_TCP ? "(raw TCP: the line's settings and DTR/RTS are the server's)"
                                        : SERIAL_RADIO_LINE_TEXT);
  int16_t result = openBackend->open(openPath);
  if (result == SERIAL_OPEN_OK) {
    serialTraceEvent("opened", "%s", openPath);
    if (openBackend == &ttySerialDevice && ttySerialLatencyNote[0] != '\0')
      serialTraceEvent("latency", "%s", ttySerialLatencyNote);
  } else
    serialTraceEvent("failed", "%s", serialDeviceError);
  return result;
}

static int16_t deviceRead(uint8_t* buffer, int16_t max) {
  int16_t n = openBackend->read(buffer, max);
  if (n > 0) serialTraceBytes(TRACE_RECEIVED, buffer, n);
  if (n == SERIAL_GONE) traceGone();
  return n;
}

static int16_t deviceWrite(const uint8_t* bytes, int16_t count) {
  int16_t n = openBackend->write(bytes, count);
  if (n > 0) serialTraceBytes(TRACE_SENT, bytes, n);
  if (n == SERIAL_GONE) traceGone();
  return n;
}

static int16_t deviceSetLines(uint8_t raise, uint8_t lower) {
  auto state = [&](uint8_t line) { return raise & line ? "on" : lower & line ? "off" : "unchanged"; };
  serialTraceEvent("lines", "DTR %s, RTS %s", state(SERIAL_LINE_DTR), state(SERIAL_LINE_RTS));
  int16_t result = openBackend->setLines(raise, lower);
  if (result != 0) serialTraceEvent("lines", "refused: %s", serialDeviceError);
  return result;
}

static bool deviceIsOpen() {
  return openBackend->isOpen();
}
static int deviceWatchFd() {
  return openBackend->watchFd();
}
static uint64_t deviceNextInput() {
  return openBackend->nextInputMillis();
}
static void deviceDrain() {
  openBackend->drain();
}
static bool deviceLinePaced() {
  return openBackend->linePaced();
}

static const SerialDeviceOps HOST_DEVICE = {deviceOpen,  deviceRead,     deviceWrite,   deviceSetLines,
                                            deviceClose, deviceIsOpen,   deviceWatchFd, deviceNextInput,
                                            deviceDrain, deviceLinePaced};

SerialDeviceOps serialDeviceOps = HOST_DEVICE;

void useHostSerialDevice() {
  serialDeviceOps = HOST_DEVICE;
}

int16_t serialDeviceWriteFromSignal(const uint8_t* bytes, int16_t count) {
  if (openBackend == &netSerialDevice) return netSerialWriteFromSignal(bytes, count);
  return ttySerialWriteFromSignal(bytes, count);
}

// The exit frame: set as the radio's release step, so the fatal-signal handler sends it before
// the device's own step gives the line its settings back.
static uint8_t exitFrame[SERIAL_EXIT_FRAME_SIZE];
static volatile sig_atomic_t exitFrameLength = 0;
static constexpr int EXIT_FRAME_WAITS = 40;  // 5 ms each: how long the frame may take to leave

void serialDeviceArmExitFrame(const uint8_t* bytes, int16_t count) {
  setFatalRelease(FATAL_RELEASE_RADIO, nullptr);
  exitFrameLength = 0;
  if (count <= 0 || count > SERIAL_EXIT_FRAME_SIZE) return;
  std::memcpy(exitFrame, bytes, static_cast<size_t>(count));
  exitFrameLength = count;
  setFatalRelease(FATAL_RELEASE_RADIO, serialDeviceWriteExitFrame);
}

int16_t serialDeviceExitFrame(uint8_t* out) {
  int16_t count = static_cast<int16_t>(exitFrameLength);
  std::memcpy(out, exitFrame, static_cast<size_t>(count));
  return count;
}

// The armed frame's count bytes to the device, waiting a little while it takes no more: the bytes
// taken (-1 none: no device open).
static int16_t sendExitFrame(int16_t count) {
  const timespec pause = {0, 5 * 1000 * 1000};
  int16_t done = 0;
  for (int wait = 0; wait < EXIT_FRAME_WAITS; ++wait) {
    if (done < count) {
      int16_t n = serialDeviceWriteFromSignal(exitFrame + done, static_cast<int16_t>(count - done));
      if (n < 0) return done > 0 ? done : -1;
      done = static_cast<int16_t>(done + n);
      if (done < count) {
        nanosleep(&pause, nullptr);
        continue;
      }
    }
    // Written: on a tty, let it leave the driver before the device's step changes the line's
    // settings (a socket's bytes go on after the program has ended).
    if (openBackend == &netSerialDevice || !ttySerialOutputPending()) return done;
    nanosleep(&pause, nullptr);
  }
  return done;
}

void serialDeviceWriteExitFrame() {
  const int16_t count = static_cast<int16_t>(exitFrameLength);
  exitFrameLength = 0;
  if (count <= 0) return;
  const int16_t sent = sendExitFrame(count);
  if (sent > 0) serialTraceSignalFrame(exitFrame, sent);
}
