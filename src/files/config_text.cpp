// The configuration text: a YAML tree (files/config_yaml) read into a document of values and
// applied to a data file (files/config_fields), and a data file described as such a document,
// each value in the words the screens show where those give its bytes back, else raw, and written
// out as YAML with the kept bytes that no value carries.
#include "files/config_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/channel_text.h"
#include "core/frequency.h"
#include "core/model_table.h"
#include "core/text_number.h"
#include "files/config_yaml_loader.h"

// isConfigText, readFormat and writeDocument share this word. The format line is the word, one
// blank and the version, as in zep71r-config 1.
const char CONFIG_TEXT_FORMAT[] = "zep71r-config";

static constexpr size_t MISSING_NAMED = 4;                 // parts a refused partial configuration names
static constexpr int16_t KEPT_ROW = 16;                    // bytes of a kept line at most
static const char* const TOP_NOTES_PREFIX = "x-";          // top-level keys of the user's own
static constexpr std::string_view FORMAT_KEY = "format:";  // the format line's key, at the left edge

// The starting point of a whole text: a freshly built header and an image of FF bytes. Reading a
// whole text, judging values in givesBack and finding the kept bytes in buildConfigText all start
// from here; if one of them started from another fill, the kept lines would no longer match what
// reading restores.
void eraseDataFileContent(DataFileContent* content) {
  buildDataFileHeader(&content->header);
  std::memset(content->image.bytes, 0xFF, IMAGE_SIZE);
}

