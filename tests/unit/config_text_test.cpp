// The configuration text: dump then build gives back every byte of any data file (random files,
// odd bytes everywhere); data made on the screens is written in the screens' words, what those
// cannot carry as raw values or kept bytes; a partial text changes only what it names; values the
// radio cannot store are refused with their place and leave the data file alone, rounded ones are
// warnings; bad input of every kind is refused with a reason.
#include "files/config_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/channel_text.h"
#include "core/frequency.h"
#include "core/model_table.h"
#include "core/new_data.h"
#include "core/radio_image.h"
#include "core/signal_code.h"
#include "files/config_yaml_loader.h"

namespace {

// The YAML reader linked into the tests, where the program loads its module.
[[maybe_unused]] const bool yamlReaderLinked = (configYamlReader = readConfigYaml) != nullptr;

// A data set as the screens make it: a new RV-4470 with channels typed into the table.
DataFileContent sampleData() {
  // Many tests below lean on these three channels: 1 has a tone both ways, 2 has a split frequency
  // pair and an encode code only, 3 is narrow and cannot transmit. Changing one means changing the
  // expected texts and offsets too.
  DataFileContent content;
  eraseDataFileContent(&content);
  initNewDataForModel(content.image, modelIndexByName("RV-4470"));
  RadioImage& image = content.image;
  // Indexes count from 0 here and from 1 in the text, so this is channel 1. Storing the receive
  // frequency also fills the transmit one: the dump shows tx 150.00000 although no line here sets
  // it.
  storeReceiveFrequency(image, 0, "150.00000", 0);
  char tone[8] = "88.5";
  storeSignalCode(image, 0, 0, tone, nullptr);
  // Copies the decode tone to the encode side, which is why the dump shows enc 88.5 as well.
  followDecodeCode(image, 0);
  storeReceiveFrequency(image, 1, "460.00625", 0);
  storeTransmitFrequency(image, 1, "465.00625");
  char dsg[8] = "D023I";
  storeSignalCode(image, 1, 1, dsg, nullptr);
  // The flag means lockout off, so clearing it turns the lockout on and the dump says bsy "Yes".
  recordPointer(&image, 1)[REC_CHANNEL_FLAGS] &= static_cast<uint8_t>(~FLAG_BUSY_LOCKOUT_OFF);
  // The last argument selects narrow: this is the one channel that is dumped with width Narrow.
  storeReceiveFrequency(image, 2, "151.00000", 1);
  clearTransmitFrequency(image, 2);
  return content;
}

// A failed EXPECT in a helper marks the test as failed but does not stop it, so the caller still
// gets whatever text there is.
std::string dump(const DataFileContent& content) {
  std::string text;
  EXPECT_EQ(buildConfigText(content, "RADIO1.DAT", &text), 0);
  return text;
}

// The data file a whole text makes; fails the test on a refusal or a warning.
DataFileContent build(const std::string& text) {
  // Starting from erased content keeps the sample data out of the result, so a byte that the text
  // fails to carry shows up in the comparison with the original.
  DataFileContent content;
  eraseDataFileContent(&content);
  std::vector<ConfigTextNote> refusals, warnings;
  // The false demands a whole text; with true, as in applyOver, a text may name just some of the
  // keys. A failure may come without a refusal, hence the check before refusals[0].
  EXPECT_EQ(readConfigText(text, &content, false, &refusals, &warnings), CONFIG_TEXT_TAKEN)
      << (refusals.empty() ? "" : refusals[0].text) << "\n"
      << text;
  // The streamed part is evaluated only when the expectation fails, so warnings[0] is not touched
  // while the list is empty.
  EXPECT_TRUE(warnings.empty()) << warnings[0].text;
  return content;
}

// The first offset of the 1,074 bytes where two data files differ, -1 when none.
int firstDifference(const DataFileContent& a, const DataFileContent& b) {
  // The header is compared first, and image offsets are shifted by its size. The 1,074 bytes are
  // 50 of header and 1,024 of image, so a result of 60 means image offset 10.
  for (int k = 0; k < DATA_FILE_HEADER_SIZE; ++k)
    if (a.header.bytes[k] != b.header.bytes[k]) return k;
  for (int k = 0; k < IMAGE_SIZE; ++k)
    if (a.image.bytes[k] != b.image.bytes[k]) return DATA_FILE_HEADER_SIZE + k;
  return -1;
}

// The image offsets where two images differ.
std::set<int> differences(const RadioImage& a, const RadioImage& b) {
  // Gathers every differing offset, where firstDifference stops at one, so a test can demand that
  // exactly the named bytes changed.
  std::set<int> offsets;
  for (int k = 0; k < IMAGE_SIZE; ++k)
    if (a.bytes[k] != b.bytes[k]) offsets.insert(k);
  return offsets;
}

// Turns a record counted from 0 and a byte within it into an image offset. Records start at 0x010
// and take 16 bytes: record 1, byte 15 is 16 + 16 + 15 = 47, the 0x02F expected below.
int recordAt(int record, int byte) {
  return CHANNEL_RECORDS_OFFSET + CHANNEL_RECORD_SIZE * record + byte;
}

// A text over the sample data: 0 refusals expected or not, with the notes.
struct Applied {
  // The content is the data after the text was applied; after a refusal it must still equal the
  // base.
  int16_t result;
  DataFileContent content;
  std::vector<ConfigTextNote> refusals, warnings;
};

Applied applyOver(const DataFileContent& base, const std::string& body) {
  Applied applied{0, base, {}, {}};
  applied.result = readConfigText("format: zep71r-config 1\n" + body, &applied.content, true,
                                  &applied.refusals, &applied.warnings);
  return applied;
}

// Gives a note as LINE:COLUMN: text, so one expected string covers both the place and the wording.
std::string noteText(const ConfigTextNote& note) {
  return std::to_string(note.line) + ":" + std::to_string(note.column) + ": " + note.text;
}

}  // namespace

