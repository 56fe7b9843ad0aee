// zep71r models: the model table with the bands each model offers, as text or JSON lines.
#include "app/verb_models.h"

#include <cstdio>

#include "app/exit_codes.h"
#include "app/json_lines.h"
#include "app/verb_files.h"
#include "core/model_table.h"

// The label and frequencies of a band byte.
struct BandWords {
  char label[BAND_LABEL_SIZE];
  int16_t lowMhz, highMhz;
};

// Puts the byte into a scratch image because bandLabel and bandRange take a whole image. Nothing
// else in the image is set here, so a lookup that came to depend on another byte would need that
// set too.
static BandWords bandWordsOf(uint8_t bandByte) {
  RadioImage image;
  image.bytes[BAND_BYTE_OFFSET] = bandByte;
  BandWords words;
  bandLabel(image, words.label);
  bandRange(image, &words.lowMhz, &words.highMhz);
  return words;
}

// The model ID a radio of a stored code gives: the code backwards.
static std::string radioIdOf(const char* code) {
  // Copied into a string so it can be read from its end: "1234" gives "4321".
  const std::string stored = code;
  return std::string(stored.rbegin(), stored.rend());
}

std::string modelsText() {
  std::string text = "Model       Code   ID     Channels  Bands\n";
  for (int16_t model = 0; model < MODEL_COUNT; ++model) {
    const ModelRow& row = modelTable[model];
    uint8_t bands[MODEL_BANDS_MOST];
    const int16_t count = modelBandBytes(model, bands);
    // A model without bands gets no line at all in the text, while modelsJson still gives it a
    // record with an empty list.
    for (int16_t k = 0; k < count; ++k) {
      char line[96];
      // Only a model's first band line carries its name, code, ID and capacity. The later ones are
      // padded by 36, the width of those columns with their gaps (11+1+6+1+6+1+8+2), so the two
      // formats and the header must change together.
      if (k == 0)
        std::snprintf(line, sizeof line, "%-11s %-6s %-6s %8d  %s\n", row.name, row.code,
                      radioIdOf(row.code).c_str(), row.capacity, bandWordsOf(bands[k]).label);
      else
        std::snprintf(line, sizeof line, "%36s%s\n", "", bandWordsOf(bands[k]).label);
      text += line;
    }
  }
  return text;
}

std::string modelsJson() {
  std::string lines;
  for (int16_t model = 0; model < MODEL_COUNT; ++model) {
    const ModelRow& row = modelTable[model];
    JsonObject line = jsonRecord("model");
    line["model"] = row.name;
    line["code"] = row.code;
    line["radio_id"] = radioIdOf(row.code);
    line["channels"] = row.capacity;
    // Made an array at once, so that a model without bands still gives a list.
    JsonObject bands = JsonObject::array();
    uint8_t bandBytes[MODEL_BANDS_MOST];
    const int16_t count = modelBandBytes(model, bandBytes);
    for (int16_t k = 0; k < count; ++k) {
      const BandWords words = bandWordsOf(bandBytes[k]);
      char hex[4];
      // Two digits with a leading zero, so 10 becomes "0A"; a byte never needs more than two.
      std::snprintf(hex, sizeof hex, "%02X", bandBytes[k]);
      JsonObject band;
      band["label"] = words.label;
      band["band_byte"] = hex;
      band["low_mhz"] = words.lowMhz;
      band["high_mhz"] = words.highMhz;
      bands.push_back(band);
    }
    line["bands"] = bands;
    lines += jsonLine(line);
  }
  return lines;
}

int modelsVerb(const VerbOptions& options) {
  return verbPrint(options.json ? modelsJson() : modelsText());
}
