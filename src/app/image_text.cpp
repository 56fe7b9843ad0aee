// The texts of info and diff: an image's configuration in the print-out's words and columns, and
// what differs between two images, in words and then byte for byte.
#include "app/image_text.h"

#include <cstdio>
#include <cstring>

#include "core/channel_text.h"
#include "core/model_table.h"
#include "core/sha256.h"

// One line of text with its trailing spaces cut off.
static void addLine(std::string* out, const std::string& line) {
  // A line that is empty or all spaces finds no position and leaves a bare newline. For "ab  " end
  // is 1, so two characters are kept.
  size_t end = line.find_last_not_of(' ');
  out->append(end == std::string::npos ? "" : line.substr(0, end + 1));
  out->push_back('\n');
}

static void addSectionTitle(std::string* out, const char* title) {
  addLine(out, " " + std::string(70, '-'));
  addLine(out, std::string("    ") + title);
  addLine(out, "    " + std::string(59, '-'));
}

static void addField(std::string* out, const char* label, const char* value) {
  addLine(out, std::string("    ") + label + "    " + value);
}

// The formatter fills a local buffer, and the return copies it into a std::string before the
// buffer goes away. The other small text functions below work the same way, each with a buffer
// sized for its own text.
std::string imageModelText(const RadioImage& image) {
  char name[MODEL_NAME_SIZE];
  modelName(image, name);
  return name;
}

std::string imageBandText(const RadioImage& image) {
  char label[BAND_LABEL_SIZE];
  bandLabel(image, label);
  return label;
}

std::string imageMoniKeyText(const RadioImage& image) {
  char text[18];
  formatMoniKey(image, text);
  return text;
}

// Passes the same narrowModeOf(image, 0) that widthExceptionLine compares the channels with; keep
// the two calls alike, or the options and the line below the channel table could disagree.
std::string imageOptionText(const RadioImage& image, int16_t field) {
  char text[8];
  formatOptionField(image, narrowModeOf(image, 0), field, text);
  return text;
}

static std::string channelText(const RadioImage& image, int16_t channel) {
  char row[80];
  formatChannelRow(image, channel, row);
  return row;
}

// Takes the 0-based test number itself, without TEST_RECORD_BASE, unlike the calls that address
// the record directly.
static std::string testFrequencyText(const RadioImage& image, int16_t number) {
  char row[CHANNEL_ROW_EMPTY_LENGTH + 1];
  formatTestFrequencyRow(image, number, row);
  return row;
}

// Callers pass the 1-based number. The width of 2 keeps the columns straight up to 99: 7 gives
// five spaces, "7", three spaces and then the row.
static std::string numbered(int number, const std::string& row) {
  char head[16];
  std::snprintf(head, sizeof head, "    %2d", number);
  return head + std::string("   ") + row;
}

// The width of a used channel: "Narrow" or "Wide", as the Wide/Narrow setting says it.
std::string imageWidthText(const RadioImage& image, int16_t channel) {
  // Looks at the flag alone and would also give an answer for an empty channel, so callers check
  // isRecordEmpty first.
  return (recordPointer(&image, channel)[REC_CHANNEL_FLAGS] & FLAG_NARROW) ? "Narrow" : "Wide";
}

// The used channels 1..capacity whose width is not the radio's Wide/Narrow setting, as a line
// below the channel table ("" when there are none): the main screen shows that one setting.
static std::string widthExceptionLine(const RadioImage& image) {
  // Only mode 1 counts as Narrow; any other value is taken as Wide. The words must match those of
  // imageWidthText, because the loop compares them as strings.
  const std::string setting = narrowModeOf(image, 0) == 1 ? "Narrow" : "Wide";
  std::string numbers;
  int16_t count = 0;
  for (int16_t channel = 0; channel < channelCapacity(image); ++channel) {
    // The empty test comes first, so the flag byte of an unused channel never counts as a width.
    if (isRecordEmpty(image, channel, 0) != 0 || imageWidthText(image, channel) == setting) continue;
    // The old value of count picks the separator: channels 2 and 5 build "2" and then "2, 5".
    numbers += (count++ == 0 ? "" : ", ") + std::to_string(channel + 1);
  }
  if (count == 0) return "";
  // There are only two widths, so every channel listed has the one opposite to the setting. With
  // Wide set and 2 and 5 narrow, the line reads "Channels 2, 5 are Narrow; the radio's Wide/Narrow
  // setting is Wide".
  return std::string(count == 1 ? "    Channel " : "    Channels ") + numbers +
         (count == 1 ? " is " : " are ") + (setting == "Wide" ? "Narrow" : "Wide") +
         "; the radio's Wide/Narrow setting is " + setting;
}

