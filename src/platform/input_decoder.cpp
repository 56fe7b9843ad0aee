// The terminal key decoder. One byte at a time through a small state machine (ground, Esc, CSI,
// SS3, a UTF-8 character, an over-long sequence being swallowed); each complete sequence is looked
// up in the tables below and sent on as the PC keyboard's events.
//
// Scan codes and characters are those a US PC keyboard's BIOS reports: letters by the letter
// typed, so that a key's meaning does not depend on the keyboard layout; function and cursor
// keys with character 0 and the scan code of their Shift, Ctrl or Alt variant; Alt+key with
// character 0, Ctrl+letter with the control character.
//
// Modifiers. With the kitty protocol the modifier keys report their own press and release; they
// are recognised by key code and event type only, because kitty versions disagree on whether the
// modifier bits of such an event show the state before or after it. A key that carries modifiers
// the decoder has not sent as held (every legacy sequence: Alt+F7 as CSI 18;3~, Ctrl+A as 01h) is
// sent as modifier press, key, modifier release, which is what a kitty terminal sends too.
#include "platform/input_decoder.h"

#include <cstring>

#include "platform/cp437.h"

namespace {

enum DecoderState : uint8_t { ST_GROUND = 0, ST_ESCAPE, ST_CSI, ST_CSI_LINUX, ST_SS3, ST_UTF8, ST_SWALLOW };

// Modifier bits as terminals encode them: the number after ';' minus one.
constexpr uint8_t MOD_SHIFT = 1;
constexpr uint8_t MOD_ALT = 2;
constexpr uint8_t MOD_CTRL = 4;
constexpr uint32_t KITTY_META = 32;
constexpr uint32_t KITTY_CAPS_LOCK = 64;
constexpr uint32_t KITTY_NUM_LOCK = 128;

constexpr uint8_t ESC = 0x1B;

// Keys without a character of their own.
enum SpecialKey : uint8_t {
  SK_ESC,
  SK_BACKSPACE,
  SK_TAB,
  SK_ENTER,
  SK_F1,
  SK_F2,
  SK_F3,
  SK_F4,
  SK_F5,
  SK_F6,
  SK_F7,
  SK_F8,
  SK_F9,
  SK_F10,
  SK_F11,
  SK_HOME,
  SK_UP,
  SK_PGUP,
  SK_LEFT,
  SK_CENTER,  // keypad 5 with Num Lock off
  SK_RIGHT,
  SK_END,
  SK_DOWN,
  SK_PGDN,
  SK_INS,
  SK_DEL,
};

// BIOS words (scan code high, character low) of each special key: plain, Shift, Ctrl, Alt.
// 0 means the BIOS has no code for that combination and the key stroke is dropped.
struct SpecialKeyWords {
  uint16_t plain, shift, ctrl, alt;
};

const SpecialKeyWords specialKeys[] = {
    {0x011B, 0x011B, 0x011B, 0x0100},  // Esc
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},  // Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},  // Tab
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // Enter
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},  // F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},  // F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},  // F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},  // F5
    {0x4000, 0x5900, 0x6300, 0x6D00},  // F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},  // F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},  // F8
    {0x4300, 0x5C00, 0x6600, 0x7000},  // F9
    {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x4700, 0x4700, 0x7700, 0x9700},  // Home
    {0x4800, 0x4800, 0x8D00, 0x9800},  // Up
    {0x4900, 0x4900, 0x8400, 0x9900},  // PgUp
    {0x4B00, 0x4B00, 0x7300, 0x9B00},  // Left
    {0x4C00, 0x4C00, 0x8F00, 0x0000},  // keypad 5
    {0x4D00, 0x4D00, 0x7400, 0x9D00},  // Right
    {0x4F00, 0x4F00, 0x7500, 0x9F00},  // End
    {0x5000, 0x5000, 0x9100, 0xA000},  // Down
    {0x5100, 0x5100, 0x7600, 0xA100},  // PgDn
    {0x5200, 0x5200, 0x9200, 0xA200},  // Ins
    {0x5300, 0x5300, 0x9300, 0xA300},  // Del
};

// Scan code of the US key that types each printable ASCII character, 20h to 7Eh.
// clang-format off
const uint8_t asciiScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // 20-2F
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 30-3F
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // 40-4F
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // 50-5F
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // 60-6F
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // 70-7E
};
// clang-format on

