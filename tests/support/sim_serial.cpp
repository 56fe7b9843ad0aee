#include "sim_serial.h"

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host_devices.h"
#include "platform/pc_clock.h"
#include "platform/serial_device.h"
#include "realtime_console.h"

SimSerialLine simLine;

// Keeps the caller's pointer, not a copy, because vanish still needs the path long after the open.
static const char* openedPath = "";
static int arrivalFd = -1;  // on the host's clock: readable when the radio's next byte is due

// The cable is cut: what the radio sends is lost on the way, and so is what the PC sends.
static bool lineCut() {
  // Counts the bytes the program has read, not those it sent; 0 cuts from the start and a negative
  // value never cuts.
  return simLine.cutAfterBytes >= 0 && simLine.delivered >= static_cast<uint32_t>(simLine.cutAfterBytes);
}

// The arrival descriptor set to the radio's next byte (disarmed when none is due or the cable is
// cut); setting it also takes back a readiness that was already reported.
static void armArrival() {
  if (arrivalFd < 0) return;
  itimerspec when{};
  int64_t due = simNextDueMicros(simLine.radio);
  if (due >= 0 && !lineCut()) {
    if (due < 1) due = 1;  // zero would disarm it
    // 2500000 microseconds become 2 s and 500000000 ns.
    when.it_value.tv_sec = static_cast<time_t>(due / 1000000);
    when.it_value.tv_nsec = static_cast<long>(due % 1000000) * 1000;
  }
  // due is a moment, not a duration, hence the absolute flag; a moment already past makes the
  // descriptor readable at once.
  timerfd_settime(arrivalFd, TFD_TIMER_ABSTIME, &when, nullptr);
}

int64_t simLineMicros() {
  return virtualClockActive() ? static_cast<int64_t>(clockMillis()) * 1000 : realTimeMicros();
}

static void vanish() {
  // The error is set once per loss; gone is cleared by the next successful open.
  if (!simLine.gone) setSerialDeviceError(openedPath, std::strerror(EIO));
  simLine.gone = 1;
}

static int16_t lineOpen(const char* path) {
  openedPath = path;
  simLine.openTriedAt = clockMillis();
  if (simLine.missing) {
    setSerialDeviceError(path, std::strerror(ENOENT));
    return SERIAL_NO_DEVICE;
  }
  simLine.isOpen = 1;
  simLine.gone = 0;
  simLine.opens++;
  // The timer runs on the same clock as realTimeMicros, so due times need no conversion.
  if (!virtualClockActive() && arrivalFd < 0) arrivalFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
  armArrival();
  return SERIAL_OPEN_OK;
}

static int16_t lineRead(uint8_t* buffer, int16_t max) {
  if (!simLine.isOpen || simLine.gone) return SERIAL_GONE;
  int limit = max;
  // A cut cable reads as silence, whereas an unplugged device reads as SERIAL_GONE.
  if (lineCut()) return 0;
  // With a cut after 10 bytes and 7 delivered, at most 3 more are read, so the cut can fall inside
  // a frame.
  if (simLine.cutAfterBytes >= 0 && simLine.cutAfterBytes - static_cast<int64_t>(simLine.delivered) < limit)
    limit = static_cast<int>(simLine.cutAfterBytes - static_cast<int64_t>(simLine.delivered));
  if (simLine.unplugAfterBytes >= 0) {
    int64_t left = static_cast<int64_t>(simLine.unplugAfterBytes) - simLine.delivered;
    if (left <= 0) {
      vanish();
      return SERIAL_GONE;
    }
    // The bytes before the unplugging are still handed over; the read after them reports the loss.
    if (left < limit) limit = static_cast<int>(left);
  }
  int n = simPoll(simLine.radio, simLineMicros(), buffer, limit);
  simLine.delivered += static_cast<uint32_t>(n);
  armArrival();
  return static_cast<int16_t>(n);
}

static int16_t lineWrite(const uint8_t* bytes, int16_t count) {
  if (!simLine.isOpen || simLine.gone) return SERIAL_GONE;
  for (int16_t i = 0; i < count; ++i) {
    // Called before the cut is checked, so the hook also sees bytes that are then lost.
    if (simLine.onSend) simLine.onSend(bytes[i]);
    if (lineCut()) continue;
    int64_t now = simLineMicros();
    int64_t arrival = now;
    if (simLine.wirePaced) {
      // The wire carries one byte at a time: two written together on an idle wire arrive after one
      // and two SIM_BYTE_MICROS. After a pause the count starts from now.
      int64_t start = simLine.txFreeMicros > now ? simLine.txFreeMicros : now;
      arrival = start + SIM_BYTE_MICROS;
      simLine.txFreeMicros = arrival;
    }
    simFeed(simLine.radio, bytes[i], arrival);
  }
  armArrival();
  return count;
}

static int16_t lineSetLines(uint8_t raise, uint8_t lower) {
  if (!simLine.isOpen || simLine.gone) return -1;
  simLine.lines = static_cast<uint8_t>((simLine.lines | raise) & ~lower);
  // Once the log is full the lines still change but are no longer recorded.
  if (simLine.lineLogCount < SIM_LINE_LOG_SIZE) simLine.lineLog[simLine.lineLogCount++] = simLine.lines;
  return 0;
}

static void lineClose() {
  if (simLine.isOpen) {
    simLine.closes++;
    simLine.closedAt = clockMillis();
  }
  simLine.isOpen = 0;
  if (arrivalFd >= 0) close(arrivalFd);
  arrivalFd = -1;
}

static bool lineIsOpen() {
  return simLine.isOpen != 0;
}
static int lineWatchFd() {
  return simLine.gone ? -1 : arrivalFd;
}

static uint64_t lineNextInput() {
  if (!simLine.isOpen || simLine.gone || lineCut()) return 0;
  int64_t due = simNextDueMicros(simLine.radio);
  if (due < 0) return 0;
  // Rounded up, since at the millisecond before the byte a read would find nothing: 1500 gives 2.
  return static_cast<uint64_t>((due + 999) / 1000);
}

// As tcdrain: until the PC's bytes have crossed the wire (wire-paced only; otherwise the radio has
// them as they are written). The virtual clock is moved on as the wait would have taken it.
static void lineDrain() {
  simLine.drains++;
  if (!simLine.isOpen || simLine.gone || !simLine.wirePaced) return;
  const int64_t left = simLine.txFreeMicros - simLineMicros();
  if (left <= 0) return;
  if (virtualClockActive()) {
    advanceVirtualClock(static_cast<uint64_t>((left + 999) / 1000));
    return;
  }
  timespec pause{static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
  nanosleep(&pause, nullptr);
}

void installSimSerial(EmulatedRadio* radio) {
  std::memset(&simLine, 0, sizeof simLine);
  simLine.radio = radio;
  simLine.unplugAfterBytes = -1;
  simLine.cutAfterBytes = -1;
  serialDeviceOps =
      SerialDeviceOps{lineOpen,   lineRead,    lineWrite,     lineSetLines, lineClose,
                      lineIsOpen, lineWatchFd, lineNextInput, lineDrain,    [] { return true; }};
}
