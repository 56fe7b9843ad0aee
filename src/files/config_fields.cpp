// Applies the values of a configuration document to a data file: each as the screen that edits
// its field stores it (the frequency cells, the code cells, Model Type Setup, Key Assignment,
// Optional Feature, Test Frequency), except that a value the screen would clamp is refused here,
// since a file must not be changed silently; raw values are stored as they stand.
#include "files/config_fields.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/channel_text.h"
#include "core/frequency.h"
#include "core/model_table.h"
#include "core/text_number.h"

// Turns the parsed values of a configuration document into bytes of a radio image, and tells which
// parts a document lacks to make up a whole data set. applyConfigDocument copies the caller's
// content into an ApplyWork, and the apply functions change that copy in a fixed order: header,
// model, options, channels, test frequencies, tables, kept bytes. Each step reads what earlier
// ones left in the image, and each value that fits also sets bits in a mask of written places.
// Refusals are collected instead of ending the run, and a single one leaves the caller's content
// untouched.
const char* const configTuningKeys[TUNING_ITEM_COUNT] = {
    "frequency-tune",       "rf-power",          "battery-level",      "squelch-level-tight",
    "squelch-level-open",   "sg-deviation-wide", "dsg-deviation-wide", "sg-deviation-narrow",
    "dsg-deviation-narrow",
};

static constexpr int16_t SQUELCH_HIGHEST = 9;    // the squelch field takes one digit
static constexpr uint8_t TUNING_NOT_SET = 0xFF;  // a tuning value the radio was never given
static constexpr uint8_t BYTE_MAX = 0xFF;
static constexpr size_t NUMBER_TEXT_MAX = PLAIN_DECIMAL_MAX;  // digits a number of a document may have
static constexpr int16_t UNITS_DECIMALS = 5;                  // a frequency's decimals in MHz (10 Hz units)
// Sixteen because a nibble has the values 0..15; each of them is one bit in the band masks of
// offeredBands.
static constexpr int16_t BAND_NIBBLES = 16;                   // the low nibble of the band byte
static constexpr int16_t CHANNEL_ROW_TEXT_SIZE = 80;          // room for a channel row's text
// Both positions index the text that formatChannelRow builds, so a change to the layout of that
// row has to be followed here, or configToggleShown cuts out the wrong three characters.
static constexpr int16_t ROW_BSY_AT = 35;                     // the Bsy cell in a channel row's text
static constexpr int16_t ROW_SHFT_AT = 40;                    // the Shft cell
// These words are compared after trimming and in any case, so "None" and " OFF " count as well.
const char CONFIG_NO_FREQUENCY[] = "none";
const char CONFIG_NO_CODE[] = "off";
const char CONFIG_TUNING_NOT_SET[] = "not set";

// ---------------------------------------------------------------------------------------------
// Texts

// A plain decimal number: digits with at most one point and at least one digit.
static bool isDecimal(const std::string& s) {
  return isPlainDecimal(s.c_str());
}

// Stricter than isDecimal: a sign, a point, an inner space or an empty text fails. Callers run it
// before strtol, which would otherwise read "abc" as 0 and "12x" as 12.
static bool isDigits(const std::string& s) {
  if (s.empty() || s.size() > NUMBER_TEXT_MAX) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Takes both cases and gives -1 for any other character, so callers test for a negative result
// before using the value.
static int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads pairs of hex digits parted by one or more spaces: "5A 45" gives two bytes. An empty or
// blank text is false, since no byte was read. On failure the vector may still hold the pairs
// before the bad place, so a caller must look at the result, not at the size alone.
bool readConfigHexBytes(const std::string& text, std::vector<uint8_t>* bytes) {
  bytes->clear();
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    if (at + 1 >= text.size() || hexDigit(text[at]) < 0 || hexDigit(text[at + 1]) < 0) return false;
    // A pair must end at a space or at the end of the text. "5A45" is refused here rather than
    // split into two bytes, and so is "5A4".
    if (at + 2 < text.size() && text[at + 2] != ' ') return false;
    bytes->push_back(static_cast<uint8_t>(hexDigit(text[at]) * 16 + hexDigit(text[at + 1])));
    at += 2;
  }
  return !bytes->empty();
}

// Takes 0x with one or two hex digits, or a decimal number up to 255. "0xF0" runs 0 * 16 + 15 =
// 15, then 15 * 16 + 0 = 240. A bare "0x" is too short for the hex branch and fails as a decimal.
// The output is set on success alone.
bool readConfigByte(const std::string& text, int32_t* value) {
  const std::string s = trimmedText(text);
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    if (s.size() > 4) return false;
    int32_t v = 0;
    for (size_t k = 2; k < s.size(); ++k) {
      if (hexDigit(s[k]) < 0) return false;
      v = v * 16 + hexDigit(s[k]);
    }
    *value = v;
    return true;
  }
  if (!isDigits(s)) return false;
  // Base 10 is named outright, so a leading zero does not mean octal: "010" is ten.
  const long v = std::strtol(s.c_str(), nullptr, 10);
  if (v > BYTE_MAX) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

// A frequency text in 10 Hz units, exactly; false when it has digits below 10 Hz that are not 0.
static bool exactUnits(const std::string& decimal, int64_t* units) {
  // The parts on both sides of the point are read as integers, so no binary rounding enters the
  // comparison with the stored units. "155.0025" gives the whole 155 and the fraction "0025",
  // padded to "00250": 155 * 100000 + 250 = 15500250. The text must already have passed isDecimal.
  const size_t point = decimal.find('.');
  const std::string whole = decimal.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : decimal.substr(point + 1);
  while (fraction.size() > static_cast<size_t>(UNITS_DECIMALS) && fraction.back() == '0') fraction.pop_back();
  // Zeros beyond the fifth decimal were dropped above, so what is still too long has a real digit
  // below 10 Hz: "155.0000100" shrinks to "00001" and passes, "155.000001" does not.
  if (fraction.size() > static_cast<size_t>(UNITS_DECIMALS)) return false;
  // Without the padding a short fraction would count in the wrong place: the ".5" of 155.5 must be
  // 50000 units, not 5.
  fraction.append(UNITS_DECIMALS - fraction.size(), '0');
  *units = std::strtoll((whole.empty() ? "0" : whole).c_str(), nullptr, 10) * 100000 +
           std::strtoll(fraction.c_str(), nullptr, 10);
  return true;
}

static std::string frequencyShown(const RadioImage& image, int16_t record, int16_t side) {
  char text[10];
  formatFrequency(image, record, side, text);
  return trimmedText(text);
}

