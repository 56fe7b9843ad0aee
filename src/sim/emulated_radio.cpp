// The emulated radio's side of every frame.
//
// The parser looks at the first byte of a frame to know its length: 0x02 is complete at once, 'P', 'T'
// and 'E' start the keywords "PROGRAM", "TESTING" and "E2P", 'R' a 4-byte read request, 'W' a 12-byte
// write; in the maintenance mode 'C', 'S', 'K', 'n' and the tuning letters start the test commands (so 'P'
// is the RF Power value there, not "PROGRAM"). A byte that cannot continue the frame in progress (a wrong
// keyword letter, a length byte other than 8) drops that frame and is looked at again as the first byte
// of a new one; any other byte between frames is ignored. A real radio stays silent on garbage, and so
// does this one.
#include "sim/emulated_radio.h"

#include <cstring>

static const char SIM_PROGRAM_KEYWORD[] = "PROGRAM";
static const char SIM_MAINTENANCE_KEYWORD[] = "TESTING";
static const char SIM_CLEAR_KEYWORD[] = "E2P";

static const int KEYWORD_LENGTH = 7;            // "PROGRAM" and the maintenance keyword
static const int CLEAR_LENGTH = 3;              // "E2P"
static const int READ_LENGTH = 4;               // 'R' hi lo 0x08
static const int WRITE_LENGTH = 12;             // 'W' hi lo 0x08 + 8 data bytes
static const uint8_t KEY_TRANSMIT = 0x11;       // the PTT key of the test channel
static const uint8_t KEY_SQUELCH = 0x12;        // the squelch adjustment, the only one on receive
static const uint8_t KEY_RESET = 0x13;          // held together with 0x17: the key reset
static const uint8_t KEY_RESET_PARTNER = 0x17;  // the other key of the reset (alone: frequency tune)
static const uint8_t KEY_PRESS = 0x01;          // key action: press
static const uint8_t FIRST_KEY = 0x10;          // keysHeld has a bit for each key 0x10..0x17
static const uint8_t LAST_KEY = 0x17;

// The tuning letters, the byte each one sets in the tuning block and, for 'Q' and 'D', the byte used
// after a narrow select.
struct TuningSlot {
  uint8_t letter;        // the value frame's letter
  int16_t offset;        // memory offset of the value
  int16_t narrowOffset;  // offset after a narrow select, or -1
};

static const TuningSlot TUNING_SLOTS[] = {
    {'f', 0x3F7, -1}, {'P', 0x3F3, -1},    {'B', 0x3F0, -1},    {'M', 0x3F1, -1},
    {'m', 0x3F2, -1}, {'Q', 0x3F4, 0x3F8}, {'D', 0x3F5, 0x3F9},
};

static const TuningSlot* findTuningSlot(uint8_t letter) {
  for (const TuningSlot& slot : TUNING_SLOTS) {
    if (slot.letter == letter) return &slot;
  }
  return nullptr;
}

int simTuningOffset(const EmulatedRadio* radio, uint8_t letter) {
  const TuningSlot* slot = findTuningSlot(letter);
  if (!slot) return -1;
  return (radio->narrowSelected && slot->narrowOffset >= 0) ? slot->narrowOffset : slot->offset;
}

static uint8_t keyBit(uint8_t key) {
  return (key >= FIRST_KEY && key <= LAST_KEY) ? (uint8_t)(1u << (key - FIRST_KEY)) : 0;
}