// The US keys whose Shift gives another character: unshifted and shifted, position for position.
const char unshiftedKeys[] = "`1234567890-=[]\\;',./";
const char shiftedKeys[] = "~!@#$%^&*()_+{}|:\"<>?";

// Keypad keys 0-9 and '.' (index 10): the scan code with Num Lock on, and the key with it off.
const uint8_t keypadScan[11] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x53};
const SpecialKey keypadNavigation[11] = {SK_INS,   SK_END,  SK_DOWN, SK_PGDN, SK_LEFT, SK_CENTER,
                                         SK_RIGHT, SK_HOME, SK_UP,   SK_PGUP, SK_DEL};

// Kitty key codes of the keys the decoder knows beyond ASCII.
constexpr uint32_t KITTY_MENU = 57363;
constexpr uint32_t KITTY_KP_0 = 57399;       // to KP_9 57408, then KP_DECIMAL 57409
constexpr uint32_t KITTY_KP_DIVIDE = 57410;  // divide, multiply, subtract, add, enter, equal, separator
// Then left, right, up, down, page up, page down, home, end, insert and delete.
constexpr uint32_t KITTY_KP_LEFT = 57417;
constexpr uint32_t KITTY_KP_BEGIN = 57427;
constexpr uint32_t KITTY_LEFT_SHIFT = 57441;  // the twelve modifier keys, to RIGHT_META 57452
constexpr uint32_t KITTY_RIGHT_META = 57452;

const SpecialKey kittyKeypadNavigation[10] = {SK_LEFT, SK_RIGHT, SK_UP,  SK_DOWN, SK_PGUP,
                                              SK_PGDN, SK_HOME,  SK_END, SK_INS,  SK_DEL};
// Keypad operators from KP_DIVIDE: character and scan code (Enter is the Enter key).
const uint8_t keypadOperatorChar[7] = {'/', '*', '-', '+', 0x0D, '=', ','};
const uint8_t keypadOperatorScan[7] = {0x35, 0x37, 0x4A, 0x4E, 0x1C, 0x0D, 0x33};

// The kitty modifier keys from LEFT_SHIFT on: one bit per key in kittyKeysDown and the shift flag
// it holds. Super and Hyper have no PC counterpart; a Meta key is taken for Alt.
struct KittyModifierKey {
  uint8_t keyBit;
  uint8_t shiftBit;
};
const KittyModifierKey kittyModifierKeys[12] = {
    {0x01, SHIFT_LEFT},  {0x04, SHIFT_CTRL}, {0x10, SHIFT_ALT}, {0, 0}, {0, 0}, {0x40, SHIFT_ALT},
    {0x02, SHIFT_RIGHT}, {0x08, SHIFT_CTRL}, {0x20, SHIFT_ALT}, {0, 0}, {0, 0}, {0x80, SHIFT_ALT},
};

// The parameters of a CSI or SS3 sequence: up to four fields of up to four colon-separated parts.
struct SequenceParams {
  uint8_t marker;     // a private marker ('?', '>', '<', '=') before the first field, or 0
  bool intermediate;  // an intermediate byte (20h-2Fh) was present
  bool malformed;     // a marker byte in the middle
  int count;          // fields present
  uint32_t value[4][4];
};

constexpr uint32_t PARAM_LIMIT = 1000000;

void parseParams(const uint8_t* bytes, int length, SequenceParams* params) {
  std::memset(params, 0, sizeof *params);
  int field = 0, part = 0;
  for (int i = 0; i < length; ++i) {
    uint8_t b = bytes[i];
    if (b >= '0' && b <= '9') {
      if (field < 4 && part < 4) {
        uint32_t& v = params->value[field][part];
        v = v * 10 + (b - '0');
        if (v > PARAM_LIMIT) v = PARAM_LIMIT;
      }
    } else if (b == ':') {
      ++part;
    } else if (b == ';') {
      ++field;
      part = 0;
    } else if (b >= 0x3C && b <= 0x3F) {
      if (i == 0) {
        params->marker = b;
      } else {
        params->malformed = true;
      }
    } else {
      params->intermediate = true;
    }
  }
  params->count = length > (params->marker ? 1 : 0) ? field + 1 : 0;
}

