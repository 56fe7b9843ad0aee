// The key reader: getKey's key codes, the modifier keys on their own, the clock kept running while
// it waits, and the console's close and Print Screen acted on.
#include "screen/key_reader.h"

#include <cctype>

#include "core/program_state.h"
#include "platform/bios_keyboard.h"
#include "platform/console.h"
#include "platform/console_requests.h"
#include "screen/buffer_numbers.h"
#include "screen/clock.h"
#include "screen/help_topics.h"
#include "screen/hot_keys.h"
#include "screen/screen_buffers.h"
#include "screen/screen_modes.h"

int16_t lastKey = KEY_ESC;
uint8_t lastChar = 0;
uint8_t modifierState = MODIFIER_IDLE;
uint8_t altCombination = ALT_COMBINATION_NONE;
int16_t helpTopic = HELP_INDEX;
int16_t screenMode = MODE_GENERAL;

static bool keyWaitInterrupted = false;

void interruptKeyWait() {
  keyWaitInterrupted = true;
}

int16_t noKeyWaiting() {
  return biosKeyWaiting() ? 0 : 1;
}

bool isLeaveOrMoveKey(int16_t key) {
  switch (key) {
    case KEY_ESC:
    case KEY_ALT:
    case KEY_UP:
    case KEY_DOWN:
    case KEY_LEFT:
    case KEY_RIGHT:
    case KEY_PGUP:
    case KEY_PGDN:
    case KEY_HOME:
    case KEY_END:
      return true;
    default:
      return false;
  }
}

// The key code of a BIOS (scan code, character) pair, before the digit and hot-key steps.
static int16_t keyCodeOf(uint8_t scan, uint8_t ch) {
  switch (scan) {
    case 0x01:
      return KEY_ESC;
    case 0x0F:
      return ch == 9 ? KEY_TAB : KEY_BACKTAB;
    case 0x1C:
      return KEY_ENTER;
    case 0x15:
      return KEY_Y;
    case 0x31:
      return KEY_N;
    case 0x23:
      return KEY_H;
    case 0x26:
      return KEY_L;
    case 0x13:
      return KEY_R;
    case 0x1E:
      return KEY_A;
    case 0x30:
      return KEY_B;
    case 0x2E:
      return KEY_C;
    case 0x20:
      return KEY_D;
    case 0x18:
      return KEY_O;
    case 0x34:
      return KEY_DOT;
    case 0x39:
      return modifierState == MODIFIER_SHIFT ? KEY_SHIFT_F2 : KEY_F2;
    case 0x47:
      return KEY_HOME;
    case 0x48:
      // With Num Lock on, the keypad sends a character too; for '8' this KEY_LETTER becomes
      // KEY_DIGIT in getKey.
      return ch ? KEY_LETTER : KEY_UP;
    case 0x49:
      return KEY_PGUP;
    case 0x4B:
      return ch ? KEY_LETTER : KEY_LEFT;
    case 0x4D:
      return ch ? KEY_LETTER : KEY_RIGHT;
    case 0x4F:
      return KEY_END;
    case 0x50:
      return ch ? KEY_LETTER : KEY_DOWN;
    case 0x51:
      return KEY_PGDN;
    case 0x52:
      return ch ? KEY_LETTER : KEY_INS;
    case 0x53:
      return ch ? KEY_DOT : KEY_DEL;
    default:
      break;
  }
  if (scan >= 0x3B && scan <= 0x44) return static_cast<int16_t>(scan - 0x3B + KEY_F1);
  // The codes run downwards: scan 0x55 gives -11 - 1 = -12, KEY_SHIFT_F2.
  if (scan >= 0x54 && scan <= 0x5D) return static_cast<int16_t>(KEY_SHIFT_F1 - (scan - 0x54));
  if (scan >= 0x5E && scan <= 0x67) return static_cast<int16_t>(KEY_CTRL_F1 - (scan - 0x5E));
  if (scan >= 0x68 && scan <= 0x71) return static_cast<int16_t>(KEY_ALT_F1 - (scan - 0x68));
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return KEY_LETTER;
  return KEY_NONE;
}

// What the console's requests made of a wait for a key.
enum ConsoleRequestResult { REQUEST_NONE, REQUEST_ENDS_WAIT, REQUEST_RAN };

