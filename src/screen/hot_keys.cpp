#include "core/program_state.h"
#include "screen/keyboard.h"
#include "screen/screen_buffers.h"

HotKeyActions hotKeyActions = {nullptr, nullptr, nullptr, nullptr};
uint8_t activeHotKey = 0;
uint8_t hotKeyBusy = 0;

// Runs a hot-key action on top of the screen shown and gives the screen back unchanged.
static void runGuarded(uint8_t which, int16_t mode, int16_t topic, void (*action)()) {
  hotKeyBusy = 1;
  int16_t savedMode = screenMode;
  int16_t savedTopic = helpTopic;
  screenMode = mode;
  helpTopic = topic;
  activeHotKey = which;
  saveScreen(7);
  action();
  restoreScreen(7);
  screenMode = savedMode;
  helpTopic = savedTopic;
  activeHotKey = 0;
  hotKeyBusy = 0;
}

static void runExit() {
  if (hotKeyActions.confirmExit) hotKeyActions.confirmExit();
}
static void runSave() {
  if (hotKeyActions.saveData) hotKeyActions.saveData();
}
static int16_t printKind = 1;
static void runPrint() {
  if (hotKeyActions.printData) hotKeyActions.printData(93, printKind);
}

void handleHotKeys() {
  if (activeHotKey != 0 && lastKey != KEY_F1) return;
  switch (lastKey) {
    case KEY_F1:
      if (activeHotKey != 1) {
        activeHotKey = 1;
        if (hotKeyActions.showHelp) hotKeyActions.showHelp();
        activeHotKey = 0;
      }
      break;
    case KEY_F3:
      if (hotKeyBusy) return;
      runGuarded(3, 10, 10, runExit);
      break;
    case KEY_F4:
      if (hotKeyBusy) return;
      runGuarded(4, 10, 5, runSave);
      break;
    case KEY_F5: {
      if (hotKeyBusy) return;
      bool testMode = screenMode == 132 && helpTopic != 1000;
      printKind = testMode ? 2 : 1;
      runGuarded(5, testMode ? 132 : 10, testMode ? 104 : 8, runPrint);
      break;
    }
    default:
      return;
  }
  if (exitRequested)
    lastKey = KEY_ESC;
  else if (lastKey != KEY_ESC)
    lastKey = KEY_HANDLED;
}
