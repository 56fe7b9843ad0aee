// The terminal key decoder: the bytes a terminal sends for key strokes in, the PC keyboard's
// events out (modifier pressed, modifier released, key pressed with its BIOS scan code and code
// page 437 character), in arrival order.
//
// It reads the kitty keyboard protocol (modifier keys with their own press and release events),
// the legacy xterm and Linux console sequences (each key with modifiers becomes modifier press,
// key, modifier release) and plain UTF-8 text. A lone Esc is told from the start of a sequence by
// time: it is decided once LONE_ESC_MILLIS have passed without the rest of a sequence. All state
// is in the InputDecoder record; events go to its sink.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/bios_keyboard.h"

constexpr uint64_t LONE_ESC_MILLIS = 100;  // an Esc (or a sequence begun) with nothing after it this long
constexpr int DECODER_SEQUENCE_MAX = 64;   // longest sequence kept; a longer one is swallowed whole

using InputSink = void (*)(const InputEvent& event);

struct InputDecoder {
  InputSink sink;                         // where the events go (pushInputEvent unless a test captures them)
  uint8_t state;                          // where in a sequence the next byte falls (ground when 0)
  uint8_t pending[DECODER_SEQUENCE_MAX];  // bytes of the sequence or UTF-8 character begun
  int pendingLength;
  int utf8Needed;            // continuation bytes still expected for a UTF-8 character
  uint64_t pendingSince;     // arrival time of the byte that began the pending sequence
  uint8_t heldModifiers;     // SHIFT_* bits pressed through the sink and not yet released
  uint8_t kittyKeysDown;     // modifier keys down by the kitty reports, one bit per key
  bool linuxConsole;         // the Linux console's F-key sequences; shift state polled
  bool sawKittyFlagsReply;   // CSI ? flags u came: the terminal speaks the kitty protocol
  uint16_t kittyFlags;       // the flags it reported
  bool sawDeviceAttributes;  // CSI ? ... c came: the primary device attributes answer
};

void initInputDecoder(InputDecoder* decoder, InputSink sink);  // empty state; sink nullptr = pushInputEvent
// Decode bytes that arrived at nowMillis (a pending Esc older than its deadline is decided first).
void decodeInputBytes(InputDecoder* decoder, const uint8_t* bytes, size_t count, uint64_t nowMillis);
void decodeInputTimeout(InputDecoder* decoder, uint64_t nowMillis);  // decide a lone Esc whose time has come
uint64_t inputDecoderDeadline(const InputDecoder* decoder);  // when decodeInputTimeout must run; 0 none
void decoderSetModifiers(InputDecoder* decoder, uint8_t modifiers);  // a polled shift state: send each change