// What the console asked beside its keys, looked at while the program waits for a key: Print
// Screen prints the screen; a close asks the exit question, or ends the program. REQUEST_ENDS_WAIT
// when the wait must end as Esc ends it: the program ends, or the test mode is left on the way to
// that; REQUEST_RAN when a dialog ran and left the screen as it was. The dialogs wait while a
// modifier is being tracked, so that its release cannot answer them.
static ConsoleRequestResult actOnConsoleRequests() {
  const bool dialogsMayOpen = modifierState == MODIFIER_IDLE || modifierState == MODIFIER_AFTER_WAIT;
  switch (closeRequest) {
    case CLOSE_NOW:
      exitRequested = 1;
      return REQUEST_ENDS_WAIT;
    case CLOSE_AFTER_WORK:
      if (!radioWorkEndsByItself(radioWork())) return REQUEST_ENDS_WAIT;
      break;
    case CLOSE_ASK:
      if (activeHotKey == HOT_KEY_EXIT) {
        // The exit question is already shown (F3): the close answers it.
        closeRequest = CLOSE_NOW;
        exitRequested = 1;
        return REQUEST_ENDS_WAIT;
      }
      if (!dialogsMayOpen || hotKeyBusy) break;  // after the modifier's release, or the F4 or F5 action
      closeRequest = CLOSE_ASKING;
      runConsoleExitQuestion();
      if (exitRequested || closeRequest == CLOSE_NOW) {
        closeRequest = CLOSE_NOW;
        exitRequested = 1;
        return REQUEST_ENDS_WAIT;
      }
      closeRequest = CLOSE_NONE;
      return REQUEST_RAN;
    case CLOSE_NONE:
    case CLOSE_ASKING:
      break;
  }
  if (dialogsMayOpen && !hotKeyBusy && takePrintScreenRequest()) {
    runConsolePrintScreen();
    return exitRequested ? REQUEST_ENDS_WAIT : REQUEST_RAN;
  }
  return REQUEST_NONE;
}

void getKey() {
  lastChar = 0;
  drawClock(CLOCK_REFRESH);
  for (;;) {
    drawClock(CLOCK_TICK);
    if (keyWaitInterrupted) {
      keyWaitInterrupted = false;
      lastKey = KEY_NONE;
      return;
    }
    ConsoleRequestResult request = actOnConsoleRequests();
    if (request != REQUEST_NONE) {
      // As after F3 or F5: the screen gets Esc when the program ends, else the handled code.
      lastChar = 0;
      lastKey = request == REQUEST_ENDS_WAIT ? KEY_ESC : KEY_HANDLED;
      return;
    }
    uint8_t flags = biosShiftFlags();
    // A key the window took for itself, or the focus going, used the modifiers held.
    if ((biosTakeUsedModifiers() & SHIFT_ALT) && altCombination == ALT_COMBINATION_DOWN)
      altCombination = ALT_COMBINATION_USED;
    if (flags & SHIFT_ALT) {
      if (modifierState == MODIFIER_IDLE) {
        modifierState = MODIFIER_ALT;
        altCombination = ALT_COMBINATION_DOWN;
      }
    } else if (flags & SHIFT_CTRL) {
      if (modifierState == MODIFIER_IDLE) {
        saveScreen(CTRL_HELD_BUFFER);  // keeps the picture while Ctrl is held
        modifierState = MODIFIER_CTRL;
      }
    } else if (flags & (SHIFT_LEFT | SHIFT_RIGHT)) {
      if (modifierState == MODIFIER_IDLE) {
        modifierState = MODIFIER_SHIFT;
        lastKey = KEY_SHIFT;
        return;
      }
    } else {
      switch (modifierState) {
        case MODIFIER_ALT:
          lastKey = altCombination == ALT_COMBINATION_USED ? KEY_NONE : KEY_ALT;
          modifierState = MODIFIER_IDLE;
          altCombination = ALT_COMBINATION_NONE;
          return;
        case MODIFIER_CTRL:
          restoreScreen(CTRL_HELD_BUFFER);
          modifierState = MODIFIER_IDLE;
          lastKey = KEY_CTRL;
          return;
        case MODIFIER_SHIFT:
          lastKey = KEY_SHIFT;
          modifierState = MODIFIER_IDLE;
          return;
        default:
          modifierState = MODIFIER_IDLE;
          break;
      }
    }
    if (noKeyWaiting()) continue;          // the check itself waits briefly when nothing is pending
    if (modifierState == MODIFIER_CTRL) {  // keys are not read while Ctrl is held
      platformIdle();
      continue;
    }
    break;
  }
  uint16_t key = biosReadKey();
  uint8_t scan = static_cast<uint8_t>(key >> 8);
  lastChar = static_cast<uint8_t>(key & 0xFF);
  lastKey = keyCodeOf(scan, lastChar);
  if (altCombination == ALT_COMBINATION_DOWN) altCombination = ALT_COMBINATION_USED;
  if (lastChar >= 'a' && lastChar <= 'z') lastChar = static_cast<uint8_t>(lastChar - 'a' + 'A');
  if (lastChar >= '0' && lastChar <= '9') lastKey = KEY_DIGIT;
  handleHotKeys();
}

void waitAnyKey() {
  waitAnyKeyWith(nullptr);
}

void waitAnyKeyWith(void (*eachWait)()) {
  uint8_t start = biosShiftFlags();
  bool changed = false;
  for (;;) {
    if (actOnConsoleRequests() == REQUEST_ENDS_WAIT) {
      lastChar = 0;
      return;
    }
    uint8_t flags = biosShiftFlags();
    if (flags != start)
      changed = true;
    else if (changed)
      return;  // a modifier was pressed and released
    if (noKeyWaiting()) {
      if (eachWait != nullptr) eachWait();
      continue;
    }
    biosReadKey();
    lastChar = 0;
    if (changed) modifierState = MODIFIER_AFTER_WAIT;
    return;
  }
}

void readKeyDirect() {
  while (noKeyWaiting()) {
    if (closeRequest == CLOSE_NOW) {
      exitRequested = 1;
      return;
    }
  }
  biosReadKey();
}