// ---------------------------------------------------------------------------------------------
// The work of one application

struct ApplyWork {
  DataFileContent content;
  // One mask for each image byte: a set bit was stored by a key of the document. It works by bits
  // and not by bytes because several keys share a flag byte. applyKept reads it to fill in just
  // the rest.
  uint8_t written[IMAGE_SIZE];
  uint8_t narrow;  // the Wide/Narrow setting that new channels and test frequencies take
  std::vector<ConfigTextNote>* refusals;
  std::vector<ConfigTextNote>* warnings;
};

// Returns false in every case, so that a reader can refuse and fail in one return statement. It
// does not stop the run: the steps after it go on, and one run can report several bad values.
static bool refuseValue(ApplyWork* work, const ConfigValue& value, const std::string& path,
                        const std::string& why) {
  work->refusals->push_back({value.line, value.column, path + ": " + why});
  return false;
}

static void warnValue(ApplyWork* work, const ConfigValue& value, const std::string& path,
                      const std::string& why) {
  work->warnings->push_back({value.line, value.column, path + ": " + why});
}

// The bits are added to those already marked, so two keys that each carry one flag of a byte both
// stay recorded. Without a mask the whole byte counts as written.
static void markWritten(ApplyWork* work, int32_t offset, int32_t size, uint8_t bits = BYTE_MAX) {
  for (int32_t k = 0; k < size; ++k) work->written[offset + k] |= bits;
}

static int32_t recordOffset(int16_t record) {
  return CHANNEL_RECORDS_OFFSET + CHANNEL_RECORD_SIZE * record;
}

// The raw bytes of a value, exactly `size` of them: false after the refusal.
static bool rawBytes(ApplyWork* work, const ConfigValue& value, const std::string& path, size_t size) {
  if (value.bytes.size() == size) return true;
  char why[96];
  std::snprintf(why, sizeof why, "raw takes %zu bytes in hex, not %zu", size, value.bytes.size());
  return refuseValue(work, value, path, why);
}

// The value 0..count-1 whose text on the screen, shown(v), is the text (any case), or -1.
template <typename Shown>
static int16_t shownValue(const std::string& text, int16_t count, Shown shown) {
  for (int16_t v = 0; v < count; ++v) {
    if (sameTextIgnoringCase(trimmedText(shown(v)), trimmedText(text))) return v;
  }
  return -1;
}

// "Yes or No", the texts a field shows, for a refusal ("nor" after "neither").
template <typename Shown>
static std::string shownWords(int16_t count, Shown shown, const char* last = " or ") {
  std::string words;
  for (int16_t v = 0; v < count; ++v) {
    // The last word gets its own joint: three words A, B, C become "A, B or C", two become "A or
    // B". With " nor " the list fits behind "neither".
    if (v > 0) words += v + 1 == count ? last : ", ";
    words += trimmedText(shown(v));
  }
  return words;
}

// An optional feature field's text (0 TOT, 2 beep tone, 3 battery save, 4 Wide/Narrow) as the
// dialog shows it with the feature byte (or the Wide/Narrow setting) `v`.
static std::string optionShown(const RadioImage& image, int16_t field, int16_t v) {
  RadioImage scratch = image;
  uint8_t narrow = 0;
  if (field == 0) scratch.bytes[TOT_SETTING_OFFSET] = static_cast<uint8_t>(v);
  if (field == 2 || field == 3) {
    const uint8_t bit = field == 2 ? FEATURE_BEEP_TONE : FEATURE_BATTERY_SAVE;
    uint8_t& flags = scratch.bytes[FEATURE_FLAGS_OFFSET];
    flags = static_cast<uint8_t>(v ? (flags | bit) : (flags & ~bit));
  }
  if (field == 4) narrow = static_cast<uint8_t>(v);
  char text[16];
  formatOptionField(scratch, narrow, field, text);
  return text;
}

// Works as optionShown does: the candidate function goes into a copy of the image, and its
// formatted text comes back.
static std::string moniKeyShown(const RadioImage& image, int16_t v) {
  RadioImage scratch = image;
  scratch.bytes[MONI_KEY_FUNCTION_OFFSET] = static_cast<uint8_t>(v);
  char text[24];
  formatMoniKey(scratch, text);
  return text;
}

// The band nibbles (a bit for each) that model 0..7 offers in Model Type Setup.
static uint16_t offeredBands(int16_t model) {
  uint8_t bandBytes[MODEL_BANDS_MOST];
  const int16_t count = modelBandBytes(model, bandBytes);
  uint16_t bands = 0;
  // The high nibble of a band byte is dropped. A byte 0xF2, for instance, sets bit 2, which is
  // 0x0004 in the mask.
  for (int16_t k = 0; k < count; ++k) bands = static_cast<uint16_t>(bands | (1u << (bandBytes[k] & 0x0F)));
  return bands;
}

// A band text names a band: its whole label, or the part before the colon ("VHF 2").
static bool namesBand(const std::string& text, int16_t index) {
  const std::string label = bandLabels[index];
  // A label without a colon is compared whole both times, since find then gives npos and substr
  // keeps everything.
  return sameTextIgnoringCase(text, label) || sameTextIgnoringCase(text, label.substr(0, label.find(':')));
}

static std::string bandShort(int16_t nibble) {
  const std::string label = bandLabels[bandIndex(nibble)];
  return label.substr(0, label.find(':'));
}

// Formats the channel's whole row and cuts the three characters of one cell out of it. Any bit
// other than FLAG_BUSY_LOCKOUT_OFF selects the Shft cell, so the width flag must not be asked for
// here.
std::string configToggleShown(const RadioImage& image, int16_t record, uint8_t bit) {
  char row[CHANNEL_ROW_TEXT_SIZE];
  formatChannelRow(image, record, row);
  return trimmedText(std::string(row + (bit == FLAG_BUSY_LOCKOUT_OFF ? ROW_BSY_AT : ROW_SHFT_AT), 3));
}

static std::string modelNameOf(const RadioImage& image) {
  char name[MODEL_NAME_SIZE];
  modelName(image, name);
  return name;
}

// ---------------------------------------------------------------------------------------------
// The header and the model

