#include "platform/window_keys.h"

#include <cstdio>

#include "platform/window_host.h"

namespace {

// Kitty's modifier bits in a report (the field is 1 + bits).
constexpr unsigned REPORT_SHIFT = 1, REPORT_ALT = 2, REPORT_CTRL = 4, REPORT_CAPS_LOCK = 64,
                   REPORT_NUM_LOCK = 128;

// Keys reported as CSI number ; mods final: the function keys, the cursor and editing keys.
struct LegacyKey {
  uint16_t scancode;
  uint8_t number;
  char final;
};
const LegacyKey legacyKeys[] = {
    {58, 1, 'P'},  {59, 1, 'Q'},  {60, 1, 'R'},  {61, 1, 'S'},                  // F1-F4
    {62, 15, '~'}, {63, 17, '~'}, {64, 18, '~'}, {65, 19, '~'}, {66, 20, '~'},  // F5-F9
    {67, 21, '~'}, {68, 23, '~'}, {69, 24, '~'},                                // F10-F12
    {73, 2, '~'},  {74, 1, 'H'},  {75, 5, '~'},                                 // Insert, Home, PgUp
    {76, 3, '~'},  {77, 1, 'F'},  {78, 6, '~'},                                 // Delete, End, PgDn
    {79, 1, 'C'},  {80, 1, 'D'},  {81, 1, 'B'},  {82, 1, 'A'},                  // the arrows
};

// Keys reported as CSI code ; mods u with a code of their own.
struct CodedKey {
  uint16_t scancode;
  uint32_t code;
};
const CodedKey codedKeys[] = {
    {40, 13},     {41, 27},     {42, 127},   {43, 9},                   // Enter, Esc, Backspace, Tab
    {84, 57410},  {85, 57411},  {86, 57412}, {87, 57413}, {88, 57414},  // keypad / * - + Enter
    {103, 57415}, {101, 57363},                                         // keypad =, the Menu key
};
constexpr uint16_t SCANCODE_KP_0 = 98;
constexpr uint16_t SCANCODE_KP_PERIOD = 99;
constexpr uint32_t KITTY_KP_0 = 57399;
constexpr uint32_t KITTY_KP_DECIMAL = 57409;

// The kitty code of a keypad digit or point, or 0.
uint32_t keypadCode(uint16_t scancode) {
  if (scancode >= WINDOW_SCANCODE_KP_1 && scancode < WINDOW_SCANCODE_KP_1 + 9)
    return KITTY_KP_0 + 1 + (scancode - WINDOW_SCANCODE_KP_1);
  if (scancode == SCANCODE_KP_0) return KITTY_KP_0;
  if (scancode == SCANCODE_KP_PERIOD) return KITTY_KP_DECIMAL;
  return 0;
}

unsigned reportMods(uint16_t mods) {
  unsigned bits = 0;
  if (mods & (WINDOW_MOD_LSHIFT | WINDOW_MOD_RSHIFT)) bits |= REPORT_SHIFT;
  if (mods & (WINDOW_MOD_LALT | WINDOW_MOD_RALT)) bits |= REPORT_ALT;
  if (mods & (WINDOW_MOD_LCTRL | WINDOW_MOD_RCTRL)) bits |= REPORT_CTRL;
  if (mods & WINDOW_MOD_CAPS) bits |= REPORT_CAPS_LOCK;
  if (mods & WINDOW_MOD_NUM) bits |= REPORT_NUM_LOCK;
  return bits;
}

// The character a key types, from its keycode: printable and not a control character.
bool typesCharacter(uint32_t keycode) {
  return keycode >= 0x20 && keycode != 0x7F && (keycode & WINDOW_KEYCODE_NOT_TEXT) == 0;
}

// A key that waits for its text: one that types a character with neither Ctrl nor Alt held (with
// them the key itself counts, not the text).
bool takesText(const WindowKeyPress& press) {
  if (press.mods & (WINDOW_MOD_LCTRL | WINDOW_MOD_RCTRL | WINDOW_MOD_LALT | WINDOW_MOD_RALT)) return false;
  if (keypadCode(press.scancode) != 0) return (press.mods & WINDOW_MOD_NUM) != 0;
  for (const LegacyKey& key : legacyKeys)
    if (key.scancode == press.scancode) return false;
  for (const CodedKey& key : codedKeys)
    if (key.scancode == press.scancode) return false;
  return typesCharacter(press.keycode);
}

void decodeReport(WindowKeys* keys, const WindowKeyPress& press, uint32_t text) {
  std::string report = windowKeyReport(press, text);
  if (report.empty()) return;
  // A report is always complete, so the time it came at never matters.
  windowHost->decodeInputBytes(&keys->decoder, reinterpret_cast<const uint8_t*>(report.data()), report.size(),
                               0);
}

// The first character of utf8 and the length of its bytes; 0 for a malformed start.
uint32_t firstCodePoint(const char* utf8, int* length) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
  int n = s[0] < 0x80 ? 1 : (s[0] >> 5) == 6 ? 2 : (s[0] >> 4) == 14 ? 3 : (s[0] >> 3) == 30 ? 4 : 0;
  *length = n > 0 ? n : 1;
  if (n == 0) return 0;
  uint32_t cp = n == 1 ? s[0] : s[0] & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) {
      *length = i;
      return 0;
    }
    cp = cp << 6 | (s[i] & 0x3F);
  }
  return cp;
}

}  // namespace