uint32_t param(const SequenceParams& params, int field, int part) {
  return params.value[field][part];
}

// The modifier bits of a mods field (1 + bits; 0 or empty means none), Caps Lock and Num Lock
// masked off; Meta counts as Alt.
uint8_t modsFromField(uint32_t field) {
  uint32_t bits = field > 0 ? field - 1 : 0;
  uint8_t mods = static_cast<uint8_t>(bits & (MOD_SHIFT | MOD_ALT | MOD_CTRL));
  if (bits & KITTY_META) mods |= MOD_ALT;
  return mods;
}

bool isLetter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The unshifted key of a printable ASCII character ('A' -> 'a', '!' -> '1').
uint8_t baseKey(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
  const char* at = std::strchr(shiftedKeys, c);
  if (c != 0 && at != nullptr) return static_cast<uint8_t>(unshiftedKeys[at - shiftedKeys]);
  return c;
}

uint8_t shiftedKey(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  const char* at = std::strchr(unshiftedKeys, c);
  if (c != 0 && at != nullptr) return static_cast<uint8_t>(shiftedKeys[at - unshiftedKeys]);
  return c;
}

uint8_t scanOf(uint8_t c) {
  return c >= 0x20 && c <= 0x7E ? asciiScan[c - 0x20] : 0;
}

// Ctrl with a US key: the control characters of letters and of the few other keys that have one.
uint16_t ctrlWord(uint8_t base) {
  if (base >= 'a' && base <= 'z') return static_cast<uint16_t>(scanOf(base) << 8 | (base - 'a' + 1));
  switch (base) {
    case '2':
      return 0x0300;
    case '6':
      return 0x071E;
    case '-':
      return 0x0C1F;
    case '[':
      return 0x1A1B;
    case ']':
      return 0x1B1D;
    case '\\':
      return 0x2B1C;
    case ' ':
      return 0x3920;
    default:
      return 0;
  }
}

// Alt with a US key: character 0; the digit row and - = have codes of their own.
uint16_t altWord(uint8_t base) {
  if (base >= '1' && base <= '9') return static_cast<uint16_t>((0x78 + base - '1') << 8);
  switch (base) {
    case '0':
      return 0x8100;
    case '-':
      return 0x8200;
    case '=':
      return 0x8300;
    case ' ':
      return 0x3920;
    default:
      return static_cast<uint16_t>(scanOf(base) << 8);
  }
}

uint16_t specialWord(SpecialKey key, uint8_t mods) {
  const SpecialKeyWords& words = specialKeys[key];
  if (mods & MOD_ALT) return words.alt;
  if (mods & MOD_CTRL) return words.ctrl;
  if (mods & MOD_SHIFT) return words.shift;
  return words.plain;
}

void emit(InputDecoder* d, InputEventType type, uint8_t scan, uint8_t ch, uint8_t modifier) {
  InputEvent event{type, scan, ch, modifier};
  d->sink(event);
}

void pressModifier(InputDecoder* d, uint8_t bit) {
  if (d->heldModifiers & bit) return;
  d->heldModifiers |= bit;
  emit(d, EVENT_MOD_DOWN, 0, 0, bit);
}

void releaseModifier(InputDecoder* d, uint8_t bit) {
  if (!(d->heldModifiers & bit)) return;
  d->heldModifiers &= static_cast<uint8_t>(~bit);
  emit(d, EVENT_MOD_UP, 0, 0, bit);
}

uint8_t heldMods(const InputDecoder* d) {
  uint8_t mods = 0;
  if (d->heldModifiers & (SHIFT_LEFT | SHIFT_RIGHT)) mods |= MOD_SHIFT;
  if (d->heldModifiers & SHIFT_CTRL) mods |= MOD_CTRL;
  if (d->heldModifiers & SHIFT_ALT) mods |= MOD_ALT;
  return mods;
}