static void applyHeader(const ConfigDocument& doc, ApplyWork* work) {
  const ConfigValue& v = doc.headerVersion;
  if (!v.given) return;
  const std::string path = "header";
  // A raw header replaces its first CONFIG_HEADER_RAW_SIZE bytes once the signature is right, and
  // the bytes behind them stay as they were. The version form below instead puts a newly built
  // header in place of the old one.
  if (v.raw) {
    if (!rawBytes(work, v, path + ".raw", CONFIG_HEADER_RAW_SIZE)) return;
    if (checkDataFileSignature(v.bytes.data()) != 0)
      return (void)refuseValue(work, v, path + ".raw", "a data file begins with ZEP71R (5A 45 50 37 31 52)");
    std::memcpy(work->content.header.bytes, v.bytes.data(), CONFIG_HEADER_RAW_SIZE);
    return;
  }
  const std::string text = trimmedText(v.text);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // Exactly one digit, a point and two digits: "3.20" stores the characters 3, 2 and 0. The size
  // is tested first, which keeps the indexing inside the text.
  if (text.size() != 4 || text[1] != '.' || !digit(text[0]) || !digit(text[2]) || !digit(text[3]))
    return (void)refuseValue(work, v, path + ".version", text + " is not a version such as 3.20");
  DataFileHeader header;
  buildDataFileHeader(&header);
  // The version is kept without its dot, as the program stamps its own.
  header.bytes[CONFIG_HEADER_VERSION_OFFSET] = static_cast<uint8_t>(text[0]);
  header.bytes[CONFIG_HEADER_VERSION_OFFSET + 1] = static_cast<uint8_t>(text[2]);
  header.bytes[CONFIG_HEADER_VERSION_OFFSET + 2] = static_cast<uint8_t>(text[3]);
  work->content.header = header;
}

// Stores the code, band byte and suffix as given, without asking whether they make a known model.
// It has to run before applyModelName and applyModelBand, which check their texts against these
// bytes.
static void applyModelBytes(const ConfigDocument& doc, ApplyWork* work) {
  uint8_t* bytes = work->content.image.bytes;
  if (const ConfigValue& v = doc.modelCode; v.given) {
    const std::string path = "model.code";
    if (v.raw) {
      if (rawBytes(work, v, path, MODEL_CODE_LENGTH)) {
        std::memcpy(bytes + MODEL_CODE_OFFSET, v.bytes.data(), MODEL_CODE_LENGTH);
        markWritten(work, MODEL_CODE_OFFSET, MODEL_CODE_LENGTH);
      }
    } else {
      bool printable = v.text.size() == static_cast<size_t>(MODEL_CODE_LENGTH);
      // A text code is held to printable ASCII; other bytes can be given in the raw form.
      for (char c : v.text) printable = printable && c >= ' ' && c <= '~';
      if (!printable) {
        refuseValue(work, v, path, "\"" + v.text + "\" is not a model code of five characters such as 8051P");
      } else {
        std::memcpy(bytes + MODEL_CODE_OFFSET, v.text.data(), MODEL_CODE_LENGTH);
        markWritten(work, MODEL_CODE_OFFSET, MODEL_CODE_LENGTH);
      }
    }
  }
  if (const ConfigValue& v = doc.modelBandByte; v.given) {
    int32_t band = 0;
    // rawBytes files its own refusal, so the branch below adds one for a text value alone.
    // Otherwise a raw value of the wrong length would be reported twice.
    if (v.raw ? rawBytes(work, v, "model.band-byte", 1) : readConfigByte(v.text, &band)) {
      if (v.raw) band = v.bytes[0];
      bytes[BAND_BYTE_OFFSET] = static_cast<uint8_t>(band);
      markWritten(work, BAND_BYTE_OFFSET, 1);
    } else if (!v.raw) {
      refuseValue(work, v, "model.band-byte", v.text + " is not a byte such as 0xF0");
    }
  }
  if (const ConfigValue& v = doc.modelSuffix; v.given) {
    std::vector<uint8_t> suffix = v.bytes;
    // readConfigHexBytes can fail with some bytes already read. Clearing them makes sure that the
    // size check below refuses such a text, as "00 00 x" would leave exactly two bytes.
    if (!v.raw && !readConfigHexBytes(v.text, &suffix)) suffix.clear();
    if (suffix.size() != static_cast<size_t>(CONFIG_SUFFIX_SIZE)) {
      refuseValue(work, v, "model.suffix", "takes the two suffix bytes in hex, such as 00 00");
    } else {
      // In the order the header line shows them: suffix 1, then suffix 2.
      bytes[MODEL_SUFFIX1_OFFSET] = suffix[0];
      bytes[MODEL_SUFFIX2_OFFSET] = suffix[1];
      // One run marks both bytes. It starts at suffix 2, which relies on suffix 1 lying directly
      // behind it in the image.
      markWritten(work, MODEL_SUFFIX2_OFFSET, CONFIG_SUFFIX_SIZE);
    }
  }
}

// The name has two roles. Next to a code or band byte it is a mere check against the model those
// bytes make, and stores nothing. Alone it chooses the model through setModel.
static void applyModelName(const ConfigDocument& doc, ApplyWork* work) {
  const ConfigValue& v = doc.modelName;
  if (!v.given) return;
  RadioImage& image = work->content.image;
  const std::string name = trimmedText(v.text);
  int16_t index = modelIndexByName(name.c_str());
  // The unknown model is tried separately, so that a document naming it is accepted where its code
  // and band byte are given too.
  if (index < 0 && sameTextIgnoringCase(name, modelTable[MODEL_UNKNOWN].name)) index = MODEL_UNKNOWN;
  if (index < 0) {
    std::string names;
    for (int16_t m = 0; m < MODEL_COUNT; ++m) names += std::string(m ? ", " : "") + modelTable[m].name;
    refuseValue(work, v, "model.name", name + " is no model of this program (" + names + ")");
    return;
  }
  if (doc.modelCode.given || doc.modelBandByte.given) {
    if (modelIndex(image) != index)
      refuseValue(work, v, "model.name",
                  name + " is not the model that the code and band byte make (" + modelNameOf(image) +
                      "); change both, or leave out code and band-byte");
    return;
  }
  // There is no one code and band byte to store for an unknown model, so its name alone is not
  // enough.
  if (index == MODEL_UNKNOWN) {
    refuseValue(work, v, "model.name", name + " needs its code and band-byte");
    return;
  }
  setModel(image, index);
  markWritten(work, MODEL_CODE_OFFSET, MODEL_CODE_LENGTH);
  markWritten(work, BAND_BYTE_OFFSET, 1);
}