// length must lie between 0 and IMAGE_SIZE: a negative value would turn into a huge size_t, and a
// larger one would read past the image.
std::string imageDigestText(const RadioImage& image, int16_t length) {
  char hex[SHA256_HEX_SIZE];
  sha256Hex(image.bytes, static_cast<size_t>(length), hex);
  return hex;
}

std::string imageInfoText(const RadioImage& image, const std::string& fileName) {
  std::string out;
  addLine(&out, " File Name        : " + fileName);
  out.push_back('\n');
  addSectionTitle(&out, "Model Type");
  addField(&out, "Model Type                   :", imageModelText(image).c_str());
  addField(&out, "Radio Band                   :", imageBandText(image).c_str());
  out.push_back('\n');
  addSectionTitle(&out, "Key Assignment");
  addField(&out, "Moni Key                     :", imageMoniKeyText(image).c_str());
  out.push_back('\n');
  addSectionTitle(&out, "Optional Feature");
  for (int16_t field = 0; field < OPTION_FIELD_COUNT; ++field)
    addField(&out, optionFieldLabels[field], imageOptionText(image, field).c_str());
  out.push_back('\n');
  addSectionTitle(&out, "Channel");
  addLine(&out, "    Ch       Frequency           SG/DSG");
  addLine(&out, "    No   Receive   Transmit    Dec    Enc   Bsy  Shft");
  const int16_t channels = channelCapacity(image);
  // Unlike the JSON, the table keeps a numbered line for an empty channel, up to the model's
  // capacity.
  for (int16_t channel = 0; channel < channels; ++channel)
    addLine(&out, numbered(channel + 1, channelText(image, channel)));
  // Tested for empty because addLine would otherwise print a blank line here.
  if (const std::string widths = widthExceptionLine(image); !widths.empty()) addLine(&out, widths);
  out.push_back('\n');
  addSectionTitle(&out, "Test Frequency");
  addLine(&out, "             Frequency");
  addLine(&out, "    No   Receive   Transmit");
  for (int16_t number = 0; number < CHANNEL_COUNT; ++number)
    addLine(&out, numbered(number + 1, testFrequencyText(image, number)));
  out.push_back('\n');
  addLine(&out, " " + std::string(70, '-'));
  // The address ranges in these two labels are fixed text; they have to be changed by hand if
  // IMAGE_SIZE or RADIO_WRITE_LENGTH changes.
  addLine(&out, " SHA-256 of the image, 0x000..0x3FF:          " + imageDigestText(image, IMAGE_SIZE));
  addLine(&out,
          " SHA-256 of what a write sends, 0x000..0x3D7: " + imageDigestText(image, RADIO_WRITE_LENGTH));
  return out;
}

// One entry of the differences in words: the label, then A's text and B's under it.
static void addDifference(std::string* out, const std::string& label, const std::string& a,
                          const std::string& b) {
  // Pads the label to 18 columns, the same 18 that indent the B line, so both texts start in one
  // column. A label longer than 18 would push A out of line, and one longer than 23 would be cut.
  char head[24];
  std::snprintf(head, sizeof head, "%-18s", label.c_str());
  addLine(out, std::string(head) + "A: " + a);
  addLine(out, std::string(18, ' ') + "B: " + b);
}

static std::string modelAndBand(const RadioImage& image) {
  char header[MODEL_NAME_SIZE + 2];
  modelHeaderText(image, header);
  return std::string(header) + "  " + imageBandText(image);
}

// An unused row may come back as nothing but spaces, which would leave a bare "A:" or "B:"; any
// other text is returned with its padding.
static std::string shownOrEmpty(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos ? "(empty)" : text;
}