// Decides from the text alone, without parsing YAML: some line must begin at the left edge with
// the format key and go on with the format's word. The version is not looked at, so a text of a
// newer version is still recognised here and then refused by readFormat with a reason. An indented
// format key does not count.
bool isConfigText(std::string_view text) {
  // A byte order mark would push the first line's key away from the left edge, where the
  // comparison below expects it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  for (size_t at = 0; at < text.size();) {
    // For a last line without a line end, find gives npos; the minimum turns that into the end of
    // the text, and the step to end + 1 then ends the loop.
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    if (line.substr(0, FORMAT_KEY.size()) == FORMAT_KEY) {
      line.remove_prefix(FORMAT_KEY.size());
      // Blanks, tabs and an opening quote may stand before the word, so format: "zep71r-config 1"
      // is recognised as well.
      while (!line.empty() && (line[0] == ' ' || line[0] == '\t' || line[0] == '"' || line[0] == '\''))
        line.remove_prefix(1);
      if (line.substr(0, std::strlen(CONFIG_TEXT_FORMAT)) == CONFIG_TEXT_FORMAT) return true;
    }
    at = end + 1;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Reading: the YAML tree into a document

struct ReadWork {
  // Handed to the read functions below. Both pointers are borrowed from readDocument's caller.
  // Refusals are collected rather than ending the reading, so one pass can report several
  // mistakes.
  ConfigDocument* doc;
  std::vector<ConfigTextNote>* refusals;
};

// Returns false in every case, so that a function with a bool result can refuse and return in one
// statement. Functions without a result drop it; readDocument finds out by counting the refusals.
static bool refuseAt(ReadWork* work, const ConfigYamlNode& at, const std::string& text) {
  work->refusals->push_back({at.line, at.column, text});
  return false;
}

// The keys a map takes, for its refusal of another.
static std::string keyList(const char* const* keys, size_t count) {
  std::string list;
  for (size_t k = 0; k < count; ++k) list += (k ? ", " : "") + std::string(keys[k]);
  return list;
}

// Every key of a map that is a word, in order, to `each`; a key that is none is refused.
template <typename Each>
static void eachKey(ReadWork* work, const ConfigYamlNode& map, const std::string& path, Each each) {
  // items holds keys and values in turn: key at k, its value at k + 1. The test on k + 1 keeps the
  // loop from reading past the end and makes an empty map run no step.
  for (size_t k = 0; k + 1 < map.items.size(); k += 2) {
    const ConfigYamlNode& key = map.items[k];
    if (key.kind != YAML_SCALAR) {
      refuseAt(work, key, path + ": a key here is a word or a number, not a list or a map");
      continue;
    }
    each(key, map.items[k + 1]);
  }
}

// A map where one belongs (a null is an empty map): false after refusing another shape.
static bool expectMap(ReadWork* work, const ConfigYamlNode& node, const std::string& path, const char* what) {
  // A key with nothing after it, such as a bare options:, passes here and then sets no value.
  if (node.kind == YAML_MAP || node.kind == YAML_NULL) return true;
  return refuseAt(work, node, path + ": " + what + " belong here, as a map of keys");
}

// The comparison is exact, upper and lower case included. Callers use the index to pick from an
// array of value slots, so a key list and its slots must stay in the same order.
static int16_t keyIndex(const std::string& key, const char* const* keys, size_t count) {
  for (size_t k = 0; k < count; ++k)
    if (key == keys[k]) return static_cast<int16_t>(k);
  return -1;
}

// One value: a text, or a map {raw: HEX} (with {step625: BYTE} where a frequency takes it).
static void readValue(ReadWork* work, const ConfigYamlNode& key, const ConfigYamlNode& node,
                      const std::string& path, bool takesRaw, bool takesStep, ConfigValue* value) {
  // Marked as given before the checks, so a refused value counts as given too. That does no harm,
  // because a refusal makes readDocument fail and the document is then not applied.
  value->given = true;
  // A null has no text of its own to point at, so its notes take the place of the key.
  value->line = node.kind == YAML_NULL ? key.line : node.line;
  value->column = node.kind == YAML_NULL ? key.column : node.column;
  if (node.kind == YAML_SCALAR) {
    value->text = node.text;
    return;
  }
  if (node.kind == YAML_NULL) {
    refuseAt(work, key, path + " has no value");
    return;
  }
  // A list is refused everywhere, a map only where the caller allows raw bytes.
  if (node.kind != YAML_MAP || !takesRaw) {
    refuseAt(work, node,
             path + ": a single value belongs here, not a " + (node.kind == YAML_MAP ? "map" : "list"));
    return;
  }
  value->raw = true;
  bool hasRaw = false;
  static const char* const RAW_KEYS[] = {"raw", "step625"};
  eachKey(work, node, path, [&](const ConfigYamlNode& k, const ConfigYamlNode& v) {
    // The count cuts the key list short: where no step is taken, only raw is looked up, so step625
    // is refused as unknown, and the message lists just the keys that fit.
    const int16_t which = keyIndex(k.text, RAW_KEYS, takesStep ? 2 : 1);
    if (which < 0) {
      refuseAt(work, k,
               path + ": unknown key " + k.text + " (it takes " + keyList(RAW_KEYS, takesStep ? 2 : 1) + ")");
      return;
    }
    if (v.kind != YAML_SCALAR) {
      refuseAt(work, k, path + "." + k.text + " takes bytes in hex");
      return;
    }
    if (which == 0) {
      hasRaw = true;
      if (!readConfigHexBytes(v.text, &value->bytes))
        refuseAt(work, v, path + ".raw: " + v.text + " is not bytes in hex such as 00 00 00 15");
    } else {
      // Read into a wider number first and narrowed after. When the text is no byte the refusal is
      // already noted, so what lands in step is not used.
      int32_t step = 0;
      if (!readConfigByte(v.text, &step))
        refuseAt(work, v, path + ".step625: " + v.text + " is not a byte such as 0x01");
      value->step = static_cast<int16_t>(step);
    }
  });
  // Catches an empty map and one that gives step625 alone: the step goes with raw bytes and cannot
  // stand without them.
  if (!hasRaw) refuseAt(work, node, path + ": a map here gives the bytes as raw: HEX");
}

// A number key 1..count of a map: 0 after refusing another.
static int16_t numberKey(ReadWork* work, const ConfigYamlNode& key, const std::string& path, int16_t count) {
  // At most three digits, so atoi cannot overflow. With a count of 16, 01 and 016 give 1 and 16,
  // while 0, 17, 1a and 0016 are refused. The result 0 is free to mean refused because numbers
  // start at 1.
  bool digits = !key.text.empty() && key.text.size() <= 3;
  for (char c : key.text) digits = digits && c >= '0' && c <= '9';
  const int number = digits ? std::atoi(key.text.c_str()) : 0;
  if (number < 1 || number > count) {
    refuseAt(work, key, path + ": " + key.text + " is not a number 1.." + std::to_string(count));
    return 0;
  }
  return static_cast<int16_t>(number);
}

// A number given twice in one map (1 and 01): false after refusing it.
static bool firstTime(ReadWork* work, const ConfigYamlNode& key, const std::string& path,
                      int32_t* firstLine) {
  // Zero in firstLine means not seen yet, so the caller's array must start as zeros. The place of
  // the first use is kept for the message. Without this check 1 and 01, two different words, would
  // fill the same slot and the later one would win.
  if (*firstLine == 0) {
    *firstLine = key.line;
    return true;
  }
  return refuseAt(work, key, path + " is given twice (first on line " + std::to_string(*firstLine) + ")");
}

// Both keys fill the one slot headerVersion: version as text, raw as the bytes of the header.
// Since they share it, the document can hold only one of them.
static void readHeader(ReadWork* work, const ConfigYamlNode& node) {
  if (!expectMap(work, node, "header", "the version")) return;
  static const char* const KEYS[] = {"version", "raw"};
  ConfigValue& v = work->doc->headerVersion;
  eachKey(work, node, "header", [&](const ConfigYamlNode& key, const ConfigYamlNode& value) {
    const int16_t which = keyIndex(key.text, KEYS, 2);
    if (which < 0)
      return (void)refuseAt(work, key, "header: unknown key " + key.text + " (it takes version or raw)");
    // readValue marks the slot as given, so the second of the two keys is caught here in whichever
    // order they stand.
    if (v.given) return (void)refuseAt(work, key, "header takes version or raw, not both");
    // Raw maps are not taken here, because raw is itself the key: the form is header: {raw: HEX}.
    // readValue stores the hex as text, and the step below turns it into bytes and marks the value
    // as raw.
    readValue(work, key, value, "header." + key.text, false, false, &v);
    if (which == 1 && value.kind == YAML_SCALAR) {
      v.raw = true;
      if (!readConfigHexBytes(value.text, &v.bytes)) refuseAt(work, value, "header.raw: not bytes in hex");
    }
  });
}

static void readModel(ReadWork* work, const ConfigYamlNode& node) {
  if (!expectMap(work, node, "model", "name, code, band, band-byte and suffix")) return;
  static const char* const KEYS[] = {"name", "code", "band", "band-byte", "suffix"};
  ConfigDocument& doc = *work->doc;
  // In the order of KEYS, since the index of the key found picks the slot.
  ConfigValue* const values[] = {&doc.modelName, &doc.modelCode, &doc.modelBand, &doc.modelBandByte,
                                 &doc.modelSuffix};
  eachKey(work, node, "model", [&](const ConfigYamlNode& key, const ConfigYamlNode& value) {
    const int16_t which = keyIndex(key.text, KEYS, 5);
    if (which < 0)
      return (void)refuseAt(work, key,
                            "model: unknown key " + key.text + " (it takes " + keyList(KEYS, 5) + ")");
    // Indexes 1 and 3 are code and band-byte, the two that also take {raw: ...}; name, band and
    // suffix must be plain values.
    readValue(work, key, value, "model." + key.text, which == 1 || which == 3, false, values[which]);
  });
}

static void readOptions(ReadWork* work, const ConfigYamlNode& node) {
  static const char* const KEYS[] = {"time-out-timer", "squelch-level", "beep-tone", "battery-save",
                                     "wide-narrow"};
  if (!expectMap(work, node, "options", keyList(KEYS, 5).c_str())) return;
  ConfigDocument& doc = *work->doc;
  ConfigValue* const values[] = {&doc.tot, &doc.squelch, &doc.beep, &doc.batterySave, &doc.wideNarrow};
  eachKey(work, node, "options", [&](const ConfigYamlNode& key, const ConfigYamlNode& value) {
    const int16_t which = keyIndex(key.text, KEYS, 5);
    if (which < 0)
      return (void)refuseAt(work, key,
                            "options: unknown key " + key.text + " (it takes " + keyList(KEYS, 5) + ")");
    // The first two keys, time-out-timer and squelch-level, have a raw form. This matches
    // describe, which falls back to raw bytes for these two options and writes the other three in
    // words.
    readValue(work, key, value, "options." + key.text, which < 2, false, values[which]);
  });
}

static void readKeyAssignment(ReadWork* work, const ConfigYamlNode& node) {
  if (!expectMap(work, node, "key-assignment", "moni-key")) return;
  eachKey(work, node, "key-assignment", [&](const ConfigYamlNode& key, const ConfigYamlNode& value) {
    if (key.text != "moni-key")
      return (void)refuseAt(work, key, "key-assignment: unknown key " + key.text + " (it takes moni-key)");
    readValue(work, key, value, "key-assignment.moni-key", true, false, &work->doc->moniKey);
  });
}

// Reads both lists, which differ in their keys, their target array and the values that have a raw
// form; tests picks among them. The keys inside a record are read by a second eachKey with the
// record's path, so a message names a place such as channels[3].tx.
static void readChannels(ReadWork* work, const ConfigYamlNode& node, bool tests) {
  const char* list = tests ? "test-frequencies" : "channels";
  if (!expectMap(work, node, list, tests ? "the test frequencies 1..16" : "the channels 1..16")) return;
  static const char* const CHANNEL_KEYS[] = {"rx", "tx", "dec", "enc", "bsy", "shft", "width"};
  static const char* const TEST_KEYS[] = {"rx", "tx"};
  const char* const* keys = tests ? TEST_KEYS : CHANNEL_KEYS;
  const size_t keyCount = tests ? 2 : 7;
  // One entry per number, zero until that number is met, as firstTime expects.
  int32_t firstLines[CHANNEL_COUNT] = {};
  eachKey(work, node, list, [&](const ConfigYamlNode& key, const ConfigYamlNode& value) {
    const int16_t number = numberKey(work, key, list, CHANNEL_COUNT);
    if (number == 0) return;
    const std::string path = std::string(list) + "[" + std::to_string(number) + "]";
    if (!firstTime(work, key, path, &firstLines[number - 1])) return;
    // Unlike the sections at the top, a record may not be left null: an empty channel has to be
    // said with rx: none, so a forgotten value is not taken for one.
    if (value.kind != YAML_MAP)
      return (void)refuseAt(
          work, value.kind == YAML_NULL ? key : value,
          path + ": a map of " + keyList(keys, keyCount) + " belongs here (rx: none for none)");
    ConfigChannel& ch = work->doc->channels[number - 1];
    ConfigTestFrequency& tf = work->doc->testFrequencies[number - 1];
    // In the order of CHANNEL_KEYS, as testValues follows TEST_KEYS. The index found is below
    // keyCount, so it stays inside whichever of the two arrays was picked.
    ConfigValue* const channelValues[] = {&ch.rx, &ch.tx, &ch.dec, &ch.enc, &ch.bsy, &ch.shft, &ch.width};
    ConfigValue* const testValues[] = {&tf.rx, &tf.tx};
    ConfigValue* const* values = tests ? testValues : channelValues;
    (tests ? tf.given : ch.given) = true;
    (tests ? tf.line : ch.line) = key.line;
    (tests ? tf.column : ch.column) = key.column;
    eachKey(work, value, path, [&](const ConfigYamlNode& k, const ConfigYamlNode& v) {
      const int16_t which = keyIndex(k.text, keys, keyCount);
      if (which < 0)
        return (void)refuseAt(
            work, k, path + ": unknown key " + k.text + " (it takes " + keyList(keys, keyCount) + ")");
      // Frequencies and codes have raw forms; a frequency's raw form may carry its raster flag.
      const bool frequency = which < 2;
      // Indexes 2 and 3 are dec and enc. For a channel the first four keys take raw bytes; bsy,
      // shft and width take words alone.
      const bool code = !tests && which < 4;
      readValue(work, k, v, path + "." + k.text, frequency || code, frequency, values[which]);
    });
  });
}

static void readSignalCodes(ReadWork* work, const ConfigYamlNode& node) {
  if (!expectMap(work, node, "signal-codes", "the entries 1..39")) return;
  int32_t firstLines[SIGNAL_CODE_TABLE_ENTRIES] = {};
  eachKey(work, node, "signal-codes", [&](const ConfigYamlNode& key, const ConfigYamlNode& value) {
    const int16_t number = numberKey(work, key, "signal-codes", SIGNAL_CODE_TABLE_ENTRIES);
    if (number == 0) return;
    const std::string path = "signal-codes[" + std::to_string(number) + "]";
    if (!firstTime(work, key, path, &firstLines[number - 1])) return;
    // Entries count from 1 in the text and from 0 in the document.
    readValue(work, key, value, path, true, false, &work->doc->signalCodes[number - 1]);
  });
}

// A list instead of a map, so a value's place says which byte it is. That is why the list must be
// complete: with 15 values it would be unclear which one is left out.
static void readChannelNumbers(ReadWork* work, const ConfigYamlNode& key, const ConfigYamlNode& node) {
  if (node.kind != YAML_SEQUENCE || node.items.size() != static_cast<size_t>(CHANNEL_COUNT)) {
    refuseAt(work, node.kind == YAML_NULL ? key : node,
             "channel-numbers: a list of the 16 bytes of the channel number map belongs here");
    return;
  }
  for (int16_t k = 0; k < CHANNEL_COUNT; ++k)
    readValue(work, key, node.items[k], "channel-numbers[" + std::to_string(k + 1) + "]", true, false,
              &work->doc->channelNumbers[k]);
}

static void readTuning(ReadWork* work, const ConfigYamlNode& node) {
  if (!expectMap(work, node, "tuning", "the tuning values")) return;
  eachKey(work, node, "tuning", [&](const ConfigYamlNode& key, const ConfigYamlNode& value) {
    // The index serves for configTuningKeys, the document's tuning array and tuningValues alike,
    // so a change to the order of one must be made in all of them.
    const int16_t item = keyIndex(key.text, configTuningKeys, TUNING_ITEM_COUNT);
    if (item < 0)
      return (void)refuseAt(work, key,
                            "tuning: unknown key " + key.text + " (it takes " +
                                keyList(configTuningKeys, TUNING_ITEM_COUNT) + ")");
    readValue(work, key, value, "tuning." + key.text, true, false, &work->doc->tuning[item]);
  });
}

// Reads pairs of image offset and bytes. An offset is refused unless it lies in the image, its
// bytes must end inside the image, and no two entries may overlap. The entry joins the document
// after those checks have passed.
static void readKept(ReadWork* work, const ConfigYamlNode& node) {
  if (!expectMap(work, node, "kept", "image offsets and their bytes")) return;
  eachKey(work, node, "kept", [&](const ConfigYamlNode& key, const ConfigYamlNode& value) {
    // Stays -1 unless the key has the form of an offset, so a wrong form and an offset out of
    // range end in the same refusal.
    int32_t offset = -1;
    const std::string text = trimmedText(key.text);
    // 0x and one to three more characters. The length limit keeps the number small, so it fits the
    // narrow offset type once the range is checked.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && text.size() <= 5) {
      char* end = nullptr;
      offset = static_cast<int32_t>(std::strtol(text.c_str() + 2, &end, 16));
      // strtol stops at the first character that is no hex digit; anything left over, as in 0x1G,
      // spoils the key.
      if (*end != '\0') offset = -1;
    }
    if (offset < 0 || offset >= IMAGE_SIZE)
      return (void)refuseAt(work, key, "kept: " + key.text + " is not an image offset 0x000..0x3FF");
    char path[24];
    std::snprintf(path, sizeof path, "kept[0x%03X]", offset);
    ConfigKept kept;
    kept.offset = static_cast<int16_t>(offset);
    kept.line = key.line;
    kept.column = key.column;
    if (value.kind != YAML_SCALAR || !readConfigHexBytes(value.text, &kept.bytes))
      return (void)refuseAt(work, value.kind == YAML_NULL ? key : value,
                            std::string(path) + ": bytes in hex belong here");
    // Bytes that end exactly at the image's end are taken: two bytes at 0x3FE fill 0x3FE and
    // 0x3FF, while a third would be refused.
    if (offset + kept.bytes.size() > static_cast<size_t>(IMAGE_SIZE))
      return (void)refuseAt(work, value, std::string(path) + ": the bytes run past the image's end, 0x3FF");
    // Two runs overlap when each starts before the other ends. Four bytes at 0x010 cover
    // 0x010..0x013, so an entry at 0x014 passes and one at 0x013 is refused. This also catches one
    // offset spelled in two ways, such as 0x10 and 0x010.
    for (const ConfigKept& other : work->doc->kept) {
      if (kept.offset < other.offset + static_cast<int32_t>(other.bytes.size()) &&
          other.offset < kept.offset + static_cast<int32_t>(kept.bytes.size())) {
        char why[96];
        std::snprintf(why, sizeof why, ": overlaps kept[0x%03X] of line %d", other.offset,
                      static_cast<int>(other.line));
        return (void)refuseAt(work, key, path + std::string(why));
      }
    }
    work->doc->kept.push_back(std::move(kept));
  });
}

