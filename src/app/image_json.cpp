// The JSON lines of info and diff, from the same texts of the image vocabulary as their text.
#include "app/image_json.h"

#include <cstdio>
#include <string_view>

#include "app/image_text.h"
#include "app/json_lines.h"
#include "app/printable_text.h"
#include "core/channel_text.h"
#include "core/frequency.h"
#include "core/model_table.h"
#include "core/signal_code.h"

// The keys of the optional feature fields, in their order.
static const char* const OPTION_KEYS[OPTION_FIELD_COUNT] = {"time_out_timer", "squelch_level", "beep_tone",
                                                            "battery_save", "wide_narrow"};

// A text of the vocabulary without the spaces that pad it to its column.
static std::string trimmed(std::string_view text) {
  // Text that is empty or all spaces has no first position, and substr with npos would throw, so
  // it returns "" before the cut.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  // Only the ends are cut; spaces inside the text stay. For "  5 " first and last are both 2, so
  // the length is 2 - 2 + 1 = 1 and the result is "5".
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Takes a record index, not a channel number: channels pass their own 0-based index, test
// frequencies pass TEST_RECORD_BASE + number. Side 0 is receive and side 1 is transmit.
static std::string frequencyOf(const RadioImage& image, int16_t record, int16_t side) {
  char text[10];
  formatFrequency(image, record, side, text);
  return trimmed(text);
}

// Reads the flags without asking whether the channel is used, so the caller tests isRecordEmpty
// first, as imageInfoJson does.
static JsonObject channelOf(const RadioImage& image, int16_t channel) {
  char decode[6], encode[6];
  formatSignalCode(image, channel, 0, decode);
  formatSignalCode(image, channel, 1, encode);
  const uint8_t flags = recordPointer(&image, channel)[REC_CHANNEL_FLAGS];
  JsonObject row;
  row["channel"] = channel + 1;
  row["receive"] = frequencyOf(image, channel, 0);
  row["transmit"] = frequencyOf(image, channel, 1);
  row["decode"] = trimmed(decode);
  row["encode"] = trimmed(encode);
  // Both of these flag bits mean "off" when set, so a clear bit becomes true in the JSON.
  row["busy_lockout"] = (flags & FLAG_BUSY_LOCKOUT_OFF) == 0;
  row["beat_shift"] = (flags & FLAG_BEAT_SHIFT_OFF) == 0;
  row["width"] = imageWidthText(image, channel);
  return row;
}

std::string imageInfoJson(const RadioImage& image, const std::string& fileName) {
  JsonObject line = jsonRecord("data file");
  line["file"] = fileName;
  line["model"] = imageModelText(image);
  line["band"] = imageBandText(image);
  line["channel_capacity"] = channelCapacity(image);
  line["moni_key"] = trimmed(imageMoniKeyText(image));
  JsonObject options;
  for (int16_t field = 0; field < OPTION_FIELD_COUNT; ++field)
    options[OPTION_KEYS[field]] = trimmed(imageOptionText(image, field));
  line["options"] = options;
  // A default JsonObject is null; starting from array() makes an image without used channels print
  // [] instead of null.
  JsonObject channels = JsonObject::array();
  // Empty channels are left out, so the position in the array is not the channel number; a reader
  // takes that from the row's "channel" field.
  for (int16_t channel = 0; channel < channelCapacity(image); ++channel)
    if (isRecordEmpty(image, channel, 0) == 0) channels.push_back(channelOf(image, channel));
  line["channels"] = channels;
  JsonObject tests = JsonObject::array();
  for (int16_t number = 0; number < CHANNEL_COUNT; ++number) {
    const int16_t record = static_cast<int16_t>(TEST_RECORD_BASE + number);
    if (isRecordEmpty(image, record, 0) != 0) continue;
    JsonObject row;
    row["number"] = number + 1;
    row["receive"] = frequencyOf(image, record, 0);
    row["transmit"] = frequencyOf(image, record, 1);
    tests.push_back(row);
  }
  line["test_frequencies"] = tests;
  line["sha256"] = imageDigestText(image, IMAGE_SIZE);
  // Covers just the first RADIO_WRITE_LENGTH bytes, so two images that differ only behind them
  // share this digest but not "sha256".
  line["written_sha256"] = imageDigestText(image, RADIO_WRITE_LENGTH);
  return jsonLine(line);
}

static std::string hexRow(const RadioImage& image, int row) {
  return hexText(image.bytes + row, IMAGE_DIFF_ROW, " ");
}

// Equal images give no entries and no rows, so both loops are skipped and the result is "".
std::string imageDiffJson(const RadioImage& a, const RadioImage& b, const std::string& nameA,
                          const std::string& nameB) {
  std::string lines;
  for (const ImageDifference& difference : imageDifferences(a, b)) {
    JsonObject line = jsonRecord("difference");
    line["a_file"] = nameA;
    line["b_file"] = nameB;
    line["item"] = difference.item;
    // The entries carry the padded column texts of the print-out; the padding goes here, while the
    // "(empty)" of an unused row passes through unchanged.
    line["a"] = trimmed(difference.a);
    line["b"] = trimmed(difference.b);
    lines += jsonLine(line);
  }
  for (int row : imageDifferingRows(a, b)) {
    JsonObject line = jsonRecord("bytes");
    char offset[8];
    // Row offsets stay below IMAGE_SIZE, so three hex digits are enough: row 16 gives "0x010",
    // five characters and the terminator in the buffer of 8.
    std::snprintf(offset, sizeof offset, "0x%03X", static_cast<unsigned>(row));
    line["a_file"] = nameA;
    line["b_file"] = nameB;
    line["offset"] = offset;
    line["a"] = hexRow(a, row);
    line["b"] = hexRow(b, row);
    lines += jsonLine(line);
  }
  return lines;
}
