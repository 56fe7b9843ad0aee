// Fuzz target for the channel-list CSV import: byte 0 picks the base data set (a new data set of
// one of the eight models, or the demo radio's channels), the rest is the CSV text. The import
// takes the list or refuses it with the lines that are wrong; a refusal leaves the image as it
// was, and a list taken changes only the channels the model has. A list taken is exported again:
// when the export carries every channel exactly, importing it into the same base gives the same
// image.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/model_table.h"
#include "core/new_data.h"
#include "core/radio_image.h"
#include "files/channel_csv.h"
#include "sim/demo_radio.h"

static void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_channel_csv: %s\n", what);
  std::abort();
}

static void baseImage(uint8_t choice, RadioImage* image) {
  if (choice % (MODEL_COUNT + 1) == MODEL_COUNT) {
    uint8_t memory[SIM_MEMORY_SIZE];
    simBuildDemoMemory(memory);
    std::memcpy(image->bytes, memory, IMAGE_SIZE);
    return;
  }
  std::memset(image->bytes, 0xFF, IMAGE_SIZE);
  initNewDataForModel(*image, static_cast<int16_t>(choice % (MODEL_COUNT + 1)));
}

// The bytes an import may change: the records of the model's channels and their signal-code
// references, and the signal-code table.
static bool importMayChange(int offset, int16_t capacity) {
  const int records = CHANNEL_RECORDS_OFFSET + capacity * CHANNEL_RECORD_SIZE;
  if (offset >= CHANNEL_RECORDS_OFFSET && offset < records) return true;
  if (offset >= SIGNAL_CODE_TABLE_OFFSET &&
      offset < SIGNAL_CODE_TABLE_OFFSET + 2 * (SIGNAL_CODE_TABLE_ENTRIES + 1))
    return true;
  if (offset >= DECODE_TABLE_REF_OFFSET && offset < DECODE_TABLE_REF_OFFSET + capacity) return true;
  return offset >= ENCODE_TABLE_REF_OFFSET && offset < ENCODE_TABLE_REF_OFFSET + capacity;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  RadioImage base;
  baseImage(data[0], &base);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  int32_t lines = 1;
  for (char c : text) lines += (c == '\n' || c == '\r') ? 1 : 0;

  RadioImage image = base;
  std::vector<ChannelCsvNote> refusals;
  const int16_t result = importChannelCsv(text, &image, &refusals);
  check(result == CHANNEL_CSV_TAKEN || result == CHANNEL_CSV_REFUSED, "a result it has not");
  if (result == CHANNEL_CSV_REFUSED) {
    check(!refusals.empty(), "a refusal without a line");
    for (const ChannelCsvNote& refusal : refusals) {
      check(refusal.line >= 1 && refusal.line <= lines, "a refusal names a line the text has not");
      check(!refusal.text.empty(), "a refusal without a reason");
    }
    check(std::memcmp(image.bytes, base.bytes, IMAGE_SIZE) == 0, "a refused list changed the image");
    return 0;
  }
  check(refusals.empty(), "a list taken with refusals");
  const int16_t capacity = channelCapacity(base);
  for (int i = 0; i < IMAGE_SIZE; ++i)
    if (!importMayChange(i, capacity))
      check(image.bytes[i] == base.bytes[i], "the import changed other data");

  std::string exported;
  std::vector<ChannelCsvNote> notes;
  buildChannelCsv(image, &exported, &notes);
  if (!notes.empty()) return 0;
  RadioImage again = base;
  check(importChannelCsv(exported, &again, &refusals) == CHANNEL_CSV_TAKEN, "its own export was refused");
  for (int16_t r = 0; r < capacity; ++r) {
    const int at = CHANNEL_RECORDS_OFFSET + r * CHANNEL_RECORD_SIZE;
    check(std::memcmp(again.bytes + at, image.bytes + at, CHANNEL_RECORD_SIZE) == 0,
          "the export imported again gave another channel");
  }
  return 0;
}
