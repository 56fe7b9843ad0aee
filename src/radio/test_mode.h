// The Program menu's test mode: the model check, the read of the test area, the radio switched into
// its maintenance mode, and the test channel screen, on which the technician picks a test channel
// (the test frequencies, records 16..31 of the image) and a CTCSS tone and keys the radio's
// transmitter from the PC. F10 opens the tuning menu (radio/tuning), F5 prints the tuning data, and
// leaving ends with a read of the block 0x3F8.
//
// The program never leaves a radio transmitting: whatever ends the test mode while the radio may
// still transmit (Cancel in a connection question, a confirmed exit inside one), the key release, or
// in an adjustment the key reset, is sent once more before the link closes, and while the radio may
// transmit the same frame is armed for the fatal-signal path (platform/serial_device), which also
// sends it before the program stops on SIGTSTP.
#pragma once
#include <cstdint>

struct RadioLink;

constexpr int16_t TEST_CHANNEL_COUNT = 16;  // test channels 0..15 are records 16..31
constexpr int16_t TONE_COUNT = 39;          // entries of TONE_TABLE
constexpr int16_t TEST_FIELD_CHANNEL = 0;   // testField: the channel field
constexpr int16_t TEST_FIELD_TONE = 1;      // testField: the signalling field
constexpr uint8_t TEST_ENTRY_KEY = 0x16;    // the radio key pressed and released to enter the test mode

// The tones of the signalling field in Hz: 0 no tone, 1..38 the standard CTCSS tones.
extern const float TONE_TABLE[TONE_COUNT];

// What may keep the radio transmitting.
enum RadioKeying : uint8_t {
  KEYING_NONE = 0,          // nothing
  KEYING_TRANSMIT_KEY = 1,  // the transmit key was pressed on the test channel; no release acknowledged
  KEYING_ADJUSTMENT = 2,    // a transmit adjustment was chosen; no key reset acknowledged since
};

// The test mode's state, shared with the tuning menu.
struct TestModeState {
  int16_t testChannel;       // 0..15: the test channel shown
  int16_t toneIndex;         // 0..38: the tone shown in the signalling field
  int16_t savedTestChannel;  // the channel last applied; Left and Right go back to it
  int16_t savedToneIndex;    // the tone last applied
  int16_t transmitOn;        // 1 while the transmitter is keyed; TX or RX highlighted
  int16_t testField;         // TEST_FIELD_*
  uint8_t testAborted;       // a link failure in the tuning screens was answered Cancel
  uint8_t toneBytes[2];      // the tone in BCD for the signalling frame
  char toneText[7];          // the tone as "%3.1f"
  char channelText[3];       // the text of the channel field
  char toneIndexText[3];     // the text of the signalling field
  uint8_t radioKeying;       // RadioKeying
  // A stop signal sent the key reset of the open transmit adjustment: the item is left for the
  // Tuning Mode menu without a frame more.
  uint8_t adjustmentEndedByStop;
};

extern TestModeState testModeState;

void resetTestModeState();  // everything 0, the texts empty

void testModeCommand(RadioLink& link);  // the menu command; lastKey tells the menu where to go
int16_t readTestArea(RadioLink& link);  // 0 a usable test channel exists, 1 link failure, 2 none
// The tuning block, the maintenance keyword, key 0x16: 0, or 1 link failure.
int16_t enterTestMode(RadioLink& link);
void testModeScreen(RadioLink& link);  // the test channel screen until it is left
void drawTestScreen(int16_t buffer);   // the test box from the state (saves, draws, shows the buffer)
int16_t firstUsedTestChannel();        // the first test channel with a receive frequency, 16 when none
void validateChannelText(char* text);  // a usable channel 1..16, else two beeps and the channel shown
void validateToneText(char* text);     // 0..38 (two beeps when clamped); savedToneIndex := it
void toneTextToBcd();                  // toneBytes from toneText (clamped to 67.0..250.3)
// Key 0x11 press (off 0) or release (off 1): 0, or 1 failure.
int16_t setTransmit(RadioLink& link, int16_t off);

// radioKeying := keying, and the frame that stops the radio armed for the fatal-signal path, with
// the notice that shows the radio released when a stop signal sent it (none for KEYING_NONE).
void noteRadioKeying(uint8_t keying);
// The radio may still transmit: the key release, or every frame of the key reset, once, whatever
// the radio answers.
void stopRadioOnce(RadioLink& link);
