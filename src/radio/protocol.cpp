// The programming protocol's frames on the caller's RadioLink: the two transfer primitives with
// their pacing and time-outs, each frame byte for byte, and the model check's exchanges.
#include "radio/protocol.h"

#include <cstring>

#include "core/program_state.h"
#include "core/radio_image.h"
#include "platform/bios_keyboard.h"
#include "platform/console.h"
#include "platform/pc_clock.h"
#include "platform/serial_trace.h"
#include "radio/model_check.h"
#include "radio/radio_link.h"
#include "radio/serial_link.h"

static const char PROGRAM_KEYWORD[] = "PROGRAM";
static const char MAINTENANCE_KEYWORD[] = "TESTING";  // opens the radio's maintenance mode
static const char CLEAR_KEYWORD[] = "E2P";
const char GENERIC_RADIO_ID[] = "P2607";

const char* replyFailureText(const RadioLink& link) {
  return link.wrongReply ? "the radio answered with a wrong reply" : "the radio did not answer";
}

// An unpaced call hands its bytes to the line together, so they go to the device in one write.
int16_t sendBytes(RadioLink& link, const uint8_t* data, int16_t count, int16_t paced) {
  resetReceiveRing(link);
  link.wrongReply = false;
  if (!paced) return link.linkOps.sendRun(link, data, count) == -1 ? 1 : 0;
  for (int16_t i = 0; i < count; ++i) {
    if (link.linkOps.send(link, data[i]) == -1) return 1;
    waitTick();
    flushBiosKeyboard();
  }
  return 0;
}

int16_t receiveBytes(RadioLink& link, uint8_t* buffer, int16_t count) {
  tickCount = 0;
  int16_t stored = 0;
  while (stored < count) {
    if (link.linkOps.available(link) > 0) {
      int16_t byte = link.linkOps.receive(link);
      if (byte >= 0) {
        buffer[stored++] = static_cast<uint8_t>(byte);
        tickCount = 0;
        continue;
      }
    }
    if (tickCount > (link.longTimeout ? RX_LONG_TIMEOUT - 1 : RX_TIMEOUT - 1)) {
      serialTraceEvent("time-out", "no reply byte for %d ticks (%d of %d bytes received)",
                       link.longTimeout ? RX_LONG_TIMEOUT : RX_TIMEOUT, stored, count);
      return 1;
    }
    platformIdle();
  }
  return 0;
}

void flushDosKeyboard() {
  biosFlushKeyboard();
}
void flushBiosKeyboard() {
  biosFlushKeyboard();
}

static int16_t sendOne(RadioLink& link, uint8_t byte, int16_t paced) {
  return sendBytes(link, &byte, 1, paced);
}

// One reply byte that must equal expected; the rest of a reply is not read after a mismatch.
static int16_t expectByte(RadioLink& link, uint8_t expected, uint8_t* into) {
  if (receiveBytes(link, into, 1) != 0) return 1;
  if (*into == expected) return 0;
  link.wrongReply = true;
  return 1;
}

static int16_t expectAck(RadioLink& link) {
  return expectByte(link, ACK, &link.replyByte);
}

int16_t identifyRadio(RadioLink& link, IdentificationReply* reply) {
  if (sendOne(link, IDENTIFY_REQUEST, 0) != 0) return 1;
  linkExpectReply(link, IDENTIFICATION_LENGTH);
  if (receiveBytes(link, reply->bytes, IDENTIFICATION_LENGTH) != 0) return 1;
  if (sendOne(link, ACK, 0) != 0) return 1;
  return expectAck(link);
}

int16_t enterProgramMode(RadioLink& link) {
  if (sendBytes(link, reinterpret_cast<const uint8_t*>(PROGRAM_KEYWORD), KEYWORD_LENGTH, 1) != 0) return 1;
  return expectAck(link);
}

int16_t enterMaintenanceMode(RadioLink& link) {
  if (sendBytes(link, reinterpret_cast<const uint8_t*>(MAINTENANCE_KEYWORD), KEYWORD_LENGTH, 0) != 0)
    return 1;
  link.longTimeout = 1;
  int16_t result = expectAck(link);
  link.longTimeout = 0;
  return result;
}

