// The Tuning Mode menu of the test mode: nine analogue settings of the radio, each one byte of the
// image's tuning block. Choosing an item steers the radio into that adjustment with key presses,
// sends the stored value (a default for the model's band when it is not set), and every Left or
// Right then changes the value by one and sends it at once; Enter keeps the new value, Esc and Alt
// put the value found on entry back. The menu's tenth line prints the tuning data.
#pragma once
#include <cstdint>

#include "core/tuning_values.h"

struct RadioLink;

constexpr int16_t TUNING_MENU_LINES = 10;  // the items and "Print Tuning Data(=F5)"
constexpr int16_t TUNING_PRINT_LINE = 9;   // the menu line that prints
constexpr int16_t KEY_RESET_FRAMES = 4;    // key frames of the key reset

// The key reset that takes the radio out of any adjustment: key and action of each frame (keys 0x13
// and 0x17 pressed, then released).
extern const uint8_t KEY_RESET_SEQUENCE[KEY_RESET_FRAMES][2];

uint8_t* tuningValuePtr(int16_t item);  // the item's byte in editImage

void tuningMenu(RadioLink& link);                      // the menu; leaves lastKey and testAborted
void drawTuningMenu(int16_t buffer, int16_t item);     // menu, Caution box and bar (saves and shows)
void adjustTuningItem(RadioLink& link, int16_t item);  // enter the item, step it, leave it
void drawAdjustBox(int16_t buffer, int16_t item);      // the level box (saves and shows)
int16_t resetRadioKeys(RadioLink& link);               // 0x13, 0x17 press, 0x13, 0x17 release: 0, or 1
// The key reset's four frames whatever the radio answers, each with the normal reply time-out: the
// last try for a radio that may still be in a transmit adjustment.
void sendWholeKeyReset(RadioLink& link);
int16_t selectTuningItem(RadioLink& link, int16_t item);  // narrow select (items 7, 8), then the key: 0/1
int16_t pressItemKey(RadioLink& link, int16_t item);      // the item's key pressed and released: 0/1
int16_t sendTuningValue(RadioLink& link, int16_t item);   // the item's letter and byte: 0, or 1 failure
int16_t sendTuningValueWithRetry(RadioLink& link, int16_t item, uint8_t previous);  // 0 sent, 1 given up
void stepTuningValue(int16_t item, int16_t down);  // one step that moves the shown value with the arrow
int16_t leaveTuningItem(RadioLink& link);          // the key reset with Retry: 0 done, 1 given up
void defaultTuningValue(int16_t item);             // the default of the model's band into the byte
int16_t linkErrorRetry(const RadioLink& link);     // the connection question: 0 Retry, 1 Cancel