TEST(ConfigText, DumpAndBuildGiveBackEveryByteOfRandomDataFiles) {
  // The fixed seed yields the same numbers in each run, so a round named in a failure can be
  // repeated. Adding or removing a random() call changes all the data that follows it.
  std::mt19937 random(71);
  for (int round = 0; round < 400; ++round) {
    DataFileContent content;
    // Four kinds take turns, 100 rounds each: 0 is random throughout, and 1, 2 and 3 are plausible
    // data with 1, 8 or 40 odd bytes.
    const int kind = round % 4;
    if (kind == 0) {
      // Random bytes everywhere, the header's too (past its signature).
      for (uint8_t& b : content.header.bytes) b = static_cast<uint8_t>(random());
      for (uint8_t& b : content.image.bytes) b = static_cast<uint8_t>(random());
      // Has to come after the fill, which overwrites the signature along with the rest of the
      // header.
      std::memcpy(content.header.bytes, DATA_FILE_SIGNATURE, DATA_FILE_SIGNATURE_SIZE);
    } else {
      // Data of the screens with odd bytes put in: raw frequencies, unknown codes, flag bits,
      // option bytes beyond their range, leftovers in empty records and kept areas.
      content = sampleData();
      initNewDataForModel(content.image, static_cast<int16_t>(random() % MODEL_COUNT));
      for (int16_t r = 0; r < CHANNEL_COUNT; ++r) {
        // About half of the channels stay as they were, so the dump meets both stored and
        // untouched records.
        if (random() % 2) continue;
        char text[16];
        // Gives 100.00000 to 549.99999 MHz in steps of 0.00001, within the 100.0–550.0 MHz that
        // the text accepts as a frequency.
        formatFrequencyValue(100.0 + (random() % 45000000) / 100000.0, text);
        storeReceiveFrequency(content.image, r, text, static_cast<uint8_t>(random() % 2));
      }
      const int odd = kind == 1 ? 1 : kind == 2 ? 8 : 40;
      for (int k = 0; k < odd; ++k) {
        // The same offset can come up twice, so the count of odd bytes is an upper limit.
        const int at = static_cast<int>(random() % IMAGE_SIZE);
        // A third of the odd bytes are 0x7F, the second byte of the code FF 7F that is shown as
        // off; plain random bytes would hit it once in 256.
        content.image.bytes[at] = static_cast<uint8_t>(random() % 3 == 0 ? 0x7F : random());
      }
      // Touches header bytes 10 to 49, up to the last one, and leaves the first ten alone.
      if (random() % 3 == 0) content.header.bytes[10 + random() % 40] = static_cast<uint8_t>(random());
    }
    const std::string text = dump(content);
    const DataFileContent again = build(text);
    const int at = firstDifference(again, content);
    // Stops at the first bad round, since each failure prints a whole configuration text.
    ASSERT_EQ(at, -1) << "round " << round << ": byte " << at << " of the data file differs\n" << text;
  }
}

