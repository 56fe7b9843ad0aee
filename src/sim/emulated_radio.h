// The emulated radio: a peer of the program on the programming cable, written from the radio's side of
// every frame. It holds the radio's 1,024-byte memory, takes the PC's bytes one at a time and queues its
// replies with the time each one is due, so a caller can deliver them at once or at the wire rate of
// 9600 baud. It knows nothing of the program's own link code.
//
// A frame is one exchange the PC starts: the identification (0x02, then the PC's ACK), "PROGRAM", the
// maintenance keyword, a block read ('R' hi lo 0x08, then the PC's ACK), a block write ('W' hi lo 0x08 and
// 8 data bytes), the clear keyword "E2P", or one test command of the maintenance mode.
//
// The radio takes block reads and writes in every mode, the test commands only in its maintenance mode,
// and the clear command there or after a confirmed identification; the clear erases the memory to 0xFF
// except the model block, so the radio still reports its model. Tuning values the PC sends are kept in the
// tuning block. Garbage gets no answer.
//
// In the maintenance mode the radio is on a test channel ('C'), where key 0x11 is its transmit key:
// pressed it transmits, released it stops. The key reset (keys 0x13 and 0x17 held together) takes it
// into its adjustments, where the next key pressed chooses one: 0x17, 0x11, 0x16, 0x14 and 0x15 are
// transmit adjustments and the radio transmits until the next key reset or channel select; 0x12
// (pressed once or twice) adjusts the squelch on receive. A channel select ends the adjustments.
//
// Callers that keep a receive buffer of their own should take every due byte with simPoll before they
// empty that buffer, so that a late reply never appears to answer the next frame.
#pragma once
#include <cstdint>

constexpr int SIM_MEMORY_SIZE = 1024;              // bytes of the radio's memory
constexpr int SIM_MODEL_BLOCK = 0x3D0;             // the identification, stored in reverse byte order
constexpr int SIM_MODEL_BLOCK_SIZE = 8;            // bytes of the identification
constexpr int SIM_TUNING_BLOCK = 0x3F0;            // the radio's tuning values
constexpr int SIM_BLOCK_LENGTH = 8;                // data bytes of a block read or write
constexpr uint8_t SIM_ACK = 0x06;                  // the acknowledgement byte
constexpr uint8_t SIM_IDENTIFY = 0x02;             // the identification request
constexpr int SIM_OUT_CAPACITY = 256;              // reply bytes the radio can hold before they are sent
constexpr int64_t SIM_BYTE_MICROS = 1146;          // one byte on the wire: 11 bits at 9600 baud
constexpr int64_t SIM_MAINTENANCE_DELAY = 700000;  // default time before the maintenance keyword's ACK
constexpr int64_t SIM_ERASE_DELAY = 500000;        // default time the erase takes before its ACK
constexpr int64_t SIM_FRAME_GAP = 500000;          // default silence after which a partial frame is dropped
constexpr int SIM_FLOOD_BACKLOG = 4096;            // junk bytes a flood keeps due for a slow reader

// The radio's operating mode.
enum SimMode : uint8_t {
  SIM_MODE_NORMAL = 0,       // as switched on
  SIM_MODE_PROGRAM = 1,      // "PROGRAM" was received
  SIM_MODE_MAINTENANCE = 2,  // the maintenance keyword was received: test commands are taken
};

// The kinds of frame the radio recognises, for the counters.
enum SimFrameKind : uint8_t {
  SIM_FRAME_NONE = 0,          // nothing yet
  SIM_FRAME_IDENTIFY = 1,      // 0x02
  SIM_FRAME_IDENTIFY_ACK = 2,  // the PC's ACK after the identification
  SIM_FRAME_PROGRAM = 3,       // "PROGRAM"
  SIM_FRAME_MAINTENANCE = 4,   // the maintenance keyword
  SIM_FRAME_READ = 5,          // 'R' hi lo 0x08
  SIM_FRAME_READ_ACK = 6,      // the PC's ACK after a read reply
  SIM_FRAME_WRITE = 7,         // 'W' hi lo 0x08 + 8 bytes
  SIM_FRAME_ERASE = 8,         // "E2P"
  SIM_FRAME_CHANNEL = 9,       // 'C' n
  SIM_FRAME_SIGNALLING = 10,   // 'S' b1 b2
  SIM_FRAME_KEY = 11,          // 'K' key action
  SIM_FRAME_NARROW = 12,       // 'n'
  SIM_FRAME_TUNING = 13,       // a tuning letter and its value
  SIM_FRAME_KIND_COUNT = 14,   // number of kinds
};

