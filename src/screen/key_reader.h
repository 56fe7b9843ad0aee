// The key reader: every key the program reads passes through getKey, which turns the keyboard into
// the key codes of key_codes.h, tracks the modifier keys on their own (a lone Alt aborts, Shift
// switches the key-hint line), keeps the status-line clock running while it waits and ends with
// the hot-key step. While it waits it also acts on what the console asks beside its keys (a close,
// Print Screen; platform/console_requests). It also holds the context pair every screen sets
// before it reads keys.
#pragma once
#include <cstdint>

#include "screen/key_codes.h"

// Values of modifierState.
constexpr uint8_t MODIFIER_IDLE = 0;         // no modifier being tracked
constexpr uint8_t MODIFIER_ALT = 1;          // Alt went down
constexpr uint8_t MODIFIER_CTRL = 2;         // Ctrl is down
constexpr uint8_t MODIFIER_SHIFT = 3;        // Shift is down
constexpr uint8_t MODIFIER_AFTER_WAIT = 10;  // waitAnyKey saw a modifier change (idle at the next read)

// Values of altCombination.
constexpr uint8_t ALT_COMBINATION_NONE = 0;
constexpr uint8_t ALT_COMBINATION_DOWN = 1;  // Alt went down
constexpr uint8_t ALT_COMBINATION_USED = 2;  // a key was read while Alt was down

extern int16_t lastKey;         // code of the last key read (key_codes.h)
extern uint8_t lastChar;        // its character, letters in upper case; 0 for none
extern uint8_t modifierState;   // MODIFIER_*
extern uint8_t altCombination;  // ALT_COMBINATION_*
extern int16_t helpTopic;       // the help topic F1 opens (help_topics.h)
extern int16_t screenMode;      // id of the screen being shown (screen_modes.h)

void getKey();      // wait for one key, set lastKey and lastChar, run the hot keys
void waitAnyKey();  // wait for a key (dropped) or a modifier press and release
// As waitAnyKey; eachWait runs after every wait for input that brought no key, so that what a
// screen shows can follow what the console learns meanwhile.
void waitAnyKeyWith(void (*eachWait)());
int16_t noKeyWaiting();  // 1 when the keyboard buffer is empty
// Esc and Alt, which leave, and the eight cursor keys (the arrows, PgUp, PgDn, Home, End), which
// move on: the keys that end an edit made in place (a Bsy or Shft cell, a byte of the memory map).
bool isLeaveOrMoveKey(int16_t key);
// One key straight from the keyboard, dropped: no decoding, no hot keys. A close of the console
// that ends the program ends the wait as well (exitRequested set).
void readKeyDirect();
// From inside a wait: the getKey under way returns KEY_NONE (no key read) at its next look, so the
// screen that waits shows again what changed meanwhile (the radio released while the program was
// stopped).
void interruptKeyWait();
