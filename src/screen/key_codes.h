// The key codes the key reader leaves in lastKey: the whole list. A screen compares lastKey with
// these names only; a code that is not here does not exist.
#pragma once
#include <cstdint>

constexpr int16_t KEY_ESC = 0;
constexpr int16_t KEY_F1 = 1;
constexpr int16_t KEY_F2 = 2;  // also Space when Shift is not held
constexpr int16_t KEY_F3 = 3;
constexpr int16_t KEY_F4 = 4;
constexpr int16_t KEY_F5 = 5;
constexpr int16_t KEY_F6 = 6;
constexpr int16_t KEY_F7 = 7;
constexpr int16_t KEY_F8 = 8;
constexpr int16_t KEY_F9 = 9;
constexpr int16_t KEY_F10 = 10;
constexpr int16_t KEY_ENTER = 20;
constexpr int16_t KEY_UP = 41;  // the keypad arrows with Num Lock on give digits instead
constexpr int16_t KEY_DOWN = 42;
constexpr int16_t KEY_LEFT = 43;
constexpr int16_t KEY_RIGHT = 44;
constexpr int16_t KEY_PGUP = 45;
constexpr int16_t KEY_PGDN = 46;
constexpr int16_t KEY_HOME = 47;
constexpr int16_t KEY_END = 48;
constexpr int16_t KEY_DOT = 50;  // the '.' key, and keypad Del with Num Lock on
// The letter keys decided by their scan code (so also with Alt).
constexpr int16_t KEY_Y = 60;
constexpr int16_t KEY_N = 61;
constexpr int16_t KEY_H = 62;
constexpr int16_t KEY_L = 63;
constexpr int16_t KEY_R = 64;
constexpr int16_t KEY_A = 65;
constexpr int16_t KEY_B = 66;
constexpr int16_t KEY_C = 67;
constexpr int16_t KEY_D = 68;
constexpr int16_t KEY_O = 69;
constexpr int16_t KEY_DIGIT = 98;   // any key whose character is a digit; the digit is in lastChar
constexpr int16_t KEY_LETTER = 99;  // any other letter, and a keypad key that gave a non-digit character
constexpr int16_t KEY_INS = -1;
constexpr int16_t KEY_DEL = -2;
constexpr int16_t KEY_ALT = -3;   // Alt pressed and released with no other key in between
constexpr int16_t KEY_CTRL = -5;  // Ctrl released
constexpr int16_t KEY_TAB = -6;
constexpr int16_t KEY_BACKTAB = -7;  // Shift+Tab
constexpr int16_t KEY_SHIFT = -10;   // Shift pressed, and again when it is released
// Shift+Fn is -10 - n.
constexpr int16_t KEY_SHIFT_F1 = -11;
constexpr int16_t KEY_SHIFT_F2 = -12;  // also Space while Shift is held
constexpr int16_t KEY_SHIFT_F3 = -13;
constexpr int16_t KEY_SHIFT_F4 = -14;
constexpr int16_t KEY_SHIFT_F5 = -15;
constexpr int16_t KEY_SHIFT_F6 = -16;
constexpr int16_t KEY_SHIFT_F7 = -17;
constexpr int16_t KEY_SHIFT_F8 = -18;
constexpr int16_t KEY_SHIFT_F9 = -19;
constexpr int16_t KEY_SHIFT_F10 = -20;
// Ctrl+Fn is -20 - n.
constexpr int16_t KEY_CTRL_F1 = -21;
constexpr int16_t KEY_CTRL_F2 = -22;
constexpr int16_t KEY_CTRL_F3 = -23;
constexpr int16_t KEY_CTRL_F4 = -24;
constexpr int16_t KEY_CTRL_F5 = -25;
constexpr int16_t KEY_CTRL_F6 = -26;
constexpr int16_t KEY_CTRL_F7 = -27;
constexpr int16_t KEY_CTRL_F8 = -28;
constexpr int16_t KEY_CTRL_F9 = -29;
constexpr int16_t KEY_CTRL_F10 = -30;
// Alt+Fn is -30 - n.
constexpr int16_t KEY_ALT_F1 = -31;
constexpr int16_t KEY_ALT_F2 = -32;
constexpr int16_t KEY_ALT_F3 = -33;
constexpr int16_t KEY_ALT_F4 = -34;
constexpr int16_t KEY_ALT_F5 = -35;
constexpr int16_t KEY_ALT_F6 = -36;
constexpr int16_t KEY_ALT_F7 = -37;
constexpr int16_t KEY_ALT_F8 = -38;
constexpr int16_t KEY_ALT_F9 = -39;
constexpr int16_t KEY_ALT_F10 = -40;
constexpr int16_t KEY_HANDLED = -99;  // a hot key was pressed and its action has run
constexpr int16_t KEY_NONE = -100;    // every other key, and the release of Alt after an Alt combination

constexpr uint8_t CHAR_BACKSPACE = 8;  // lastChar of Backspace (its key code is KEY_NONE)