// "zep71r-config 1": false after refusing another format or version.
static bool readFormat(ReadWork* work, const ConfigYamlNode& key, const ConfigYamlNode& value) {
  const std::string expected = std::string(CONFIG_TEXT_FORMAT) + " " + std::to_string(CONFIG_TEXT_VERSION);
  const std::string text = value.kind == YAML_SCALAR ? trimmedText(value.text) : "";
  const size_t word = std::strlen(CONFIG_TEXT_FORMAT);
  // The length test comes before the look at text[word] and asks for at least a blank and one
  // character after the word.
  if (text.compare(0, word, CONFIG_TEXT_FORMAT) != 0 || text.size() < word + 2 || text[word] != ' ')
    return refuseAt(work, value.kind == YAML_NULL ? key : value, "format: this program reads " + expected);
  const std::string version = trimmedText(text.substr(word + 1));
  // At most five digits, so atoi cannot overflow. Leading zeros do not matter: 001 is version 1.
  bool digits = !version.empty() && version.size() < 6;
  for (char c : version) digits = digits && c >= '0' && c <= '9';
  if (!digits) return refuseAt(work, value, "format: " + text + " has no version number (" + expected + ")");
  // Newer and unknown are told apart for the user's sake: with version 1 read here, 2 is reported
  // as newer than the program reads and 0 as no version of the format.
  if (std::atoi(version.c_str()) > CONFIG_TEXT_VERSION)
    return refuseAt(work, value, "format: " + text + " is newer than this program reads (" + expected + ")");
  if (std::atoi(version.c_str()) != CONFIG_TEXT_VERSION)
    return refuseAt(work, value, "format: " + text + " is no version of the format (" + expected + ")");
  return true;
}

