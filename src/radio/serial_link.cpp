// The serial link's routines on the caller's RadioLink: the opening and closing of the host device,
// the receive ring that the idle wait fills, and the byte operations with their time-outs.
#include "radio/serial_link.h"

#include <algorithm>
#include <cstdlib>

#include "core/program_state.h"
#include "platform/console.h"
#include "platform/host_devices.h"
#include "platform/pc_clock.h"
#include "platform/serial_device.h"
#include "platform/serial_trace.h"
#include "radio/radio_link.h"

static constexpr uint16_t MIDNIGHT_CORRECTION = 0xB0;  // the daily count's remainder at midnight
static constexpr int16_t CHUNK = 256;
static constexpr int TAKE_IN_ROUNDS = 32;  // 8 KiB per poll at most (a 9600-baud line brings about 1 KiB/s)

void writeModemControl(RadioLink& link, uint8_t value) {
  link.modemControl = value;
  uint8_t raise = 0, lower = 0;
  (value & MCR_DTR ? raise : lower) |= SERIAL_LINE_DTR;
  (value & MCR_RTS ? raise : lower) |= SERIAL_LINE_RTS;
  if (serialDeviceOps.isOpen()) serialDeviceOps.setLines(raise, lower);
}

bool linkLost(const RadioLink& link) {
  return link.lineGone;
}

// One byte on the wire, 11 bits (start bit, 8 data bits, 2 stop bits) at LINK_BAUD, in nanoseconds.
static constexpr uint64_t LINK_BYTE_NANOS = 11ull * 1000000000ull / LINK_BAUD;

// A take-in reads the device only when it may hold bytes: always where the device has no
// descriptor to watch (asking it costs no system call), otherwise when a wait saw it readable, an
// earlier read left bytes behind, or the rest of a reply under way is due. A read that finds
// nothing is so kept out of the receive loop's normal path.
static bool deviceMayHoldInput(const RadioLink& link) {
  if (serialDeviceOps.watchFd() < 0 || link.inputMayWait) return true;
  return link.restDueMicros != 0 && clockMicros() >= link.restDueMicros;
}

// After bytes of a reply whose length the frame told came in, the rest is under way: the next
// wait watches the clock, not the line, until all but the rest's last byte are due, so the rest
// comes in with one wake-up and one read instead of one of each per byte; the last byte is then
// waited for on the line, and is taken the moment it arrives. A read the line woke came as a byte
// ended, so the wait runs to the middle of the last byte; one the clock woke may have come while
// a byte was on its way, so it runs to that byte's end. A rest that is late is waited for on the
// line as well. Nothing is planned for a device without a descriptor, nor for one whose bytes do not
// come at the line's pace (a network port: a wait on the clock there would only hold back what came,
// and the server's bunching of bytes awaits acknowledgements that a read makes at once).
static void planNextWait(RadioLink& link, int16_t brought, bool lineWoke) {
  const int fd = serialDeviceOps.watchFd();
  if (fd < 0) return;
  const int16_t rest = static_cast<int16_t>(link.replyLength - link.replyTaken);
  if (brought > 0 && rest > 1 && serialDeviceOps.linePaced()) {
    const uint64_t nanos =
        static_cast<uint64_t>(rest - 1) * LINK_BYTE_NANOS + (lineWoke ? LINK_BYTE_NANOS / 2 : 0);
    link.restDueMicros = clockMicros() + nanos / 1000;
    setIdleWatchFd(-1);
    requestWakeAtMicros(link.restDueMicros);
    return;
  }
  link.restDueMicros = 0;
  setIdleWatchFd(fd);
}

// The wait for an answer of `length` bytes planned from the send it answers: a radio that answers at
// once has sent all but its last byte by the middle of that byte, counted from the send's bytes on
// the wire. So the whole answer comes with two wake-ups, one on the clock and one on the line. A
// radio found to answer later is waited for on the line from then on.
static void planAnswerFromSend(RadioLink& link, int16_t length) {
  const int fd = serialDeviceOps.watchFd();
  if (fd < 0 || link.answersLate || length < 2 || link.replyTaken > 0 || link.sentAtMicros == 0 ||
      !serialDeviceOps.linePaced())
    return;
  const uint64_t bytes = static_cast<uint64_t>(link.sentLength + length - 1);
  link.restDueMicros = link.sentAtMicros + (bytes * LINK_BYTE_NANOS + LINK_BYTE_NANOS / 2) / 1000;
  link.waitFromSend = true;
  setIdleWatchFd(-1);
  requestWakeAtMicros(link.restDueMicros);
}