// Send one key stroke; the modifiers it was typed with that are not held already are pressed
// before it and released after it.
void sendKey(InputDecoder* d, uint16_t word, uint8_t mods) {
  if (word == 0) return;
  uint8_t missing = mods & static_cast<uint8_t>(~heldMods(d));
  if (missing & MOD_SHIFT) pressModifier(d, SHIFT_LEFT);
  if (missing & MOD_CTRL) pressModifier(d, SHIFT_CTRL);
  if (missing & MOD_ALT) pressModifier(d, SHIFT_ALT);
  emit(d, EVENT_KEY, static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF), 0);
  if (missing & MOD_ALT) releaseModifier(d, SHIFT_ALT);
  if (missing & MOD_CTRL) releaseModifier(d, SHIFT_CTRL);
  if (missing & MOD_SHIFT) releaseModifier(d, SHIFT_LEFT);
}

// A special key; modifiers held by the decoder (the polled Linux console state) count too.
void sendSpecial(InputDecoder* d, SpecialKey key, uint8_t mods) {
  sendKey(d, specialWord(key, mods | heldMods(d)), mods);
}

// F12 and the Menu key stand for the PC's lone Alt: Alt pressed and released.
void sendLoneAlt(InputDecoder* d) {
  if (d->heldModifiers & SHIFT_ALT) return;
  pressModifier(d, SHIFT_ALT);
  releaseModifier(d, SHIFT_ALT);
}

// A printable ASCII character as typed.
void sendAscii(InputDecoder* d, uint8_t typed, uint8_t mods) {
  uint8_t base = baseKey(typed);
  uint16_t word;
  if (mods & MOD_ALT) {
    word = altWord(base);
  } else if (mods & MOD_CTRL) {
    word = ctrlWord(base);
  } else {
    word = static_cast<uint16_t>(scanOf(typed) << 8 | typed);
  }
  sendKey(d, word, mods);
}

// The code page 437 character typed for a character outside ASCII (the PC's graphic characters
// below 20h included, such as the section sign); 0 when code page 437 has none.
uint8_t typedCp437(uint32_t codePoint) {
  if (codePoint < 0xA0) return 0;
  int byte = unicodeToCp437(codePoint);
  return byte > 0 ? static_cast<uint8_t>(byte) : 0;
}

// A character outside ASCII: no PC key of its own, scan code 0.
void sendCodePoint(InputDecoder* d, uint32_t codePoint, uint8_t mods) {
  if (mods & (MOD_ALT | MOD_CTRL)) return;
  uint8_t ch = typedCp437(codePoint);
  if (ch != 0) sendKey(d, ch, mods);
}

// A keypad digit or '.' (index 10).
void sendKeypadKey(InputDecoder* d, int index, bool numLock, uint8_t mods, uint32_t text) {
  if (!numLock || (mods & (MOD_ALT | MOD_CTRL))) {
    sendSpecial(d, keypadNavigation[index], mods);
    return;
  }
  uint8_t ch = static_cast<uint8_t>(index < 10 ? '0' + index : '.');
  if (text >= 0x20 && text < 0x7F) ch = static_cast<uint8_t>(text);  // the layout's decimal separator
  sendKey(d, static_cast<uint16_t>(keypadScan[index] << 8 | ch), mods);
}

void sendKeypadOperator(InputDecoder* d, int index, uint8_t mods) {
  if (keypadOperatorChar[index] == 0x0D) {
    sendSpecial(d, SK_ENTER, mods);
    return;
  }
  uint16_t scan = static_cast<uint16_t>(keypadOperatorScan[index] << 8);
  if (mods & MOD_CTRL) return;
  sendKey(d, (mods & MOD_ALT) ? scan : static_cast<uint16_t>(scan | keypadOperatorChar[index]), mods);
}

void kittyModifierKey(InputDecoder* d, uint32_t code, uint32_t event) {
  const KittyModifierKey& key = kittyModifierKeys[code - KITTY_LEFT_SHIFT];
  if (key.keyBit == 0 || event == 2) return;  // Super, Hyper; a held modifier's repeats
  if (event == 3) {
    d->kittyKeysDown &= static_cast<uint8_t>(~key.keyBit);
    uint8_t sameFlag = 0;
    for (const KittyModifierKey& other : kittyModifierKeys)
      if (other.shiftBit == key.shiftBit) sameFlag |= other.keyBit;
    if ((d->kittyKeysDown & sameFlag) == 0) releaseModifier(d, key.shiftBit);
  } else {
    d->kittyKeysDown |= key.keyBit;
    pressModifier(d, key.shiftBit);
  }
}