std::string windowKeyReport(const WindowKeyPress& press, uint32_t text) {
  char out[48];
  unsigned mods = 1 + reportMods(press.mods);
  const char* event = press.repeat ? ":2" : "";
  for (const LegacyKey& key : legacyKeys) {
    if (key.scancode != press.scancode) continue;
    std::snprintf(out, sizeof out, "\x1b[%u;%u%s%c", key.number, mods, event, key.final);
    return out;
  }
  uint32_t code = keypadCode(press.scancode);
  for (const CodedKey& key : codedKeys)
    if (key.scancode == press.scancode) code = key.code;
  if (code == 0 && press.scancode >= WINDOW_SCANCODE_LCTRL) return "";  // the modifier keys
  if (code == 0 && typesCharacter(press.keycode)) code = press.keycode;
  if (code == 0) return "";
  if (text != 0) {
    std::snprintf(out, sizeof out, "\x1b[%u;%u%s;%uu", code, mods, event, text);
  } else {
    std::snprintf(out, sizeof out, "\x1b[%u;%u%su", code, mods, event);
  }
  return out;
}

uint8_t windowShiftFlags(uint16_t mods) {
  uint8_t flags = 0;
  if (mods & WINDOW_MOD_LSHIFT) flags |= SHIFT_LEFT;
  if (mods & WINDOW_MOD_RSHIFT) flags |= SHIFT_RIGHT;
  if (mods & (WINDOW_MOD_LCTRL | WINDOW_MOD_RCTRL)) flags |= SHIFT_CTRL;
  if (mods & (WINDOW_MOD_LALT | WINDOW_MOD_RALT)) flags |= SHIFT_ALT;
  return flags;
}

WindowKeyAction windowKeyChord(const WindowKeyPress& press) {
  const bool shift = press.mods & (WINDOW_MOD_LSHIFT | WINDOW_MOD_RSHIFT);
  const bool ctrl = press.mods & (WINDOW_MOD_LCTRL | WINDOW_MOD_RCTRL);
  const bool alt = press.mods & (WINDOW_MOD_LALT | WINDOW_MOD_RALT);
  if (press.scancode == WINDOW_SCANCODE_PRINTSCREEN) return WINDOW_ACTION_PRINT_SCREEN;
  if (press.scancode == WINDOW_SCANCODE_F11) return WINDOW_ACTION_FULL_SCREEN;
  if (alt && !ctrl &&
      (press.scancode == WINDOW_SCANCODE_RETURN || press.scancode == WINDOW_SCANCODE_KP_ENTER))
    return WINDOW_ACTION_FULL_SCREEN;
  if (!ctrl || alt) return WINDOW_ACTION_NONE;
  // Plus is Shift and '=' on many layouts, a key of its own on others, and on the keypad.
  if (press.keycode == '=' || press.keycode == '+' || press.scancode == WINDOW_SCANCODE_KP_PLUS)
    return WINDOW_ACTION_SCALE_UP;
  if (press.keycode == '-' || press.scancode == WINDOW_SCANCODE_KP_MINUS) return WINDOW_ACTION_SCALE_DOWN;
  if (shift && press.keycode == 'c') return WINDOW_ACTION_COPY;
  return WINDOW_ACTION_NONE;
}

void initWindowKeys(WindowKeys* keys, InputSink sink) {
  windowHost->initInputDecoder(&keys->decoder, sink);
  keys->keyAwaitsText = false;
  keys->pending = WindowKeyPress{};
  keys->textBelongsToKey = false;
  keys->releaseChordHeld = false;
  keys->releaseChordSpoilt = false;
}

