// Scripted keys for the headless console: the events a PC keyboard would give for each key.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bios_keyboard.h"

// Named keys (scan code, character) as the BIOS reports them.
struct PcKey {
  uint8_t scan;
  uint8_t ch;
};

extern const PcKey K_ESC, K_ENTER, K_TAB, K_BACKSPACE, K_SPACE, K_UP, K_DOWN, K_LEFT, K_RIGHT, K_HOME, K_END,
    K_PGUP, K_PGDN, K_INS, K_DEL;
PcKey functionKey(int n);       // F1..F10
PcKey shiftFunctionKey(int n);  // Shift+F1..F10 (scan code only; use pressWithShift for the Shift events)
PcKey ctrlFunctionKey(int n);
PcKey altFunctionKey(int n);
PcKey charKey(char c);  // a letter, digit or punctuation of a US keyboard

void press(PcKey key);                   // one key, no modifier
void pressWithShift(PcKey key);          // Shift down, the key, Shift up (one item)
void pressWithAlt(PcKey key);            // Alt down, the key, Alt up
void pressWithCtrl(PcKey key);           // Ctrl down, the key, Ctrl up
void pressAlt();                         // a lone Alt press and release
void pressModifier(uint8_t modifier);    // modifier down and up as one item
void holdModifier(uint8_t modifier);     // modifier down only
void releaseModifier(uint8_t modifier);  // modifier up only
void type(const std::string& text);      // each character as its own key (no Shift events)
void typeLine(const std::string& text);  // the text, then Enter