TEST(ConfigText, DataOfTheScreensIsWrittenInTheirWords) {
  const DataFileContent content = sampleData();
  const std::string text = dump(content);
  // A raw value here would mean that ordinary data has no words of its own in the text.
  EXPECT_EQ(text.find(": {raw:"), std::string::npos) << text;
  // Entries ending in \n fix the line to its end. Those ending in a space leave open what follows
  // on the line, so that part can be reworded without touching this test.
  for (const char* line : {
           "format: zep71r-config 1\n",
           "header: {version: \"3.20\"}",
           "  name: RV-4470\n",
           "  code: 8051P ",
           "  band: \"VHF 1: 150 - 174 MHz\"\n",
           "  band-byte: 0xF0\n",
           "  moni-key: SQ Off Momentary\n",
           "  time-out-timer: 180 ",
           "  squelch-level: 9\n",
           "  beep-tone: \"Yes\"\n",
           "  battery-save: Enable\n",
           "  wide-narrow: Wide ",
           "  1: {rx: 150.00000, tx: 150.00000, dec: 88.5, enc: 88.5, bsy: \"No\", shft: \"No\"}\n",
           "  2: {rx: 460.00625, tx: 465.00625, dec: \"off\", enc: D023I, bsy: \"Yes\", shft: \"No\"}\n",
           "  3: {rx: 151.00000, tx: none, dec: \"off\", enc: \"off\", bsy: \"No\", shft: \"No\", width: "
           "Narrow}\n",
           "  4: {rx: none}\n",
           "  1: {rx: 162.10000, tx: 162.00000}\n",
           "  9: {rx: none}\n",
           "channel-numbers: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]\n",
           "  battery-level: not set ",
       })
    EXPECT_NE(text.find(line), std::string::npos) << "no \"" << line << "\" in\n" << text;
  EXPECT_EQ(firstDifference(build(text), content), -1);
}

TEST(ConfigText, AFileNameCannotLeaveTheComments) {
  std::string text;
  // A line break in the name would end the comment and let "channels: {}" be read as a key. Both
  // \n and \r have to become a question mark.
  ASSERT_EQ(buildConfigText(sampleData(), "A\nchannels: {}\rB.DAT", &text), 0);
  EXPECT_NE(text.find("# ZEP-71R configuration of A?channels: {}?B.DAT:"), std::string::npos) << text;
}