// The Alt and Ctrl held now were used by a key the program does not see.
static void markModifiersUsed(WindowKeys* keys) {
  const uint8_t held = keys->decoder.heldModifiers & (SHIFT_ALT | SHIFT_CTRL);
  if (held != 0) keys->decoder.sink(InputEvent{EVENT_MOD_USED, 0, 0, held});
}

// A key still waiting for its text goes now, its character decided by the keycode.
static void sendWaitingKey(WindowKeys* keys) {
  if (!keys->keyAwaitsText) return;
  keys->keyAwaitsText = false;
  decodeReport(keys, keys->pending, 0);
}

// Send the modifier state, and follow the chord of Ctrl and Alt that gives the keyboard back:
// RELEASE_KEYBOARD when both were held together and all went up with no other key between.
static WindowKeyAction applyModifiers(WindowKeys* keys, uint16_t mods) {
  const uint8_t flags = windowShiftFlags(mods);
  const bool wasHeld = keys->decoder.heldModifiers != 0;
  windowHost->decoderSetModifiers(&keys->decoder, flags);
  if (!wasHeld) keys->releaseChordSpoilt = false;  // a new round of modifiers begins
  if (flags & (SHIFT_LEFT | SHIFT_RIGHT)) keys->releaseChordSpoilt = true;
  if ((flags & (SHIFT_CTRL | SHIFT_ALT)) == (SHIFT_CTRL | SHIFT_ALT) && !keys->releaseChordSpoilt &&
      !keys->releaseChordHeld) {
    keys->releaseChordHeld = true;
    markModifiersUsed(keys);  // whatever follows, this Alt is no lone Alt
  }
  if (flags != 0) return WINDOW_ACTION_NONE;
  const bool chord = keys->releaseChordHeld && !keys->releaseChordSpoilt;
  keys->releaseChordHeld = false;
  return chord ? WINDOW_ACTION_RELEASE_KEYBOARD : WINDOW_ACTION_NONE;
}

WindowKeyAction windowKeysModifiers(WindowKeys* keys, uint16_t mods) {
  sendWaitingKey(keys);
  keys->textBelongsToKey = false;
  return applyModifiers(keys, mods);
}

void windowKeysFocusLost(WindowKeys* keys) {
  sendWaitingKey(keys);
  keys->textBelongsToKey = false;
  markModifiersUsed(keys);
  windowHost->decoderSetModifiers(&keys->decoder, 0);
  keys->releaseChordHeld = false;
  keys->releaseChordSpoilt = false;
}

WindowKeyAction windowKeysPress(WindowKeys* keys, const WindowKeyPress& press) {
  sendWaitingKey(keys);
  applyModifiers(keys, press.mods);
  keys->textBelongsToKey = true;
  if (press.scancode < WINDOW_SCANCODE_LCTRL) keys->releaseChordSpoilt = true;  // not a modifier key
  const WindowKeyAction action = windowKeyChord(press);
  if (action != WINDOW_ACTION_NONE) {
    // The window's own key: the program never sees it, and the text it typed is dropped.
    markModifiersUsed(keys);
    return press.repeat ? WINDOW_ACTION_NONE : action;
  }
  if (takesText(press)) {
    keys->keyAwaitsText = true;
    keys->pending = press;
    return WINDOW_ACTION_NONE;
  }
  decodeReport(keys, press, 0);
  return WINDOW_ACTION_NONE;
}

void windowKeysText(WindowKeys* keys, const char* utf8) {
  bool ownText = keys->textBelongsToKey;
  keys->textBelongsToKey = false;
  for (const char* p = utf8; *p != '\0';) {
    int length = 1;
    uint32_t cp = firstCodePoint(p, &length);
    p += length;
    if (cp == 0) continue;
    if (keys->keyAwaitsText) {
      keys->keyAwaitsText = false;
      decodeReport(keys, keys->pending, cp);
    } else if (!ownText) {
      // Text without a key of its own (an input method, a compose sequence): the character alone.
      decodeReport(keys, WindowKeyPress{0, cp, 0, false}, cp);
    }
    // Otherwise the text of a key already sent (Alt or Ctrl held, a keypad operator) is dropped.
  }
}

void windowKeysFlush(WindowKeys* keys) {
  sendWaitingKey(keys);
  keys->textBelongsToKey = false;
}
