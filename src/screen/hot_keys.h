// The hot keys that work on every screen: F1 help, F3 exit, F4 save and F5 print. The key reader
// runs handleHotKeys at the end of getKey; the actions belong to higher layers and are reached
// through hotKeyActions, which start-up fills.
#pragma once
#include <cstdint>

// Values of activeHotKey: the hot-key action that runs.
constexpr uint8_t HOT_KEY_NONE = 0;
constexpr uint8_t HOT_KEY_HELP = 1;
constexpr uint8_t HOT_KEY_EXIT = 3;
constexpr uint8_t HOT_KEY_SAVE = 4;
constexpr uint8_t HOT_KEY_PRINT = 5;

// The documents the print-outs know (print_help/printout): F5 prints the edit data, or the
// tuning data while the test mode runs; the help viewer prints a help page.
enum PrintKind : int16_t {
  PRINT_KIND_HELP_PAGE = 0,
  PRINT_KIND_EDIT_DATA = 1,
  PRINT_KIND_TUNING_DATA = 2,
};

// Entry points of the hot-key actions; start-up fills them, null does nothing.
struct HotKeyActions {
  void (*showHelp)();                                 // F1: the help viewer at helpTopic
  int16_t (*confirmExit)();                           // F3: "Return to Dos !"
  void (*saveData)();                                 // F4: the data-file Save command
  void (*printData)(int16_t buffer, PrintKind kind);  // F5: print through buffer (to buffer + 2)
  void (*printScreen)();                              // Print Screen: the screen's text on the printer
};

extern HotKeyActions hotKeyActions;
extern uint8_t activeHotKey;  // HOT_KEY_*
extern uint8_t hotKeyBusy;    // an F3, F4 or F5 action runs

void handleHotKeys();  // the hot-key step at the end of getKey
// The exit question and the screen's print-out that the console asks for (the window's close
// button, its Print Screen key), at a wait for a key: run as F3 and F5 run, also on top of the
// help viewer, and not while an F3, F4 or F5 action runs (false then: nothing was done).
bool runConsoleExitQuestion();
bool runConsolePrintScreen();
// A menu line that does what a hot key does: action runs marked as the hot-key action `which`,
// only when no hot-key action runs, and F3, F4 and F5 are ordinary keys while it runs. A null
// action does nothing.
void runAsHotKey(uint8_t which, void (*action)());