TEST(ConfigText, BytesTheWordsCannotCarryAreWrittenRawOrKept) {
  struct Case {
    const char* what;
    int offset;  // image offset of the bytes put in
    std::vector<uint8_t> bytes;
    const char* written;
  };
  // Bytes are stored low end first: 00 00 90 09 reads as 099.00000 MHz, just too low, and the tone
  // 00 03 as 30.0 Hz, below 67.0. The code 85 08 is a valid 88.5 Hz but sits on channel 3, which
  // cannot transmit. Tuning values are written as 255 less the byte: 0x5A is 90, so 165.
  const Case cases[] = {
      {"a frequency below 100 MHz",
       recordAt(0, 0),
       {0x00, 0x00, 0x90, 0x09},
       "1: {rx: {raw: 00 00 90 09, step625: 0x00}"},
      {"a digit that is not BCD",
       recordAt(0, 4),
       {0x0A, 0x00, 0x00, 0x15},
       "tx: {raw: 0A 00 00 15, step625: 0x00}"},
      {"a raster flag against the rule",
       recordAt(0, 13),
       {0x01},
       "1: {rx: {raw: 00 00 00 15, step625: 0x01}"},
      {"a code shown as off", recordAt(0, 8), {0xFF, 0x7F}, "dec: {raw: FF 7F}"},
      {"a tone outside the range", recordAt(0, 10), {0x00, 0x03}, "enc: {raw: 00 03}"},
      {"an encode code without a transmit frequency", recordAt(2, 10), {0x85, 0x08}, "enc: {raw: 85 08}"},
      {"flag bits 3..7", recordAt(0, 12), {0x03}, "0x01C: 03"},
      {"byte 15 of a record", recordAt(1, 15), {0x00}, "0x02F: 00"},
      {"leftovers of an empty channel", recordAt(5, 4), {0x12, 0x34}, "0x064: 12 34"},
      {"a time-out timer of 0xFF", TOT_SETTING_OFFSET, {0xFF}, "time-out-timer: {raw: FF}"},
      {"a squelch level above 9", SQUELCH_LEVEL_OFFSET, {0x0C}, "squelch-level: {raw: 0C}"},
      {"a monitor key function beyond the table", MONI_KEY_FUNCTION_OFFSET, {0x07}, "moni-key: {raw: 07}"},
      {"feature flag bits 2..7", FEATURE_FLAGS_OFFSET, {0x03}, "0x3C0: 03"},
      {"a model code that is no text", MODEL_CODE_OFFSET, {0x01}, "code: {raw: 01 30 35 31 50}"},
      {"a model code of signs YAML reads", MODEL_CODE_OFFSET, {'#', ':', '"', '\\', '&'}, "code: \"#:\\\"\\\\&\""},
      {"the kept area at 0x000", 0x000, {0x12, 0x34}, "0x000: 12 34"},
      {"the band parameters", BAND_PARAMETERS_OFFSET, {0x38, 0x8A}, "0x3B0: 38 8A"},
      {"a tuning value", TUNING_BLOCK_OFFSET, {0x5A}, "battery-level: 165"},
      {"a signal code table entry", SIGNAL_CODE_TABLE_OFFSET + 2, {0x23, 0x80}, "  2: D023N\n"},
  };
  for (const Case& c : cases) {
    // Fresh data for each case, so that the odd bytes do not add up from one case to the next.
    DataFileContent content = sampleData();
    // Overwrites only the bytes listed; the neighbours keep their sample values. That is why one
    // byte 01 put into the model code is written as 01 30 35 31 50, the last four being left from
    // 8051P.
    std::memcpy(content.image.bytes + c.offset, c.bytes.data(), c.bytes.size());
    const std::string text = dump(content);
    EXPECT_NE(text.find(c.written), std::string::npos) << c.what << ": no \"" << c.written << "\" in\n"
                                                       << text;
    // Finding the raw text is half of the proof; reading it back must restore the same odd bytes.
    EXPECT_EQ(firstDifference(build(text), content), -1) << c.what;
  }
  // A header the program did not write.
  DataFileContent older = sampleData();
  // This byte is the 2 of 3.20. A header that differs in its version digits alone still gets the
  // short form.
  older.header.bytes[13] = '1';
  EXPECT_NE(dump(older).find("header: {version: \"3.10\"}"), std::string::npos);
  DataFileContent foreign = sampleData();
  // One byte outside the version is enough to have the header written as raw bytes, signature
  // included.
  foreign.header.bytes[20] = 0x00;
  EXPECT_NE(dump(foreign).find("header: {raw: 5A 45 50 37 31 52 FF"), std::string::npos);
  EXPECT_EQ(firstDifference(build(dump(foreign)), foreign), -1);
}