// Needs the model bytes in their final state, since the model decides which bands may be chosen.
// Like the name, the band is a check alone when the document gives the band byte itself.
static void applyModelBand(const ConfigDocument& doc, ApplyWork* work) {
  const ConfigValue& v = doc.modelBand;
  RadioImage& image = work->content.image;
  const int16_t model = modelIndex(image);
  const int16_t nibble = image.bytes[BAND_BYTE_OFFSET] & 0x0F;
  if (!v.given) {
    // A model chosen by its name keeps the band it had; one it does not offer is no data set.
    if (doc.modelName.given && !doc.modelBandByte.given && model < MODEL_UNKNOWN &&
        (offeredBands(model) & (1u << nibble)) == 0)
      refuseValue(work, doc.modelName, "model.name",
                  "the " + modelNameOf(image) + " has no band " + bandShort(nibble) + ": name its band too");
    return;
  }
  const std::string text = trimmedText(v.text);
  if (doc.modelBandByte.given) {
    if (!namesBand(text, bandIndex(nibble)))
      refuseValue(work, v, "model.band",
                  text + " is not the band of the band byte (" + bandLabels[bandIndex(nibble)] + ")");
    return;
  }
  // An unknown model has no band list to hold the text against, so all sixteen nibbles are open to
  // it.
  const uint16_t offered = model < MODEL_UNKNOWN ? offeredBands(model) : 0xFFFF;
  int16_t chosen = -1;
  for (int16_t index = 0; index < BAND_COUNT && chosen < 0; ++index) {
    // The name and the model's offer are tested together: should two labels share the part before
    // the colon, the first one that the model offers is taken. The loop ends at that match.
    if (namesBand(text, index) && (offered & (1u << bandNibble(index)))) chosen = index;
  }
  if (chosen < 0) {
    std::string bands;
    for (int16_t n = 0; n < BAND_NIBBLES; ++n) {
      if (offered & (1u << n)) bands += (bands.empty() ? "" : ", ") + bandShort(n);
    }
    refuseValue(work, v, "model.band",
                "the " + modelNameOf(image) + " has no band " + text + " (it has " + bands + ")");
    return;
  }
  // The low nibble alone names the band, and the high one is kept: 0xF0 with the nibble 2 becomes
  // 0xF2.
  image.bytes[BAND_BYTE_OFFSET] =
      static_cast<uint8_t>((image.bytes[BAND_BYTE_OFFSET] & 0xF0) | bandNibble(chosen));
  markWritten(work, BAND_BYTE_OFFSET, 1);
}

// ---------------------------------------------------------------------------------------------
// Options and the monitor key

static void applyWideNarrow(const ConfigDocument& doc, ApplyWork* work) {
  RadioImage& image = work->content.image;
  const ConfigValue& v = doc.wideNarrow;
  const int16_t fixed = bandNarrowMode(image.bytes[BAND_BYTE_OFFSET]);
  if (!v.given) {
    work->narrow = narrowModeOf(image, 0);
    return;
  }
  const auto shown = [&](int16_t n) { return optionShown(image, 4, n); };
  const int16_t narrow = shownValue(v.text, 2, shown);
  const std::string path = "options.wide-narrow";
  if (narrow < 0)
    return (void)refuseValue(work, v, path,
                             trimmedText(v.text) + " is neither " + shownWords(2, shown, " nor "));
  // A fixed mode of 0 or more means that the band allows no choice. Naming that same mode is
  // accepted; naming the other is refused, and the setting then stays at its initial 0 in a run
  // that fails anyway.
  if (fixed >= 0 && narrow != fixed) {
    refuseValue(work, v, path,
                trimmedText(v.text) + ": the band " + bandShort(image.bytes[BAND_BYTE_OFFSET] & 0x0F) +
                    " is always " + trimmedText(shown(fixed)));
    return;
  }
  work->narrow = static_cast<uint8_t>(narrow);
  // As the dialog switches it: every used channel and test frequency takes the setting.
  setNarrowFlags(image, work->narrow);
  // Marks the narrow bit of used records alone. In an unused record the bit remains open to the
  // kept bytes.
  for (int16_t record = 0; record < RECORD_COUNT; ++record) {
    if (isRecordEmpty(image, record, 0) == 0)
      markWritten(work, recordOffset(record) + REC_CHANNEL_FLAGS, 1, FLAG_NARROW);
  }
}

// A one-byte field: raw, or a text the given reader turns into the byte (false after refusing).
template <typename Read>
static void applyByteField(ApplyWork* work, const ConfigValue& v, const std::string& path, int32_t offset,
                           Read read) {
  if (!v.given) return;
  uint8_t byte = 0;
  if (v.raw) {
    if (!rawBytes(work, v, path, 1)) return;
    byte = v.bytes[0];
  } else if (!read(&byte)) {
    return;
  }
  work->content.image.bytes[offset] = byte;
  markWritten(work, offset, 1);
}

// Changes a single bit of the shared feature byte and marks just that bit, so the other flags can
// still come from the image or the kept bytes. A raw value is refused, since it would stand for
// more than the one flag.
static void applyFeatureBit(ApplyWork* work, const ConfigValue& v, const std::string& path, int16_t field,
                            uint8_t bit) {
  if (!v.given) return;
  RadioImage& image = work->content.image;
  const auto shown = [&](int16_t n) { return optionShown(image, field, n); };
  const int16_t on = shownValue(v.text, 2, shown);
  if (v.raw || on < 0) {
    refuseValue(work, v, path,
                (v.raw ? std::string("a raw value") : trimmedText(v.text)) + " is neither " +
                    shownWords(2, shown, " nor "));
    return;
  }
  uint8_t& flags = image.bytes[FEATURE_FLAGS_OFFSET];
  flags = static_cast<uint8_t>(on ? (flags | bit) : (flags & ~bit));
  markWritten(work, FEATURE_FLAGS_OFFSET, 1, bit);
}