// The document of a tree: false with the refusals.
static bool readDocument(const ConfigYamlNode& root, ConfigDocument* doc,
                         std::vector<ConfigTextNote>* refusals) {
  ReadWork work{doc, refusals};
  // The caller's list may already hold notes, so success means that none was added, not that the
  // list is empty.
  const size_t before = refusals->size();
  if (root.kind != YAML_MAP) {
    refuseAt(&work, root, "a configuration is a map of keys: format, model, options, channels, ...");
    return false;
  }
  // The case numbers of the switch below are positions in this list: a key put in the middle
  // shifts those after it, and the cases must move along.
  static const char* const KEYS[] = {
      "format",   "header",           "model",        "options",         "key-assignment",
      "channels", "test-frequencies", "signal-codes", "channel-numbers", "tuning",
      "kept"};
  bool format = false;
  eachKey(&work, root, "the document", [&](const ConfigYamlNode& key, const ConfigYamlNode& value) {
    // Tested before the key list, so the user's own keys are passed over with whatever they hold.
    // This applies at the top level alone; inside a section such a key is refused as unknown.
    if (key.text.compare(0, 2, TOP_NOTES_PREFIX) == 0) return;
    switch (keyIndex(key.text, KEYS, sizeof KEYS / sizeof KEYS[0])) {
      case 0:
        // Set even when readFormat refuses the value, so that a wrong format line is not reported
        // as a missing one too.
        format = true;
        readFormat(&work, key, value);
        break;
      case 1:
        readHeader(&work, value);
        break;
      case 2:
        readModel(&work, value);
        break;
      case 3:
        readOptions(&work, value);
        break;
      case 4:
        readKeyAssignment(&work, value);
        break;
      case 5:
        readChannels(&work, value, false);
        break;
      case 6:
        readChannels(&work, value, true);
        break;
      case 7:
        readSignalCodes(&work, value);
        break;
      case 8:
        readChannelNumbers(&work, key, value);
        break;
      case 9:
        readTuning(&work, value);
        break;
      case 10:
        readKept(&work, value);
        break;
      default:
        refuseAt(&work, key, "unknown key " + key.text + " (keys of your own begin with x-)");
        break;
    }
  });
  if (!format) refusals->push_back({0, 0, "no line format: zep71r-config 1"});
  return refusals->size() == before;
}

// Notes in the order of the text.
static void sortNotes(std::vector<ConfigTextNote>* notes, size_t from) {
  std::stable_sort(notes->begin() + static_cast<std::ptrdiff_t>(from), notes->end(),
                   [](const ConfigTextNote& a, const ConfigTextNote& b) {
                     return a.line != b.line ? a.line < b.line : a.column < b.column;
                   });
}

static int16_t readConfigTextUnsorted(std::string_view text, DataFileContent* content, bool overBase,
                                      std::vector<ConfigTextNote>* refusals,
                                      std::vector<ConfigTextNote>* warnings);

// Wraps the reading so that the notes are sorted on every way out, refusals included. The sizes
// taken first mark where this call's notes begin.
int16_t readConfigText(std::string_view text, DataFileContent* content, bool overBase,
                       std::vector<ConfigTextNote>* refusals, std::vector<ConfigTextNote>* warnings) {
  const size_t refused = refusals->size(), warned = warnings->size();
  const int16_t result = readConfigTextUnsorted(text, content, overBase, refusals, warnings);
  sortNotes(refusals, refused);
  sortNotes(warnings, warned);
  return result;
}

// Goes through size, YAML, document, completeness and applying, and stops at the first stage that
// refuses, since the next one needs its result. Within the document stage the refusals are
// collected.
static int16_t readConfigTextUnsorted(std::string_view text, DataFileContent* content, bool overBase,
                                      std::vector<ConfigTextNote>* refusals,
                                      std::vector<ConfigTextNote>* warnings) {
  // Tested before parsing, so an oversized text costs no work.
  if (text.size() > CONFIG_TEXT_MAX_SIZE) {
    refusals->push_back({0, 0, "larger than " + std::to_string(CONFIG_TEXT_MAX_SIZE) + " bytes"});
    return CONFIG_TEXT_REFUSED;
  }
  ConfigYamlNode root;
  ConfigYamlError error;
  if (readConfigYamlDocument(text, &root, &error) != 0) {
    refusals->push_back({error.line, error.column, error.text});
    return CONFIG_TEXT_REFUSED;
  }
  ConfigDocument doc;
  if (!readDocument(root, &doc, refusals)) return CONFIG_TEXT_REFUSED;
  // The changes go into a copy, which replaces content after everything has succeeded. On a
  // refusal the caller's data file is as it was before.
  DataFileContent work = *content;
  // Without a base the text has to name every part, and the copy is then erased, so nothing of
  // what the caller's content held can show in the result. Over a base the copy keeps its bytes,
  // and the document changes just what it names.
  if (!overBase) {
    const std::vector<std::string> missing = configMissingParts(doc);
    if (!missing.empty()) {
      std::string parts;
      // Six missing parts give the first four by name and then "and 2 more".
      for (size_t k = 0; k < missing.size() && k < MISSING_NAMED; ++k) parts += (k ? ", " : "") + missing[k];
      if (missing.size() > MISSING_NAMED)
        parts += " and " + std::to_string(missing.size() - MISSING_NAMED) + " more";
      refusals->push_back({0, 0, "a partial configuration (it names no " + parts + ")"});
      // A result of its own, so a caller can tell a text that needs a base from one with mistakes.
      return CONFIG_TEXT_PARTIAL;
    }
    eraseDataFileContent(&work);
  }
  if (!applyConfigDocument(doc, &work, nullptr, refusals, warnings)) return CONFIG_TEXT_REFUSED;
  *content = work;
  return CONFIG_TEXT_TAKEN;
}

// ---------------------------------------------------------------------------------------------
// Describing: a data file as a document

static ConfigValue ordinary(const std::string& text) {
  ConfigValue v;
  v.given = true;
  v.text = trimmedText(text);
  return v;
}

// The bytes are copied, so the value does not depend on the image afterwards. The default step of
// -1 means none, and valueText then writes no step625.
static ConfigValue rawValue(const uint8_t* bytes, size_t size, int16_t step = -1) {
  ConfigValue v;
  v.given = true;
  v.raw = true;
  v.bytes.assign(bytes, bytes + size);
  v.step = step;
  return v;
}

