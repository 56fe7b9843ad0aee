// The serial link's routines on the caller's RadioLink: the opening and closing of the host device,
// the receive ring that the idle wait fills, and the byte operations with their time-outs.
#include "radio/serial_link.h"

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

// Move what the device has received into the ring, as the receive interrupt would have done as the
// bytes came in. Bytes that find the ring full are dropped. When nothing is waiting, the next idle
// wait is asked to end when the line expects its next byte.
static void takeInReceived(RadioLink& link) {
  ReceiveRing& receiveRing = link.receiveRing;
  if (!serialDeviceOps.isOpen()) return;
  uint8_t chunk[CHUNK];
  for (int round = 0; round < TAKE_IN_ROUNDS; ++round) {
    int16_t n = serialDeviceOps.read(chunk, CHUNK);
    if (n == SERIAL_GONE) {
      link.lineGone = true;
      setIdleWatchFd(-1);  // a device that hung up must not keep waking the idle wait
      break;
    }
    if (n <= 0) break;
    if (receiveRing.buffer != nullptr) {
      for (int16_t i = 0; i < n; ++i) {
        if (receiveRing.count >= receiveRing.size) break;
        receiveRing.buffer[receiveRing.writeIndex & receiveRing.mask] = chunk[i];
        ++receiveRing.writeIndex;
        ++receiveRing.count;
      }
    }
    if (n < CHUNK) break;
  }
  if (receiveRing.count == 0) {
    uint64_t due = serialDeviceOps.nextInputMillis();
    if (due > clockMillis()) requestWakeAt(due);  // a time already past would only make the wait spin
  }
}

// The idle wait's drain: what the line brought, into the ring of the link it was set for.
static void takeInReceivedFor(void* link) {
  takeInReceived(*static_cast<RadioLink*>(link));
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
  setIdleWatchFd(serialDeviceOps.watchFd());
  setIdleDrain(takeInReceivedFor, &link);
  waitTick();
  return 0;
}

void closeLink(RadioLink& link) {
  ReceiveRing& receiveRing = link.receiveRing;
  setIdleWatchFd(-1);
  setIdleDrain(nullptr, nullptr);
  bool wasOpen = serialDeviceOps.isOpen();
  if (wasOpen) writeModemControl(link, static_cast<uint8_t>(link.modemControl & ~MCR_OUT2));
  std::free(receiveRing.buffer);
  receiveRing.buffer = nullptr;
  receiveRing.readIndex = receiveRing.writeIndex = receiveRing.count = 0;
  if (wasOpen) {
    serialDeviceOps.close();
    waitTick();
  }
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

void resetReceiveRing(RadioLink& link) {
  takeInReceived(link);
  link.receiveRing.readIndex = link.receiveRing.writeIndex = link.receiveRing.count = 0;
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