TEST(ConfigText, APartialTextChangesOnlyWhatItNames) {
  const DataFileContent base = sampleData();
  // Applies a partial text to the sample data, checks that the header stays as it was, and returns
  // the changed offsets together with the resulting image.
  const auto changed = [&](const std::string& body) {
    const Applied applied = applyOver(base, body);
    EXPECT_EQ(applied.result, CONFIG_TEXT_TAKEN)
        << body << (applied.refusals.empty() ? "" : applied.refusals[0].text);
    EXPECT_EQ(std::memcmp(&applied.content.header, &base.header, sizeof base.header), 0);
    return std::make_pair(differences(base.image, applied.content.image), applied.content.image);
  };
  // A channel's frequency: its BCD bytes alone (the raster stays 5 kHz).
  EXPECT_EQ(changed("channels:\n  1: {rx: 152.5}\n").first, (std::set<int>{recordAt(0, 2)}));
  // 152.50625 is stored as 25 06 25 15 against 00 00 00 15 for 150.00000, so three bytes differ.
  // The fourth offset is the flag that marks the 6.25 kHz raster.
  EXPECT_EQ(changed("channels:\n  1: {rx: 152.50625}\n").first,
            (std::set<int>{recordAt(0, 0), recordAt(0, 1), recordAt(0, 2), recordAt(0, REC_RX_STEP625)}));
  // An option: its byte alone.
  EXPECT_EQ(changed("options:\n  squelch-level: 5\n").first, (std::set<int>{SQUELCH_LEVEL_OFFSET}));
  // Narrow, as the dialog switches it: the flags of every used channel and test frequency.
  {
    const auto [offsets, image] = changed("options: {wide-narrow: Narrow}\n");
    std::set<int> expected = {recordAt(0, REC_CHANNEL_FLAGS), recordAt(1, REC_CHANNEL_FLAGS)};
    // Goes through the test frequencies as well as the channels. Record 2 is narrow already and
    // empty records have no width to switch, so neither may appear among the changes.
    for (int record = 0; record < RECORD_COUNT; ++record)
      if (record != 2 && isRecordEmpty(base.image, static_cast<int16_t>(record), 0) == 0 &&
          !(recordPointer(&base.image, static_cast<int16_t>(record))[REC_CHANNEL_FLAGS] & FLAG_NARROW))
        expected.insert(recordAt(record, REC_CHANNEL_FLAGS));
    EXPECT_EQ(offsets, expected);
    // The offsets only tell that the flags changed; this tells that they changed to narrow.
    EXPECT_TRUE(recordPointer(&image, 0)[REC_CHANNEL_FLAGS] & FLAG_NARROW);
  }
  // A new channel as the table creates it: Tx on its Rx, codes off, the data set's width.
  {
    const auto [offsets, image] = changed("channels:\n  5: {rx: 151.0}\n");
    // Channel 5 is record 4, at offsets 0x050 to 0x05F. Anything outside would mean that creating
    // a channel spilled into a neighbour.
    for (int at : offsets) EXPECT_TRUE(at >= recordAt(4, 0) && at < recordAt(5, 0)) << at;
    char row[80];
    formatChannelRow(image, 4, row);
    EXPECT_STREQ(row, "151.00000 151.00000                No   No ");
    // No width is named in the text, so the channel takes the Wide of the sample data.
    EXPECT_FALSE(recordPointer(&image, 4)[REC_CHANNEL_FLAGS] & FLAG_NARROW);
  }
  // A decode code on a channel whose encode code is off: the encode code takes it, as in the Dec cell.
  {
    // Codes read back as 16-bit words: tones are decimal digits in tenths of a hertz, so 100.0 is
    // 0x1000 and 88.5 is 0x0885, and D023I is 0xC023. The last argument of readSignalCode is 0 for
    // decode and 1 for encode.
    const auto [offsets, image] = changed("channels:\n  2: {dec: 100.0}\n");
    EXPECT_EQ(readSignalCode(image, 1, 0), 0x1000);
    EXPECT_EQ(readSignalCode(image, 1, 1), 0xC023);  // set already: it stays
    const auto [offsets3, image3] = changed("channels:\n  1: {tx: 155.0, dec: \"off\"}\n");
    EXPECT_EQ(readSignalCode(image3, 0, 1), 0x0885);  // decode off changes no encode code
  }
  // Kept bytes: only the bits no key carries. Bit 0 of channel 1's flags stays the document's.
  {
    // The kept byte 03 and the key bsy meet in one flags byte. The kept byte supplies bits 3 to 7,
    // here all zero; bsy "Yes" clears bit 0 although the kept byte has it set. What remains is
    // 0x02.
    const auto [offsets, image] = changed("channels: {1: {bsy: \"Yes\"}}\nkept: {0x01C: 03, 0x000: 12}\n");
    EXPECT_EQ(offsets, (std::set<int>{0x000, recordAt(0, REC_CHANNEL_FLAGS)}));
    EXPECT_EQ(recordPointer(&image, 0)[REC_CHANNEL_FLAGS], 0x02);
  }
  // A model by its name and band: the code and the band byte, nothing else.
  EXPECT_EQ(changed("model: {name: RV-4410(A), band: VHF 2}\n").first,
            (std::set<int>{BAND_BYTE_OFFSET, MODEL_CODE_OFFSET}));
}