// A key action of the maintenance mode: the transmit key on the test channel, the key reset, and the
// key that chooses an adjustment after it.
static void actOnKey(EmulatedRadio* radio, uint8_t key, uint8_t action) {
  radio->lastKeyCode = key;
  radio->lastKeyAction = action;
  bool press = action == KEY_PRESS;
  bool resetKeyWasHeld = (radio->keysHeld & keyBit(KEY_RESET)) != 0;
  if (press)
    radio->keysHeld |= keyBit(key);
  else
    radio->keysHeld &= (uint8_t)~keyBit(key);
  if (press && key == KEY_RESET) radio->narrowSelected = 0;

  const uint8_t resetChord = (uint8_t)(keyBit(KEY_RESET) | keyBit(KEY_RESET_PARTNER));
  if ((radio->keysHeld & resetChord) == resetChord) {
    radio->adjusting = 1;
    radio->adjustKey = 0;
    radio->adjustPresses = 0;
    radio->transmitting = 0;
  } else if (radio->adjusting) {
    if (press && key != KEY_RESET && !resetKeyWasHeld && keyBit(key)) {
      radio->adjustPresses = key == radio->adjustKey ? (uint8_t)(radio->adjustPresses + 1) : 1;
      radio->adjustKey = key;
      radio->transmitting = key != KEY_SQUELCH;
    }
  } else if (key == KEY_TRANSMIT) {
    radio->transmitting = press;
  }
}

static void clearSession(EmulatedRadio* radio) {
  radio->mode = SIM_MODE_NORMAL;
  radio->programReceived = 0;
  radio->identified = 0;
  radio->frameLength = 0;
  radio->awaiting = SIM_AWAIT_NONE;
  radio->lastByteMicros = 0;
  radio->outHead = 0;
  radio->outCount = 0;
  radio->lastDueMicros = 0;
  radio->floodNextMicros = -1;
  radio->testChannel = 0;
  radio->toneBytes[0] = 0;
  radio->toneBytes[1] = 0;
  radio->transmitting = 0;
  radio->adjusting = 0;
  radio->adjustKey = 0;
  radio->adjustPresses = 0;
  radio->keysHeld = 0;
  radio->narrowSelected = 0;
  radio->lastKeyCode = 0;
  radio->lastKeyAction = 0;
  radio->lastTuningLetter = 0;
  radio->lastTuningValue = 0;
}

void simInitRadioWithMemory(EmulatedRadio* radio, const uint8_t memory[SIM_MEMORY_SIZE]) {
  std::memset(radio, 0, sizeof *radio);
  std::memcpy(radio->memory, memory, SIM_MEMORY_SIZE);
  radio->maintenanceDelayMicros = SIM_MAINTENANCE_DELAY;
  radio->eraseDelayMicros = SIM_ERASE_DELAY;
  radio->frameGapMicros = SIM_FRAME_GAP;
  radio->stopAfterFrames = -1;
  radio->dropWriteAddress = -1;
  radio->identitySource = SIM_ID_MEMORY;
  radio->floodSeed = 0x2545F491u;
  clearSession(radio);
}

void simInitRadio(EmulatedRadio* radio, const uint8_t identification[SIM_MODEL_BLOCK_SIZE]) {
  uint8_t erased[SIM_MEMORY_SIZE];
  std::memset(erased, 0xFF, sizeof erased);
  simInitRadioWithMemory(radio, erased);
  simSetModelBlock(radio, identification);
}

void simPowerCycle(EmulatedRadio* radio) {
  clearSession(radio);
}

void simSetModelBlock(EmulatedRadio* radio, const uint8_t identification[SIM_MODEL_BLOCK_SIZE]) {
  for (int i = 0; i < SIM_MODEL_BLOCK_SIZE; ++i) {
    radio->memory[SIM_MODEL_BLOCK + SIM_MODEL_BLOCK_SIZE - 1 - i] = identification[i];
  }
}

void simIdentification(const EmulatedRadio* radio, uint8_t out[SIM_MODEL_BLOCK_SIZE]) {
  for (int i = 0; i < SIM_MODEL_BLOCK_SIZE; ++i) {
    out[i] = radio->memory[SIM_MODEL_BLOCK + SIM_MODEL_BLOCK_SIZE - 1 - i];
  }
  if (radio->identitySource == SIM_ID_MODEL) {
    std::memcpy(out, radio->reportedId, 5);
  } else if (radio->identitySource == SIM_ID_FULL) {
    std::memcpy(out, radio->reportedId, SIM_MODEL_BLOCK_SIZE);
  }
}

void simSetReportedModel(EmulatedRadio* radio, const char modelId[5]) {
  std::memset(radio->reportedId, 0, sizeof radio->reportedId);
  std::memcpy(radio->reportedId, modelId, 5);
  radio->identitySource = SIM_ID_MODEL;
}

