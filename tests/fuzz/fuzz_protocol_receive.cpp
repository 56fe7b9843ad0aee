// Fuzz target for the receive side of the protocol: one frame or model check runs against a peer on
// the serial line whose answers are the fuzz bytes. Byte 0 picks the operation (and a block read's
// address), byte 1 how the line misbehaves, bytes 2-9 the edit data's identification; the rest is
// a list of answers, each a control byte (its length and timing) and that many bytes, the n-th
// sent once the PC has sent its n-th byte. The virtual clock of the headless console ends every
// time-out, so a run must always end, within a bounded time, with a result the operation may give;
// the PC must never send more than its frame, and a block read must never write outside its 8
// bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "app/entry_points.h"
#include "app/program.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "platform/bios_keyboard.h"
#include "platform/equipment.h"
#include "platform/headless_console.h"
#include "platform/host_devices.h"
#include "platform/pc_clock.h"
#include "platform/serial_device.h"
#include "radio/model_prompt.h"
#include "radio/protocol.h"
#include "radio/radio_link.h"
#include "radio/serial_link.h"
#include "screen/screen_buffers.h"

// The link the tests open, send and receive on.
static RadioLink radioLink;

static void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_protocol_receive: %s\n", what);
  std::abort();
}

// ---------------------------------------------------------------------------------------------
// The peer: answers scheduled by the number of bytes the PC has sent.

namespace {
struct Answer {
  const uint8_t* bytes;
  size_t length;
  uint64_t delayMillis;  // from the PC's byte to the first byte of the answer
  uint64_t gapMillis;    // between the answer's bytes
};
struct Due {
  uint8_t byte;
  uint64_t at;
};
enum LineFault : uint8_t { FAULT_NONE = 0, FAULT_GONE = 1, FAULT_BUSY = 2, FAULT_NO_DEVICE = 3 };
}  // namespace

static std::vector<Answer> answers;
static std::deque<Due> pending;
static std::vector<uint8_t> sent;  // every byte the PC sent
static bool lineOpen = false;
static LineFault fault = FAULT_NONE;
static size_t faultAfter = 0;  // the fault begins once the PC has sent this many bytes

static bool faulty(LineFault kind) {
  return fault == kind && sent.size() >= faultAfter;
}

static int16_t peerOpen(const char*) {
  if (fault == FAULT_NO_DEVICE) return SERIAL_NO_DEVICE;
  lineOpen = true;
  return SERIAL_OPEN_OK;
}

static int16_t peerRead(uint8_t* buffer, int16_t max) {
  if (!lineOpen || faulty(FAULT_GONE)) return SERIAL_GONE;
  int16_t n = 0;
  const uint64_t now = clockMillis();
  while (n < max && !pending.empty() && pending.front().at <= now) {
    buffer[n++] = pending.front().byte;
    pending.pop_front();
  }
  return n;
}

static int16_t peerWriteByte(uint8_t byte) {
  if (!lineOpen || faulty(FAULT_GONE)) return SERIAL_GONE;
  if (faulty(FAULT_BUSY)) return 0;
  sent.push_back(byte);
  if (sent.size() <= answers.size()) {
    const Answer& a = answers[sent.size() - 1];
    uint64_t at = clockMillis() + a.delayMillis;
    // An answer joins the bytes still due; it never arrives before them.
    if (!pending.empty() && pending.back().at > at) at = pending.back().at;
    for (size_t i = 0; i < a.length; ++i, at += a.gapMillis) pending.push_back(Due{a.bytes[i], at});
  }
  return 1;
}

// A run of bytes is taken byte by byte, each meeting its own faults.
static int16_t peerWrite(const uint8_t* bytes, int16_t count) {
  int16_t taken = 0;
  for (; taken < count; ++taken) {
    int16_t r = peerWriteByte(bytes[taken]);
    if (r == SERIAL_GONE) return taken > 0 ? taken : SERIAL_GONE;
    if (r == 0) break;
  }
  return taken;
}

static int16_t peerSetLines(uint8_t, uint8_t) {
  return 0;
}
static void peerClose() {
  lineOpen = false;
}
static bool peerIsOpen() {
  return lineOpen;
}
static int peerWatchFd() {
  return -1;
}
// A line that is closed or gone has nothing more to bring.
static uint64_t peerNextInput() {
  if (!lineOpen || faulty(FAULT_GONE) || pending.empty()) return 0;
  return pending.front().at;
}