TEST(ConfigText, ValuesTheRadioCannotStoreAreRefusedWithTheirPlace) {
  const DataFileContent base = sampleData();
  struct Case {
    const char* body;
    const char* refusal;  // the first refusal, "LINE:COLUMN: text" (the format line is line 1)
  };
  // Columns count from 1 and point at the value, as in 3:11 for rx of a channel; an unknown or
  // repeated key is reported at the key itself. Options are judged against the model the same text
  // sets: band byte 0xF2 makes the band VHF 3, so Narrow is refused. Channel keys compare as
  // numbers, so 01 repeats 1.
  const Case cases[] = {
      {"channels:\n  3: {rx: 999.0}\n", "3:11: channels[3].rx: 999.0 is outside 100.0–550.0 MHz"},
      {"channels:\n  3: {rx: 150 .1}\n", "3:11: channels[3].rx: 150 .1 is not a frequency in MHz (or none)"},
      {"channels:\n  4: {tx: 150.0}\n", "3:11: channels[4].tx: the channel has no receive frequency"},
      {"channels:\n  3: {enc: 88.5}\n", "3:12: channels[3].enc: the channel has no transmit frequency"},
      {"channels:\n  1: {dec: 300}\n", "3:12: channels[1].dec: 300 Hz is outside 67.0–250.3 Hz"},
      {"channels:\n  1: {dec: D089N}\n",
       "3:12: channels[1].dec: D089N: the three digits of a DSG code are 0..7"},
      {"channels:\n  1: {dec: D023X}\n", "3:12: channels[1].dec: D023X: a DSG code ends in N (normal) or I"},
      {"channels:\n  1: {bsy: maybe}\n", "3:12: channels[1].bsy: maybe is neither Yes nor No"},
      {"channels:\n  17: {rx: 150}\n", "3:3: channels: 17 is not a number 1..16"},
      {"channels:\n  1: {rxx: 150}\n",
       "3:7: channels[1]: unknown key rxx (it takes rx, tx, dec, enc, bsy, shft, width)"},
      {"channels:\n  1: {rx: {raw: 00 15}}\n", "3:11: channels[1].rx: raw takes 4 bytes in hex, not 2"},
      {"test-frequencies:\n  9: {tx: 150}\n",
       "3:11: test-frequencies[9].tx: the test frequency has no RX frequency"},
      {"options:\n  squelch-level: 12\n", "3:18: options.squelch-level: 12 is outside 0–9"},
      {"options:\n  time-out-timer: 400\n",
       "3:19: options.time-out-timer: 400 s is above the longest time-out, 300 s"},
      {"key-assignment: {moni-key: Talk}\n",
       "2:28: key-assignment.moni-key: Talk is none of Off, Monitor Momentary, Monitor Lock or SQ Off "
       "Momentary"},
      {"model: {name: RV-9999}\n", "2:15: model.name: RV-9999 is no model of this program"},
      {"model: {band: UHF 1}\n",
       "2:15: model.band: the RV-4470 has no band UHF 1 (it has VHF 1, VHF 2, VHF 3)"},
      {"model: {name: RV-8870}\n", "2:15: model.name: the RV-8870 has no band VHF 1: name its band too"},
      {"model: {name: RV-8870, code: 8051P}\n",
       "2:15: model.name: RV-8870 is not the model that the code and band"},
      {"model: {band-byte: 0xF2}\noptions: {wide-narrow: Narrow}\n",
       "3:24: options.wide-narrow: Narrow: the band VHF 3 is always Wide"},
      {"header: {version: 3.2}\n", "2:19: header.version: 3.2 is not a version such as 3.20"},
      {"tuning: {rf-power: 256}\n", "2:20: tuning.rf-power: 256 is outside 0–255 (or not set)"},
      {"channel-numbers: [1, 2]\n", "2:18: channel-numbers: a list of the 16 bytes"},
      {"kept: {0x400: 00}\n", "2:8: kept: 0x400 is not an image offset 0x000..0x3FF"},
      {"kept: {0x3FF: 00 00}\n", "2:15: kept[0x3FF]: the bytes run past the image's end"},
      {"kept: {0x010: 00 00, 0x011: 00}\n", "2:22: kept[0x011]: overlaps kept[0x010] of line 2"},
      {"modle: {name: RV-4470}\n", "2:1: unknown key modle (keys of your own begin with x-)"},
      {"channels:\n  1: {rx: 150}\n  01: {rx: 151}\n", "4:3: channels[1] is given twice (first on line 3)"},
  };
  for (const Case& c : cases) {
    const Applied applied = applyOver(base, c.body);
    EXPECT_EQ(applied.result, CONFIG_TEXT_REFUSED) << c.body;
    // Stops here on an empty list, because the next lines read refusals[0].
    ASSERT_FALSE(applied.refusals.empty()) << c.body;
    // rfind with position 0 matches only at the very start, so this is a prefix test and the
    // message may go on after the expected part.
    EXPECT_EQ(noteText(applied.refusals[0]).rfind(c.refusal, 0), 0u)
        << c.body << "said: " << noteText(applied.refusals[0]);
    // The reader got this content to write into, so equality shows that a refusal leaves no
    // half-applied values.
    EXPECT_EQ(firstDifference(applied.content, base), -1) << "a refused text changed the data: " << c.body;
  }
  // Every fault is named, not only the first; notes of your own are taken as they are.
  const Applied several =
      applyOver(base, "options: {squelch-level: 12}\nchannels: {3: {rx: 999}}\nx-notes: [anything]\n");
  ASSERT_EQ(several.refusals.size(), 2u);
  EXPECT_EQ(several.refusals[1].line, 3);
}