static void applyOptions(const ConfigDocument& doc, ApplyWork* work) {
  RadioImage& image = work->content.image;
  applyByteField(work, doc.tot, "options.time-out-timer", TOT_SETTING_OFFSET, [&](uint8_t* byte) {
    const std::string text = trimmedText(doc.tot.text);
    const auto shown = [&](int16_t n) { return optionShown(image, 0, n); };
    // The screen's texts come first, which covers "Off" and each setting as it is displayed. A
    // number that matches none of them goes on to the conversion from seconds.
    const int16_t setting = shownValue(text, TOT_SETTING_COUNT, shown);
    if (setting >= 0) {
      *byte = static_cast<uint8_t>(setting);
      return true;
    }
    if (!isDigits(text))
      return refuseValue(work, doc.tot, "options.time-out-timer",
                         text + " is not a time in seconds (Off, 30 .. 300)");
    const long seconds = std::strtol(text.c_str(), nullptr, 10);
    if (seconds > TOT_LONGEST_SECONDS)
      return refuseValue(work, doc.tot, "options.time-out-timer",
                         text + " s is above the longest time-out, 300 s");
    // storeTotSeconds writes into an image, so it gets a copy; the result travels back through the
    // byte, and applyByteField remains the one place that stores and marks it.
    RadioImage scratch = image;
    storeTotSeconds(scratch, static_cast<int32_t>(seconds));
    *byte = scratch.bytes[TOT_SETTING_OFFSET];
    // A time between two steps is taken with a warning that names the stored time, unlike one
    // above the longest, which is refused. The seconds unit is left out when the result is setting
    // 0.
    if (seconds % TOT_STEP_SECONDS != 0)
      warnValue(work, doc.tot, "options.time-out-timer",
                text + " s is stored as " + trimmedText(shown(*byte)) + (*byte ? " s" : ""));
    return true;
  });
  applyByteField(work, doc.squelch, "options.squelch-level", SQUELCH_LEVEL_OFFSET, [&](uint8_t* byte) {
    const std::string text = trimmedText(doc.squelch.text);
    // The digit test has to come first, because strtol gives 0 for a text without digits, and that
    // would pass as level 0.
    if (!isDigits(text) || std::strtol(text.c_str(), nullptr, 10) > SQUELCH_HIGHEST)
      return refuseValue(work, doc.squelch, "options.squelch-level", text + " is outside 0–9");
    *byte = static_cast<uint8_t>(std::strtol(text.c_str(), nullptr, 10));
    return true;
  });
  // Field number and flag bit must pair as they do in optionShown. With a wrong pair the words
  // would be matched against one flag and the result stored in another.
  applyFeatureBit(work, doc.beep, "options.beep-tone", 2, FEATURE_BEEP_TONE);
  applyFeatureBit(work, doc.batterySave, "options.battery-save", 3, FEATURE_BATTERY_SAVE);
  applyByteField(work, doc.moniKey, "key-assignment.moni-key", MONI_KEY_FUNCTION_OFFSET, [&](uint8_t* byte) {
    const auto shown = [&](int16_t n) { return moniKeyShown(image, n); };
    const int16_t function = shownValue(doc.moniKey.text, MONI_KEY_FUNCTION_COUNT, shown);
    if (function < 0)
      return refuseValue(
          work, doc.moniKey, "key-assignment.moni-key",
          trimmedText(doc.moniKey.text) + " is none of " + shownWords(MONI_KEY_FUNCTION_COUNT, shown));
    *byte = static_cast<uint8_t>(function);
    return true;
  });
}

// ---------------------------------------------------------------------------------------------
// Frequencies and codes

// A frequency text checked and clamped as the frequency cells do it, into text (32 bytes): false
// after refusing a text that is no frequency or one outside the model's range.
static bool frequencyText(ApplyWork* work, const ConfigValue& v, const std::string& path, char* text) {
  const std::string value = trimmedText(v.text);
  if (!isDecimal(value)) return refuseValue(work, v, path, value + " is not a frequency in MHz (or none)");
  const RadioImage& image = work->content.image;
  double low, high, clamped;
  frequencyEntryRange(image.bytes + MODEL_CODE_OFFSET, &low, &high);
  if (clampFrequencyValue(std::strtod(value.c_str(), nullptr), image.bytes + MODEL_CODE_OFFSET, &clamped)) {
    char why[96];
    std::snprintf(why, sizeof why, " is outside %.1f–%.1f MHz", low, high);
    return refuseValue(work, v, path, value + why);
  }
  std::snprintf(text, 32, "%s", value.c_str());
  clampFrequencyTextQuiet(image, text);
  return true;
}

// A frequency stored otherwise than written (on the raster) is a warning.
static void noteFrequencyRounding(ApplyWork* work, const ConfigValue& v, const std::string& path,
                                  int16_t record, int16_t side) {
  const std::string value = trimmedText(v.text);
  int64_t units = 0;
  if (exactUnits(value, &units) && units == frequencyUnits(work->content.image, record, side)) return;
  warnValue(work, v, path,
            value + " MHz is stored as " + frequencyShown(work->content.image, record, side) +
                " MHz (on the 5 kHz or 6.25 kHz raster)");
}

// A raw frequency: its four BCD bytes and, when given, its raster flag byte.
static bool applyRawFrequency(ApplyWork* work, const ConfigValue& v, const std::string& path, int16_t record,
                              int16_t side) {
  if (!rawBytes(work, v, path, CONFIG_FREQUENCY_RAW_SIZE)) return false;
  const int32_t at = recordOffset(record) + (side == 0 ? REC_RX_FREQUENCY : REC_TX_FREQUENCY);
  std::memcpy(work->content.image.bytes + at, v.bytes.data(), CONFIG_FREQUENCY_RAW_SIZE);
  markWritten(work, at, CONFIG_FREQUENCY_RAW_SIZE);
  // A negative step means that the document gave no raster flag. The record's flag then stays as
  // it is and is not marked, so a kept byte may still set it.
  if (v.step >= 0) {
    const int32_t step = recordOffset(record) + (side == 0 ? REC_RX_STEP625 : REC_TX_STEP625);
    work->content.image.bytes[step] = static_cast<uint8_t>(v.step);
    markWritten(work, step, 1);
  }
  return true;
}

// Storing a frequency text settles both the BCD bytes and the raster flag, so both are marked.
// Clearing a frequency marks the four frequency bytes alone.
static void markFrequency(ApplyWork* work, int16_t record, int16_t side) {
  markWritten(work, recordOffset(record) + (side == 0 ? REC_RX_FREQUENCY : REC_TX_FREQUENCY), 4);
  markWritten(work, recordOffset(record) + (side == 0 ? REC_RX_STEP625 : REC_TX_STEP625), 1);
}