static void addHexRows(std::string* out, const RadioImage& a, const RadioImage& b) {
  addLine(out, "Bytes that differ (image offset, A, then B with .. where it is the same as A):");
  for (int row : imageDifferingRows(a, b)) {
    char line[8 + 3 * IMAGE_DIFF_ROW + 1];
    std::snprintf(line, sizeof line, "  %03X  A", row);
    // Seven spaces and "B" fill the same 8 columns as "  010  A", which keeps the byte pairs under
    // each other.
    std::string first = line, second = "       B";
    for (int i = row; i < row + IMAGE_DIFF_ROW; ++i) {
      char cell[4];
      std::snprintf(cell, sizeof cell, " %02X", a.bytes[i]);
      first += cell;
      // With A holding 12 34 and B holding 12 56, the first line shows " 12 34" and the second "
      // .. 56".
      if (a.bytes[i] == b.bytes[i]) {
        second += " ..";
      } else {
        std::snprintf(cell, sizeof cell, " %02X", b.bytes[i]);
        second += cell;
      }
    }
    addLine(out, first);
    addLine(out, second);
  }
}

// Gives the start offset of each differing row, in rising order: a change at 0x01A reports 0x010.
// IMAGE_SIZE must stay a multiple of IMAGE_DIFF_ROW, or the last comparison would run past the
// bytes.
std::vector<int> imageDifferingRows(const RadioImage& a, const RadioImage& b) {
  std::vector<int> rows;
  for (int row = 0; row < IMAGE_SIZE; row += IMAGE_DIFF_ROW)
    if (std::memcmp(a.bytes + row, b.bytes + row, IMAGE_DIFF_ROW) != 0) rows.push_back(row);
  return rows;
}

std::vector<ImageDifference> imageDifferences(const RadioImage& a, const RadioImage& b) {
  std::vector<ImageDifference> out;
  // Compares the raw block, while the entries below compare texts, so any changed byte in the
  // block makes an entry whatever the two texts say.
  if (std::memcmp(a.bytes + MODEL_BLOCK_OFFSET, b.bytes + MODEL_BLOCK_OFFSET, MODEL_BLOCK_SIZE) != 0)
    out.push_back({"Model Type", modelAndBand(a), modelAndBand(b)});
  if (imageMoniKeyText(a) != imageMoniKeyText(b))
    out.push_back({"Moni Key", imageMoniKeyText(a), imageMoniKeyText(b)});
  for (int16_t field = 0; field < OPTION_FIELD_COUNT; ++field) {
    std::string label = optionFieldLabels[field];
    // The labels are padded and end in a colon for the print-out; cutting both leaves the bare
    // name, such as "Squelch Level".
    label = label.substr(0, label.find_last_not_of(" :") + 1);
    if (imageOptionText(a, field) != imageOptionText(b, field))
      out.push_back({label, imageOptionText(a, field), imageOptionText(b, field)});
  }
  // Runs to CHANNEL_COUNT and not to either image's capacity, so two models with different
  // capacities are compared over the same channels.
  for (int16_t channel = 0; channel < CHANNEL_COUNT; ++channel) {
    std::string rowA = channelText(a, channel), rowB = channelText(b, channel);
    const std::string name = "Channel " + std::to_string(channel + 1);
    if (rowA != rowB) out.push_back({name, shownOrEmpty(rowA), shownOrEmpty(rowB)});
    // The row text has no width: a used channel that changed it is named on its own.
    if (isRecordEmpty(a, channel, 0) == 0 && isRecordEmpty(b, channel, 0) == 0 &&
        imageWidthText(a, channel) != imageWidthText(b, channel))
      out.push_back({name + " width", imageWidthText(a, channel), imageWidthText(b, channel)});
  }
  for (int16_t number = 0; number < CHANNEL_COUNT; ++number) {
    std::string rowA = testFrequencyText(a, number), rowB = testFrequencyText(b, number);
    if (rowA != rowB)
      out.push_back({"Test frequency " + std::to_string(number + 1), shownOrEmpty(rowA), shownOrEmpty(rowB)});
  }
  return out;
}

// Covers every byte, including those that no text shows, so images whose words all match can still
// be unequal.
bool imagesEqual(const RadioImage& a, const RadioImage& b) {
  return std::memcmp(a.bytes, b.bytes, IMAGE_SIZE) == 0;
}

std::string imageDiffText(const RadioImage& a, const RadioImage& b) {
  if (imagesEqual(a, b)) return "";
  std::string out;
  for (const ImageDifference& difference : imageDifferences(a, b))
    addDifference(&out, difference.item, difference.a, difference.b);
  // The blank line separates the words from the hex part. When the changed bytes show in no text,
  // out is still empty and the hex part comes first.
  if (!out.empty()) out.push_back('\n');
  addHexRows(&out, a, b);
  return out;
}