TEST(ConfigText, ValuesStoredRoundedAreWarningsNamingTheirLine) {
  const DataFileContent base = sampleData();
  struct Case {
    const char* body;
    const char* warning;
  };
  // Values are cut down to a storable step, not moved to the nearest: 151.0124 is only 0.1 kHz
  // short of 151.0125 but becomes 151.01000. Time-outs drop to a multiple of 30 s, so 45 becomes
  // 30 and 29 becomes 0, which is Off.
  const Case cases[] = {
      {"channels:\n  1: {rx: 150.0031}\n", "3:11: channels[1].rx: 150.0031 MHz is stored as 150.00000 MHz"},
      {"channels:\n  1: {tx: 151.0124}\n", "3:11: channels[1].tx: 151.0124 MHz is stored as 151.01000 MHz"},
      {"test-frequencies:\n  1: {rx: 162.1000049}\n",
       "3:11: test-frequencies[1].rx: 162.1000049 MHz is stored as 162.10000"},
      {"channels:\n  1: {dec: 123.44}\n", "3:12: channels[1].dec: 123.44 Hz is stored as 123.4 Hz"},
      {"options: {time-out-timer: 45}\n", "2:27: options.time-out-timer: 45 s is stored as 30 s"},
      {"options: {time-out-timer: 29}\n", "2:27: options.time-out-timer: 29 s is stored as Off"},
  };
  for (const Case& c : cases) {
    const Applied applied = applyOver(base, c.body);
    ASSERT_EQ(applied.result, CONFIG_TEXT_TAKEN) << c.body;
    // Exactly one warning: a rounded value must not be reported twice or set off notes about other
    // keys.
    ASSERT_EQ(applied.warnings.size(), 1u) << c.body;
    EXPECT_EQ(noteText(applied.warnings[0]).rfind(c.warning, 0), 0u) << noteText(applied.warnings[0]);
  }
  // Exact values warn of nothing.
  EXPECT_TRUE(applyOver(base, "channels: {1: {rx: 150.0125, dec: D023}}\n").warnings.empty());
}