// CSI code[:alternates] ; mods[:event] ; text u
void kittyKey(InputDecoder* d, const SequenceParams& p) {
  uint32_t code = param(p, 0, 0);
  uint32_t modsField = param(p, 1, 0);
  uint32_t event = param(p, 1, 1);
  uint32_t text = param(p, 2, 0);
  uint32_t bits = modsField > 0 ? modsField - 1 : 0;
  uint8_t mods = modsFromField(modsField);
  if (code >= KITTY_LEFT_SHIFT && code <= KITTY_RIGHT_META) {
    kittyModifierKey(d, code, event);
    return;
  }
  if (event == 3) return;  // the release of an ordinary key is no key stroke; a repeat is
  switch (code) {
    case 27:
      sendSpecial(d, SK_ESC, mods);
      return;
    case 13:
      sendSpecial(d, SK_ENTER, mods);
      return;
    case 9:
      sendSpecial(d, SK_TAB, mods);
      return;
    case 8:
    case 127:
      sendSpecial(d, SK_BACKSPACE, mods);
      return;
    case KITTY_MENU:
      sendLoneAlt(d);
      return;
    case KITTY_KP_BEGIN:
      sendSpecial(d, SK_CENTER, mods);
      return;
    default:
      break;
  }
  if (code >= KITTY_KP_0 && code < KITTY_KP_DIVIDE) {
    sendKeypadKey(d, static_cast<int>(code - KITTY_KP_0), (bits & KITTY_NUM_LOCK) != 0, mods, text);
  } else if (code >= KITTY_KP_DIVIDE && code < KITTY_KP_LEFT) {
    sendKeypadOperator(d, static_cast<int>(code - KITTY_KP_DIVIDE), mods);
  } else if (code >= KITTY_KP_LEFT && code < KITTY_KP_BEGIN) {
    sendSpecial(d, kittyKeypadNavigation[code - KITTY_KP_LEFT], mods);
  } else if (code >= 0x20 && code < 0x7F) {
    uint8_t base = baseKey(static_cast<uint8_t>(code));
    if (mods & (MOD_ALT | MOD_CTRL)) {
      sendAscii(d, base, mods);
      return;
    }
    // The typed character: the text the terminal reports for the layout, else the US rules.
    uint32_t typed = text;
    if (typed == 0) {
      typed = (mods & MOD_SHIFT) ? shiftedKey(base) : base;
      if ((bits & KITTY_CAPS_LOCK) && isLetter(base)) typed ^= 0x20;
    }
    if (typed < 0x20 || typed == 0x7F) return;
    uint8_t ch = typed < 0x80 ? static_cast<uint8_t>(typed) : typedCp437(typed);
    if (ch == 0) return;
    // Letters by the letter typed; other keys by the key's own position.
    uint8_t scan = isLetter(ch) ? scanOf(ch) : scanOf(base);
    sendKey(d, static_cast<uint16_t>(scan << 8 | ch), mods);
  } else if (code >= 0xA0 && (code < 0xE000 || code > 0xF8FF)) {
    sendCodePoint(d, text != 0 ? text : code, mods);
  }
  // Anything else (lock keys, F13 and above, media keys, private codes) is no PC key.
}