// Where the identification the radio reports comes from.
enum SimIdentitySource : uint8_t {
  SIM_ID_MEMORY = 0,  // its model block, read backwards (a radio as built)
  SIM_ID_MODEL = 1,   // reportedId bytes 0..4, then the model block's band and suffix bytes
  SIM_ID_FULL = 2,    // all 8 bytes of reportedId
};

// What the radio waits for after a reply that the PC must confirm.
enum SimAwait : uint8_t {
  SIM_AWAIT_NONE = 0,      // nothing
  SIM_AWAIT_IDENTIFY = 1,  // the ACK after the identification
  SIM_AWAIT_READ = 2,      // the ACK after a read reply
};

// One emulated radio: memory, mode, parser, reply queue, fault switches and counters.
struct EmulatedRadio {
  uint8_t memory[SIM_MEMORY_SIZE];  // the radio's memory, laid out as the program's image
  uint8_t mode;                     // SimMode
  uint8_t programReceived;          // 1 once "PROGRAM" came in (survives the maintenance mode)
  uint8_t identified;               // 1 once an identification was confirmed with the PC's ACK
  uint8_t memoryChanged;  // 1 when a write, erase or tuning value changed the memory (a saver clears it)

  // Parser.
  uint8_t frame[12];       // the frame in progress
  uint8_t frameLength;     // its bytes so far; 0 = between frames
  uint8_t awaiting;        // SimAwait
  int64_t lastByteMicros;  // arrival time of the last byte from the PC

  // Replies not yet sent, oldest first, each with the time it has left the radio.
  uint8_t outBytes[SIM_OUT_CAPACITY];  // ring of reply bytes
  int64_t outDue[SIM_OUT_CAPACITY];    // their due times in microseconds
  uint16_t outHead;                    // index of the oldest byte
  uint16_t outCount;                   // bytes waiting
  int64_t lastDueMicros;               // due time of the last byte queued

  // Timing.
  uint8_t paced;                   // 1: replies leave at the wire rate, 0: at once
  int64_t maintenanceDelayMicros;  // time before the maintenance keyword's ACK
  int64_t eraseDelayMicros;        // time the erase takes before its ACK
  int64_t frameGapMicros;          // silence that drops a partial frame; 0 = never

  // Fault switches.
  uint8_t silent;                            // 1: hears frames (counted) but never answers or acts on them
  uint8_t needsProgram;                      // 1: no answer to the identification until "PROGRAM" came in
  int32_t stopAfterFrames;                   // >= 0: silent once this many frames were answered; -1 = off
  uint8_t wrongEcho;                         // 1: the read reply header carries a wrong low address byte
  uint8_t identitySource;                    // SimIdentitySource
  uint8_t reportedId[SIM_MODEL_BLOCK_SIZE];  // the identification reported under SIM_ID_MODEL / SIM_ID_FULL
  uint8_t badLevelReply;  // 1: battery and squelch values are answered with a wrong first byte (not 'b'/'G')
  int32_t dropWriteAddress;  // >= 0: a write of the block at this address is acknowledged but not stored
  int64_t writeDelayMicros;  // time before a block write's ACK (a slow memory); 0 at once
  uint8_t flood;  // 1: from the first byte heard (after faultAfterFrames), junk at the wire rate instead of
                  // replies
  int32_t faultAfterFrames;  // wrongEcho and flood begin once this many frames were answered (0: at once)
  int64_t floodNextMicros;   // due time of the next junk byte; -1 before the flood started
  uint32_t floodSeed;        // state of the junk generator

