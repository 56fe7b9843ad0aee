// The key reader, the hot keys, the key-hint line, the speaker, the text cursor and the one-line
// field editor. Every key the program reads passes through getKey.
#pragma once
#include <cstdint>

// Key codes left in lastKey.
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
constexpr int16_t KEY_UP = 41;
constexpr int16_t KEY_DOWN = 42;
constexpr int16_t KEY_LEFT = 43;
constexpr int16_t KEY_RIGHT = 44;
constexpr int16_t KEY_PGUP = 45;
constexpr int16_t KEY_PGDN = 46;
constexpr int16_t KEY_HOME = 47;
constexpr int16_t KEY_END = 48;
constexpr int16_t KEY_DOT = 50;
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
constexpr int16_t KEY_DIGIT = 98;
constexpr int16_t KEY_LETTER = 99;
constexpr int16_t KEY_INS = -1;
constexpr int16_t KEY_DEL = -2;
constexpr int16_t KEY_ALT = -3;
constexpr int16_t KEY_CTRL = -5;
constexpr int16_t KEY_TAB = -6;
constexpr int16_t KEY_BACKTAB = -7;
constexpr int16_t KEY_SHIFT = -10;
constexpr int16_t KEY_SHIFT_F1 = -11;  // Shift+Fn is -10 - n
constexpr int16_t KEY_SHIFT_F2 = -12;  // also Space while Shift is held
constexpr int16_t KEY_SHIFT_F3 = -13;
constexpr int16_t KEY_SHIFT_F9 = -19;
constexpr int16_t KEY_SHIFT_F10 = -20;
constexpr int16_t KEY_CTRL_F1 = -21;  // Ctrl+Fn is -20 - n
constexpr int16_t KEY_CTRL_F10 = -30;
constexpr int16_t KEY_ALT_F1 = -31;  // Alt+Fn is -30 - n
constexpr int16_t KEY_ALT_F7 = -37;
constexpr int16_t KEY_ALT_F8 = -38;
constexpr int16_t KEY_ALT_F9 = -39;
constexpr int16_t KEY_ALT_F10 = -40;
constexpr int16_t KEY_HANDLED = -99;
constexpr int16_t KEY_NONE = -100;

// Field kinds of editField.
enum FieldKind : int16_t {
  FIELD_NUMBER = 0,
  FIELD_DECIMAL = 1,
  FIELD_FILE_NAME = 4,
  FIELD_PATH = 5,
  FIELD_SIGNAL_CODE = 6
};

// Entry points of the hot-key actions; start-up fills them, null does nothing.
struct HotKeyActions {
  void (*showHelp)();                              // F1: the help viewer at helpTopic
  int16_t (*confirmExit)();                        // F3: "Return to Dos !"
  void (*saveData)();                              // F4: the data-file Save command
  void (*printData)(int16_t value, int16_t kind);  // F5: print (value 93; kind 1 edit data, 2 tuning data)
};

extern HotKeyActions hotKeyActions;
extern int16_t lastKey;         // code of the last key read
extern uint8_t lastChar;        // its character, letters in upper case; 0 for none
extern uint8_t modifierState;   // 0 idle, 1 Alt down, 2 Ctrl down, 3 Shift down, 10 after waitAnyKey
extern uint8_t altCombination;  // 0 none, 1 Alt went down, 2 a key was read while Alt was down
extern uint8_t activeHotKey;    // 0 none, 1 help, 3 exit, 4 save, 5 print
extern uint8_t hotKeyBusy;      // an F3, F4 or F5 action runs
extern int16_t helpTopic;       // the help topic F1 opens; 1000 is the index
extern int16_t screenMode;      // id of the screen being shown
extern uint8_t spaceEndsField;  // F2, Space and Shift+F2 end the field at once

void getKey();           // wait for one key, set lastKey and lastChar, run the hot keys
void waitAnyKey();       // wait for a key (dropped) or a modifier press and release
int16_t noKeyWaiting();  // 1 when the keyboard buffer is empty
void handleHotKeys();    // the hot-key step at the end of getKey
void showKeyHints(int16_t buffer, const char* hints, const char* shiftHints);  // row 24, texts remembered
void redrawKeyHints(int16_t buffer);  // row 24 again from the remembered texts

int16_t editField(int16_t column, int16_t row, uint8_t attribute, int16_t maxLength, int16_t kind,
                  char* text);
bool fieldAccepts(int16_t kind);  // lastChar may start or enter a field of this kind

void beep(int16_t count);  // count beeps of two ticks with a tick between
void setToneFrequency(int16_t hertz);
void speakerOn();   // speaker gate on
void speakerOff();  // speaker gate off
void waitTick();    // until the BIOS tick count changes

void saveCursorShape();     // remember the shape found at start-up
void restoreCursorShape();  // give it back
void blockCursor();
void hideCursor();
void setCursorPos(int16_t column, int16_t row);