// Move what the device has received into the ring, as the receive interrupt would have done as the
// bytes came in. Bytes that find the ring full are dropped. When nothing is waiting, the next idle
// wait is asked to end when the line expects its next byte.
static void takeInReceived(RadioLink& link) {
  ReceiveRing& receiveRing = link.receiveRing;
  if (!serialDeviceOps.isOpen() || !deviceMayHoldInput(link)) return;
  const bool fromSend = link.waitFromSend;
  const bool lineWoke = link.restDueMicros == 0;
  link.inputMayWait = false;
  link.restDueMicros = 0;
  link.waitFromSend = false;
  uint8_t chunk[CHUNK];
  int16_t brought = 0;
  for (int round = 0; round < TAKE_IN_ROUNDS; ++round) {
    int16_t n = serialDeviceOps.read(chunk, CHUNK);
    if (n == SERIAL_GONE) {
      link.lineGone = true;
      setIdleWatchFd(-1);  // a device that hung up must not keep waking the idle wait
      return;
    }
    if (n <= 0) break;
    brought = static_cast<int16_t>(brought + n);
    if (receiveRing.buffer != nullptr) {
      for (int16_t i = 0; i < n; ++i) {
        if (receiveRing.count >= receiveRing.size) break;
        receiveRing.buffer[receiveRing.writeIndex & receiveRing.mask] = chunk[i];
        ++receiveRing.writeIndex;
        ++receiveRing.count;
      }
    }
    if (n < CHUNK) break;  // a read that gives fewer bytes than asked has taken all the device held
    if (round == TAKE_IN_ROUNDS - 1) link.inputMayWait = true;  // more may wait: the next take-in reads
  }
  link.replyTaken = static_cast<int16_t>(std::min<int>(link.replyLength, link.replyTaken + brought));
  if (fromSend && brought == 0) link.answersLate = true;
  planNextWait(link, brought, lineWoke);
  if (receiveRing.count == 0) {
    uint64_t due = serialDeviceOps.nextInputMillis();
    if (due > clockMillis()) requestWakeAt(due);  // a time already past would only make the wait spin
  }
}

// The idle wait's drain: what the line brought, into the ring of the link it was set for. A wait
// that ended before the rest of a reply was due asks for that moment again.
static void takeInReceivedFor(void* context, int16_t report) {
  RadioLink& link = *static_cast<RadioLink*>(context);
  if (report == IDLE_WATCH_READY || report == IDLE_WATCH_UNTOLD) link.inputMayWait = true;
  if (link.restDueMicros != 0 && !link.inputMayWait && clockMicros() < link.restDueMicros) {
    requestWakeAtMicros(link.restDueMicros);
    return;
  }
  takeInReceived(link);
}

void linkExpectReply(RadioLink& link, int16_t length) {
  link.replyLength = length;
  planAnswerFromSend(link, length);
}

int16_t openLink(RadioLink& link, const char* devicePath) {
  preparePort(link, devicePath);
  link.linkParams.baudRate = LINK_BAUD;
  link.linkParams.ringSize = RING_SIZE;
  link.linkParams.lineControl = LINE_CONTROL_8N2;
  return openPort(link, &link.linkParams) != 0 ? 1 : 0;
}

int16_t preparePort(RadioLink& link, const char* devicePath) {
  clearSerialDeviceError();
  // The port is initialised to 9600 baud, no parity, 2 stop bits, 8 data bits.
  if (serialDeviceOps.open(devicePath) != SERIAL_OPEN_OK) return -3;
  // A byte already waiting is taken and dropped; one the device reports but cannot give is -2.
  int16_t result = 0;
  uint8_t scratch;
  if (serialDeviceOps.read(&scratch, 1) == SERIAL_GONE) result = -2;
  writeModemControl(link, MCR_RTS);  // DTR off, RTS on until the port is opened
  waitTick();
  return result;
}

int16_t openPort(RadioLink& link, const LinkParams* params) {
  ReceiveRing& receiveRing = link.receiveRing;
  link.linkOps = LinkOps{sendByte, receiveByte, bytesAvailable, closeLink, sendByteRun};
  receiveRing.size = params->ringSize;
  receiveRing.mask = static_cast<uint16_t>(params->ringSize - 1);
  receiveRing.readIndex = receiveRing.writeIndex = receiveRing.count = 0;
  link.txTimeout = TX_READY_TIMEOUT;
  if (!serialDeviceOps.isOpen()) return -2;  // the port has no device
  writeModemControl(link, 0);
  setBaudRate(link, params->baudRate);  // 8 data bits, no parity, 2 stop bits were set with the device
  std::free(receiveRing.buffer);
  receiveRing.buffer = static_cast<uint8_t*>(std::malloc(receiveRing.size));
  if (receiveRing.buffer == nullptr) return -1;
  writeModemControl(link, MCR_OPEN);
  link.lineGone = false;
  link.inputMayWait = false;
  link.replyLength = link.replyTaken = 0;
  link.restDueMicros = 0;
  link.sentAtMicros = 0;
  link.waitFromSend = link.answersLate = false;
  setIdleWatchFd(serialDeviceOps.watchFd());
  setIdleDrain(takeInReceivedFor, &link);
  waitTick();
  return 0;
}