  // Test-mode state, as the PC's commands left it.
  uint8_t testChannel;       // last 'C' value
  uint8_t toneBytes[2];      // last 'S' values
  uint8_t transmitting;      // 1 while key 0x11 is held on the test channel or a transmit adjustment runs
  uint8_t adjusting;         // 1 after a key reset, until the next channel select
  uint8_t adjustKey;         // the key that chose the adjustment in progress; 0 none
  uint8_t adjustPresses;     // how often that key was pressed since the key reset (0x12 twice: open squelch)
  uint8_t keysHeld;          // the keys 0x10..0x17 pressed and not released, one bit each from bit 0
  uint8_t narrowSelected;    // 1 after 'n', until the next key reset (key 0x13 pressed)
  uint8_t lastKeyCode;       // key code of the last 'K'
  uint8_t lastKeyAction;     // action of the last 'K': 1 press, 2 release
  uint8_t lastTuningLetter;  // letter of the last tuning value
  uint8_t lastTuningValue;   // the value sent with it

  // Counters a test can read.
  uint32_t bytesReceived;                      // every byte from the PC
  uint32_t bytesSent;                          // every byte handed out by simPoll
  uint32_t framesAnswered;                     // frames answered (a confirming ACK belongs to its frame)
  uint32_t framesDropped;                      // partial, unknown, refused or broken frames
  uint32_t frameCounts[SIM_FRAME_KIND_COUNT];  // complete frames heard, by kind
  uint8_t lastFrameKind;                       // SimFrameKind of the last complete frame heard

  // Called after every complete frame heard (and acted on, when the radio answered it): its kind,
  // its bytes (none for the PC's confirming ACKs) and whether it was answered. Null: nobody listens.
  void (*frameObserver)(const EmulatedRadio* radio, uint8_t kind, const uint8_t* frame, int length,
                        bool answered, void* context);
  void* observerContext;  // handed to frameObserver
};

// A radio with erased memory (0xFF) whose model block holds identification (8 bytes, as the radio
// reports it: model ID, band byte, two suffix bytes), switched on, no faults, unpaced.
void simInitRadio(EmulatedRadio* radio, const uint8_t identification[SIM_MODEL_BLOCK_SIZE]);
// The same with the whole memory given.
void simInitRadioWithMemory(EmulatedRadio* radio, const uint8_t memory[SIM_MEMORY_SIZE]);
// Switch the radio off and on: mode, parser, reply queue and test state are cleared; memory, fault
// switches and counters stay.
void simPowerCycle(EmulatedRadio* radio);

// A byte arrives from the PC at nowMicros.
void simFeed(EmulatedRadio* radio, uint8_t byte, int64_t nowMicros);
// Take up to max reply bytes that are due at nowMicros into out; returns how many.
int simPoll(EmulatedRadio* radio, int64_t nowMicros, uint8_t* out, int max);
// Due time of the next reply byte, or -1 when nothing is waiting.
int64_t simNextDueMicros(const EmulatedRadio* radio);

// The 8 identification bytes the radio reports now (model block backwards unless overridden).
void simIdentification(const EmulatedRadio* radio, uint8_t out[SIM_MODEL_BLOCK_SIZE]);
// Report a model ID of five characters (e.g. "P1504") with the memory's band and suffix bytes.
void simSetReportedModel(EmulatedRadio* radio, const char modelId[5]);
// Report these 8 identification bytes whatever the memory holds.
void simSetReportedIdentification(EmulatedRadio* radio, const uint8_t identification[SIM_MODEL_BLOCK_SIZE]);
// The memory offset a tuning value with this letter is stored at now (after a narrow select 'Q' and 'D'
// use the narrow deviation bytes), or -1 for a byte that is no tuning letter.
int simTuningOffset(const EmulatedRadio* radio, uint8_t letter);
// Store an identification (as reported) into the memory's model block.
void simSetModelBlock(EmulatedRadio* radio, const uint8_t identification[SIM_MODEL_BLOCK_SIZE]);