void simSetReportedIdentification(EmulatedRadio* radio, const uint8_t identification[SIM_MODEL_BLOCK_SIZE]) {
  std::memcpy(radio->reportedId, identification, SIM_MODEL_BLOCK_SIZE);
  radio->identitySource = SIM_ID_FULL;
}

// Queue a reply. Its first byte starts no earlier than delay after now and never before the bytes
// already queued have left; paced bytes then follow one another at the wire rate.
static void queueReply(EmulatedRadio* radio, const uint8_t* bytes, int count, int64_t now, int64_t delay) {
  int64_t start = now + delay;
  if (radio->outCount > 0 && radio->lastDueMicros > start) start = radio->lastDueMicros;
  for (int i = 0; i < count; ++i) {
    if (radio->outCount >= SIM_OUT_CAPACITY) return;  // the PC stopped reading long ago
    int64_t due = radio->paced ? start + (i + 1) * SIM_BYTE_MICROS : start;
    int index = (radio->outHead + radio->outCount) % SIM_OUT_CAPACITY;
    radio->outBytes[index] = bytes[i];
    radio->outDue[index] = due;
    radio->outCount++;
    radio->lastDueMicros = due;
  }
}

static void queueAck(EmulatedRadio* radio, int64_t now, int64_t delay) {
  const uint8_t ack = SIM_ACK;
  queueReply(radio, &ack, 1, now, delay);
}

// The faults that begin after a number of answered frames have begun.
static bool faultsBegun(const EmulatedRadio* radio) {
  return radio->framesAnswered >= (uint32_t)radio->faultAfterFrames;
}

// The flood has begun: junk goes out instead of every reply, the ones already queued included.
static bool flooding(const EmulatedRadio* radio) {
  return radio->flood && radio->floodNextMicros >= 0;
}

// Whether the radio still speaks: not silent, not flooding, not stopped after its frame budget.
static bool radioSpeaks(const EmulatedRadio* radio) {
  if (radio->silent || flooding(radio)) return false;
  if (radio->stopAfterFrames >= 0 && radio->framesAnswered >= (uint32_t)radio->stopAfterFrames) return false;
  return true;
}

static uint16_t frameAddress(const EmulatedRadio* radio) {
  return (uint16_t)((radio->frame[1] << 8) | radio->frame[2]);
}

// Erase the memory to 0xFF but keep the model block, so the radio still identifies itself as the same
// model afterwards (the PC would otherwise refuse every later read as another radio type).
static void eraseMemory(EmulatedRadio* radio) {
  uint8_t modelBlock[SIM_MODEL_BLOCK_SIZE];
  std::memcpy(modelBlock, radio->memory + SIM_MODEL_BLOCK, SIM_MODEL_BLOCK_SIZE);
  std::memset(radio->memory, 0xFF, SIM_MEMORY_SIZE);
  std::memcpy(radio->memory + SIM_MODEL_BLOCK, modelBlock, SIM_MODEL_BLOCK_SIZE);
  radio->memoryChanged = 1;
}

static void storeBytes(EmulatedRadio* radio, int offset, const uint8_t* bytes, int count) {
  if (std::memcmp(radio->memory + offset, bytes, count) != 0) {
    std::memcpy(radio->memory + offset, bytes, count);
    radio->memoryChanged = 1;
  }
}

// The identification, unless the radio waits for "PROGRAM" first.
static bool answerIdentify(EmulatedRadio* radio, int64_t now) {
  if (radio->needsProgram && !radio->programReceived) return false;
  uint8_t id[SIM_MODEL_BLOCK_SIZE];
  simIdentification(radio, id);
  queueReply(radio, id, SIM_MODEL_BLOCK_SIZE, now, 0);
  radio->awaiting = SIM_AWAIT_IDENTIFY;
  return true;
}

