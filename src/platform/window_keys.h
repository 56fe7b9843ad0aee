// The window's keyboard: the key presses, typed text and modifier state that the window system
// reports, turned into the PC keyboard's events in the key timeline.
//
// Modifiers follow the window system's modifier state: each change becomes a modifier press or
// release, so a lone Alt, Shift held and Ctrl behave exactly as on a PC. Every other key is
// handed to the terminal key decoder as the report a kitty terminal sends for it (key code,
// modifiers, the text typed), so the window and a kitty terminal give the same scan codes and
// characters for the same keys. A key that types a character waits for the window system's text
// of it, which follows the key press at once, so that the keyboard layout decides the character.
//
// The window keeps a few keys for itself (windowKeyChord): they never reach the program, and the
// Alt or Ctrl held with them counts as used, so that its release is no lone Alt. The same holds
// for Ctrl and Alt pressed together and let go with no other key, which lets the window give the
// keyboard back, and for Alt held while the window loses the focus.
#pragma once
#include <cstdint>
#include <string>

#include "platform/input_decoder.h"

// SDL's numbers, passed on unchanged by the backend (window_backend.cpp checks them against SDL's
// headers): the modifier bits of SDL_Keymod, and key positions of SDL_Scancode (USB HID usages).
constexpr uint16_t WINDOW_MOD_LSHIFT = 0x0001;
constexpr uint16_t WINDOW_MOD_RSHIFT = 0x0002;
constexpr uint16_t WINDOW_MOD_LCTRL = 0x0040;
constexpr uint16_t WINDOW_MOD_RCTRL = 0x0080;
constexpr uint16_t WINDOW_MOD_LALT = 0x0100;
constexpr uint16_t WINDOW_MOD_RALT = 0x0200;
constexpr uint16_t WINDOW_MOD_NUM = 0x1000;
constexpr uint16_t WINDOW_MOD_CAPS = 0x2000;
constexpr uint16_t WINDOW_SCANCODE_A = 4;
constexpr uint16_t WINDOW_SCANCODE_F1 = 58;
constexpr uint16_t WINDOW_SCANCODE_KP_1 = 89;
constexpr uint16_t WINDOW_SCANCODE_LCTRL = 224;
constexpr uint16_t WINDOW_SCANCODE_C = 6;
constexpr uint16_t WINDOW_SCANCODE_RETURN = 40;
constexpr uint16_t WINDOW_SCANCODE_MINUS = 45;
constexpr uint16_t WINDOW_SCANCODE_EQUALS = 46;
constexpr uint16_t WINDOW_SCANCODE_F11 = 68;
constexpr uint16_t WINDOW_SCANCODE_PRINTSCREEN = 70;
constexpr uint16_t WINDOW_SCANCODE_KP_MINUS = 86;
constexpr uint16_t WINDOW_SCANCODE_KP_PLUS = 87;
constexpr uint16_t WINDOW_SCANCODE_KP_ENTER = 88;
constexpr uint32_t WINDOW_KEYCODE_NOT_TEXT = 1u << 30;  // keycodes of keys without a character have this bit

// What a key of the window's own asks of it.
enum WindowKeyAction : uint8_t {
  WINDOW_ACTION_NONE = 0,
  WINDOW_ACTION_FULL_SCREEN = 1,       // F11, Alt+Enter: full screen on or off
  WINDOW_ACTION_SCALE_UP = 2,          // Ctrl+Plus
  WINDOW_ACTION_SCALE_DOWN = 3,        // Ctrl+Minus
  WINDOW_ACTION_COPY = 4,              // Ctrl+Shift+C: the screen's text to the clipboard
  WINDOW_ACTION_PRINT_SCREEN = 5,      // Print Screen: the screen's text to the printer
  WINDOW_ACTION_RELEASE_KEYBOARD = 6,  // Ctrl and Alt pressed together and let go alone
};

struct WindowKeyPress {
  uint16_t scancode;  // the key's position (SDL_Scancode)
  uint32_t keycode;   // the layout's unshifted character on it, or scancode | WINDOW_KEYCODE_NOT_TEXT
  uint16_t mods;      // the modifier state with the key (SDL_Keymod)
  bool repeat;        // an auto-repeat of a held key
};

struct WindowKeys {
  InputDecoder decoder;     // the reports are decoded here; the events go to its sink
  bool keyAwaitsText;       // `pending` types a character and waits for its text
  WindowKeyPress pending;   // that key
  bool textBelongsToKey;    // the last event was a key press: text right after it is that key's
  bool releaseChordHeld;    // Ctrl and Alt are held together, with no other key so far
  bool releaseChordSpoilt;  // another key (or Shift) came since the first modifier went down
};

void initWindowKeys(WindowKeys* keys, InputSink sink);  // no key pending; sink nullptr = pushInputEvent
// The modifier state now: each change is sent; RELEASE_KEYBOARD when Ctrl and Alt went up together
// with no other key.
WindowKeyAction windowKeysModifiers(WindowKeys* keys, uint16_t mods);
// A key went down, or repeats. A key of the window's own is not sent: its action is returned (NONE
// for its repeats).
WindowKeyAction windowKeysPress(WindowKeys* keys, const WindowKeyPress& press);
// The window lost the focus: the modifiers still held are used and let go.
void windowKeysFocusLost(WindowKeys* keys);
WindowKeyAction windowKeyChord(const WindowKeyPress& press);  // the window's own action of a key, or NONE
void windowKeysText(WindowKeys* keys, const char* utf8);      // text typed (UTF-8)
void windowKeysFlush(
    WindowKeys* keys);  // end of a batch: a waiting key goes with the layout's plain character
uint8_t windowShiftFlags(uint16_t mods);  // the SHIFT_* bits of a modifier state
// The kitty keyboard report of a key press with the text it typed (0: none), or "" for a key that
// is no PC key (a modifier or lock key, Print Screen, ...).
std::string windowKeyReport(const WindowKeyPress& press, uint32_t text);