// A code text as the code cells take it: false after refusing it.
static bool codeValue(ApplyWork* work, const ConfigValue& v, const std::string& path, uint16_t* value) {
  std::string text = trimmedText(v.text);
  if (sameTextIgnoringCase(text, CONFIG_NO_CODE)) {
    *value = SIGNAL_CODE_OFF;
    return true;
  }
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const bool dsg = !text.empty() && text[0] == 'D';
  // A leading D decides the kind. A DSG code is D and three digits with one more character for the
  // polarity, so four or five characters pass on to encodeSignalValue, which judges the digits and
  // the ending.
  if (dsg ? (text.size() < 4 || text.size() > 5) : !isDecimal(text))
    return refuseValue(
        work, v, path,
        trimmedText(v.text) + " is not a code (a tone such as 88.5, a DSG code such as D023N, or off)");
  char typed[32];
  std::snprintf(typed, sizeof typed, "%s", text.c_str());
  bool clamped = false;
  switch (encodeSignalValue(typed, value, &clamped)) {
    case 0:
      break;
    case -2:
      return refuseValue(work, v, path, text + ": the three digits of a DSG code are 0..7");
    case -3:
      return refuseValue(work, v, path, text + ": a DSG code ends in N (normal) or I (inverted)");
    default:
      return refuseValue(work, v, path,
                         text + " is not a code (a tone such as 88.5, a DSG code such as D023N, or off)");
  }
  // The code cells would quietly take the nearest limit; here such a tone is refused and the range
  // named.
  if (clamped) {
    char why[64];
    std::snprintf(why, sizeof why, " Hz is outside %.1f–%.1f Hz", TONE_MIN, TONE_MAX);
    return refuseValue(work, v, path, text + why);
  }
  if (!dsg) {
    char stored[8];
    formatSignalValue(*value, stored);
    // The stored value is turned back into text and compared with the input, which reveals any
    // rounding. If 88.54 is stored as 88.5, the difference of 0.04 warns. The small tolerance
    // makes "88.5" and "88.50" equal.
    if (std::fabs(std::strtod(text.c_str(), nullptr) - std::strtod(stored, nullptr)) > 1e-9)
      warnValue(work, v, path, text + " Hz is stored as " + trimmedText(stored) + " Hz");
  }
  return true;
}

// A code value into two bytes at `at`: raw as it stands, else as the code cells store it.
static bool applyCode(ApplyWork* work, const ConfigValue& v, const std::string& path, int32_t at) {
  uint16_t value = SIGNAL_CODE_OFF;
  if (v.raw) {
    if (!rawBytes(work, v, path, CONFIG_CODE_RAW_SIZE)) return false;
    // Read and written back low byte first, so raw bytes keep their order: 12 34 is 0x3412 here
    // and lands in the image as 12 34 again.
    value = readLe16(v.bytes.data());
  } else if (!codeValue(work, v, path, &value)) {
    return false;
  }
  writeLe16(work->content.image.bytes + at, value);
  markWritten(work, at, CONFIG_CODE_RAW_SIZE);
  return true;
}

// A raw value never counts as the word: its meaning is in its bytes, and it takes the raw path
// even where a text would be refused.
static bool isOff(const ConfigValue& v) {
  return !v.raw && sameTextIgnoringCase(trimmedText(v.text), CONFIG_NO_CODE);
}

static bool isNone(const ConfigValue& v) {
  return !v.raw && sameTextIgnoringCase(trimmedText(v.text), CONFIG_NO_FREQUENCY);
}

// A Yes/No toggle of a channel (bit set = "No ") or its width (bit set = Narrow).
static void applyChannelBit(ApplyWork* work, const ConfigValue& v, const std::string& path, int16_t record,
                            uint8_t bit, bool used) {
  if (!v.given) return;
  if (!used) {
    refuseValue(work, v, path, "the channel has no receive frequency (First input Rx frequency data.)");
    return;
  }
  RadioImage& image = work->content.image;
  uint8_t& flags = recordPointer(&image, record)[REC_CHANNEL_FLAGS];
  int16_t set = -1;
  std::string words;
  if (bit == FLAG_NARROW) {
    const auto shown = [&](int16_t n) { return optionShown(image, 4, n); };
    set = shownValue(v.text, 2, shown);
    words = shownWords(2, shown, " nor ");
  } else {
    // Renders the cell with the bit clear (0) and set (1). The index of the matching text is thus
    // the state of the bit itself, and the inverted sense, where a set bit shows "No", needs no
    // special case.
    const auto shown = [&](int16_t n) {
      RadioImage scratch = image;
      uint8_t& f = recordPointer(&scratch, record)[REC_CHANNEL_FLAGS];
      f = static_cast<uint8_t>(n ? (f | bit) : (f & ~bit));
      return configToggleShown(scratch, record, bit);
    };
    set = shownValue(v.text, 2, shown);
    words = shownWords(2, shown, " nor ");
  }
  if (v.raw || set < 0) {
    refuseValue(work, v, path,
                (v.raw ? std::string("a raw value") : trimmedText(v.text)) + " is neither " + words);
    return;
  }
  flags = static_cast<uint8_t>(set ? (flags | bit) : (flags & ~bit));
  markWritten(work, recordOffset(record) + REC_CHANNEL_FLAGS, 1, bit);
}

// ---------------------------------------------------------------------------------------------
// Channels and test frequencies

static std::string indexedPath(const char* list, int16_t number, const char* key) {
  // Numbers count from 1: "channels[3].rx", or "signal-codes[5]" when the key is empty.
  return std::string(list) + "[" + std::to_string(number) + "]" + (key[0] ? "." : "") + key;
}

