// The nine tuning bytes of an image: their titles, offsets and how each is shown.
#include "core/tuning_values.h"

// Maps each item number to its byte and display rule; the order is that of the items, not of the
// bytes, so reordering rows changes what an item number means.
const TuningValue tuningValues[TUNING_ITEM_COUNT] = {
    {"Frequency Tune", TUNING_BLOCK_OFFSET + 7, 0},
    {"RF Power", TUNING_BLOCK_OFFSET + 3, 0},
    {"Battery Level", TUNING_BLOCK_OFFSET + 0, 1},
    {"Squelch Level (Tight)", TUNING_BLOCK_OFFSET + 1, 1},
    {"Squelch Level (Open)", TUNING_BLOCK_OFFSET + 2, 1},
    {"SG Deviation (Wide)", TUNING_BLOCK_OFFSET + 4, 0},
    {"DSG Deviation (Wide)", TUNING_BLOCK_OFFSET + 5, 0},
    {"SG Deviation (Narrow)", TUNING_BLOCK_OFFSET + 8, 0},
    {"DSG Deviation (Narrow)", TUNING_BLOCK_OFFSET + 9, 0},
};

// item indexes the table directly and must be 0..8. An inverted byte of 200 shows as 55.
uint8_t shownTuningValue(const RadioImage& image, int16_t item) {
  const uint8_t byte = image.bytes[tuningValues[item].offset];
  return tuningValues[item].inverted ? static_cast<uint8_t>(255 - byte) : byte;
}