// The peer takes every byte as it is written: nothing is left to send.
static void peerDrain() {}

// Cuts the input after the header into answers: a control byte gives the length (bits 0-3), the
// delay (bits 4-6, 0 to 700 ms: the receive time-out is about 490 ms) and, with bit 7, a gap of
// 60 ms between the bytes.
static void installPeer(const uint8_t* data, size_t size, uint8_t lineByte) {
  answers.clear();
  pending.clear();
  sent.clear();
  lineOpen = false;
  fault = static_cast<LineFault>(lineByte >> 6);
  faultAfter = lineByte & 0x3F;
  size_t at = 0;
  while (at < size) {
    const uint8_t control = data[at++];
    size_t length = control & 0x0F;
    if (length > size - at) length = size - at;
    answers.push_back(Answer{data + at, length, ((control >> 4) & 0x07) * 100u, (control & 0x80) ? 60u : 0u});
    at += length;
  }
  serialDeviceOps =
      SerialDeviceOps{peerOpen,   peerRead,    peerWrite,     peerSetLines, peerClose,
                      peerIsOpen, peerWatchFd, peerNextInput, peerDrain,    [] { return true; }};
}

// ---------------------------------------------------------------------------------------------
// The operations and what each may send and give.

enum Operation {
  OP_CHECK_READ,
  OP_CHECK_WRITE,
  OP_CHECK_TEST,
  OP_IDENTIFY,
  OP_READ_BLOCK,
  OP_READ_CHECK_BLOCK,
  OP_READ_STORED_MODEL,
  OP_MAINTENANCE,
  OP_BATTERY,
  OP_SQUELCH,
  OP_COUNT
};

static void startOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  installHeadlessConsole();
  setEquipment(false, 1, 1);
  initialiseProgram();
  wireEntryPoints();
  buildMainScreen();
}

