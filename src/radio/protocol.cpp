#include "radio/protocol.h"

#include "core/program_state.h"
#include "core/radio_image.h"
#include "platform/bios_keyboard.h"
#include "platform/console.h"
#include "platform/serial_trace.h"
#include "radio/model_check.h"
#include "radio/serial_link.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/key_reader.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

const char PROGRAM_KEYWORD[] = "PROGRAM";
const char MAINTENANCE_KEYWORD[] = "TESTING";
const char CLEAR_KEYWORD[] = "E2P";
const char GENERIC_RADIO_ID[] = "P2607";

uint8_t longTimeout = 0;
uint8_t replyByte = 0;
uint8_t readHeader[4];
IdentificationReply identificationReply;

// An unpaced call hands its bytes to the line together, so they go to the device in one write.
int16_t sendBytes(const uint8_t* data, int16_t count, int16_t paced) {
  resetReceiveRing();
  if (!paced) return linkOps.sendRun(data, count) == -1 ? 1 : 0;
  for (int16_t i = 0; i < count; ++i) {
    if (linkOps.send(data[i]) == -1) return 1;
    waitTick();
    flushBiosKeyboard();
  }
  return 0;
}

int16_t receiveBytes(uint8_t* buffer, int16_t count) {
  tickCount = 0;
  int16_t stored = 0;
  while (stored < count) {
    if (linkOps.available() > 0) {
      int16_t byte = linkOps.receive();
      if (byte >= 0) {
        buffer[stored++] = static_cast<uint8_t>(byte);
        tickCount = 0;
        continue;
      }
    }
    if (tickCount > (longTimeout ? RX_LONG_TIMEOUT - 1 : RX_TIMEOUT - 1)) {
      serialTraceEvent("time-out", "no reply byte for %d ticks (%d of %d bytes received)",
                       longTimeout ? RX_LONG_TIMEOUT : RX_TIMEOUT, stored, count);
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

static int16_t sendOne(uint8_t byte, int16_t paced) {
  return sendBytes(&byte, 1, paced);
}

// One reply byte that must equal expected; the rest of a reply is not read after a mismatch.
static int16_t expectByte(uint8_t expected, uint8_t* into) {
  if (receiveBytes(into, 1) != 0) return 1;
  return *into == expected ? 0 : 1;
}

static int16_t expectAck() {
  return expectByte(ACK, &replyByte);
}

int16_t identifyRadio(IdentificationReply* reply) {
  if (sendOne(IDENTIFY_REQUEST, 0) != 0) return 1;
  if (receiveBytes(reply->bytes, IDENTIFICATION_LENGTH) != 0) return 1;
  if (sendOne(ACK, 0) != 0) return 1;
  return expectAck();
}

int16_t enterProgramMode() {
  if (sendBytes(reinterpret_cast<const uint8_t*>(PROGRAM_KEYWORD), KEYWORD_LENGTH, 1) != 0) return 1;
  return expectAck();
}

int16_t enterMaintenanceMode() {
  if (sendBytes(reinterpret_cast<const uint8_t*>(MAINTENANCE_KEYWORD), KEYWORD_LENGTH, 0) != 0) return 1;
  longTimeout = 1;
  int16_t result = expectAck();
  longTimeout = 0;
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

// The rest of a read: the echoed header, the data, the PC's ACK and the radio's.
static int16_t receiveReadReply(uint16_t address, uint8_t* destination) {
  const uint8_t expected[4] = {WRITE_REQUEST, static_cast<uint8_t>(address >> 8),
                               static_cast<uint8_t>(address & 0xFF), BLOCK_LENGTH};
  for (int i = 0; i < 4; ++i)
    if (expectByte(expected[i], &readHeader[i]) != 0) return 1;
  if (receiveBytes(destination, BLOCK_LENGTH) != 0) return 1;
  if (sendOne(ACK, 0) != 0) return 1;
  return expectAck();
}

// A block's request, and a write's data behind it, leave as one send: one write to the device.
int16_t readBlock(uint16_t address, uint8_t* destination) {
  flushDosKeyboard();
  uint8_t request[BLOCK_REQUEST_LENGTH];
  putBlockRequest(READ_REQUEST, address, request);
  if (sendBytes(request, BLOCK_REQUEST_LENGTH, 0) != 0) return 1;
  return receiveReadReply(address, destination);
}

int16_t writeBlock(uint16_t address, const uint8_t* source) {
  flushDosKeyboard();
  uint8_t frame[BLOCK_REQUEST_LENGTH + BLOCK_LENGTH];
  putBlockRequest(WRITE_REQUEST, address, frame);
  for (int i = 0; i < BLOCK_LENGTH; ++i) frame[BLOCK_REQUEST_LENGTH + i] = source[i];
  if (sendBytes(frame, sizeof frame, 0) != 0) return 1;
  return expectAck();
}

int16_t sendClearCommand() {
  if (sendBytes(reinterpret_cast<const uint8_t*>(CLEAR_KEYWORD), 3, 0) != 0) return 1;
  // The erase takes as long as it takes: only a reply byte or a held Alt ends this wait, and a
  // device that went away, which can never answer.
  while (linkOps.available() == 0) {
    if (biosShiftFlags() & SHIFT_ALT) return 1;
    if (linkLost()) return 1;
    platformIdleForKeys();
  }
  return expectAck();
}

int16_t sendChannelSelect(int16_t channel) {
  if (sendOne(CHANNEL_COMMAND, 0) != 0) return 1;
  if (sendOne(static_cast<uint8_t>(channel + 1), 0) != 0) return 1;
  return expectAck();
}

int16_t sendSignalling(uint8_t tone1, uint8_t tone2) {
  if (tone1 == 0 && tone2 == 0) tone1 = tone2 = 0xFF;  // no tone
  if (sendOne(SIGNALLING_COMMAND, 1) != 0) return 1;
  const uint8_t tones[2] = {tone1, tone2};
  if (sendBytes(tones, 2, 0) != 0) return 1;
  return expectAck();
}

void putKeyActionFrame(uint8_t key, uint8_t action, uint8_t* frame) {
  frame[0] = RADIO_KEY_COMMAND;
  frame[1] = key;
  frame[2] = action;
}

int16_t sendKeyAction(uint8_t key, uint8_t action, int16_t form) {
  uint8_t whole[KEY_ACTION_LENGTH];
  putKeyActionFrame(key, action, whole);
  switch (form) {
    case RADIO_KEY_FORM_TRANSMIT:
      if (sendOne(RADIO_KEY_COMMAND, 0) != 0 || sendOne(key, 0) != 0 || sendOne(action, 1) != 0) return 1;
      return expectAck();
    case RADIO_KEY_FORM_TEST_ENTRY:
      if (sendBytes(whole, KEY_ACTION_LENGTH, 0) != 0) return 1;
      return expectAck();
    case RADIO_KEY_FORM_RESET: {
      if (sendOne(RADIO_KEY_COMMAND, 1) != 0 || sendBytes(whole + 1, 2, 0) != 0) return 1;
      longTimeout = 1;
      int16_t result = expectAck();
      longTimeout = 0;
      return result;
    }
    default:
      if (sendOne(RADIO_KEY_COMMAND, 1) != 0 || sendBytes(whole + 1, 2, 0) != 0) return 1;
      return expectAck();
  }
}

int16_t sendNarrowSelect() {
  if (sendOne(NARROW_COMMAND, 0) != 0) return 1;
  return expectAck();
}

int16_t sendTuningValue(uint8_t letter, uint8_t value) {
  if (sendOne(letter, 0) != 0 || sendOne(value, 0) != 0) return 1;
  uint8_t level;
  if (letter == BATTERY_LETTER || letter == SQUELCH_LETTER || letter == SQUELCH_NARROW_LETTER) {
    uint8_t first = letter == BATTERY_LETTER ? 'b' : 'G';
    if (expectByte(first, &replyByte) != 0) return 1;
    if (receiveBytes(&level, 1) != 0) return 1;  // the level the radio measured; not used
  }
  return expectAck();
}

int16_t readCheckBlock() {
  const uint16_t address = 0x3F8;
  flushBiosKeyboard();
  if (sendOne(READ_REQUEST, 1) != 0) return 1;
  const uint8_t where[2] = {static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF)};
  if (sendBytes(where, 2, 0) != 0) return 1;
  waitTick();
  if (sendOne(BLOCK_LENGTH, 0) != 0) return 1;
  return receiveReadReply(address, transferImage.bytes + address);
}

int16_t readStoredModel() {
  uint8_t scratch[BLOCK_LENGTH];
  if (readBlock(MODEL_BLOCK_OFFSET, scratch) != 0) return 2;
  return judgeStoredModel(scratch);
}

ModelCheckResult runModelCheck(int16_t kind, const uint8_t* expected) {
  longTimeout = 0;
  replyByte = 0;
  if (openLink() != 0) return LINK_FAILED;
  if (identifyRadio(&identificationReply) != 0) {
    if (enterProgramMode() != 0) return LINK_FAILED;
    if (identifyRadio(&identificationReply) != 0) return LINK_FAILED;
  }
  const ModelCheckResult verdict = judgeIdentification(kind, identificationReply.bytes, expected);
  if (verdict != MODEL_STORED_DECIDES) return verdict;
  int16_t stored = readStoredModel();
  return stored == 2 ? LINK_FAILED : stored == 1 ? MODEL_TYPE_NONE : MODEL_OK;
}

ModelCheckResult checkRadioModel(int16_t kind) {
  uint8_t expected[IDENTIFICATION_LENGTH];
  expectedIdentification(editImage, expected);
  const ModelCheckResult result = runModelCheck(kind, expected);
  if (result == MODEL_TYPE_NONE) {
    showError("Model type is none.", 1);
    waitAnyKey();
    return CHECK_ABANDONED;
  }
  if (result == MODEL_WRITE_WARNING) {
    beep(2);
    int16_t overwrite = askChoice(MODEL_WARNING_BUFFER, roleAttr[GENERAL_MESSAGE], "Warning !!",
                                  "Model type is wrong. Overwrite ?", 0);
    return overwrite == 1 ? MODEL_OK : CHECK_ABANDONED;
  }
  return result;
}