constexpr int16_t BLOCK_REQUEST_LENGTH = 4;  // letter; address high, low; the length byte

// The request of a block read or write into frame: letter; address high, low; the length byte.
static void putBlockRequest(uint8_t letter, uint16_t address, uint8_t* frame) {
  frame[0] = letter;
  frame[1] = static_cast<uint8_t>(address >> 8);
  frame[2] = static_cast<uint8_t>(address & 0xFF);
  frame[3] = BLOCK_LENGTH;
}

// The rest of a read: the echoed header, the data (one answer of the radio's, which the link may
// wait for as one), the PC's ACK and the radio's.
static int16_t receiveReadReply(RadioLink& link, uint16_t address, uint8_t* destination) {
  linkExpectReply(link, READ_HEADER_LENGTH + BLOCK_LENGTH);
  const uint8_t expected[READ_HEADER_LENGTH] = {WRITE_REQUEST, static_cast<uint8_t>(address >> 8),
                                                static_cast<uint8_t>(address & 0xFF), BLOCK_LENGTH};
  for (int i = 0; i < READ_HEADER_LENGTH; ++i)
    if (expectByte(link, expected[i], &link.readHeader[i]) != 0) return 1;
  if (receiveBytes(link, destination, BLOCK_LENGTH) != 0) return 1;
  if (sendOne(link, ACK, 0) != 0) return 1;
  return expectAck(link);
}

// A block's request, and a write's data behind it, leave as one send: one write to the device.
int16_t readBlock(RadioLink& link, uint16_t address, uint8_t* destination) {
  flushDosKeyboard();
  uint8_t request[BLOCK_REQUEST_LENGTH];
  putBlockRequest(READ_REQUEST, address, request);
  if (sendBytes(link, request, BLOCK_REQUEST_LENGTH, 0) != 0) return 1;
  return receiveReadReply(link, address, destination);
}

int16_t writeBlock(RadioLink& link, uint16_t address, const uint8_t* source) {
  flushDosKeyboard();
  uint8_t frame[BLOCK_REQUEST_LENGTH + BLOCK_LENGTH];
  putBlockRequest(WRITE_REQUEST, address, frame);
  for (int i = 0; i < BLOCK_LENGTH; ++i) frame[BLOCK_REQUEST_LENGTH + i] = source[i];
  if (sendBytes(link, frame, sizeof frame, 0) != 0) return 1;
  return expectAck(link);
}

int16_t sendClearCommand(RadioLink& link) {
  if (sendBytes(link, reinterpret_cast<const uint8_t*>(CLEAR_KEYWORD), 3, 0) != 0) return 1;
  // The erase takes as long as it takes: only a reply byte or a held Alt ends this wait, and a
  // device that went away, which can never answer.
  while (link.linkOps.available(link) == 0) {
    if (biosShiftFlags() & SHIFT_ALT) return 1;
    if (linkLost(link)) return 1;
    platformIdleForKeys();
  }
  return expectAck(link);
}

int16_t sendChannelSelect(RadioLink& link, int16_t channel) {
  if (sendOne(link, CHANNEL_COMMAND, 0) != 0) return 1;
  if (sendOne(link, static_cast<uint8_t>(channel + 1), 0) != 0) return 1;
  return expectAck(link);
}

int16_t sendSignalling(RadioLink& link, uint8_t tone1, uint8_t tone2) {
  if (tone1 == 0 && tone2 == 0) tone1 = tone2 = 0xFF;  // no tone
  if (sendOne(link, SIGNALLING_COMMAND, 1) != 0) return 1;
  const uint8_t tones[2] = {tone1, tone2};
  if (sendBytes(link, tones, 2, 0) != 0) return 1;
  return expectAck(link);
}

void putKeyActionFrame(uint8_t key, uint8_t action, uint8_t* frame) {
  frame[0] = RADIO_KEY_COMMAND;
  frame[1] = key;
  frame[2] = action;
}