static bool sentIsPrefixOf(const std::vector<uint8_t>& frame) {
  return sent.size() <= frame.size() && std::equal(sent.begin(), sent.end(), frame.begin());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  startOnce();
  const int op = data[0] % OP_COUNT;
  const uint16_t address =
      static_cast<uint16_t>((data[0] / OP_COUNT) * 41 % (IMAGE_SIZE / BLOCK_LENGTH) * BLOCK_LENGTH);

  // A fresh console: clock, script and keys. Every question or error box is answered: Enter takes
  // its default.
  installHeadlessConsole();
  clearInputTimeline();
  for (int i = 0; i < 3; ++i) scriptEvents({InputEvent{EVENT_KEY, 0x1C, 0x0D, 0}});
  std::memset(editImage.bytes, 0x5A, IMAGE_SIZE);
  for (int i = 0; i < IDENTIFICATION_LENGTH; ++i)
    editImage.bytes[MODEL_BLOCK_OFFSET + MODEL_BLOCK_SIZE - 1 - i] = data[2 + i];
  const RadioImage editBefore = editImage;
  std::memset(transferImage.bytes, 0x33, IMAGE_SIZE);
  radioLink.longTimeout = 0;
  bool owned[SCREEN_BUFFER_SLOTS];
  for (int16_t n = 0; n < SCREEN_BUFFER_SLOTS; ++n) owned[n] = bufferOwned(n);
  installPeer(data + 10, size - 10, data[1]);
  const uint64_t start = clockMillis();

  // The destination of a block read, with guard bytes on both sides.
  uint8_t guarded[BLOCK_LENGTH + 16];
  std::memset(guarded, 0xA5, sizeof guarded);
  uint8_t* destination = guarded + 8;

  const uint8_t hi = static_cast<uint8_t>(address >> 8), lo = static_cast<uint8_t>(address & 0xFF);
  int16_t result = 0;
  std::vector<uint8_t> frame;  // the most the PC may send
  bool linkOpened = false;
  if (op <= OP_CHECK_TEST) {
    static const int16_t kinds[] = {CHECK_READ, CHECK_WRITE, CHECK_TEST};
    result = checkRadioModel(radioLink, kinds[op]);
    check(result == MODEL_OK || result == LINK_FAILED || result == WRONG_RADIO_TYPE ||
              result == DATA_MISMATCH || result == CHECK_ABANDONED,
          "the model check gave a result it has not");
    check(op == OP_CHECK_TEST || result != DATA_MISMATCH, "only the test mode's check reports a mismatch");
    check(op != OP_CHECK_TEST || result != CHECK_ABANDONED, "the test mode's check asked a question");
    check(std::memcmp(editImage.bytes, editBefore.bytes, IMAGE_SIZE) == 0,
          "the model check changed editImage");
    // Identify, the keyword and identify again, then for a generic radio the model block's read.
    frame = {IDENTIFY_REQUEST, ACK, 'P', 'R',  'O',  'G', 'R', 'A', 'M',
             IDENTIFY_REQUEST, ACK, 'R', 0x03, 0xD0, 8,   ACK};
    check(sent.size() <= frame.size(), "the model check sent more than its frames");
    linkOpened = true;
  } else {
    check(openLink(radioLink, comDevicePath[0].c_str()) == 0 || fault == FAULT_NO_DEVICE,
          "the link did not open on a present device");
    linkOpened = true;
    switch (op) {
      case OP_IDENTIFY: {
        IdentificationReply reply;
        std::memset(reply.bytes, 0, sizeof reply.bytes);
        result = identifyRadio(radioLink, &reply);
        frame = {IDENTIFY_REQUEST, ACK};
        break;
      }
      case OP_READ_BLOCK:
        result = readBlock(radioLink, address, destination);
        frame = {READ_REQUEST, hi, lo, BLOCK_LENGTH, ACK};
        break;
      case OP_READ_CHECK_BLOCK:
        result = readCheckBlock(radioLink);
        frame = {READ_REQUEST, 0x03, 0xF8, BLOCK_LENGTH, ACK};
        // Only the check block's 8 bytes of the transferImage may change.
        for (int i = 0; i < 0x3F8; ++i)
          check(transferImage.bytes[i] == 0x33, "the check block wrote elsewhere");
        break;
      case OP_READ_STORED_MODEL:
        result = readStoredModel(radioLink);
        check(result >= 0 && result <= 2, "readStoredModel gave a result it has not");
        frame = {READ_REQUEST, 0x03, 0xD0, BLOCK_LENGTH, ACK};
        break;
      case OP_MAINTENANCE:
        result = enterMaintenanceMode(radioLink);
        check(radioLink.longTimeout == 0, "the long time-out was left on");
        frame = {'T', 'E', 'S', 'T', 'I', 'N', 'G'};
        break;
      case OP_BATTERY:
        result = sendTuningValue(radioLink, BATTERY_LETTER, data[2]);
        frame = {BATTERY_LETTER, data[2]};
        break;
      default:
        result = sendTuningValue(radioLink, SQUELCH_LETTER, data[2]);
        frame = {SQUELCH_LETTER, data[2]};
        break;
    }
    check(op == OP_READ_STORED_MODEL || result == 0 || result == 1, "a frame gave a result it has not");
    check(sentIsPrefixOf(frame), "the PC sent other bytes than its frame");
    // A frame that succeeded sent all of it.
    if (result == 0) check(sent.size() == frame.size(), "a frame succeeded without sending all of it");
  }
  for (size_t i = 0; i < sizeof guarded; ++i)
    if (i < 8 || i >= 8 + BLOCK_LENGTH) check(guarded[i] == 0xA5, "a block read wrote outside its 8 bytes");
  // Every wait is bounded: a time-out or a busy line per byte sent, a time-out per byte received,
  // and a second for each key the boxes waited for.
  const uint64_t bound = 5000 + (sent.size() + 1) * 2000 + size * 700;
  check(clockMillis() - start <= bound, "the exchange took longer than its time-outs allow");
  check(radioLink.receiveRing.count <= radioLink.receiveRing.size, "the receive ring holds more than it can");
  if (linkOpened) radioLink.linkOps.close(radioLink);
  check(!lineOpen, "the link was not given back");
  for (int16_t n = 0; n < SCREEN_BUFFER_SLOTS; ++n)
    check(bufferOwned(n) == owned[n], "a screen buffer leaked");
  return 0;
}
