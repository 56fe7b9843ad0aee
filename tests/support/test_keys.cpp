/*
 * Turns keys and characters into scan code and character pairs and queues them as events for the
 * headless console. A press with a modifier puts the modifier's down event, the key and the up
 * event into one scripted item, while text goes through charKey and is queued one key at a time.
 */
#include "test_keys.h"

#include <cctype>
#include <cstring>

#include "platform/headless_console.h"

const PcKey K_ESC{0x01, 0x1B}, K_ENTER{0x1C, 0x0D}, K_TAB{0x0F, 0x09}, K_BACKSPACE{0x0E, 0x08},
    K_SPACE{0x39, ' '}, K_UP{0x48, 0}, K_DOWN{0x50, 0}, K_LEFT{0x4B, 0}, K_RIGHT{0x4D, 0}, K_HOME{0x47, 0},
    K_END{0x4F, 0}, K_PGUP{0x49, 0}, K_PGDN{0x51, 0}, K_INS{0x52, 0}, K_DEL{0x53, 0};

// F1 is 0x3B and F10 is 0x44. n is not checked here or in the three functions below and must be 1
// to 10: the Shift, Ctrl and Alt ranges adjoin, so 11 with Shift would give 0x5E, which is
// Ctrl+F1.
PcKey functionKey(int n) {
  return PcKey{static_cast<uint8_t>(0x3B + n - 1), 0};
}
PcKey shiftFunctionKey(int n) {
  return PcKey{static_cast<uint8_t>(0x54 + n - 1), 0};
}
PcKey ctrlFunctionKey(int n) {
  return PcKey{static_cast<uint8_t>(0x5E + n - 1), 0};
}
PcKey altFunctionKey(int n) {
  return PcKey{static_cast<uint8_t>(0x68 + n - 1), 0};
}

// Scan codes run on along a keyboard row, so a letter's code is the row's first plus its position:
// 'D' is third in the second row, 0x1E + 2 = 0x20, and keeps its upper-case character.
PcKey charKey(char c) {
  static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const uint8_t rowStart[] = {0x10, 0x1E, 0x2C};
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int r = 0; r < 3; ++r) {
    const char* at = std::strchr(rows[r], lower);
    if (at && lower != '\0')
      return PcKey{static_cast<uint8_t>(rowStart[r] + (at - rows[r])), static_cast<uint8_t>(c)};
  }
  if (c >= '1' && c <= '9') return PcKey{static_cast<uint8_t>(0x02 + (c - '1')), static_cast<uint8_t>(c)};
  switch (c) {
    case '0':
      return PcKey{0x0B, '0'};
    case '-':
      return PcKey{0x0C, '-'};
    case '=':
      return PcKey{0x0D, '='};
    case '.':
      return PcKey{0x34, '.'};
    case ',':
      return PcKey{0x33, ','};
    case '/':
      return PcKey{0x35, '/'};
    case '\\':
      return PcKey{0x2B, '\\'};
    case ':':
      return PcKey{0x27, ':'};
    case ';':
      return PcKey{0x27, ';'};
    case ' ':
      return K_SPACE;
    default:
      return PcKey{0x00, static_cast<uint8_t>(c)};
  }
}

static InputEvent keyEvent(PcKey key) {
  return InputEvent{EVENT_KEY, key.scan, key.ch, 0};
}
static InputEvent modEvent(InputEventType type, uint8_t modifier) {
  return InputEvent{type, 0, 0, modifier};
}

void press(PcKey key) {
  scriptEvents({keyEvent(key)});
}

static void pressWith(uint8_t modifier, PcKey key) {
  scriptEvents({modEvent(EVENT_MOD_DOWN, modifier), keyEvent(key), modEvent(EVENT_MOD_UP, modifier)});
}

void pressWithShift(PcKey key) {
  pressWith(SHIFT_LEFT, key);
}
// The character is cleared, since the BIOS reports Alt combinations by scan code alone; Shift and
// Ctrl pass the key's character on unchanged.
void pressWithAlt(PcKey key) {
  pressWith(SHIFT_ALT, PcKey{key.scan, 0});
}
void pressWithCtrl(PcKey key) {
  pressWith(SHIFT_CTRL, key);
}
void pressAlt() {
  pressModifier(SHIFT_ALT);
}
void pressModifier(uint8_t modifier) {
  scriptEvents({modEvent(EVENT_MOD_DOWN, modifier), modEvent(EVENT_MOD_UP, modifier)});
}
void holdModifier(uint8_t modifier) {
  scriptEvents({modEvent(EVENT_MOD_DOWN, modifier)});
}
void releaseModifier(uint8_t modifier) {
  scriptEvents({modEvent(EVENT_MOD_UP, modifier)});
}

// Characters arrive as a legacy terminal sends them: an upper-case letter is its character
// alone, without Shift events of its own.
void type(const std::string& text) {
  for (char c : text) press(charKey(c));
}

void typeLine(const std::string& text) {
  type(text);
  press(K_ENTER);
}