int16_t sendKeyAction(RadioLink& link, uint8_t key, uint8_t action, int16_t form) {
  uint8_t whole[KEY_ACTION_LENGTH];
  putKeyActionFrame(key, action, whole);
  switch (form) {
    case RADIO_KEY_FORM_TRANSMIT:
      if (sendOne(link, RADIO_KEY_COMMAND, 0) != 0 || sendOne(link, key, 0) != 0 ||
          sendOne(link, action, 1) != 0)
        return 1;
      return expectAck(link);
    case RADIO_KEY_FORM_TEST_ENTRY:
      if (sendBytes(link, whole, KEY_ACTION_LENGTH, 0) != 0) return 1;
      return expectAck(link);
    case RADIO_KEY_FORM_RESET: {
      if (sendOne(link, RADIO_KEY_COMMAND, 1) != 0 || sendBytes(link, whole + 1, 2, 0) != 0) return 1;
      link.longTimeout = 1;
      int16_t result = expectAck(link);
      link.longTimeout = 0;
      return result;
    }
    default:
      if (sendOne(link, RADIO_KEY_COMMAND, 1) != 0 || sendBytes(link, whole + 1, 2, 0) != 0) return 1;
      return expectAck(link);
  }
}

int16_t sendNarrowSelect(RadioLink& link) {
  if (sendOne(link, NARROW_COMMAND, 0) != 0) return 1;
  return expectAck(link);
}

constexpr int16_t LEVEL_REPLY_LENGTH = 3;  // 'b' or 'G', the level measured, ACK

int16_t sendTuningValue(RadioLink& link, uint8_t letter, uint8_t value) {
  if (sendOne(link, letter, 0) != 0 || sendOne(link, value, 0) != 0) return 1;
  uint8_t level;
  if (letter == BATTERY_LETTER || letter == SQUELCH_LETTER || letter == SQUELCH_NARROW_LETTER) {
    linkExpectReply(link, LEVEL_REPLY_LENGTH);
    uint8_t first = letter == BATTERY_LETTER ? 'b' : 'G';
    if (expectByte(link, first, &link.replyByte) != 0) return 1;
    if (receiveBytes(link, &level, 1) != 0) return 1;  // the level the radio measured; not used
  }
  return expectAck(link);
}

int16_t readCheckBlock(RadioLink& link) {
  const uint16_t address = 0x3F8;
  flushBiosKeyboard();
  if (sendOne(link, READ_REQUEST, 1) != 0) return 1;
  const uint8_t where[2] = {static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF)};
  if (sendBytes(link, where, 2, 0) != 0) return 1;
  waitTick();
  if (sendOne(link, BLOCK_LENGTH, 0) != 0) return 1;
  return receiveReadReply(link, address, transferImage.bytes + address);
}

int16_t readStoredModel(RadioLink& link) {
  if (readBlock(link, MODEL_BLOCK_OFFSET, link.storedModelBlock) != 0) return 2;
  return judgeStoredModel(link.storedModelBlock);
}

ModelCheckResult runModelCheck(RadioLink& link, int16_t kind, const uint8_t* expected) {
  link.longTimeout = 0;
  link.replyByte = 0;
  std::memset(link.storedModelBlock, 0xFF, sizeof link.storedModelBlock);
  if (identifyRadio(link, &link.identificationReply) != 0) {
    // A wrong answer to the first identification is still said when the retry then goes unanswered.
    const bool answeredWrongly = link.wrongReply;
    if (enterProgramMode(link) != 0 || identifyRadio(link, &link.identificationReply) != 0) {
      link.wrongReply = link.wrongReply || answeredWrongly;
      return LINK_FAILED;
    }
  }
  const ModelCheckResult verdict = judgeIdentification(kind, link.identificationReply.bytes, expected);
  if (verdict != MODEL_STORED_DECIDES) return verdict;
  int16_t stored = readStoredModel(link);
  return stored == 2 ? LINK_FAILED : stored == 1 ? MODEL_TYPE_NONE : MODEL_OK;
}
