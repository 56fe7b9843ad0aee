// The radio's tuning values: nine bytes of the image's tuning block, each with the title the
// tuning screens and the tuning print-out give it, and how it is shown (some as 255 minus the
// byte, so that a higher figure always means more).
#pragma once
#include <cstdint>

#include "core/radio_image.h"

constexpr int16_t TUNING_ITEM_COUNT = 9;  // the tuning values 0..8, in the Tuning Mode menu's order

struct TuningValue {
  const char* title;  // "Battery Level", "Squelch Level (Tight)", ...
  int16_t offset;     // its byte in the image
  uint8_t inverted;   // 1: shown as 255 - byte
};

extern const TuningValue tuningValues[TUNING_ITEM_COUNT];

uint8_t shownTuningValue(const RadioImage& image, int16_t item);  // the figure shown for the value