// CSI number ; mods[:event] ~
void tildeKey(InputDecoder* d, const SequenceParams& p) {
  uint32_t number = param(p, 0, 0);
  uint8_t mods = modsFromField(param(p, 1, 0));
  if (param(p, 1, 1) == 3) return;
  bool shiftHeld = (d->heldModifiers & (SHIFT_LEFT | SHIFT_RIGHT)) != 0;
  switch (number) {
    case 1:
    case 7:
      sendSpecial(d, SK_HOME, mods);
      return;
    case 2:
      sendSpecial(d, SK_INS, mods);
      return;
    case 3:
      sendSpecial(d, SK_DEL, mods);
      return;
    case 4:
    case 8:
      sendSpecial(d, SK_END, mods);
      return;
    case 5:
      sendSpecial(d, SK_PGUP, mods);
      return;
    case 6:
      sendSpecial(d, SK_PGDN, mods);
      return;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      sendSpecial(d, static_cast<SpecialKey>(SK_F1 + (number - 11)), mods);
      return;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      sendSpecial(d, static_cast<SpecialKey>(SK_F6 + (number - 17)), mods);
      return;
    // The Linux console sends Shift+F1 and Shift+F2 as F11 and F12.
    case 23:
      sendSpecial(d, d->linuxConsole && shiftHeld ? SK_F1 : SK_F11, mods);
      return;
    case 24:
      if (d->linuxConsole && shiftHeld) {
        sendSpecial(d, SK_F2, mods);
      } else {
        sendLoneAlt(d);
      }
      return;
    // F13 to F20 are what Shift+F3 to Shift+F10 send on the Linux console and in rxvt.
    case 25:
    case 26:
      sendSpecial(d, static_cast<SpecialKey>(SK_F3 + (number - 25)), mods | MOD_SHIFT);
      return;
    case 28:
      sendSpecial(d, SK_F5, mods | MOD_SHIFT);
      return;
    case 29:  // the Menu key, but Shift+F6 on the Linux console
      if (d->linuxConsole) {
        sendSpecial(d, SK_F6, mods | MOD_SHIFT);
      } else {
        sendLoneAlt(d);
      }
      return;
    case 31:
    case 32:
    case 33:
    case 34:
      sendSpecial(d, static_cast<SpecialKey>(SK_F7 + (number - 31)), mods | MOD_SHIFT);
      return;
    case KITTY_KP_BEGIN:
      sendSpecial(d, SK_CENTER, mods);
      return;
    default:
      return;
  }
}

// CSI 1 ; mods[:event] letter and SS3 letter: cursor keys, Home, End, keypad 5, F1 to F4.
// An R is F3 (with Shift in CSI 1;2R): the program sends no cursor-position query while it runs.
bool letterKey(InputDecoder* d, uint8_t final, uint32_t modsField, uint32_t event) {
  SpecialKey key;
  switch (final) {
    case 'A':
      key = SK_UP;
      break;
    case 'B':
      key = SK_DOWN;
      break;
    case 'C':
      key = SK_RIGHT;
      break;
    case 'D':
      key = SK_LEFT;
      break;
    case 'H':
      key = SK_HOME;
      break;
    case 'F':
      key = SK_END;
      break;
    case 'E':
    case 'G':
      key = SK_CENTER;
      break;
    case 'P':
      key = SK_F1;
      break;
    case 'Q':
      key = SK_F2;
      break;
    case 'R':
      key = SK_F3;
      break;
    case 'S':
      key = SK_F4;
      break;
    default:
      return false;
  }
  if (event != 3) sendSpecial(d, key, modsFromField(modsField));
  return true;
}

void finishCsi(InputDecoder* d, uint8_t final) {
  SequenceParams p;
  parseParams(d->pending, d->pendingLength, &p);
  if (p.intermediate || p.malformed) return;
  if (p.marker == '?') {
    if (final == 'u') {
      d->sawKittyFlagsReply = true;
      d->kittyFlags = static_cast<uint16_t>(param(p, 0, 0) & 0xFFFF);
    } else if (final == 'c') {
      d->sawDeviceAttributes = true;
    }
    return;
  }
  if (p.marker != 0) return;
  switch (final) {
    case 'u':
      kittyKey(d, p);
      return;
    case '~':
      tildeKey(d, p);
      return;
    case 'Z':
      if (param(p, 1, 1) != 3) sendSpecial(d, SK_TAB, modsFromField(param(p, 1, 0)) | MOD_SHIFT);
      return;
    default:
      letterKey(d, final, param(p, 1, 0), param(p, 1, 1));
      return;
  }
}

// SS3: the F1-F4 and cursor keys, and the keypad in application mode.
void finishSs3(InputDecoder* d, uint8_t final) {
  SequenceParams p;
  parseParams(d->pending, d->pendingLength, &p);
  if (p.intermediate || p.malformed || p.marker != 0) return;
  uint32_t modsField = p.count >= 2 ? param(p, 1, 0) : param(p, 0, 0);
  if (letterKey(d, final, modsField, param(p, 1, 1))) return;
  uint8_t mods = modsFromField(modsField);
  if (final >= 'p' && final <= 'y') {
    sendKeypadKey(d, final - 'p', true, mods, 0);
    return;
  }
  switch (final) {
    case 'n':
      sendKeypadKey(d, 10, true, mods, 0);
      return;
    case 'o':
      sendKeypadOperator(d, 0, mods);
      return;
    case 'j':
      sendKeypadOperator(d, 1, mods);
      return;
    case 'm':
      sendKeypadOperator(d, 2, mods);
      return;
    case 'k':
      sendKeypadOperator(d, 3, mods);
      return;
    case 'M':
      sendKeypadOperator(d, 4, mods);
      return;
    case 'X':
      sendKeypadOperator(d, 5, mods);
      return;
    case 'l':
      sendKeypadOperator(d, 6, mods);
      return;
    default:
      return;
  }
}

