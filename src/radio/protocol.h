// The programming protocol: every exchange between the program and the radio over the link, with
// the two transfer primitives (their pacing and time-outs), the frames, and the model check that
// every read, write and test-mode operation begins with (its message and question on the screen
// are radio/model_prompt's). The PC always speaks first; the radio
// answers with ACK or with a reply whose echoed fields are compared. A frame completes or fails.
// Every exchange runs on the caller's RadioLink (radio/radio_link.h), which holds its reply buffers.
#pragma once
#include <cstdint>

struct RadioLink;

// Frame bytes.
constexpr uint8_t ACK = 0x06;                 // acknowledgement, sent by both sides
constexpr uint8_t IDENTIFY_REQUEST = 0x02;    // identification request
constexpr uint8_t READ_REQUEST = 'R';         // block read
constexpr uint8_t WRITE_REQUEST = 'W';        // block write; also the first byte of a read reply
constexpr uint8_t BLOCK_LENGTH = 8;           // data bytes per block
constexpr uint8_t CHANNEL_COMMAND = 'C';      // test mode: select channel
constexpr uint8_t SIGNALLING_COMMAND = 'S';   // test mode: set tone
constexpr uint8_t RADIO_KEY_COMMAND = 'K';    // test mode: key action
constexpr uint8_t NARROW_COMMAND = 'n';       // test mode: narrow deviation
constexpr uint8_t RADIO_KEY_PRESS = 0x01;     // key action: press
constexpr uint8_t RADIO_KEY_RELEASE = 0x02;   // key action: release
constexpr uint8_t RADIO_KEY_TRANSMIT = 0x11;  // the transmit key of the test mode
constexpr uint8_t BATTERY_LETTER = 'B';       // tuning item answered with 'b', a level and ACK
constexpr uint8_t SQUELCH_LETTER = 'M';       // tuning items answered with 'G', a level and ACK
constexpr uint8_t SQUELCH_NARROW_LETTER = 'm';
constexpr int16_t KEYWORD_LENGTH = 7;         // "PROGRAM" and the maintenance keyword
constexpr int16_t IDENTIFICATION_LENGTH = 8;  // bytes of the identification reply
constexpr int16_t KEY_ACTION_LENGTH = 3;      // bytes of a key action frame: 'K', key, action
constexpr int16_t READ_HEADER_LENGTH = 4;     // a read reply's header: 'W', address high, low, length

// Receive time-outs: a gap of this many ticks before or between reply bytes fails the receive.
constexpr int16_t RX_TIMEOUT = 9;
constexpr int16_t RX_LONG_TIMEOUT = 23;

extern const char GENERIC_RADIO_ID[];  // "P2607": the identification of a radio that does not tell its model

// What the model check is for.
enum CheckKind : int16_t { CHECK_READ = 0, CHECK_WRITE = 1, CHECK_TEST = 5 };

// How the model check ended.
enum ModelCheckResult : int16_t {
  MODEL_OK = 0,
  LINK_FAILED = 1,
  WRONG_RADIO_TYPE = 2,
  DATA_MISMATCH = 3,
  MODEL_TYPE_NONE = 4,      // runModelCheck only: a generic radio whose stored model may not be read
  MODEL_WRITE_WARNING = 5,  // runModelCheck only: a write to another model or band
  CHECK_ABANDONED = 6,      // the user already saw a message or declined
  // judgeIdentification only: the generic identification, so the model block stored in the radio
  // decides (judgeStoredModel).
  MODEL_STORED_DECIDES = 7,
};

// The four forms of the key action frame.
enum KeyActionForm : int16_t {
  RADIO_KEY_FORM_TRANSMIT = 0,    // 'K'; key; action (paced)
  RADIO_KEY_FORM_TEST_ENTRY = 1,  // 'K', key, action in one call
  RADIO_KEY_FORM_RESET = 2,       // 'K' (paced); key, action; long time-out for the ACK
  RADIO_KEY_FORM_ITEM = 3,        // 'K' (paced); key, action
};

// The radio's identification, laid out like the model block read backwards: bytes 0..4 the model
// ID (the stored code reversed), 5 the band byte, 6 and 7 the suffixes.
struct IdentificationReply {
  uint8_t bytes[IDENTIFICATION_LENGTH];
};

// How the failed exchange of a link that the host did not lose went: "the radio answered with a
// wrong reply" (a byte other than the one expected came), else "the radio did not answer".
const char* replyFailureText(const RadioLink& link);

// 0 sent, 1 the line stayed busy.
int16_t sendBytes(RadioLink& link, const uint8_t* data, int16_t count, int16_t paced);
int16_t receiveBytes(RadioLink& link, uint8_t* buffer, int16_t count);  // 0 stored, 1 time-out
void flushDosKeyboard();                                                // empty the keyboard type-ahead
void flushBiosKeyboard();  // drop every key waiting in the keyboard buffer

// The bytes of a key action frame: 'K', key, action (KEY_ACTION_LENGTH bytes into frame).
void putKeyActionFrame(uint8_t key, uint8_t action, uint8_t* frame);

// Frames: each returns 0 on success and 1 on failure.
int16_t identifyRadio(RadioLink& link, IdentificationReply* reply);  // 0x02; 8 bytes; ACK; ACK
int16_t enterProgramMode(RadioLink& link);                           // "PROGRAM" (paced); ACK
int16_t enterMaintenanceMode(RadioLink& link);                       // the maintenance keyword; ACK (long)
// 'R' hi lo 8; 'W' hi lo 8 + 8 bytes; ACK; ACK
int16_t readBlock(RadioLink& link, uint16_t address, uint8_t* destination);
int16_t writeBlock(RadioLink& link, uint16_t address, const uint8_t* source);  // 'W' hi lo 8 + 8 bytes; ACK
int16_t sendClearCommand(RadioLink& link);                              // "E2P"; waits for a byte or Alt; ACK
int16_t sendChannelSelect(RadioLink& link, int16_t channel);            // 'C' channel+1; ACK
int16_t sendSignalling(RadioLink& link, uint8_t tone1, uint8_t tone2);  // 'S' (paced); two tone bytes; ACK
// 'K' key action in a KeyActionForm; ACK
int16_t sendKeyAction(RadioLink& link, uint8_t key, uint8_t action, int16_t form);
int16_t sendNarrowSelect(RadioLink& link);  // 'n'; ACK
// letter value; ACK, or 'b'/'G' x ACK
int16_t sendTuningValue(RadioLink& link, uint8_t letter, uint8_t value);
int16_t readCheckBlock(RadioLink& link);  // read of 0x3F8 into transferImage, test-mode form

// A generic radio's model block read into the link's storedModelBlock: 0 accepted, 1 not accepted,
// 2 link failure.
int16_t readStoredModel(RadioLink& link);
// The model check without the screen, on a link its caller opened: identify (with "PROGRAM" when
// the first identification fails) into the link's identificationReply and judge it against
// expected (a model block read backwards), reading the stored model of a generic radio (kept in the
// link's storedModelBlock). MODEL_OK,
// LINK_FAILED, WRONG_RADIO_TYPE, DATA_MISMATCH, or the two cases where the menu command tells or
// asks the user: MODEL_TYPE_NONE and MODEL_WRITE_WARNING. The link stays open whatever the result.
ModelCheckResult runModelCheck(RadioLink& link, int16_t kind, const uint8_t* expected);
