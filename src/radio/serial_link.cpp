#include "radio/serial_link.h"

#include <cstdlib>

#include "core/program_state.h"
#include "core/settings.h"
#include "platform/console.h"
#include "platform/host_devices.h"
#include "platform/pc_clock.h"
#include "platform/serial_device.h"
#include "platform/serial_trace.h"
#include "screen/speaker_cursor.h"

LinkParams linkParams = {LINK_BAUD, RING_SIZE, LINE_CONTROL_8N2};
ReceiveRing receiveRing = {nullptr, RING_SIZE, RING_SIZE - 1, 0, 0, 0};
LinkOps linkOps = {sendByte, receiveByte, bytesAvailable, closeLink, sendByteRun};
uint8_t modemControl = 0;
uint32_t lastBaudRate = 0;

static uint16_t txTimeout = TX_READY_TIMEOUT;
static constexpr uint16_t MIDNIGHT_CORRECTION = 0xB0;  // the daily count's remainder at midnight
static constexpr int16_t CHUNK = 256;
static constexpr int TAKE_IN_ROUNDS = 32;  // 8 KiB per poll at most (a 9600-baud line brings about 1 KiB/s)

void writeModemControl(uint8_t value) {
  modemControl = value;
  uint8_t raise = 0, lower = 0;
  (value & MCR_DTR ? raise : lower) |= SERIAL_LINE_DTR;
  (value & MCR_RTS ? raise : lower) |= SERIAL_LINE_RTS;
  if (serialDeviceOps.isOpen()) serialDeviceOps.setLines(raise, lower);
}

// Move what the device has received into the ring, as the receive interrupt would have done as the
// bytes came in. Bytes that find the ring full are dropped. When nothing is waiting, the next idle
// wait is asked to end when the line expects its next byte.
static bool lineGone = false;  // the device hung up or vanished since the link was opened

bool linkLost() {
  return lineGone;
}

static void takeInReceived() {
  if (!serialDeviceOps.isOpen()) return;
  uint8_t chunk[CHUNK];
  for (int round = 0; round < TAKE_IN_ROUNDS; ++round) {
    int16_t n = serialDeviceOps.read(chunk, CHUNK);
    if (n == SERIAL_GONE) {
      lineGone = true;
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

int16_t openLink() {
  preparePort();
  linkParams.baudRate = LINK_BAUD;
  linkParams.ringSize = RING_SIZE;
  linkParams.lineControl = LINE_CONTROL_8N2;
  return openPort(&linkParams) != 0 ? 1 : 0;
}

const char* linkDevicePath() {
  return comDevicePath[comPort == 1 ? 1 : 0].c_str();
}

int16_t preparePort() {
  clearSerialDeviceError();
  const char* path = linkDevicePath();
  // The port is initialised to 9600 baud, no parity, 2 stop bits, 8 data bits.
  if (serialDeviceOps.open(path) != SERIAL_OPEN_OK) return -3;
  // A byte already waiting is taken and dropped; one the device reports but cannot give is -2.
  int16_t result = 0;
  uint8_t scratch;
  if (serialDeviceOps.read(&scratch, 1) == SERIAL_GONE) result = -2;
  writeModemControl(MCR_RTS);  // DTR off, RTS on until the port is opened
  waitTick();
  return result;
}

int16_t openPort(const LinkParams* params) {
  linkOps = LinkOps{sendByte, receiveByte, bytesAvailable, closeLink, sendByteRun};
  receiveRing.size = params->ringSize;
  receiveRing.mask = static_cast<uint16_t>(params->ringSize - 1);
  receiveRing.readIndex = receiveRing.writeIndex = receiveRing.count = 0;
  txTimeout = TX_READY_TIMEOUT;
  if (!serialDeviceOps.isOpen()) return -2;  // the port has no device
  writeModemControl(0);
  setBaudRate(params->baudRate);  // 8 data bits, no parity, 2 stop bits were set with the device
  std::free(receiveRing.buffer);
  receiveRing.buffer = static_cast<uint8_t*>(std::malloc(receiveRing.size));
  if (receiveRing.buffer == nullptr) return -1;
  writeModemControl(MCR_OPEN);
  lineGone = false;
  setIdleWatchFd(serialDeviceOps.watchFd());
  setIdleDrain(takeInReceived);
  waitTick();
  return 0;
}

void closeLink() {
  setIdleWatchFd(-1);
  setIdleDrain(nullptr);
  bool wasOpen = serialDeviceOps.isOpen();
  if (wasOpen) writeModemControl(static_cast<uint8_t>(modemControl & ~MCR_OUT2));
  std::free(receiveRing.buffer);
  receiveRing.buffer = nullptr;
  receiveRing.readIndex = receiveRing.writeIndex = receiveRing.count = 0;
  if (wasOpen) {
    serialDeviceOps.close();
    waitTick();
  }
}

void setBaudRate(uint32_t rate) {
  if (rate == 0) rate = lastBaudRate;
  if (rate == 0) return;
  lastBaudRate = rate;
  // The device was set to the radio's fixed rate when it was opened; nothing else to program.
}

int16_t sendByte(uint8_t byte) {
  return sendByteRun(&byte, 1);
}

// The transmit time-out runs from the moment the line took the bytes before, as it does for a
// byte after byte of sendByte.
int16_t sendByteRun(const uint8_t* bytes, int16_t count) {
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
    if (elapsed >= txTimeout) {
      serialTraceEvent("time-out", "the line took no byte for %u ticks", txTimeout);
      return -1;
    }
    platformIdle();
  }
  return 0;
}

int16_t receiveByte() {
  if (receiveRing.count == 0) takeInReceived();
  if (receiveRing.count == 0 || receiveRing.buffer == nullptr) return -1;
  uint8_t byte = receiveRing.buffer[receiveRing.readIndex & receiveRing.mask];
  ++receiveRing.readIndex;
  --receiveRing.count;
  return byte;
}

int16_t bytesAvailable() {
  takeInReceived();
  return static_cast<int16_t>(receiveRing.count);
}

void resetReceiveRing() {
  takeInReceived();
  receiveRing.readIndex = receiveRing.writeIndex = receiveRing.count = 0;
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