// The base key of control characters 1Ch-1Fh (Ctrl+\ ] 6 -).
const uint8_t controlKeyBase[4] = {'\\', ']', '6', '-'};

// A control byte: its key and modifiers, sent with extra (Alt when it came after an Esc).
void sendControlByte(InputDecoder* d, uint8_t b, uint8_t extra) {
  switch (b) {
    case 0x0D:
    case 0x0A:
      sendSpecial(d, SK_ENTER, extra);
      return;
    case 0x09:
      sendSpecial(d, SK_TAB, extra);
      return;
    case 0x08:
    case 0x7F:
      sendSpecial(d, SK_BACKSPACE, extra);
      return;
    default:
      break;
  }
  uint8_t base = b == 0 ? ' ' : b <= 0x1A ? static_cast<uint8_t>('a' + b - 1) : controlKeyBase[b - 0x1C];
  uint8_t mods = MOD_CTRL | extra;
  sendKey(d, (mods & MOD_ALT) ? altWord(base) : ctrlWord(base), mods);
}

// The byte after an Esc that starts no sequence: that key with Alt.
void sendAltByte(InputDecoder* d, uint8_t b) {
  if (b >= 0x20 && b < 0x7F) {
    sendAscii(d, b, MOD_ALT);
  } else {
    sendControlByte(d, b, MOD_ALT);
  }
}

void startPending(InputDecoder* d, uint8_t state, uint64_t now) {
  d->state = state;
  d->pendingLength = 0;
  d->pendingSince = now;
}

void groundByte(InputDecoder* d, uint8_t b, uint64_t now) {
  if (b == ESC) {
    startPending(d, ST_ESCAPE, now);
  } else if (b < 0x20 || b == 0x7F) {
    sendControlByte(d, b, 0);
  } else if (b < 0x7F) {
    sendAscii(d, b, 0);
  } else if (b >= 0xC2 && b <= 0xF4) {
    startPending(d, ST_UTF8, now);
    d->pending[0] = b;
    d->pendingLength = 1;
    d->utf8Needed = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
  }
  // Stray continuation bytes and bytes that never start UTF-8 are dropped.
}

// The sequence was cut short by a byte that cannot belong to it: drop it and take that byte anew.
void abandonSequence(InputDecoder* d, uint8_t b, uint64_t now) {
  d->state = ST_GROUND;
  d->pendingLength = 0;
  groundByte(d, b, now);
}

void utf8Byte(InputDecoder* d, uint8_t b, uint64_t now) {
  if ((b & 0xC0) != 0x80) {
    abandonSequence(d, b, now);
    return;
  }
  d->pending[d->pendingLength++] = b;
  if (--d->utf8Needed > 0) return;
  d->state = ST_GROUND;
  int length = d->pendingLength;
  d->pendingLength = 0;
  uint32_t cp = d->pending[0] & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (int i = 1; i < length; ++i) cp = cp << 6 | (d->pending[i] & 0x3F);
  static const uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;  // not well-formed
  sendCodePoint(d, cp, 0);
}

// Parameter and intermediate bytes of a CSI or SS3 sequence; true when b was one.
bool collectParam(InputDecoder* d, uint8_t b) {
  if (b < 0x20 || b > 0x3F) return false;
  if (d->pendingLength < DECODER_SEQUENCE_MAX) {
    d->pending[d->pendingLength++] = b;
  } else {
    d->state = ST_SWALLOW;
  }
  return true;
}