// The lines as the closed link leaves them (DTR on, RTS off), the ring freed and the device given
// back; true when the device was open.
static bool releaseLink(RadioLink& link) {
  ReceiveRing& receiveRing = link.receiveRing;
  setIdleWatchFd(-1);
  setIdleDrain(nullptr, nullptr);
  bool wasOpen = serialDeviceOps.isOpen();
  if (wasOpen) writeModemControl(link, static_cast<uint8_t>(link.modemControl & ~MCR_OUT2));
  std::free(receiveRing.buffer);
  receiveRing.buffer = nullptr;
  receiveRing.readIndex = receiveRing.writeIndex = receiveRing.count = 0;
  link.restDueMicros = 0;
  if (wasOpen) serialDeviceOps.close();
  return wasOpen;
}

void closeLink(RadioLink& link) {
  if (releaseLink(link)) waitTick();
}

// A verb's process ends right after its link is closed: what it sent is made sure to be out of
// the device (the last bytes never lost to the settings given back), and the closing tick, which
// would only keep the process, is not waited for.
void closeLinkDrained(RadioLink& link) {
  if (serialDeviceOps.isOpen()) serialDeviceOps.drain();
  releaseLink(link);
}

void setBaudRate(RadioLink& link, uint32_t rate) {
  if (rate == 0) rate = link.lastBaudRate;
  if (rate == 0) return;
  link.lastBaudRate = rate;
  // The device was set to the radio's fixed rate when it was opened; nothing else to program.
}

int16_t sendByte(RadioLink& link, uint8_t byte) {
  return sendByteRun(link, &byte, 1);
}

// The transmit time-out runs from the moment the line took the bytes before, as it does for a
// byte after byte of sendByte.
int16_t sendByteRun(RadioLink& link, const uint8_t* bytes, int16_t count) {
  uint32_t start = biosDailyTicks();
  int16_t sent = 0;
  while (sent < count) {
    int16_t taken = serialDeviceOps.isOpen()
                        ? serialDeviceOps.write(bytes + sent, static_cast<int16_t>(count - sent))
                        : SERIAL_GONE;
    if (taken == SERIAL_GONE) return -1;
    if (taken > 0) {
      sent = static_cast<int16_t>(sent + taken);
      start = biosDailyTicks();
      if (sent == count) {
        link.sentAtMicros = clockMicros();
        link.sentLength = count;
      }
      continue;
    }
    uint32_t now = biosDailyTicks();
    uint16_t elapsed = static_cast<uint16_t>(now - start);
    if (now < start) elapsed = static_cast<uint16_t>(elapsed + MIDNIGHT_CORRECTION);
    if (elapsed >= link.txTimeout) {
      serialTraceEvent("time-out", "the line took no byte for %u ticks", link.txTimeout);
      return -1;
    }
    platformIdle();
  }
  return 0;
}

int16_t receiveByte(RadioLink& link) {
  ReceiveRing& receiveRing = link.receiveRing;
  if (receiveRing.count == 0) takeInReceived(link);
  if (receiveRing.count == 0 || receiveRing.buffer == nullptr) return -1;
  uint8_t byte = receiveRing.buffer[receiveRing.readIndex & receiveRing.mask];
  ++receiveRing.readIndex;
  --receiveRing.count;
  return byte;
}

int16_t bytesAvailable(RadioLink& link) {
  takeInReceived(link);
  return static_cast<int16_t>(link.receiveRing.count);
}

// A new frame's answer is counted from here; the line is watched for its first byte.
void resetReceiveRing(RadioLink& link) {
  takeInReceived(link);
  link.receiveRing.readIndex = link.receiveRing.writeIndex = link.receiveRing.count = 0;
  link.replyLength = link.replyTaken = 0;
  link.waitFromSend = false;
  if (link.restDueMicros != 0) planNextWait(link, 0, true);
}

int16_t biosReceive(uint8_t* buffer, int16_t count) {
  tickCount = 0;
  int16_t stored = 0;
  while (stored < count) {
    uint8_t byte;
    int16_t n = serialDeviceOps.isOpen() ? serialDeviceOps.read(&byte, 1) : SERIAL_GONE;
    if (n == 1) {
      tickCount = 0;
      buffer[stored++] = byte;
      continue;
    }
    if (tickCount > BIOS_RX_TIMEOUT) {
      serialTraceEvent("time-out", "the waiting byte did not come while the port was prepared");
      return 1;
    }
    uint64_t due = serialDeviceOps.nextInputMillis();
    if (due > clockMillis()) requestWakeAt(due);  // a time already past would only make the wait spin
    platformIdle();
  }
  return 0;
}