// The order follows what the cells depend on: a transmit frequency needs a receive frequency,
// codes need the frequency of their side, and the flags need a used channel. That is why hasRx and
// hasTx are read from the image only after the step that may change them.
static void applyChannel(const ConfigChannel& ch, int16_t r, ApplyWork* work) {
  RadioImage& image = work->content.image;
  const int16_t number = static_cast<int16_t>(r + 1);
  const auto path = [&](const char* key) { return indexedPath("channels", number, key); };
  char text[32];
  if (ch.rx.given) {
    if (ch.rx.raw) {
      // Copies bytes and nothing more. Unlike a text on an unused channel, it fills in neither a
      // transmit frequency nor a width.
      applyRawFrequency(work, ch.rx, path("rx"), r, 0);
    } else if (isNone(ch.rx)) {
      clearReceiveFrequency(image, r);
      markWritten(work, recordOffset(r) + REC_RX_FREQUENCY, 4);
    } else if (frequencyText(work, ch.rx, path("rx"), text)) {
      // Has to be asked before the store, after which the record is no longer empty.
      const bool created = isRecordEmpty(image, r, 0) != 0;
      storeReceiveFrequency(image, r, text, work->narrow);
      markFrequency(work, r, 0);
      // A new channel transmits on its receive frequency and takes the Wide/Narrow setting.
      if (created) markFrequency(work, r, 1);
      if (created) markWritten(work, recordOffset(r) + REC_CHANNEL_FLAGS, 1, FLAG_NARROW);
      noteFrequencyRounding(work, ch.rx, path("rx"), r, 0);
    }
  }
  const bool hasRx = isRecordEmpty(image, r, 0) == 0;
  if (ch.tx.given) {
    if (ch.tx.raw) {
      applyRawFrequency(work, ch.tx, path("tx"), r, 1);
    } else if (isNone(ch.tx)) {
      // "none" on a channel without a receive frequency is accepted and does nothing, as there is
      // nothing to clear; a frequency in its place is refused.
      if (hasRx) {
        clearTransmitFrequency(image, r);
        markWritten(work, recordOffset(r) + REC_TX_FREQUENCY, 4);
      }
    } else if (!hasRx) {
      refuseValue(work, ch.tx, path("tx"),
                  "the channel has no receive frequency (First input Rx frequency data.)");
    } else if (frequencyText(work, ch.tx, path("tx"), text)) {
      storeTransmitFrequency(image, r, text);
      markFrequency(work, r, 1);
      noteFrequencyRounding(work, ch.tx, path("tx"), r, 1);
    }
  }
  // Taken after tx, so a channel created by rx alone already has its transmit side and can take an
  // encode code, while "tx: none" closes it.
  const bool hasTx = isRecordEmpty(image, r, 1) == 0;
  const int32_t codes = recordOffset(r);
  if (ch.dec.given) {
    // Without a receive frequency "off" passes silently and stores nothing, any other text is
    // refused, and a raw code is still stored.
    if (!ch.dec.raw && !hasRx && !isOff(ch.dec)) {
      refuseValue(work, ch.dec, path("dec"),
                  "the channel has no receive frequency (First input Rx frequency data.)");
    } else if ((ch.dec.raw || hasRx) && applyCode(work, ch.dec, path("dec"), codes + REC_DECODE_CODE) &&
               !ch.enc.given && !ch.dec.raw) {
      // The encode side follows a decode code as in the Dec cell, unless the document names it.
      followDecodeCode(image, r);
      markWritten(work, codes + REC_ENCODE_CODE, CONFIG_CODE_RAW_SIZE);
    }
  }
  if (ch.enc.given) {
    if (!ch.enc.raw && !hasTx && !isOff(ch.enc)) {
      refuseValue(work, ch.enc, path("enc"),
                  hasRx ? "the channel has no transmit frequency (First input Tx frequency data.)"
                        : "the channel has no receive frequency (First input Rx frequency data.)");
    } else if (ch.enc.raw || hasTx) {
      applyCode(work, ch.enc, path("enc"), codes + REC_ENCODE_CODE);
    }
  }
  // These come last so that a width given for the channel overrides the Wide/Narrow setting, which
  // a new channel took when its receive frequency was stored.
  applyChannelBit(work, ch.bsy, path("bsy"), r, FLAG_BUSY_LOCKOUT_OFF, hasRx);
  applyChannelBit(work, ch.shft, path("shft"), r, FLAG_BEAT_SHIFT_OFF, hasRx);
  applyChannelBit(work, ch.width, path("width"), r, FLAG_NARROW, hasRx);
}