// A block read: the echoed header (its low address byte wrong once the wrong echo has begun) and
// the block; refused beyond the memory.
static bool answerRead(EmulatedRadio* radio, int64_t now) {
  const uint8_t* f = radio->frame;
  uint16_t address = frameAddress(radio);
  if (address > SIM_MEMORY_SIZE - SIM_BLOCK_LENGTH) return false;
  uint8_t reply[4 + SIM_BLOCK_LENGTH];
  reply[0] = 'W';
  reply[1] = f[1];
  reply[2] = radio->wrongEcho && faultsBegun(radio) ? (uint8_t)(f[2] ^ 0x08) : f[2];
  reply[3] = SIM_BLOCK_LENGTH;
  std::memcpy(reply + 4, radio->memory + address, SIM_BLOCK_LENGTH);
  queueReply(radio, reply, sizeof reply, now, 0);
  radio->awaiting = SIM_AWAIT_READ;
  return true;
}

// A block write: kept (unless it is the block the radio drops) and acknowledged, late if asked;
// refused beyond the memory.
static bool answerWrite(EmulatedRadio* radio, int64_t now) {
  uint16_t address = frameAddress(radio);
  if (address > SIM_MEMORY_SIZE - SIM_BLOCK_LENGTH) return false;
  if (address != radio->dropWriteAddress) storeBytes(radio, address, radio->frame + 4, SIM_BLOCK_LENGTH);
  queueAck(radio, now, radio->writeDelayMicros);
  return true;
}

// A tuning value kept at its item's offset; the battery and squelch items report the level the
// radio measured before the ACK.
static void answerTuningValue(EmulatedRadio* radio, int64_t now) {
  const uint8_t* f = radio->frame;
  storeBytes(radio, simTuningOffset(radio, f[0]), f + 1, 1);
  radio->lastTuningLetter = f[0];
  radio->lastTuningValue = f[1];
  if (f[0] == 'B' || f[0] == 'M' || f[0] == 'm') {
    uint8_t letter = f[0] == 'B' ? 'b' : 'G';
    if (radio->badLevelReply) letter = (uint8_t)(letter ^ 0x20);  // 'B' or 'g': not what the PC expects
    uint8_t reply[3] = {letter, f[1], SIM_ACK};
    queueReply(radio, reply, 3, now, 0);
  } else {
    queueAck(radio, now, 0);
  }
}

// Act on one complete frame and queue its answer. Returns false when the radio refuses it (no answer).
static bool answerFrame(EmulatedRadio* radio, SimFrameKind kind, int64_t now) {
  const uint8_t* f = radio->frame;
  switch (kind) {
    case SIM_FRAME_IDENTIFY:
      return answerIdentify(radio, now);
    case SIM_FRAME_IDENTIFY_ACK:
      radio->identified = 1;
      queueAck(radio, now, 0);
      return true;
    case SIM_FRAME_PROGRAM:
      radio->programReceived = 1;
      if (radio->mode == SIM_MODE_NORMAL) radio->mode = SIM_MODE_PROGRAM;
      queueAck(radio, now, 0);
      return true;
    case SIM_FRAME_MAINTENANCE:
      radio->mode = SIM_MODE_MAINTENANCE;
      queueAck(radio, now, radio->maintenanceDelayMicros);
      return true;
    case SIM_FRAME_READ:
      return answerRead(radio, now);
    case SIM_FRAME_READ_ACK:
      queueAck(radio, now, 0);
      return true;
    case SIM_FRAME_WRITE:
      return answerWrite(radio, now);
    case SIM_FRAME_ERASE:
      // The radio takes the clear command only in its maintenance mode or from a PC that has just
      // identified it.
      if (radio->mode != SIM_MODE_MAINTENANCE && !radio->identified) return false;
      eraseMemory(radio);
      queueAck(radio, now, radio->eraseDelayMicros);
      return true;
    case SIM_FRAME_CHANNEL:
      radio->testChannel = f[1];
      if (radio->adjusting) {
        // Back on the test channel: an adjustment that transmitted ends.
        radio->adjusting = 0;
        radio->adjustKey = 0;
        radio->adjustPresses = 0;
        radio->transmitting = 0;
      }
      queueAck(radio, now, 0);
      return true;
    case SIM_FRAME_SIGNALLING:
      radio->toneBytes[0] = f[1];
      radio->toneBytes[1] = f[2];
      queueAck(radio, now, 0);
      return true;
    case SIM_FRAME_KEY:
      actOnKey(radio, f[1], f[2]);
      queueAck(radio, now, 0);
      return true;
    case SIM_FRAME_NARROW:
      radio->narrowSelected = 1;
      queueAck(radio, now, 0);
      return true;
    case SIM_FRAME_TUNING:
      answerTuningValue(radio, now);
      return true;
    default:
      return false;
  }
}

