// Fuzz target for the channel-list CSV import: byte 0 picks the base data set (its value mod 9: a
// new data set of one of the eight models, or the demo radio's channels) and the import's rules
// (its value div 9: --skip-bad, --renumber and --allow-empty as three bits), the rest is the CSV
// text. The import takes the list, takes part of it (naming every row it left out), or refuses
// it with the lines that are wrong; a refusal leaves the image as it was, and a list taken
// changes only the channels the model has. A list taken is exported again: when the export
// carries every channel exactly, importing it into the same base gives the same image.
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

static bool lineOfText(const ChannelCsvNote& note, int32_t lines) {
  return note.line >= 1 && note.line <= lines && !note.text.empty();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  RadioImage base;
  baseImage(data[0], &base);
  const int rules = data[0] / (MODEL_COUNT + 1);
  ChannelCsvImportOptions options;
  options.skipBad = (rules & 1) != 0;
  options.renumber = (rules & 2) != 0;
  options.allowEmpty = (rules & 4) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  int32_t lines = 1;
  for (char c : text) lines += (c == '\n' || c == '\r') ? 1 : 0;

  RadioImage image = base;
  ChannelCsvReport report;
  const int16_t result = importChannelCsv(text, options, &image, &report);
  check(result == CHANNEL_CSV_TAKEN || result == CHANNEL_CSV_REFUSED || result == CHANNEL_CSV_PARTIAL ||
            result == CHANNEL_CSV_EMPTY,
        "a result it has not");
  for (const ChannelCsvNote& refusal : report.refusals)
    check(lineOfText(refusal, lines), "a refusal names a line the text has not, or no reason");
  for (const ChannelCsvNote& warning : report.warnings)
    check(lineOfText(warning, lines), "a warning names a line the text has not, or says nothing");
  if (result == CHANNEL_CSV_REFUSED || result == CHANNEL_CSV_EMPTY) {
    check(result == CHANNEL_CSV_EMPTY || !report.refusals.empty(), "a refusal without a line");
    check(result == CHANNEL_CSV_REFUSED || (report.stored == 0 && !options.allowEmpty),
          "an empty list refused with rows stored or when allowed");
    check(report.warnings.empty(), "a refused list with warnings");
    check(std::memcmp(image.bytes, base.bytes, IMAGE_SIZE) == 0, "a refused list changed the image");
    return 0;
  }
  check((result == CHANNEL_CSV_TAKEN) == report.refusals.empty(), "a list taken with refusals");
  check(result != CHANNEL_CSV_PARTIAL || options.skipBad, "part of a list taken without --skip-bad");
  check(report.stored + static_cast<int32_t>(report.refusals.size()) == report.rows,
        "a row neither stored nor left out");
  check(report.stored > 0 || options.allowEmpty, "every channel erased without --allow-empty");
  const int16_t capacity = channelCapacity(base);
  check(report.stored <= capacity, "more rows stored than the model has channels");
  for (int i = 0; i < IMAGE_SIZE; ++i)
    if (!importMayChange(i, capacity))
      check(image.bytes[i] == base.bytes[i], "the import changed other data");

  std::string exported;
  std::vector<ChannelCsvNote> notes;
  buildChannelCsv(image, &exported, &notes);
  if (!notes.empty()) return 0;
  RadioImage again = base;
  ChannelCsvImportOptions plain;
  plain.allowEmpty = true;
  ChannelCsvReport second;
  check(importChannelCsv(exported, plain, &again, &second) == CHANNEL_CSV_TAKEN,
        "its own export was refused");
  int32_t used = 0;
  for (int16_t r = 0; r < capacity; ++r) used += isRecordEmpty(image, r, 0) == 0 ? 1 : 0;
  check(second.stored == used && report.stored == used, "a row stored is not one channel");
  for (int16_t r = 0; r < capacity; ++r) {
    const int at = CHANNEL_RECORDS_OFFSET + r * CHANNEL_RECORD_SIZE;
    check(std::memcmp(again.bytes + at, image.bytes + at, CHANNEL_RECORD_SIZE) == 0,
          "the export imported again gave another channel");
  }
  return 0;
}
