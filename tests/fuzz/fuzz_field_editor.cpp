// Fuzz target for the field editor on the headless console: byte 0 picks the field kind and
// whether Space ends the field, byte 1 the field's length (1-45; 40 and more are cut to 39), byte 2
// how much of the rest is the text the field starts with (its characters kept only where the kind
// accepts them); every further byte is one key from a table of the keys a field meets (the hot
// keys F1, F3, F4 and F5 excepted, whose actions are screens of their own), and Enter ends the
// script. Whatever the keys, the text stays within the field's length, holds only characters the
// kind accepts, nothing is written past the field, and the screen shows the text the editor
// returns (except after Ctrl+F10, whose restored text the caller draws).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/entry_points.h"
#include "app/program.h"
#include "platform/bios_keyboard.h"
#include "platform/equipment.h"
#include "platform/headless_console.h"
#include "screen/field_editor.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"

static void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_field_editor: %s\n", what);
  std::abort();
}

static void startOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  installHeadlessConsole();
  setEquipment(false, 1, 1);
  initialiseProgram();
  wireEntryPoints();
  buildMainScreen();
}

static const int16_t KINDS[] = {FIELD_NUMBER, FIELD_DECIMAL, FIELD_FILE_NAME, FIELD_PATH, FIELD_SIGNAL_CODE};

// The characters a field of the kind may come to hold.
static bool holds(int16_t kind, char c) {
  const bool digit = c >= '0' && c <= '9';
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  switch (kind) {
    case FIELD_NUMBER:
      return digit || c == ' ';
    case FIELD_DECIMAL:
      return digit || c == ' ' || c == '.';
    case FIELD_FILE_NAME:
      return digit || letter || (c != 0 && std::strchr("!#$%&'()-^_{}~@", c) != nullptr);
    case FIELD_PATH:
      return c >= 0x20 && c <= 0x7E;
    default:
      return digit || c == ' ' || c == '.' || c == 'D' || c == 'N' || c == 'I';
  }
}

struct Key {
  uint8_t modifier;  // held around the key, 0 none; SHIFT_ALT with scan 0 is a lone Alt
  uint8_t scan;
  uint8_t ch;
};

// The named keys a field meets; bytes beyond them are typed characters.
static const Key NAMED_KEYS[] = {
    {0, 0x1C, 0x0D},
    {0, 0x01, 0x1B},
    {0, 0x0E, 0x08},
    {0, 0x39, ' '},
    {0, 0x4B, 0},
    {0, 0x4D, 0},
    {0, 0x47, 0},
    {0, 0x4F, 0},
    {0, 0x48, 0},
    {0, 0x50, 0},
    {0, 0x52, 0},
    {0, 0x53, 0},
    {0, 0x0F, 0x09},
    {0, 0x3C, 0},
    {0, 0x43, 0},
    {0, 0x44, 0},
    {0, 0x34, '.'},
    {SHIFT_LEFT, 0x55, 0},
    {SHIFT_LEFT, 0x39, ' '},
    {SHIFT_CTRL, 0x5E, 0},
    {SHIFT_CTRL, 0x67, 0},
    {SHIFT_ALT, 0, 0},
    {SHIFT_LEFT, 0, 0},
    {SHIFT_ALT, 0x1E, 0},
    {SHIFT_LEFT, 0x20, 'D'},
    {SHIFT_LEFT, 0x31, 'N'},
    {SHIFT_LEFT, 0x17, 'I'},
};
static constexpr int NAMED_COUNT = sizeof NAMED_KEYS / sizeof NAMED_KEYS[0];

static void scriptKey(uint8_t byte) {
  Key key;
  if (byte < NAMED_COUNT)
    key = NAMED_KEYS[byte];
  else
    key = Key{0, 0, static_cast<uint8_t>(0x20 + (byte - NAMED_COUNT) % 0x5F)};
  std::vector<InputEvent> events;
  if (key.modifier != 0) events.push_back(InputEvent{EVENT_MOD_DOWN, 0, 0, key.modifier});
  if (key.scan != 0 || key.ch != 0) events.push_back(InputEvent{EVENT_KEY, key.scan, key.ch, 0});
  if (key.modifier != 0) events.push_back(InputEvent{EVENT_MOD_UP, 0, 0, key.modifier});
  scriptEvents(events);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  startOnce();
  const int16_t kind = KINDS[data[0] % 5];
  const int16_t maxLength = static_cast<int16_t>(1 + data[1] % 45);
  const int16_t width = maxLength >= 40 ? 39 : maxLength;
  size_t at = 3;
  char text[48];
  std::memset(text, 0, sizeof text);
  int16_t length = 0;
  for (size_t n = data[2] % 48; n > 0 && at < size; --n, ++at)
    if (length < width && holds(kind, static_cast<char>(data[at])))
      text[length++] = static_cast<char>(data[at]);

  installHeadlessConsole();
  clearInputTimeline();
  modifierState = MODIFIER_IDLE;
  spaceEndsField = (data[0] & 0x80) ? 1 : 0;
  for (; at < size; ++at) scriptKey(data[at]);
  scriptKey(0);  // Enter

  const int16_t column = 10, row = 5;
  const int16_t result = editField(column, row, 0x1F, maxLength, kind, text);
  const size_t kept = strnlen(text, sizeof text);

  check(result >= -1 && result <= width, "a result outside the field");
  check(kept <= static_cast<size_t>(width), "the text is longer than the field");
  for (size_t i = kept; i < sizeof text; ++i) check(text[i] == 0, "something was written past the text");
  for (size_t i = 0; i < kept; ++i) check(holds(kind, text[i]), "a character the field does not take");
  if (!(lastKey == KEY_CTRL_F10 && kind != FIELD_FILE_NAME && kind != FIELD_PATH)) {
    std::string shown(text);
    shown.resize(static_cast<size_t>(width), ' ');
    check(screenText(column, row, width) == shown, "the screen does not show the text");
  }
  return 0;
}