// Applying the document as build applies a whole text, on an erased data file (the bytes it does
// not carry come from kept:), gives every bit it carries back as the data file has it, and notes
// nothing. The header starts as the data file's, so a document that does not name it keeps it.
static bool givesBack(const ConfigDocument& doc, const DataFileContent& content) {
  DataFileContent trial;
  eraseDataFileContent(&trial);
  trial.header = content.header;
  uint8_t written[IMAGE_SIZE];
  std::vector<ConfigTextNote> refusals, warnings;
  // A warning counts as failure as well: words that would be stored rounded, or with some other
  // remark, are not good enough for a value that must come back exactly.
  if (!applyConfigDocument(doc, &trial, written, &refusals, &warnings) || !warnings.empty()) return false;
  if (std::memcmp(trial.header.bytes, content.header.bytes, DATA_FILE_HEADER_SIZE) != 0) return false;
  // written marks the bits the document sets, and the others are not compared. If the file has
  // 0x5A and the trial 0x58, they differ in bit 0x02, which matters only where written has that
  // bit set.
  for (int16_t k = 0; k < IMAGE_SIZE; ++k)
    if ((trial.image.bytes[k] ^ content.image.bytes[k]) & written[k]) return false;
  return true;
}

// The value `slot` of doc in its ordinary form when that gives the bytes back, else `raw`.
static void choose(ConfigDocument* doc, ConfigValue* slot, const ConfigValue& plain, const ConfigValue& raw,
                   const DataFileContent& content) {
  *slot = plain;
  // The whole document is applied, not the slot alone, so the outcome depends on what doc already
  // holds and the order of the calls matters. The raw form is put in without a test of its own;
  // buildConfigText checks the finished document.
  if (!givesBack(*doc, content)) *slot = raw;
}

// record counts channels from 0 and test frequencies from TEST_RECORD_BASE; side is 0 for receive
// and 1 for transmit, here and in the helpers below.
static std::string frequencyWords(const RadioImage& image, int16_t record, int16_t side) {
  if (isRecordEmpty(image, record, side)) return CONFIG_NO_FREQUENCY;
  char text[10];
  formatFrequency(image, record, side, text);
  return text;
}

static std::string codeWords(const RadioImage& image, int16_t record, int16_t side) {
  char text[8];
  formatSignalCode(image, record, side, text);
  // An empty text from the formatter means no code; the document needs a word for it, as an empty
  // value would not say so.
  return text[0] ? std::string(text) : CONFIG_NO_CODE;
}

// field picks the option: 0 time-out timer, 1 squelch level, 2 beep tone, 3 battery save, 4
// Wide/Narrow.
static std::string optionWords(const RadioImage& image, uint8_t narrow, int16_t field) {
  char text[16];
  formatOptionField(image, narrow, field, text);
  return text;
}

// The raster flag lies apart from the frequency's bytes in the record, so it travels as the step.
// As an unsigned byte it is 0 or more, so a raw frequency made here is written with its step625.
static ConfigValue rawFrequency(const RadioImage& image, int16_t record, int16_t side) {
  const uint8_t* rec = recordPointer(&image, record);
  return rawValue(rec + (side == 0 ? REC_RX_FREQUENCY : REC_TX_FREQUENCY), CONFIG_FREQUENCY_RAW_SIZE,
                  rec[side == 0 ? REC_RX_STEP625 : REC_TX_STEP625]);
}

static ConfigValue rawCode(const RadioImage& image, int16_t record, int16_t side) {
  return rawValue(recordPointer(&image, record) + (side == 0 ? REC_DECODE_CODE : REC_ENCODE_CODE),
                  CONFIG_CODE_RAW_SIZE);
}

// The channel r of doc, judged with what doc already holds (the model, Wide/Narrow, the channels
// before it), as build will apply them together.
static void describeChannel(const DataFileContent& content, int16_t r, uint8_t narrow, ConfigDocument* doc) {
  ConfigChannel* ch = &doc->channels[r];
  const RadioImage& image = content.image;
  ch->given = true;
  // An empty channel is said by its receive side alone. Whatever else its record holds differs
  // from the trial image and so ends up in the kept lines.
  if (isRecordEmpty(image, r, 0)) {
    ch->rx = ordinary(CONFIG_NO_FREQUENCY);
    return;
  }
  const uint8_t flags = recordPointer(&image, r)[REC_CHANNEL_FLAGS];
  ch->bsy = ordinary(configToggleShown(image, r, FLAG_BUSY_LOCKOUT_OFF));
  ch->shft = ordinary(configToggleShown(image, r, FLAG_BEAT_SHIFT_OFF));
  // The width is named only where the channel differs from the setting for the whole radio; the
  // words asked for are then those of the other width. With narrow 0 and the channel's flag set,
  // that is field 4 formatted for narrow 1.
  if (((flags & FLAG_NARROW) ? 1 : 0) != narrow) ch->width = ordinary(optionWords(image, narrow ? 0 : 1, 4));
  // Every value raw first, then each one in words where those give its bytes back with the ones
  // before it as they were chosen and the channel's flags as they will be written: the values of
  // a channel work on each other (a receive frequency on an empty record makes the transmit side
  // and the flags too), so only the whole channel is judged.
  const ConfigValue raws[] = {rawFrequency(image, r, 0), rawFrequency(image, r, 1), rawCode(image, r, 0),
                              rawCode(image, r, 1)};
  const ConfigValue plains[] = {ordinary(frequencyWords(image, r, 0)), ordinary(frequencyWords(image, r, 1)),
                                ordinary(codeWords(image, r, 0)), ordinary(codeWords(image, r, 1))};
  // Judged in a copy that holds the channels already described, so doc gets the new channel in its
  // final form and sees none of the attempts.
  ConfigDocument trial = *doc;
  ConfigChannel& t = trial.channels[r];
  // Brings in the toggles and the width first, because applying the record writes the flags
  // together with the frequencies.
  t = *ch;
  ConfigValue* const slots[] = {&t.rx, &t.tx, &t.dec, &t.enc};
  for (int16_t k = 0; k < 4; ++k) *slots[k] = raws[k];
  for (int16_t k = 0; k < 4; ++k) choose(&trial, slots[k], plains[k], raws[k], content);
  *ch = t;
}

// The test frequency n of doc, judged with what doc already holds.
static void describeTestFrequency(const DataFileContent& content, int16_t n, ConfigDocument* doc) {
  ConfigTestFrequency* tf = &doc->testFrequencies[n];
  const RadioImage& image = content.image;
  // Test frequencies are records of the same layout as channels, behind them in the table, which
  // is why the same helpers serve both.
  const int16_t record = static_cast<int16_t>(TEST_RECORD_BASE + n);
  tf->given = true;
  if (isRecordEmpty(image, record, 0)) {
    tf->rx = ordinary(CONFIG_NO_FREQUENCY);
    return;
  }
  const ConfigValue raws[] = {rawFrequency(image, record, 0), rawFrequency(image, record, 1)};
  const ConfigValue plains[] = {ordinary(frequencyWords(image, record, 0)),
                                ordinary(frequencyWords(image, record, 1))};
  ConfigDocument trial = *doc;
  ConfigTestFrequency& t = trial.testFrequencies[n];
  t.given = true;
  // Both sides raw first, then receive before transmit, for the same reason as in describeChannel.
  t.rx = raws[0];
  t.tx = raws[1];
  choose(&trial, &t.rx, plains[0], raws[0], content);
  choose(&trial, &t.tx, plains[1], raws[1], content);
  tf->rx = t.rx;
  tf->tx = t.tx;
}