// A byte after the parameters: a final byte completes the sequence, anything else cuts it off.
void finishSequence(InputDecoder* d, uint8_t b, uint64_t now, void (*finish)(InputDecoder*, uint8_t)) {
  if (b < 0x40 || b > 0x7E) {
    abandonSequence(d, b, now);
    return;
  }
  d->state = ST_GROUND;
  finish(d, b);
  d->pendingLength = 0;
}

void decodeByte(InputDecoder* d, uint8_t b, uint64_t now) {
  switch (d->state) {
    case ST_GROUND:
      groundByte(d, b, now);
      return;
    case ST_ESCAPE:
      if (b == '[') {
        startPending(d, ST_CSI, d->pendingSince);
      } else if (b == 'O') {
        startPending(d, ST_SS3, d->pendingSince);
      } else if (b == ESC) {
        sendSpecial(d, SK_ESC, 0);
        startPending(d, ST_ESCAPE, now);
      } else if (b >= 0x80) {
        sendSpecial(d, SK_ESC, 0);
        abandonSequence(d, b, now);
      } else {
        d->state = ST_GROUND;
        sendAltByte(d, b);
      }
      return;
    case ST_CSI:
      if (d->pendingLength == 0 && b == '[') {
        d->state = ST_CSI_LINUX;
      } else if (!collectParam(d, b)) {
        finishSequence(d, b, now, finishCsi);
      }
      return;
    case ST_CSI_LINUX:  // the Linux console's F1-F5: CSI [ A to CSI [ E
      if (b >= 0x40 && b <= 0x7E) {
        d->state = ST_GROUND;
        if (b >= 'A' && b <= 'E') sendSpecial(d, static_cast<SpecialKey>(SK_F1 + (b - 'A')), 0);
      } else {
        abandonSequence(d, b, now);
      }
      return;
    case ST_SS3:
      if (!collectParam(d, b)) finishSequence(d, b, now, finishSs3);
      return;
    case ST_UTF8:
      utf8Byte(d, b, now);
      return;
    case ST_SWALLOW:
      if (b >= 0x40 && b <= 0x7E) {
        d->state = ST_GROUND;
        d->pendingLength = 0;
      } else if (b < 0x20 || b > 0x7E) {
        abandonSequence(d, b, now);
      }
      return;
    default:
      d->state = ST_GROUND;
      return;
  }
}

}  // namespace

void initInputDecoder(InputDecoder* decoder, InputSink sink) {
  std::memset(decoder, 0, sizeof *decoder);
  decoder->sink = sink != nullptr ? sink : pushInputEvent;
}

void decodeInputTimeout(InputDecoder* decoder, uint64_t nowMillis) {
  if (decoder->state == ST_GROUND || nowMillis < decoder->pendingSince + LONE_ESC_MILLIS) return;
  uint8_t state = decoder->state;
  int length = decoder->pendingLength;
  decoder->state = ST_GROUND;
  decoder->pendingLength = 0;
  if (state == ST_ESCAPE) {
    sendSpecial(decoder, SK_ESC, 0);
  } else if (state == ST_CSI && length == 0) {
    sendAltByte(decoder, '[');
  } else if (state == ST_SS3 && length == 0) {
    sendAltByte(decoder, 'O');
  }
  // A sequence or character cut off in the middle is dropped.
}

void decodeInputBytes(InputDecoder* decoder, const uint8_t* bytes, size_t count, uint64_t nowMillis) {
  // Bytes that come after the deadline of a pending Esc are not part of its sequence.
  decodeInputTimeout(decoder, nowMillis);
  for (size_t i = 0; i < count; ++i) decodeByte(decoder, bytes[i], nowMillis);
}

uint64_t inputDecoderDeadline(const InputDecoder* decoder) {
  return decoder->state == ST_GROUND ? 0 : decoder->pendingSince + LONE_ESC_MILLIS;
}

void decoderSetModifiers(InputDecoder* decoder, uint8_t modifiers) {
  static const uint8_t bits[4] = {SHIFT_LEFT, SHIFT_RIGHT, SHIFT_CTRL, SHIFT_ALT};
  for (uint8_t bit : bits)
    if ((modifiers & bit) && !(decoder->heldModifiers & bit)) pressModifier(decoder, bit);
  for (uint8_t bit : bits)
    if (!(modifiers & bit) && (decoder->heldModifiers & bit)) releaseModifier(decoder, bit);
}