// Takes a number from 1 up, where applyChannel takes a record from 0; test frequency 1 lies in
// record TEST_RECORD_BASE. Only the two frequencies have keys here, with the same dependence of tx
// on rx.
static void applyTestFrequency(const ConfigTestFrequency& tf, int16_t number, ApplyWork* work) {
  RadioImage& image = work->content.image;
  const int16_t record = static_cast<int16_t>(TEST_RECORD_BASE + number - 1);
  const auto path = [&](const char* key) { return indexedPath("test-frequencies", number, key); };
  char text[32];
  if (tf.rx.given) {
    if (tf.rx.raw) {
      applyRawFrequency(work, tf.rx, path("rx"), record, 0);
    } else if (isNone(tf.rx)) {
      clearTestFrequency(image, record);
      markWritten(work, recordOffset(record) + REC_RX_FREQUENCY, 4);
    } else if (frequencyText(work, tf.rx, path("rx"), text)) {
      // Remembered before the store, because a new record gets its transmit side filled too and
      // both sides must then be marked.
      const bool created = isRecordEmpty(image, record, 0) != 0;
      // A new test frequency transmits on its receive frequency; its flags are no key's but kept.
      storeTestReceiveFrequency(image, record, text, work->narrow);
      markFrequency(work, record, 0);
      if (created) markFrequency(work, record, 1);
      noteFrequencyRounding(work, tf.rx, path("rx"), record, 0);
    }
  }
  const bool hasRx = isRecordEmpty(image, record, 0) == 0;
  if (tf.tx.given) {
    if (tf.tx.raw) {
      applyRawFrequency(work, tf.tx, path("tx"), record, 1);
    } else if (isNone(tf.tx)) {
      if (hasRx) {
        clearTestTransmitFrequency(image, record);
        markWritten(work, recordOffset(record) + REC_TX_FREQUENCY, 4);
      }
    } else if (!hasRx) {
      refuseValue(work, tf.tx, path("tx"),
                  "the test frequency has no RX frequency (First input Rx frequency data.)");
    } else if (frequencyText(work, tf.tx, path("tx"), text)) {
      encodeFrequency(image, record, 1, text);
      markFrequency(work, record, 1);
      noteFrequencyRounding(work, tf.tx, path("tx"), record, 1);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The tables and the tuning values

static void applyTables(const ConfigDocument& doc, ApplyWork* work) {
  for (int16_t k = 0; k < SIGNAL_CODE_TABLE_ENTRIES; ++k) {
    const ConfigValue& v = doc.signalCodes[k];
    // Each entry is two bytes wide, so entry 5 (k = 4) lies 8 bytes into the table.
    if (v.given) applyCode(work, v, indexedPath("signal-codes", k + 1, ""), SIGNAL_CODE_TABLE_OFFSET + 2 * k);
  }
  for (int16_t k = 0; k < CHANNEL_COUNT; ++k) {
    const ConfigValue& v = doc.channelNumbers[k];
    applyByteField(work, v, indexedPath("channel-numbers", k + 1, ""), CHANNEL_NUMBER_MAP_OFFSET + k,
                   [&](uint8_t* byte) {
                     int32_t value = 0;
                     if (!readConfigByte(v.text, &value))
                       return refuseValue(work, v, indexedPath("channel-numbers", k + 1, ""),
                                          trimmedText(v.text) + " is not a byte 0..255");
                     *byte = static_cast<uint8_t>(value);
                     return true;
                   });
  }
  for (int16_t item = 0; item < TUNING_ITEM_COUNT; ++item) {
    const ConfigValue& v = doc.tuning[item];
    const std::string path = std::string("tuning.") + configTuningKeys[item];
    // One index picks the key name, the document's value and the row of tuningValues, so the three
    // must keep the same order.
    applyByteField(work, v, path, tuningValues[item].offset, [&](uint8_t* byte) {
      const std::string text = trimmedText(v.text);
      // Tested before any number, so the mark is stored as 0xFF for inverted and plain items
      // alike.
      if (sameTextIgnoringCase(text, CONFIG_TUNING_NOT_SET)) {
        *byte = TUNING_NOT_SET;
        return true;
      }
      int32_t shown = 0;
      // isDigits shuts out the 0x form that readConfigByte would accept, so these values are
      // decimal only.
      if (!isDigits(text) || !readConfigByte(text, &shown))
        return refuseValue(work, v, path, text + " is outside 0–255 (or not set)");
      *byte = static_cast<uint8_t>(tuningValues[item].inverted ? BYTE_MAX - shown : shown);
      return true;
    });
  }
}

// Must be the last step, as it trusts the mask to be complete. It does not mark what it fills in,
// so the mask handed to the caller names the places of keys alone. The offsets and lengths must
// lie inside the image; no test for that is made here.
static void applyKept(const ConfigDocument& doc, ApplyWork* work) {
  for (const ConfigKept& kept : doc.kept) {
    bool unused = false;
    for (size_t k = 0; k < kept.bytes.size(); ++k) {
      const int32_t at = kept.offset + static_cast<int32_t>(k);
      const uint8_t carried = work->written[at];
      uint8_t& byte = work->content.image.bytes[at];
      // Marked bits stay and the others come from the kept byte. With the image byte 0xFF, the
      // mask 0x0F and the kept byte 0x20, the result is 0x0F | 0x20 = 0x2F.
      byte = static_cast<uint8_t>((byte & carried) | (kept.bytes[k] & ~carried));
      // Only a byte whose eight bits are all carried counts as unused. A flag byte carried in part
      // is merged without a warning, and a block gets one warning however many of its bytes are
      // affected.
      unused = unused || carried == BYTE_MAX;
    }
    if (unused) {
      char path[24];
      std::snprintf(path, sizeof path, "kept[0x%03X]", kept.offset);
      ConfigValue place;
      place.line = kept.line;
      place.column = kept.column;
      warnValue(work, place, path, "bytes that the keys above carry: the kept values of those are not used");
    }
  }
}

// All or nothing: on false the content and the written mask are as before, while the notes are
// delivered either way. They are appended to the caller's lists, which are not cleared. The two
// lists and the mask may be null, the content may not.
bool applyConfigDocument(const ConfigDocument& document, DataFileContent* content, uint8_t* written,
                         std::vector<ConfigTextNote>* refusals, std::vector<ConfigTextNote>* warnings) {
  std::vector<ConfigTextNote> refused, warned;
  ApplyWork work;
  work.content = *content;
  std::memset(work.written, 0, sizeof work.written);
  work.narrow = 0;
  work.refusals = &refused;
  work.warnings = &warned;
  // The model first: the range of frequency entry and the fixed Wide/Narrow settings follow it.
  applyHeader(document, &work);
  applyModelBytes(document, &work);
  applyModelName(document, &work);
  applyModelBand(document, &work);
  applyWideNarrow(document, &work);
  applyOptions(document, &work);
  for (int16_t r = 0; r < CHANNEL_COUNT; ++r) {
    if (document.channels[r].given) applyChannel(document.channels[r], r, &work);
  }
  for (int16_t n = 1; n <= CHANNEL_COUNT; ++n) {
    if (document.testFrequencies[n - 1].given) applyTestFrequency(document.testFrequencies[n - 1], n, &work);
  }
  applyTables(document, &work);
  applyKept(document, &work);
  if (refusals != nullptr) refusals->insert(refusals->end(), refused.begin(), refused.end());
  if (warnings != nullptr) warnings->insert(warnings->end(), warned.begin(), warned.end());
  // Decided after every step has run, so the caller gets the refusals of the whole document at
  // once. Warnings never hold back the result.
  if (!refused.empty()) return false;
  *content = work.content;
  if (written != nullptr) std::memcpy(written, work.written, IMAGE_SIZE);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Wholeness

// "3, 5..16" for the numbers 1..count of which given[k] is false.
template <typename Given>
static std::string missingNumbers(int16_t count, Given given) {
  std::string text;
  for (int16_t k = 0; k < count; ++k) {
    if (given(k)) continue;
    // With 1, 2 and 4 given out of 16, the number 3 stands alone; then k = 4 stretches end to 15
    // and gives "5..16". Moving k to end keeps the run from being listed again.
    int16_t end = k;
    while (end + 1 < count && !given(end + 1)) ++end;
    text += (text.empty() ? "" : ", ") + std::to_string(k + 1);
    if (end > k) text += ".." + std::to_string(end + 1);
    k = end;
  }
  return text;
}

// Asks whether values were given, not whether they are valid. An empty result means that nothing
// it looks for is absent; the header, the suffix, the Wide/Narrow setting and the kept bytes are
// not asked for.
std::vector<std::string> configMissingParts(const ConfigDocument& doc) {
  std::vector<std::string> missing;
  // Either pair must be complete in itself: a code with a band name, for example, satisfies
  // neither and is reported.
  if (!(doc.modelCode.given && doc.modelBandByte.given) && !(doc.modelName.given && doc.modelBand.given))
    missing.push_back("model (code and band-byte, or name and band)");
  const std::pair<const ConfigValue*, const char*> options[] = {
      {&doc.tot, "options.time-out-timer"},      {&doc.squelch, "options.squelch-level"},
      {&doc.beep, "options.beep-tone"},          {&doc.batterySave, "options.battery-save"},
      {&doc.moniKey, "key-assignment.moni-key"},
  };
  for (const auto& [value, name] : options)
    if (!value->given) missing.push_back(name);
  const std::string channels =
      missingNumbers(CHANNEL_COUNT, [&](int16_t k) { return doc.channels[k].given; });
  if (!channels.empty()) missing.push_back("channels " + channels);
  const std::string tests =
      missingNumbers(CHANNEL_COUNT, [&](int16_t k) { return doc.testFrequencies[k].given; });
  if (!tests.empty()) missing.push_back("test-frequencies " + tests);
  const std::string codes =
      missingNumbers(SIGNAL_CODE_TABLE_ENTRIES, [&](int16_t k) { return doc.signalCodes[k].given; });
  if (!codes.empty()) missing.push_back("signal-codes " + codes);
  if (!doc.channelNumbers[0].given) missing.push_back("channel-numbers");
  for (int16_t item = 0; item < TUNING_ITEM_COUNT; ++item)
    if (!doc.tuning[item].given) missing.push_back(std::string("tuning.") + configTuningKeys[item]);
  return missing;
}