static void completeFrame(EmulatedRadio* radio, SimFrameKind kind, int64_t now) {
  int length = radio->frameLength;
  radio->frameLength = 0;
  radio->frameCounts[kind]++;
  radio->lastFrameKind = kind;
  // A confirming ACK belongs to the frame it closes: it is answered even when that frame used up the
  // budget of a radio that stops after N frames.
  bool confirm = (kind == SIM_FRAME_IDENTIFY_ACK || kind == SIM_FRAME_READ_ACK);
  bool speaks = confirm ? !radio->silent && !flooding(radio) : radioSpeaks(radio);
  bool answered = speaks && answerFrame(radio, kind, now);
  if (!answered)
    radio->framesDropped++;
  else if (!confirm)
    radio->framesAnswered++;
  if (radio->frameObserver)
    radio->frameObserver(radio, kind, radio->frame, length, answered, radio->observerContext);
}

// Length of the frame that byte b starts, or 0 when b starts no frame in the current mode.
static int frameLengthFor(const EmulatedRadio* radio, uint8_t b) {
  bool maintenance = radio->mode == SIM_MODE_MAINTENANCE;
  if (maintenance) {
    if (findTuningSlot(b)) return 2;
    switch (b) {
      case 'C':
        return 2;
      case 'S':
        return 3;
      case 'K':
        return 3;
      case 'n':
        return 1;
      default:
        break;
    }
  }
  switch (b) {
    case SIM_IDENTIFY:
      return 1;
    case 'P':
      return KEYWORD_LENGTH;
    case 'T':
      return KEYWORD_LENGTH;
    case 'E':
      return CLEAR_LENGTH;
    case 'R':
      return READ_LENGTH;
    case 'W':
      return WRITE_LENGTH;
    default:
      return 0;
  }
}

static SimFrameKind frameKindFor(const EmulatedRadio* radio) {
  uint8_t first = radio->frame[0];
  if (radio->mode == SIM_MODE_MAINTENANCE) {
    if (findTuningSlot(first)) return SIM_FRAME_TUNING;
    switch (first) {
      case 'C':
        return SIM_FRAME_CHANNEL;
      case 'S':
        return SIM_FRAME_SIGNALLING;
      case 'K':
        return SIM_FRAME_KEY;
      case 'n':
        return SIM_FRAME_NARROW;
      default:
        break;
    }
  }
  switch (first) {
    case SIM_IDENTIFY:
      return SIM_FRAME_IDENTIFY;
    case 'P':
      return SIM_FRAME_PROGRAM;
    case 'T':
      return SIM_FRAME_MAINTENANCE;
    case 'E':
      return SIM_FRAME_ERASE;
    case 'R':
      return SIM_FRAME_READ;
    case 'W':
      return SIM_FRAME_WRITE;
    default:
      return SIM_FRAME_NONE;
  }
}

// The fixed bytes of a frame: keyword letters and the length byte of reads and writes. Returns -1 where
// any byte is allowed.
static int expectedByte(const EmulatedRadio* radio, int position) {
  uint8_t first = radio->frame[0];
  bool maintenance = radio->mode == SIM_MODE_MAINTENANCE;
  if (!maintenance && first == 'P') return (uint8_t)SIM_PROGRAM_KEYWORD[position];
  if (first == 'T') return (uint8_t)SIM_MAINTENANCE_KEYWORD[position];
  if (first == 'E') return (uint8_t)SIM_CLEAR_KEYWORD[position];
  if ((first == 'R' || first == 'W') && position == 3) return SIM_BLOCK_LENGTH;
  return -1;
}