// A single value in words where they give its bytes back, else raw.
template <typename Slot>
static void describeAlone(const DataFileContent& content, Slot slot, const std::string& words,
                          const ConfigValue& raw, ConfigDocument* doc) {
  // The trial document holds nothing but this slot, so the verdict does not hang on other values.
  // slot is a function from a document to the place in it, which lets the same place be found in
  // the trial and in the result.
  ConfigDocument trial;
  choose(&trial, slot(&trial), ordinary(words), raw, content);
  *slot(doc) = *slot(&trial);
}

// The order matters for the channels: the model and Wide/Narrow must stand in doc before
// describeChannel runs, because it copies doc as the ground for its trials. Values that do not
// work on others are judged alone.
static void describe(const DataFileContent& content, ConfigDocument* doc) {
  const RadioImage& image = content.image;
  const uint8_t* bytes = image.bytes;
  const uint8_t* header = content.header.bytes;
  const uint8_t* digits = header + CONFIG_HEADER_VERSION_OFFSET;
  // Three characters in the header with a point set after the first: 1, 2 and 3 become 1.23. If
  // the version in words does not bring the header back, the whole header is given raw.
  const std::string version{static_cast<char>(digits[0]), '.', static_cast<char>(digits[1]),
                            static_cast<char>(digits[2])};
  describeAlone(
      content, [](ConfigDocument* d) { return &d->headerVersion; }, version,
      rawValue(header, DATA_FILE_HEADER_SIZE), doc);

  char name[MODEL_NAME_SIZE], band[BAND_LABEL_SIZE], byteText[16], suffix[16];
  modelName(image, name);
  bandLabel(image, band);
  std::snprintf(byteText, sizeof byteText, "0x%02X", bytes[BAND_BYTE_OFFSET]);
  std::snprintf(suffix, sizeof suffix, "%02X %02X", bytes[MODEL_SUFFIX1_OFFSET], bytes[MODEL_SUFFIX2_OFFSET]);
  // The parts of the model are judged together in a document of their own, since they describe the
  // same thing and may contradict each other. The code is chosen last, with the other four in
  // place.
  ConfigDocument model;
  model.modelName = ordinary(name);
  model.modelBand = ordinary(band);
  model.modelBandByte = ordinary(byteText);
  model.modelSuffix = ordinary(suffix);
  choose(&model, &model.modelCode,
         ordinary(std::string(reinterpret_cast<const char*>(bytes + MODEL_CODE_OFFSET), MODEL_CODE_LENGTH)),
         rawValue(bytes + MODEL_CODE_OFFSET, MODEL_CODE_LENGTH), content);
  // Code and band byte alone say the model; the name and the band follow from them.
  if (!givesBack(model, content)) model.modelName = model.modelBand = ConfigValue();
  doc->modelName = model.modelName;
  doc->modelCode = model.modelCode;
  doc->modelBand = model.modelBand;
  doc->modelBandByte = model.modelBandByte;
  doc->modelSuffix = model.modelSuffix;

  const uint8_t narrow = narrowModeOf(image, 0);
  // Wide/Narrow, beep tone and battery save are put in as words without a trial, since they have
  // no raw form to fall back on; the check of the finished document in buildConfigText covers
  // them.
  doc->wideNarrow = ordinary(optionWords(image, narrow, 4));
  describeAlone(
      content, [](ConfigDocument* d) { return &d->tot; }, optionWords(image, narrow, 0),
      rawValue(bytes + TOT_SETTING_OFFSET, 1), doc);
  describeAlone(
      content, [](ConfigDocument* d) { return &d->squelch; }, optionWords(image, narrow, 1),
      rawValue(bytes + SQUELCH_LEVEL_OFFSET, 1), doc);
  doc->beep = ordinary(optionWords(image, narrow, 2));
  doc->batterySave = ordinary(optionWords(image, narrow, 3));
  char moni[24];
  formatMoniKey(image, moni);
  describeAlone(
      content, [](ConfigDocument* d) { return &d->moniKey; }, moni,
      rawValue(bytes + MONI_KEY_FUNCTION_OFFSET, 1), doc);

  for (int16_t r = 0; r < CHANNEL_COUNT; ++r) describeChannel(content, r, narrow, doc);
  for (int16_t n = 0; n < CHANNEL_COUNT; ++n) describeTestFrequency(content, n, doc);
  for (int16_t k = 0; k < SIGNAL_CODE_TABLE_ENTRIES; ++k) {
    // Entries are two bytes each, low byte first: 34 12 is the value 0x1234. Entry k + 1 of the
    // text lies 2 * k bytes into the table.
    const uint8_t* at = bytes + SIGNAL_CODE_TABLE_OFFSET + 2 * k;
    char text[8];
    formatSignalValue(readLe16(at), text);
    describeAlone(
        content, [k](ConfigDocument* d) { return &d->signalCodes[k]; }, text[0] ? text : CONFIG_NO_CODE,
        rawValue(at, CONFIG_CODE_RAW_SIZE), doc);
  }
  // Plain decimal numbers, which can say every byte, FF as 255, so no raw form is needed.
  for (int16_t k = 0; k < CHANNEL_COUNT; ++k)
    doc->channelNumbers[k] = ordinary(std::to_string(bytes[CHANNEL_NUMBER_MAP_OFFSET + k]));
  for (int16_t item = 0; item < TUNING_ITEM_COUNT; ++item) {
    const uint8_t byte = bytes[tuningValues[item].offset];
    // FF is tested on the stored byte before it is turned into the shown value: for an inverted
    // item, shown as 255 minus the byte, an unset value would otherwise read as 0.
    doc->tuning[item] =
        ordinary(byte == 0xFF ? CONFIG_TUNING_NOT_SET : std::to_string(shownTuningValue(image, item)));
  }
}

// ---------------------------------------------------------------------------------------------
// Writing: a document as YAML

// A word YAML would read as a boolean or as nothing (in YAML 1.1 too), so it is written quoted.
static bool readsAsOther(const std::string& s) {
  // Compared in lower case and as a whole word, so Off is quoted and Offset is not.
  static const char* const WORDS[] = {"y", "n", "yes", "no", "on", "off", "true", "false", "null", "~"};
  std::string lower;
  for (char c : s) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* word : WORDS)
    if (lower == word) return true;
  return false;
}

// A text as a YAML scalar: plain where it holds only letters, digits, inner blanks and . _ ( ) /
// + - (and does not begin with a sign YAML gives a meaning), else in double quotes.
static std::string scalar(const std::string& s) {
  // An empty text and one with a blank at either end need quotes, or the reader would lose them.
  // Numbers such as 88.5 stay plain, since the reader takes a scalar's text and leaves its meaning
  // to the key.
  bool plain = !s.empty() && s.front() != ' ' && s.back() != ' ' && s[0] != '-' && !readsAsOther(s);
  for (char c : s)
    plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || std::strchr(" ._()/+-", c) != nullptr);
  if (plain) return s;
  std::string quoted = "\"";
  for (char c : s) {
    // Inside double quotes a quote or a backslash would end the text or start an escape, so each
    // gets a backslash before it. Bytes outside printable ASCII are written one by one in hex,
    // byte 7 as \x07.
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c >= ' ' && c <= '~') {
      quoted += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
      quoted += escape;
    }
  }
  return quoted + "\"";
}

