// Fuzz target for the terminal key decoder: the input is cut into reads whose sizes and arrival
// times come from the input itself; the events must keep modifier presses and releases paired.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/input_decoder.h"

static uint8_t held = 0;

static void checkEvent(const InputEvent& event) {
  if (event.type == EVENT_MOD_DOWN) {
    if (held & event.modifier) std::abort();
    held |= event.modifier;
  } else if (event.type == EVENT_MOD_UP) {
    if (!(held & event.modifier)) std::abort();
    held &= static_cast<uint8_t>(~event.modifier);
  } else if (event.type != EVENT_KEY) {
    std::abort();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputDecoder decoder;
  initInputDecoder(&decoder, checkEvent);
  held = 0;
  if (size > 0) decoder.linuxConsole = (data[0] & 1) != 0;
  uint64_t now = 1000;
  size_t at = 1;
  while (at < size) {
    // One control byte: the read's length (1-16) and the time since the previous read (0-150 ms).
    uint8_t control = data[at++];
    size_t length = (control & 0x0F) + 1u;
    if (length > size - at) length = size - at;
    now += (control >> 4) * 10u;
    decodeInputBytes(&decoder, data + at, length, now);
    if (control & 0x80) decoderSetModifiers(&decoder, static_cast<uint8_t>(control & 0x0F));
    at += length;
    uint64_t deadline = inputDecoderDeadline(&decoder);
    if (deadline != 0 && deadline < now) std::abort();  // a deadline already passed was not decided
  }
  decodeInputTimeout(&decoder, now + LONE_ESC_MILLIS);
  if (inputDecoderDeadline(&decoder) != 0) std::abort();
  return 0;
}