// Begin a frame with byte b, or ignore b when it starts none.
static void startFrame(EmulatedRadio* radio, uint8_t b, int64_t now) {
  int length = frameLengthFor(radio, b);
  if (length == 0) {
    radio->framesDropped++;
    return;
  }
  radio->frame[0] = b;
  radio->frameLength = 1;
  if (length == 1) completeFrame(radio, frameKindFor(radio), now);
}

static void startFlood(EmulatedRadio* radio, int64_t now) {
  if (radio->floodNextMicros < 0) radio->floodNextMicros = now + SIM_BYTE_MICROS;
}

void simFeed(EmulatedRadio* radio, uint8_t byte, int64_t nowMicros) {
  radio->bytesReceived++;
  // A flood after N frames begins with the next frame: the PC's ACK that closes frame N belongs to it.
  const bool closingAck = radio->frameLength == 0 && radio->awaiting != SIM_AWAIT_NONE && byte == SIM_ACK;
  if (radio->flood && faultsBegun(radio) && !closingAck) startFlood(radio, nowMicros);

  bool gap = radio->frameGapMicros > 0 && nowMicros - radio->lastByteMicros > radio->frameGapMicros;
  radio->lastByteMicros = nowMicros;
  if (radio->frameLength > 0 && gap) {
    radio->frameLength = 0;  // the PC gave up on that frame long ago
    radio->framesDropped++;
  }

  // The closing ACK of an identification or read; anything else ends the wait and is a new frame.
  if (radio->frameLength == 0 && radio->awaiting != SIM_AWAIT_NONE) {
    uint8_t awaited = radio->awaiting;
    radio->awaiting = SIM_AWAIT_NONE;
    if (byte == SIM_ACK) {
      completeFrame(radio, awaited == SIM_AWAIT_IDENTIFY ? SIM_FRAME_IDENTIFY_ACK : SIM_FRAME_READ_ACK,
                    nowMicros);
      return;
    }
  }

  if (radio->frameLength == 0) {
    startFrame(radio, byte, nowMicros);
    return;
  }

  int expected = expectedByte(radio, radio->frameLength);
  if (expected >= 0 && byte != expected) {
    radio->frameLength = 0;
    radio->framesDropped++;
    startFrame(radio, byte, nowMicros);
    return;
  }
  radio->frame[radio->frameLength++] = byte;
  if (radio->frameLength == frameLengthFor(radio, radio->frame[0])) {
    completeFrame(radio, frameKindFor(radio), nowMicros);
  }
}

// Next junk byte of a flood: never an ACK, so no frame of the PC can ever complete on it.
static uint8_t nextJunk(EmulatedRadio* radio) {
  radio->floodSeed = radio->floodSeed * 1664525u + 1013904223u;
  uint8_t b = (uint8_t)(radio->floodSeed >> 24);
  return b == SIM_ACK ? (uint8_t)(b | 0x80) : b;
}

int simPoll(EmulatedRadio* radio, int64_t nowMicros, uint8_t* out, int max) {
  int n = 0;
  if (flooding(radio)) {
    // A reader that fell far behind finds the oldest junk already gone, as on a real line.
    int64_t oldest = nowMicros - (int64_t)SIM_FLOOD_BACKLOG * SIM_BYTE_MICROS;
    if (radio->floodNextMicros < oldest) radio->floodNextMicros = oldest;
    while (n < max && radio->floodNextMicros <= nowMicros) {
      out[n++] = nextJunk(radio);
      radio->floodNextMicros += SIM_BYTE_MICROS;
    }
    radio->bytesSent += n;
    return n;
  }
  while (n < max && radio->outCount > 0 && radio->outDue[radio->outHead] <= nowMicros) {
    out[n++] = radio->outBytes[radio->outHead];
    radio->outHead = (uint16_t)((radio->outHead + 1) % SIM_OUT_CAPACITY);
    radio->outCount--;
  }
  radio->bytesSent += n;
  return n;
}

int64_t simNextDueMicros(const EmulatedRadio* radio) {
  if (flooding(radio)) return radio->floodNextMicros;
  if (radio->outCount == 0) return -1;
  return radio->outDue[radio->outHead];
}