static std::string hexBytes(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t b : bytes) {
    char cell[8];
    std::snprintf(cell, sizeof cell, "%s%02X", text.empty() ? "" : " ", b);
    text += cell;
  }
  return text;
}

// Writes the two forms that readValue takes: a scalar, or a map such as {raw: 00 00 00 15,
// step625: 0x01}. A negative step means that none was given.
static std::string valueText(const ConfigValue& v) {
  if (!v.raw) return scalar(v.text);
  std::string text = "{raw: " + hexBytes(v.bytes);
  if (v.step >= 0) {
    char step[24];
    std::snprintf(step, sizeof step, ", step625: 0x%02X", v.step);
    text += step;
  }
  return text + "}";
}

static void addPair(std::string* out, const std::string& indent, const std::string& key, const ConfigValue& v,
                    const char* comment = nullptr) {
  // A value that was not given leaves no line, so the reader sees the key as missing and not as
  // empty.
  if (!v.given) return;
  std::string line = indent + key + ": " + valueText(v);
  // Comments line up at column 40: a line of 30 characters gets 10 blanks. A line of 40 or more
  // gets one, because YAML needs a blank before the comment sign.
  if (comment != nullptr) line += std::string(line.size() < 40 ? 40 - line.size() : 1, ' ') + "# " + comment;
  *out += line + "\n";
}

// The fields of a channel or test frequency as a flow map on one line.
static std::string recordLine(const std::pair<const char*, const ConfigValue*>* fields, size_t count) {
  std::string line = "{";
  // Tracks whether a field has been written; the index k would not do, since fields that are not
  // given are passed over and a comma could end up in front.
  bool first = true;
  for (size_t k = 0; k < count; ++k) {
    if (!fields[k].second->given) continue;
    line += std::string(first ? "" : ", ") + fields[k].first + ": " + valueText(*fields[k].second);
    first = false;
  }
  return line + "}";
}

// Where an image offset lies, for the comment of a kept line.
struct KeptArea {
  int16_t start;
  const char* name;
};
// Must stay sorted by start, with the first at 0: an area runs up to the start of the next and the
// last one to the image's end, and areaOf relies on both.
static const KeptArea KEPT_AREAS[] = {
    {0x000, "not interpreted"},
    {CHANNEL_RECORDS_OFFSET, ""},  // the records: named by their number
    {0x210, "not interpreted"},
    {SIGNAL_CODE_TABLE_OFFSET, "signal code table"},
    {0x26E, "not interpreted"},
    {CHANNEL_NUMBER_MAP_OFFSET, "channel number map"},
    {DECODE_TABLE_REF_OFFSET, "decode table references"},
    {ENCODE_TABLE_REF_OFFSET, "encode table references"},
    {0x2D0, "not interpreted"},
    {BAND_PARAMETERS_OFFSET, "band parameters"},
    {BAND_PARAMETERS_OFFSET + BAND_PARAMETERS_SIZE, "not interpreted"},
    {FEATURE_FLAGS_OFFSET, "feature flags, bits 2..7"},
    {SQUELCH_LEVEL_OFFSET, "options"},
    {0x3C4, "not interpreted"},
    {MODEL_BLOCK_OFFSET, "model block"},
    {MODEL_BLOCK_OFFSET + MODEL_BLOCK_SIZE, "not interpreted, never written to the radio"},
    {TUNING_BLOCK_OFFSET, "tuning block"},
};
static constexpr int16_t KEPT_AREA_COUNT = sizeof KEPT_AREAS / sizeof KEPT_AREAS[0];

// Finds the last area that starts at or before the offset: 0x215 lies past the start at 0x210 and
// before the signal code table at 0x220, so it belongs to the area between them.
static int16_t areaOf(int16_t offset) {
  int16_t area = 0;
  while (area + 1 < KEPT_AREA_COUNT && KEPT_AREAS[area + 1].start <= offset) ++area;
  return area;
}

static std::string areaWords(int16_t offset, int16_t size) {
  const int16_t area = areaOf(offset);
  if (KEPT_AREAS[area].start != CHANNEL_RECORDS_OFFSET) return KEPT_AREAS[area].name;
  static const char* const BYTES[CHANNEL_RECORD_SIZE] = {"rx",
                                                         "rx",
                                                         "rx",
                                                         "rx",
                                                         "tx",
                                                         "tx",
                                                         "tx",
                                                         "tx",
                                                         "dec",
                                                         "dec",
                                                         "enc",
                                                         "enc",
                                                         "flags",
                                                         "rx raster flag",
                                                         "tx raster flag",
                                                         "byte 15"};
  // An offset 37 bytes into the records is byte 5 of record 2, named "channel 3: tx". The number
  // is that of the record in which the run begins.
  const int16_t record = static_cast<int16_t>((offset - CHANNEL_RECORDS_OFFSET) / CHANNEL_RECORD_SIZE);
  std::string text = record < TEST_RECORD_BASE
                         ? "channel " + std::to_string(record + 1)
                         : "test frequency " + std::to_string(record - TEST_RECORD_BASE + 1);
  const char* last = "";
  for (int16_t k = 0; k < size; ++k) {
    const char* name = BYTES[(offset - CHANNEL_RECORDS_OFFSET + k) % CHANNEL_RECORD_SIZE];
    // Neighbouring bytes of one field are named once: a run over bytes 2 to 5 of a record reads
    // "rx, tx" and not "rx, rx, tx, tx".
    if (std::strcmp(name, last) != 0) text += std::string(k ? ", " : ": ") + name;
    last = name;
  }
  return text;
}

// trial is the image that the document gives without kept bytes. Where the file differs from it,
// the file's bytes are written out, and reading puts them over the applied values. Whole bytes are
// kept, even when only some of their bits differ.
static void addKept(std::string* out, const RadioImage& image, const RadioImage& trial) {
  std::string lines;
  for (int16_t at = 0; at < IMAGE_SIZE;) {
    if (image.bytes[at] == trial.bytes[at]) {
      ++at;
      continue;
    }
    // A run of differing bytes, within one row of 16 and one area.
    int16_t end = at + 1;
    // Rows are aligned to offsets: a run from 0x3CE to 0x3D2 is split before 0x3D0. The stop at an
    // area's edge keeps the comment true, because areaWords names the area of the first byte.
    while (end < IMAGE_SIZE && end % KEPT_ROW != 0 && image.bytes[end] != trial.bytes[end] &&
           areaOf(end) == areaOf(at))
      ++end;
    char key[16];
    std::snprintf(key, sizeof key, "  0x%03X: ", at);
    std::string line = key + hexBytes(std::vector<uint8_t>(image.bytes + at, image.bytes + end));
    line += std::string(line.size() < 58 ? 58 - line.size() : 1, ' ') + "# " + areaWords(at, end - at);
    lines += line + "\n";
    // end is at least at + 1, so the loop moves on with each run.
    at = end;
  }
  *out += lines.empty() ? "kept: {}\n" : "kept:\n" + lines;
}

