// The fields of a configuration text and how they are stored into a data file: a document as a
// record of values (each an ordinary text in the screens' words or raw bytes as they stand in the
// image, with the place it was written), applied to a data file's header and image through the
// encodings, clamps and refusals of the screens that edit each field, with the bits each field
// carries marked, so that the kept bytes change only what no field carries. No YAML here:
// files/config_text reads a document into this record and writes one from an image.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/radio_image.h"
#include "core/signal_code.h"
#include "core/tuning_values.h"
#include "files/data_file.h"

constexpr int16_t CONFIG_HEADER_RAW_SIZE = DATA_FILE_HEADER_SIZE;  // the header's raw bytes
constexpr int16_t CONFIG_FREQUENCY_RAW_SIZE = 4;                   // a frequency's BCD bytes
constexpr int16_t CONFIG_CODE_RAW_SIZE = 2;                        // a signal code's bytes
constexpr int16_t CONFIG_SUFFIX_SIZE = 2;                          // the model's two suffix bytes
constexpr int16_t CONFIG_HEADER_VERSION_OFFSET = 12;  // the header's three version digits (3, 2, 0)

// A data file whole: its header and its image.
struct DataFileContent {
  DataFileHeader header;
  RadioImage image;
};

// A message on a document: a value refused, or one stored otherwise than written (a warning).
struct ConfigTextNote {
  int32_t line = 0;    // 1 = the first line; 0 the document as a whole
  int32_t column = 0;  // 1 = the first column
  std::string text;    // "channels[3].rx: 999.0 is outside 100.0–550.0 MHz"
};

// One value of a document.
struct ConfigValue {
  bool given = false;
  bool raw = false;            // the bytes as they stand, instead of the text
  std::string text;            // the ordinary text: "150.00000", "D023N", "off", "Yes"
  std::vector<uint8_t> bytes;  // raw bytes in image order
  int16_t step = -1;           // a raw frequency's raster flag byte (its step625), -1 not given
  int32_t line = 0;
  int32_t column = 0;
};

struct ConfigChannel {
  bool given = false;
  int32_t line = 0, column = 0;
  ConfigValue rx, tx, dec, enc, bsy, shft, width;
};

struct ConfigTestFrequency {
  bool given = false;
  int32_t line = 0, column = 0;
  ConfigValue rx, tx;
};

// A run of kept bytes from an image offset.
struct ConfigKept {
  int16_t offset = 0;
  std::vector<uint8_t> bytes;
  int32_t line = 0, column = 0;
};

// What a document names. A whole document names every field a radio uses; a partial one only
// some, and is applied over a base data file.
struct ConfigDocument {
  ConfigValue headerVersion;  // "3.20"; raw: the 50 header bytes
  ConfigValue modelName, modelCode, modelBand, modelBandByte, modelSuffix;
  ConfigValue tot, squelch, beep, batterySave, wideNarrow;
  ConfigValue moniKey;
  ConfigChannel channels[CHANNEL_COUNT];
  ConfigTestFrequency testFrequencies[CHANNEL_COUNT];
  ConfigValue signalCodes[SIGNAL_CODE_TABLE_ENTRIES];
  ConfigValue channelNumbers[CHANNEL_COUNT];
  ConfigValue tuning[TUNING_ITEM_COUNT];
  std::vector<ConfigKept> kept;
};

extern const char CONFIG_NO_FREQUENCY[];    // "none": a side without a frequency
extern const char CONFIG_NO_CODE[];         // "off": a signal code that is off
extern const char CONFIG_TUNING_NOT_SET[];  // "not set": a tuning value of 0xFF

// The keys of the tuning values, in the order of tuningValues.
extern const char* const configTuningKeys[TUNING_ITEM_COUNT];

// The parts a whole document needs and this one lacks, in words ("test-frequencies 3..16"); empty
// when it is whole.
std::vector<std::string> configMissingParts(const ConfigDocument& document);

// The document applied to *content (the base, or an erased data file for a whole document):
// every refused value in refusals, every value stored otherwise than written in warnings; on a
// refusal *content is unchanged. written (IMAGE_SIZE bytes, or nullptr) receives the bits of the
// image that the document's fields carry. True when taken.
bool applyConfigDocument(const ConfigDocument& document, DataFileContent* content, uint8_t* written,
                         std::vector<ConfigTextNote>* refusals, std::vector<ConfigTextNote>* warnings);

// "Yes" or "No", as the channel row shows the Bsy (FLAG_BUSY_LOCKOUT_OFF) or Shft bit of a record.
std::string configToggleShown(const RadioImage& image, int16_t record, uint8_t bit);

// Small readers of the document's texts, shared with files/config_text.
bool readConfigHexBytes(const std::string& text, std::vector<uint8_t>* bytes);  // "00 1A FF"
bool readConfigByte(const std::string& text, int32_t* value);  // 0..255, in hex (0x1A) or decimal (26)
