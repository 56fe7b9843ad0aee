// The hot keys of every screen (F1, F3, F4, F5) run at the end of getKey through hotKeyActions.
#include "screen/hot_keys.h"

#include "core/program_state.h"
#include "screen/buffer_numbers.h"
#include "screen/help_topics.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/screen_modes.h"

HotKeyActions hotKeyActions = {nullptr, nullptr, nullptr, nullptr, nullptr};
uint8_t activeHotKey = HOT_KEY_NONE;
uint8_t hotKeyBusy = 0;

// Runs a hot-key action on top of the screen shown and gives the screen back unchanged.
static void runGuarded(uint8_t which, ScreenMode mode, HelpTopic topic, void (*action)()) {
  hotKeyBusy = 1;
  int16_t savedMode = screenMode;
  int16_t savedTopic = helpTopic;
  screenMode = mode;
  helpTopic = topic;
  activeHotKey = which;
  saveScreen(HOT_KEY_BUFFER);
  action();
  restoreScreen(HOT_KEY_BUFFER);
  screenMode = savedMode;
  helpTopic = savedTopic;
  activeHotKey = HOT_KEY_NONE;
  hotKeyBusy = 0;
}

static void runExit() {
  if (hotKeyActions.confirmExit) hotKeyActions.confirmExit();
}
static void runSave() {
  if (hotKeyActions.saveData) hotKeyActions.saveData();
}
// Carries the choice made at F5 to runPrint, because runGuarded takes an action without arguments.
static PrintKind printKind = PRINT_KIND_EDIT_DATA;
static void runPrint() {
  if (hotKeyActions.printData) hotKeyActions.printData(PRINT_BUFFER, printKind);
}

void runAsHotKey(uint8_t which, void (*action)()) {
  if (hotKeyBusy || activeHotKey != HOT_KEY_NONE || action == nullptr) return;
  hotKeyBusy = 1;
  activeHotKey = which;
  action();
  activeHotKey = HOT_KEY_NONE;
  hotKeyBusy = 0;
}

static void runPrintScreen() {
  if (hotKeyActions.printScreen) hotKeyActions.printScreen();
}

// A hot-key action the console asked for; the help viewer it may interrupt gets its mark back.
static bool runForConsole(uint8_t which, HelpTopic topic, void (*action)()) {
  if (hotKeyBusy) return false;
  const uint8_t running = activeHotKey;
  runGuarded(which, MODE_GENERAL, topic, action);
  activeHotKey = running;
  return true;
}

bool runConsoleExitQuestion() {
  return runForConsole(HOT_KEY_EXIT, HELP_EXIT, runExit);
}

bool runConsolePrintScreen() {
  return runForConsole(HOT_KEY_PRINT, HELP_FILE_PRINT, runPrintScreen);
}

void handleHotKeys() {
  // While an action runs, keys other than F1 stay in lastKey unchanged, so a dialog sees F3 to F5
  // as ordinary keys.
  if (activeHotKey != HOT_KEY_NONE && lastKey != KEY_F1) return;
  switch (lastKey) {
    case KEY_F1:
      if (activeHotKey != HOT_KEY_HELP) {
        // Help opened inside a save, print or exit dialog gives that action back its mark, so
        // that the dialog still ends as the action it is.
        const uint8_t running = activeHotKey;
        activeHotKey = HOT_KEY_HELP;
        if (hotKeyActions.showHelp) hotKeyActions.showHelp();
        activeHotKey = running;
      }
      break;
    case KEY_F3:
      if (hotKeyBusy) return;
      runGuarded(HOT_KEY_EXIT, MODE_GENERAL, HELP_EXIT, runExit);
      break;
    case KEY_F4:
      if (hotKeyBusy) return;
      runGuarded(HOT_KEY_SAVE, MODE_GENERAL, HELP_FILE_SAVE, runSave);
      break;
    case KEY_F5: {
      if (hotKeyBusy) return;
      bool testMode = screenMode == MODE_TEST_MODE && helpTopic != HELP_INDEX;
      printKind = testMode ? PRINT_KIND_TUNING_DATA : PRINT_KIND_EDIT_DATA;
      runGuarded(HOT_KEY_PRINT, testMode ? MODE_TEST_MODE : MODE_GENERAL,
                 testMode ? HELP_TUNING_PRINT : HELP_FILE_PRINT, runPrint);
      break;
    }
    default:
      return;
  }
  // The waiting screen must not act on the last key pressed inside the action. An Esc is passed
  // on, so that screen sees it too, and a requested exit also ends as Esc.
  if (exitRequested)
    lastKey = KEY_ESC;
  else if (lastKey != KEY_ESC)
    lastKey = KEY_HANDLED;
}