// The comment lines a document opens with: what it is of, how to make the data file again from it,
// and how to read its values.
static void addOpeningComments(std::string* outText, const std::string& givenName) {
  std::string& out = *outText;
  // The name stands in comments: a line end or another control character in it would end them.
  std::string fileName = givenName;
  for (char& c : fileName)
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) c = '?';
  out +=
      "# ZEP-71R configuration of " + fileName + ": the whole data file as text, all of its 1,074 bytes.\n";
  // The data file to make again keeps its own name; a text made of a text names none.
  const std::string lower = [&] {
    std::string l;
    for (char c : fileName) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
  }();
  // The suffix is compared in lower case, so RADIO.DAT counts, and it needs at least one character
  // before it. Other names give FILE.DAT, so the command shown does not tell the user to write
  // over the text itself.
  const bool dataFileName = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".dat") == 0;
  out += "# Make the data file again with:   zep71r build THIS.yaml -o " +
         (dataFileName ? fileName : "FILE.DAT") + "\n";
  out +=
      "# A document that names only some keys (channels:, options:, ...) changes just those in a copy of\n"
      "# a data file: zep71r build PART.yaml --base OLD.DAT -o NEW.DAT. Frequencies are in MHz as the\n"
      "# channel table shows them (none: no frequency), codes as it writes them (88.5, D023N, D023I,\n"
      "# off); a value the radio cannot store is refused with its line, one it stores rounded is a\n"
      "# warning. {raw: ...} is a value as it stands in the image, its bytes in hex in image order,\n"
      "# taken without those checks. kept: holds, by image offset, the bytes that no key above carries\n"
      "# where they are not FF. Keys beginning with x- at the top are your own notes.\n";
}

// Writes the sections from the header down to the kept bytes. The keys written here must be those
// the read functions look up, as buildConfigText reads the text back and gives up if a key is
// refused.
static std::string writeDocument(const ConfigDocument& doc, const RadioImage& image, const RadioImage& trial,
                                 const std::string& givenName) {
  std::string out;
  addOpeningComments(&out, givenName);
  out += "format: " + std::string(CONFIG_TEXT_FORMAT) + " " + std::to_string(CONFIG_TEXT_VERSION) + "\n";
  if (doc.headerVersion.raw) {
    out += "header: {raw: " + hexBytes(doc.headerVersion.bytes) + "}\n";
  } else {
    // Quoted, so that no reader takes the version for the number 3.2.
    out += "header: {version: \"" + doc.headerVersion.text + "\"}        # of the program that wrote it\n";
  }
  out += "model:\n";
  addPair(&out, "  ", "name", doc.modelName);
  addPair(&out, "  ", "code", doc.modelCode, "the radio's model ID reversed, as stored");
  addPair(&out, "  ", "band", doc.modelBand);
  addPair(&out, "  ", "band-byte", doc.modelBandByte);
  addPair(&out, "  ", "suffix", doc.modelSuffix, "the two bytes after the name on the header line");
  out += "key-assignment:\n";
  addPair(&out, "  ", "moni-key", doc.moniKey);
  out += "options:\n";
  addPair(&out, "  ", "time-out-timer", doc.tot, "seconds, or Off");
  addPair(&out, "  ", "squelch-level", doc.squelch);
  addPair(&out, "  ", "beep-tone", doc.beep);
  addPair(&out, "  ", "battery-save", doc.batterySave);
  addPair(&out, "  ", "wide-narrow", doc.wideNarrow, "a channel of the other width says width:");
  out += "channels:\n";
  const int16_t capacity = channelCapacity(image);
  for (int16_t r = 0; r < CHANNEL_COUNT; ++r) {
    // The remark goes in once, before the first channel beyond the model's capacity. With a
    // capacity of 16 the loop ends before r reaches it, and there is no remark.
    if (r == capacity) {
      char name[MODEL_NAME_SIZE];
      modelName(image, name);
      out += "  # channels " + std::to_string(capacity + 1) + "..16: beyond the " + std::to_string(capacity) +
             " channels of the " + name + ", carried along but not on the screen\n";
    }
    const ConfigChannel& ch = doc.channels[r];
    const std::pair<const char*, const ConfigValue*> fields[] = {
        {"rx", &ch.rx},   {"tx", &ch.tx},     {"dec", &ch.dec},    {"enc", &ch.enc},
        {"bsy", &ch.bsy}, {"shft", &ch.shft}, {"width", &ch.width}};
    out += "  " + std::to_string(r + 1) + ": " + recordLine(fields, 7) + "\n";
  }
  out += "test-frequencies:\n";
  for (int16_t n = 0; n < CHANNEL_COUNT; ++n) {
    const ConfigTestFrequency& tf = doc.testFrequencies[n];
    const std::pair<const char*, const ConfigValue*> fields[] = {{"rx", &tf.rx}, {"tx", &tf.tx}};
    out += "  " + std::to_string(n + 1) + ": " + recordLine(fields, 2) + "\n";
  }
  out += "signal-codes:                         # the signal code table at 0x220\n";
  for (int16_t k = 0; k < SIGNAL_CODE_TABLE_ENTRIES; ++k)
    addPair(&out, "  ", std::to_string(k + 1), doc.signalCodes[k]);
  out += "channel-numbers: [";
  // The list is written on one line and complete, since readChannelNumbers takes exactly 16
  // values.
  for (int16_t k = 0; k < CHANNEL_COUNT; ++k) out += (k ? ", " : "") + valueText(doc.channelNumbers[k]);
  out += "]\n";
  out += "tuning:                               # as the tuning screens show them\n";
  for (int16_t item = 0; item < TUNING_ITEM_COUNT; ++item)
    addPair(&out, "  ", configTuningKeys[item], doc.tuning[item],
            tuningValues[item].inverted ? "255 minus the stored byte" : nullptr);
  addKept(&out, image, trial);
  return out;
}

// Describes, applies, writes and reads back. Returns 0 with the text in out, or 1 with out left
// alone when one of the checks on the way fails; there is no partly correct result.
int16_t buildConfigText(const DataFileContent& content, const std::string& fileName, std::string* out) {
  ConfigDocument doc;
  describe(content, &doc);
  // The document without kept bytes on an erased data file: what differs from the file is kept.
  DataFileContent trial;
  eraseDataFileContent(&trial);
  uint8_t written[IMAGE_SIZE];
  std::vector<ConfigTextNote> refusals, warnings;
  // Besides testing the document as a whole, this fills the trial image that addKept compares the
  // file with, so it has to come before writeDocument.
  if (!applyConfigDocument(doc, &trial, written, &refusals, &warnings)) return 1;
  // Bits that the document sets must match the file's. Differences elsewhere are expected here and
  // become kept lines.
  for (int16_t k = 0; k < IMAGE_SIZE; ++k)
    if ((trial.image.bytes[k] ^ content.image.bytes[k]) & written[k]) return 1;
  const std::string text = writeDocument(doc, content.image, trial.image, fileName);
  // The text read back must give every byte back, or it is not written.
  DataFileContent again;
  refusals.clear();
  warnings.clear();
  // Read as a whole text without a base, which erases the start, so again needs no values
  // beforehand. A part left out of the text would come back as partial and fail here, and so would
  // a warning.
  if (readConfigText(text, &again, false, &refusals, &warnings) != CONFIG_TEXT_TAKEN || !warnings.empty())
    return 1;
  // Compares header and image in full, not just the written bits, because the kept lines must by
  // now have filled in the rest.
  if (std::memcmp(&again.header, &content.header, sizeof again.header) != 0 ||
      std::memcmp(&again.image, &content.image, sizeof again.image) != 0)
    return 1;
  *out = text;
  return 0;
}