TEST(ConfigText, BadInputIsRefusedWithAReason) {
  std::string bomb = "format: zep71r-config 1\nx-0: &a0 [1, 1, 1, 1, 1, 1, 1, 1, 1, 1]\n";
  // Each list holds three aliases of the one before, so the eighth expands to 10 × 3^8 = 65,610
  // values from a text of a few hundred bytes. The size limit cannot catch that; the limit on
  // expansion has to.
  for (int k = 1; k < 9; ++k)
    bomb += "x-" + std::to_string(k) + ": &a" + std::to_string(k) + " [" + std::string("*a") +
            std::to_string(k - 1) + std::string(", *a") + std::to_string(k - 1) + std::string(", *a") +
            std::to_string(k - 1) + "]\n";
  std::string deepNotes = "format: zep71r-config 1\nx-deep: ";
  // The brackets are balanced, so this is valid YAML and only the depth limit of 64 can refuse its
  // 70 levels.
  deepNotes += std::string(70, '[') + std::string(70, ']') + "\n";
  struct Case {
    const char* what;
    std::string text;
    const char* refusal;
  };
  // Each text is meant to reach one particular check. The 10 MB one is a mere comment, so only its
  // size is wrong; the 100,000 open brackets stay under the size limit. The text with a NUL gives
  // its length, as the constructor would otherwise stop at that byte. A missing format line has no
  // place to point at, hence 0:0.
  const Case cases[] = {
      {"not YAML", "format: zep71r-config 1\nchannels: [1, 2\n", "not YAML: "},
      {"another shape", "- format: zep71r-config 1\n- 2\n", "a configuration is a map of keys"},
      {"a 10 MB document", "format: zep71r-config 1\n" + std::string(10 << 20, '#'),
       "larger than 262144 bytes"},
      {"nesting without end", "format: zep71r-config 1\nx-deep: " + std::string(100000, '['), "not YAML"},
      {"deep notes", deepNotes, "nested deeper than 64 levels"},
      {"aliases without end", bomb, "the document expands into more than"},
      {"a NUL byte", std::string("format: zep71r-config 1\nx-a: \"b\0c\"\n", 36), "2:8: a NUL byte"},
      {"a key twice", "format: zep71r-config 1\nmodel: {}\nmodel: {}\n", "3:1: the key model is given twice"},
      {"a key twice in a channel", "format: zep71r-config 1\nchannels: {1: {rx: 150, rx: 151}}\n",
       "2:25: the key rx is given twice"},
      {"a newer format", "format: zep71r-config 2\n",
       "1:9: format: zep71r-config 2 is newer than this program reads"},
      {"another format", "format: something 1\n", "1:9: format: this program reads zep71r-config 1"},
      {"no format line", "model: {}\n", "0:0: no line format: zep71r-config 1"},
      {"two documents", "format: zep71r-config 1\n---\nformat: zep71r-config 1\n",
       "more than one YAML document"},
      {"nothing", "", "no YAML document"},
  };
  for (const Case& c : cases) {
    DataFileContent content = sampleData();
    // Partial texts are allowed in these calls, so a refusal comes from the fault itself and not
    // from keys left out.
    const DataFileContent before = content;
    std::vector<ConfigTextNote> refusals, warnings;
    EXPECT_EQ(readConfigText(c.text, &content, true, &refusals, &warnings), CONFIG_TEXT_REFUSED) << c.what;
    ASSERT_FALSE(refusals.empty()) << c.what;
    EXPECT_NE(noteText(refusals[0]).find(c.refusal), std::string::npos)
        << c.what << ": " << noteText(refusals[0]);
    EXPECT_EQ(firstDifference(content, before), -1) << c.what;
  }
}

TEST(ConfigText, APartialTextIsRefusedWhereAWholeOneIsNeeded) {
  std::string text = dump(sampleData());
  // Cuts out the tuning section, relying on kept being the section right after it. Each + 1 steps
  // over the newline found, so the first part ends with one and the second begins at kept.
  text = text.substr(0, text.find("\ntuning:") + 1) + text.substr(text.find("\nkept:") + 1);
  DataFileContent content;
  std::vector<ConfigTextNote> refusals, warnings;
  // A partial text has a result of its own, apart from CONFIG_TEXT_REFUSED, and one note for all
  // the absent keys: four by name and the other five as a count.
  EXPECT_EQ(readConfigText(text, &content, false, &refusals, &warnings), CONFIG_TEXT_PARTIAL);
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(
      refusals[0].text,
      "a partial configuration (it names no tuning.frequency-tune, tuning.rf-power, tuning.battery-level, "
      "tuning.squelch-level-tight and 5 more)");
}

TEST(ConfigText, TheFormatLineTellsAConfigurationText) {
  EXPECT_TRUE(isConfigText("# notes\nformat: zep71r-config 1\n"));
  // A byte order mark and quotes around the value do not hide the line. The literal is split
  // because \xBF would otherwise take the f of format as another hex digit.
  EXPECT_TRUE(
      isConfigText("\xEF\xBB\xBF"
                   "format: \"zep71r-config 1\"\n"));
  // The line need not come first or end in a newline, and a version too new to be read still
  // counts as a configuration text.
  EXPECT_TRUE(isConfigText("model: {}\nformat: zep71r-config 9"));
  // An indented line is no top-level key, so it does not count.
  EXPECT_FALSE(isConfigText("  format: zep71r-config 1\n"));
  EXPECT_FALSE(isConfigText("format: other 1\n"));
  EXPECT_FALSE(isConfigText("ZEP71R\xFF\xFF"));
}
