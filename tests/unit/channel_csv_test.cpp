// The channel list as CSV: a list written by hand from the documented columns imports to the
// expected records and exports back to the same text; export and import over the same base give
// the base back byte for byte; rows the radio cannot hold are refused with their line numbers and
// leave the image alone; the reader takes quoted fields, CRLF, a byte order mark and columns in
// another order.
#include "files/channel_csv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/frequency.h"
#include "core/model_table.h"
#include "core/new_data.h"
#include "core/radio_image.h"
#include "core/signal_code.h"

namespace {

std::string fixture(const char* name) {
  std::ifstream in(std::string(ZEP_FIXTURE_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

RadioImage newData(const char* model) {
  RadioImage image;
  initNewDataForModel(image, modelIndexByName(model));
  return image;
}

// The four BCD bytes of a frequency in 10 Hz units, least significant first.
std::vector<uint8_t> bcd(int64_t units) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 4; ++i) {
    const int low = static_cast<int>(units % 10);
    units /= 10;
    const int high = static_cast<int>(units % 10);
    units /= 10;
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return bytes;
}

std::vector<uint8_t> field(const RadioImage& image, int record, int offset) {
  const uint8_t* p = recordPointer(&image, static_cast<int16_t>(record)) + offset;
  return {p, p + 4};
}

// An import with the given rules (none: a refused row refuses the list); *refusals are the
// report's.
int16_t importList(std::string_view text, RadioImage* image, std::vector<ChannelCsvNote>* refusals,
                   const ChannelCsvImportOptions& options = {}) {
  ChannelCsvReport report;
  const int16_t result = importChannelCsv(text, options, image, &report);
  *refusals = report.refusals;
  return result;
}

const char* const HEADER =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,"
    "CrossMode,Mode,TStep,Skip,Power,Comment,BusyLockout,BeatShift\n";

// What each channel of the hand-written list must be stored as.
struct ExpectedChannel {
  int channel;
  int64_t rx, tx;  // 10 Hz units; tx -1 for none
  uint16_t decode, encode;
  uint8_t flags;  // the whole flag byte: bits 3..7 stay set, as in an erased record
  uint8_t rxStep, txStep;
};

const ExpectedChannel HAND_WRITTEN[] = {
    {1, 15000000, 15000000, 0xFFFF, 0xFFFF, 0xFB, 0, 0},
    {2, 15001250, 15061250, 0xFFFF, 0x0885, 0xFF, 1, 1},  // 6.25 kHz raster below 300 MHz, shift up
    {3, 46000500, 45500500, 0x1000, 0x1000, 0xFB, 0, 0},  // 5 kHz raster above 300 MHz, shift down
    {4, 15100000, 15100000, 0xC754, 0xC754, 0xFB, 0, 0},  // D754I both ways
    {5, 15010000, 45010000, 0xC023, 0x0670, 0xFB, 0, 1},  // split; sends 67.0, listens for D023I
    {6, 16255000, -1, 0x2503, 0xFFFF, 0xFB, 0, 0},        // receive only
    {7, 15020000, 15020000, 0x0719, 0x8025, 0xFB, 0, 0},
    {8, 15030000, 15030000, 0x8065, 0xC031, 0xFB, 0, 0},
    {9, 15040000, 15040000, 0xFFFF, 0x8047, 0xFB, 0, 0},
    {10, 15050000, 15050000, 0xC051, 0xFFFF, 0xFB, 0, 0},
    {11, 15060000, 15060000, 0x0797, 0x0770, 0xFB, 0, 0},
    {13, 17397500, 17397500, 0xFFFF, 0xFFFF, 0xF8, 0, 0},  // busy lockout and beat shift on
    {16, 54999375, 54937500, 0xFFFF, 0xFFFF, 0xFE, 1, 1},
};

TEST(ChannelCsv, TheHandWrittenListImportsToItsRecordsAndExportsToItself) {
  const std::string csv = fixture("channels.csv");
  const RadioImage base = newData("RV-4470");
  RadioImage image = base;
  std::vector<ChannelCsvNote> refusals;
  ASSERT_EQ(importList(csv, &image, &refusals), CHANNEL_CSV_TAKEN)
      << (refusals.empty() ? "" : refusals[0].text);

  EXPECT_EQ(field(image, 1, REC_RX_FREQUENCY), (std::vector<uint8_t>{0x50, 0x12, 0x00, 0x15}));
  for (const ExpectedChannel& e : HAND_WRITTEN) {
    SCOPED_TRACE("channel " + std::to_string(e.channel));
    const int r = e.channel - 1;
    const uint8_t* rec = recordPointer(&image, static_cast<int16_t>(r));
    EXPECT_EQ(field(image, r, REC_RX_FREQUENCY), bcd(e.rx));
    EXPECT_EQ(field(image, r, REC_TX_FREQUENCY), e.tx < 0 ? std::vector<uint8_t>(4, 0xFF) : bcd(e.tx));
    EXPECT_EQ(readSignalCode(image, static_cast<int16_t>(r), 0), e.decode);
    EXPECT_EQ(readSignalCode(image, static_cast<int16_t>(r), 1), e.encode);
    EXPECT_EQ(rec[REC_CHANNEL_FLAGS], e.flags);
    EXPECT_EQ(rec[REC_RX_STEP625], e.rxStep);
    if (e.tx >= 0) {
      EXPECT_EQ(rec[REC_TX_STEP625], e.txStep);
    }
  }
  for (int empty : {12, 14, 15}) EXPECT_EQ(isRecordEmpty(image, static_cast<int16_t>(empty - 1), 0), -1);
  // Everything but the channels is the base's: model, options, test frequencies.
  EXPECT_EQ(std::memcmp(image.bytes + TEST_RECORD_BASE * CHANNEL_RECORD_SIZE + CHANNEL_RECORDS_OFFSET,
                        base.bytes + TEST_RECORD_BASE * CHANNEL_RECORD_SIZE + CHANNEL_RECORDS_OFFSET,
                        IMAGE_SIZE - TEST_RECORD_BASE * CHANNEL_RECORD_SIZE - CHANNEL_RECORDS_OFFSET),
            0);

  std::string exported;
  std::vector<ChannelCsvNote> notes;
  buildChannelCsv(image, &exported, &notes);
  EXPECT_EQ(exported, csv);
  EXPECT_TRUE(notes.empty());
}

// A base with what the list cannot carry: bytes no screen edits, records beyond the model's
// channels, and, for the RV-4410(A), both rasters, a DTCS-reversed and a split channel.
RadioImage keptBytesBase() {
  RadioImage image = newData("RV-4410(A)");
  const char* rx[] = {"150.0125", "460.005", "151.0", "162.1"};
  const char* tx[] = {"150.6125", "", "151.0", "440.0"};
  char dec[][6] = {"D754I", "", "88.5", ""};
  char enc[][6] = {"D754I", "", "D023N", "250.3"};
  for (int16_t r = 0; r < 4; ++r) {
    encodeFrequency(image, r, 0, rx[r]);
    encodeFrequency(image, r, 1, tx[r]);
    storeSignalCode(image, r, 0, dec[r], nullptr);
    storeSignalCode(image, r, 1, enc[r], nullptr);
    uint8_t* rec = recordPointer(&image, r);
    rec[REC_CHANNEL_FLAGS] = static_cast<uint8_t>(0x50 | r);  // kept bits 3..7 and the toggles
    rec[15] = static_cast<uint8_t>(0x30 + r);                 // the kept last byte
    image.bytes[DECODE_TABLE_REF_OFFSET + r] = static_cast<uint8_t>(r + 1);
    image.bytes[ENCODE_TABLE_REF_OFFSET + r] = static_cast<uint8_t>(r + 5);
  }
  for (int16_t r = 4; r < CHANNEL_COUNT; ++r) encodeFrequency(image, r, 0, "155.5");  // beyond the capacity
  return image;
}

RadioImage uhf6Base() {
  RadioImage image = newData("RV-8870");
  while (image.bytes[BAND_BYTE_OFFSET] != 0xFF) stepBand(image, 0);
  initNewData(image, 1);
  encodeFrequency(image, 0, 0, "445.00625");
  encodeFrequency(image, 0, 1, "445.00625");
  recordPointer(&image, 0)[REC_CHANNEL_FLAGS] = 0xFF;
  encodeFrequency(image, 9, 0, "459.9875");
  encodeFrequency(image, 9, 1, "");
  return image;
}

RadioImage twoChannelBase() {
  RadioImage image = newData("RV-4410");
  encodeFrequency(image, 1, 0, "136.0");
  char code[6] = "103.5";
  storeSignalCode(image, 1, 0, code, nullptr);
  return image;
}

TEST(ChannelCsv, ExportThenImportOverTheSameBaseGivesTheBaseBack) {
  RadioImage handWritten = newData("RV-4470");
  std::vector<ChannelCsvNote> notes;
  ASSERT_EQ(importList(fixture("channels.csv"), &handWritten, &notes), CHANNEL_CSV_TAKEN);
  const struct {
    const char* name;
    RadioImage base;
  } bases[] = {
      {"the hand-written list", handWritten},
      {"kept bytes and records beyond the capacity", keptBytesBase()},
      {"UHF 6, narrow", uhf6Base()},
      {"two channels, one empty", twoChannelBase()},
      {"a new data set without channels", newData("RV-8860Z")},
  };
  for (const auto& b : bases) {
    SCOPED_TRACE(b.name);
    std::string csv;
    buildChannelCsv(b.base, &csv, &notes);
    RadioImage image = b.base;
    std::vector<ChannelCsvNote> refusals;
    ChannelCsvImportOptions evenEmpty;  // the data set without channels exports a header only
    evenEmpty.allowEmpty = true;
    ASSERT_EQ(importList(csv, &image, &refusals, evenEmpty), CHANNEL_CSV_TAKEN) << csv;
    EXPECT_EQ(std::memcmp(image.bytes, b.base.bytes, IMAGE_SIZE), 0);
  }
}

TEST(ChannelCsv, ChannelsTheListLeavesOutAreErasedAndTheRestOfTheBaseStays) {
  RadioImage base = keptBytesBase();
  RadioImage image = base;
  std::vector<ChannelCsvNote> refusals;
  ASSERT_EQ(importList(std::string(HEADER) + "3,,151.000000,,0.000000,,,,,,,,FM,,,,,,\n", &image, &refusals),
            CHANNEL_CSV_TAKEN);
  for (int16_t r : {0, 1, 3}) {
    EXPECT_EQ(std::memcmp(recordPointer(&image, r), std::string(16, '\xFF').data(), 16), 0) << r;
    EXPECT_EQ(image.bytes[DECODE_TABLE_REF_OFFSET + r], 0xFF);
    EXPECT_EQ(image.bytes[ENCODE_TABLE_REF_OFFSET + r], 0xFF);
  }
  // Channel 3 was edited in place: its codes are off, its kept bytes and references stay.
  EXPECT_EQ(readSignalCode(image, 2, 0), SIGNAL_CODE_OFF);
  EXPECT_EQ(readSignalCode(image, 2, 1), SIGNAL_CODE_OFF);
  EXPECT_EQ(recordPointer(&image, 2)[15], 0x32);
  EXPECT_EQ(recordPointer(&image, 2)[REC_CHANNEL_FLAGS], 0x52);  // FM; the toggles as they were
  EXPECT_EQ(image.bytes[DECODE_TABLE_REF_OFFSET + 2], 3);
  // Records beyond the four channels, test frequencies and options are the base's.
  const int from = CHANNEL_RECORDS_OFFSET + 4 * CHANNEL_RECORD_SIZE;
  EXPECT_EQ(std::memcmp(image.bytes + from, base.bytes + from, DECODE_TABLE_REF_OFFSET - from), 0);
  EXPECT_EQ(std::memcmp(image.bytes + FEATURE_FLAGS_OFFSET, base.bytes + FEATURE_FLAGS_OFFSET,
                        IMAGE_SIZE - FEATURE_FLAGS_OFFSET),
            0);
}

TEST(ChannelCsv, FrequenciesAreStoredAsTypingThemStoresThem) {
  const struct {
    const char* text;
    int64_t units;
    uint8_t step625;
  } cases[] = {
      {"150.003", 15000000, 0},   // on neither raster: down to the 5 kHz raster below 300 MHz
      {"450.003", 45000000, 1},   // down to the 6.25 kHz raster above
      {"151.0124", 15101000, 0},  // 151.01, not 151.0125
      {"450", 45000000, 1},       // on both rasters: the range's own
      {"146.52", 14652000, 0},   {"100.0000049", 10000000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RadioImage image = newData("RV-4470");
    std::vector<ChannelCsvNote> refusals;
    ASSERT_EQ(importList(std::string("Location,Frequency\n1,") + c.text + "\n", &image, &refusals),
              CHANNEL_CSV_TAKEN);
    EXPECT_EQ(frequencyUnits(image, 0, 0), c.units);
    EXPECT_EQ(frequencyUnits(image, 0, 1), c.units);  // no Duplex column: Tx is Rx
    EXPECT_EQ(recordPointer(&image, 0)[REC_RX_STEP625], c.step625);
  }
}

TEST(ChannelCsv, RowsTheRadioCannotHoldAreRefusedWithTheirLineAndNothingIsStored) {
  const struct {
    const char* rows;  // after the header (line 1); the bad row is on line 3 unless `line` says
    int line;
    const char* says;
  } cases[] = {
      {"1,,99.990000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM\n", 2, "outside 100.0-550.0 MHz"},
      {"1,,550.006250,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM\n", 2, "outside 100.0-550.0 MHz"},
      {"1,,460.000000,+,95.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM\n", 2, "transmit frequency"},
      // A shift of 20 digits (found by fuzzing: it overflowed the 10 Hz units).
      {"1,,460.000000,-,99999999999999999999,,88.5,88.5,023,NN,023,Tone->Tone,FM\n", 2,
       "Offset 99999999999999999999 MHz puts the transmit frequency outside"},
      {"1,,460.000000,+,99999999999999999999,,88.5,88.5,023,NN,023,Tone->Tone,FM\n", 2,
       "Offset 99999999999999999999 MHz puts the transmit frequency outside"},
      {"1,,160.000000,split,600.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM\n", 2, "outside"},
      {"1,,160.000000,,0.000000,Tone,66.9,88.5,023,NN,023,Tone->Tone,FM\n", 2,
       "rToneFreq 66.9 Hz is outside the tones 67.0-250.3 Hz"},
      {"1,,160.000000,,0.000000,TSQL,88.5,250.4,023,NN,023,Tone->Tone,FM\n", 2,
       "cToneFreq 250.4 Hz is outside"},
      {"1,,160.000000,,0.000000,TSQL,88.5,8.85e1,023,NN,023,Tone->Tone,FM\n", 2, "not a tone in Hz"},
      {"1,,160.000000,,0.000000,DTCS,88.5,88.5,089,NN,023,Tone->Tone,FM\n", 2,
       "DtcsCode 089 is not three octal digits"},
      {"1,,160.000000,,0.000000,Cross,88.5,88.5,023,NN,778,DTCS->DTCS,FM\n", 2, "RxDtcsCode 778 is not three"},
      {"1,,160.000000,,0.000000,DTCS,88.5,88.5,D23,NN,023,Tone->Tone,FM\n", 2, "not a code of three digits"},
      {"1,,160.000000,,0.000000,DTCS,88.5,88.5,023,NX,023,Tone->Tone,FM\n", 2, "DtcsPolarity"},
      {"1,,160.000000,,0.000000,Cross,88.5,88.5,023,NN,023,->Tone->,FM\n", 2, "CrossMode \"->Tone->\""},
      {"1,,160.000000,,0.000000,TSQL-R,88.5,88.5,023,NN,023,Tone->Tone,FM\n", 2, "Tone \"TSQL-R\""},
      {"1,,160.000000,off,0.000000,Tone,88.5,88.5,023,NN,023,Tone->Tone,FM\n", 2, "no transmit frequency"},
      {"1,,160.000000,x,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM\n", 2, "Duplex \"x\""},
      {"1,,160.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,AM\n", 2, "Mode \"AM\""},
      {"1,,146.5x,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM\n", 2, "not a frequency in MHz"},
      {"17,,160.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM\n", 2,
       "Location 17 is outside the channels 1-16 of the RV-4470"},
      {"0,,160.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM\n", 2, "Location 0 is outside"},
      {"one,,160.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM\n", 2, "not a channel number"},
      {"5,,160.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM\n"
       "5,,161.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM\n",
       3, "Location 5 is given twice (first on line 2)"},
      {"1,\"unclosed,160.000000\n2,,161.000000\n", 2, "never closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    RadioImage image = newData("RV-4470");
    encodeFrequency(image, 3, 0, "155.0");
    const RadioImage before = image;
    std::vector<ChannelCsvNote> refusals;
    EXPECT_EQ(importList(std::string(HEADER) + c.rows, &image, &refusals), CHANNEL_CSV_REFUSED);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].line, c.line);
    EXPECT_NE(refusals[0].text.find(c.says), std::string::npos) << refusals[0].text;
    EXPECT_EQ(std::memcmp(image.bytes, before.bytes, IMAGE_SIZE), 0);
  }
}

TEST(ChannelCsv, EveryRefusedRowIsNamedAndAHeaderWithoutTheKeyColumnsIsNoList) {
  RadioImage image = newData("RV-4410");  // two channels
  std::vector<ChannelCsvNote> refusals;
  EXPECT_EQ(importList("Location,Frequency\n1,150\n3,150\n2,600\n4,150\n", &image, &refusals),
            CHANNEL_CSV_REFUSED);
  ASSERT_EQ(refusals.size(), 3u);
  EXPECT_EQ(refusals[0].line, 3);
  EXPECT_NE(refusals[0].text.find("channels 1-2 of the RV-4410"), std::string::npos);
  EXPECT_EQ(refusals[1].line, 4);
  EXPECT_EQ(refusals[2].line, 5);

  for (const char* text : {"Location,Name\n1,x\n", "1,,150.000000\n", ""}) {
    EXPECT_EQ(importList(text, &image, &refusals), CHANNEL_CSV_REFUSED) << text;
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].line, 1);
  }
}

TEST(ChannelCsv, TheReaderTakesQuotesCrlfAByteOrderMarkAndColumnsInAnyOrder) {
  // The hand-written list's first two channels, as a spreadsheet might save them: another column
  // order, names in another case, quoted fields with commas, quotes and a line break, an unknown
  // column, blank lines and CRLF; and a bad row after the quoted line break, counted right.
  const std::string text =
      "\xEF\xBB\xBF"
      "comment,FREQUENCY,Location,URCALL,Duplex,Offset,tone,rToneFreq,Mode,Name\r\n"
      "\"two\r\nlines, and \"\"quotes\"\"\",150.000000,1,,,0.000000,,88.5,FM,\"a, b\"\r\n"
      "\r\n"
      " x ,\"150.012500\",\"2\",,+,0.600000,Tone,88.5,NFM,\r\n";
  RadioImage expected = newData("RV-4470");
  std::vector<ChannelCsvNote> refusals;
  ASSERT_EQ(importList(fixture("channels.csv"), &expected, &refusals), CHANNEL_CSV_TAKEN);
  RadioImage image = newData("RV-4470");
  ASSERT_EQ(importList(text, &image, &refusals), CHANNEL_CSV_TAKEN)
      << (refusals.empty() ? "" : refusals[0].text);
  for (int16_t r : {0, 1})
    EXPECT_EQ(std::memcmp(recordPointer(&image, r), recordPointer(&expected, r), CHANNEL_RECORD_SIZE), 0)
        << r;
  EXPECT_EQ(isRecordEmpty(image, 2, 0), -1);

  EXPECT_EQ(importList(text + "x,150.0,3,,,,Tone,1.0,FM,\r\n", &image, &refusals), CHANNEL_CSV_REFUSED);
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0].line, 6);
}

TEST(ChannelCsv, ANewChannelWithoutModeTakesTheDataSetsWideOrNarrow) {
  const struct {
    RadioImage base;
    uint8_t narrowBit;
  } cases[] = {{newData("RV-4470"), 0}, {uhf6Base(), FLAG_NARROW}};
  for (const auto& c : cases) {
    RadioImage image = c.base;
    std::vector<ChannelCsvNote> refusals;
    ASSERT_EQ(importList("Location,Frequency\n3,450.0\n", &image, &refusals), CHANNEL_CSV_TAKEN);
    EXPECT_EQ(recordPointer(&image, 2)[REC_CHANNEL_FLAGS] & FLAG_NARROW, c.narrowBit);
  }
}

TEST(ChannelCsv, ExportNotesWhatTheColumnsCannotCarry) {
  RadioImage image = newData("RV-4470");
  encodeFrequency(image, 0, 0, "150.0");
  encodeFrequency(image, 0, 1, "150.0");
  char tone[6] = "69.3", code[6] = "D777N";
  storeSignalCode(image, 0, 0, tone, nullptr);  // a tone of code entry, not of the picker: carried
  storeSignalCode(image, 0, 1, code, nullptr);
  encodeFrequency(image, 1, 0, "151.0");
  writeSignalCode(image, 1, 1, 0x0885);  // an encode code without a transmit frequency
  encodeFrequency(image, 2, 0, "152.0");
  encodeFrequency(image, 2, 1, "152.0");
  writeSignalCode(image, 2, 0, 0x0500);  // from a radio: 50.0 Hz, below the tones of code entry
  writeSignalCode(image, 2, 1, 0x06A0);  // no BCD: it reads as 70.0 Hz, which an import stores as 0700
  std::string csv;
  std::vector<ChannelCsvNote> notes;
  buildChannelCsv(image, &csv, &notes);
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_NE(notes[0].text.find("channel 1: the encode code D777"), std::string::npos) << notes[0].text;
  EXPECT_NE(notes[1].text.find("channel 2: no transmit frequency"), std::string::npos) << notes[1].text;
  EXPECT_NE(notes[2].text.find("channel 3: the encode tone is stored as 06A0"), std::string::npos)
      << notes[2].text;
  EXPECT_NE(notes[3].text.find("channel 3: the decode tone 50.0 Hz is outside the tones 67.0-250.3 Hz"),
            std::string::npos)
      << notes[3].text;
  EXPECT_NE(csv.find("\n1,,150.000000,,0.000000,Cross,88.5,69.3,777,NN,023,DTCS->Tone,"), std::string::npos);
  EXPECT_NE(csv.find("\n2,,151.000000,off,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,"), std::string::npos);
}

// The header of the multi-radio programmer's generic CSV: the documented columns, then its four
// digital-voice columns, which an import ignores.
const char* const HEADER21 =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,"
    "CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";

// A note of a line, with words each of its reasons must hold.
struct LineNote {
  int line;
  std::vector<const char*> says;
};

void expectNotes(const std::vector<ChannelCsvNote>& got, const std::vector<LineNote>& want) {
  ASSERT_EQ(got.size(), want.size()) << (got.empty() ? "" : got[0].text);
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(got[k].line, want[k].line) << got[k].text;
    for (const char* words : want[k].says)
      EXPECT_NE(got[k].text.find(words), std::string::npos) << got[k].text;
  }
}

ChannelCsvImportOptions rules(bool skipBad, bool renumber, bool allowEmpty) {
  ChannelCsvImportOptions options;
  options.skipBad = skipBad;
  options.renumber = renumber;
  options.allowEmpty = allowEmpty;
  return options;
}

TEST(ChannelCsv, ListsAsUsersBringThem) {
  const std::string generic = fixture("chirp_generic.csv");
  const ChannelCsvImportOptions plain = rules(false, false, false), skipBad = rules(true, false, false),
                                renumber = rules(false, true, false), both = rules(true, true, false);
  const struct {
    const char* name;
    const char* model;  // of the base, a new data set with channel 4 at 155.0 MHz
    std::string text;
    ChannelCsvImportOptions options;
    int16_t result;
    std::vector<LineNote> refused, warned;
    std::vector<std::pair<int, int64_t>> stored;  // channel and its Rx in 10 Hz units (-1 empty)
  } cases[] = {
      {"a generic list with Locations over 16, a 6 m and an AM row",
       "RV-4470",
       generic,
       plain,
       CHANNEL_CSV_REFUSED,
       {{6, {"Location 17 is outside the channels 1-16 of the RV-4470"}},
        {7, {"Location 18 is outside", "; Frequency 50.125000 MHz is outside 100.0-550.0 MHz"}},
        {8, {"Location 19 is outside", "; Mode \"AM\": the radio has FM (wide) and NFM (narrow) only"}}},
       {},
       {}},
      {"the same with --skip-bad: the rows that fit, warned where stored otherwise",
       "RV-4470",
       generic,
       skipBad,
       CHANNEL_CSV_PARTIAL,
       {{6, {"Location 17"}}, {7, {"Location 18", "50.125000"}}, {8, {"Location 19", "AM"}}},
       {{3,
         {"channel 2: the receive frequency 147.00000 MHz is outside the band of the RV-4470, VHF 1: 150 - "
          "174 MHz",
          "; the transmit frequency 147.60000 MHz is outside",
          "; Wide (FM), where the radio's Wide/Narrow setting is Narrow"}},
        {4, {"channel 3: Wide (FM)"}},
        {5, {"channel 4: Frequency 155.123400 MHz is stored as 155.12000 MHz (the 5 kHz raster)"}}},
       {{1, 15162500}, {2, 14700000}, {3, 16255000}, {4, 15512000}, {5, -1}}},
      {"--skip-bad --renumber: Location 17 becomes channel 5",
       "RV-4470",
       generic,
       both,
       CHANNEL_CSV_PARTIAL,
       {{7, {"Frequency 50.125000 MHz is outside"}}, {8, {"Mode \"AM\""}}},
       {{3, {"channel 2:"}}, {4, {"channel 3:"}}, {5, {"channel 4:"}}},
       {{4, 15512000}, {5, 15547500}, {6, -1}}},
      {"--renumber alone: the rows it cannot store still refuse the list",
       "RV-4470",
       generic,
       renumber,
       CHANNEL_CSV_REFUSED,
       {{7, {"50.125000"}}, {8, {"AM"}}},
       {},
       {}},
      {"--renumber past the model's channels, and a header without Location",
       "RV-4410",
       "Frequency\n150.0\n151.0\n152.0\n",
       both,
       CHANNEL_CSV_PARTIAL,
       {{4, {"the 2 channels of the RV-4410 are taken by the rows before it"}}},
       {},
       {{1, 15000000}, {2, 15100000}}},
      {"a decimal comma in quotes",
       "RV-4470",
       std::string(HEADER21) + "1,,\"151,625\",,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,,,,,,\r\n",
       plain,
       CHANNEL_CSV_REFUSED,
       {{2, {"Frequency \"151,625\" is not a frequency in MHz (a decimal comma?"}}},
       {},
       {}},
      {"a decimal comma without quotes: more fields than the header",
       "RV-4470",
       "Location,Frequency\r\n1,151,625\r\n",
       plain,
       CHANNEL_CSV_REFUSED,
       {{2, {"3 fields where the header has 2"}}},
       {},
       {}},
      {"rows of only a Location",
       "RV-4470",
       std::string(HEADER21) + "1\r\n2,,,,\r\n",
       plain,
       CHANNEL_CSV_REFUSED,
       {{2, {"no Frequency"}}, {3, {"no Frequency"}}},
       {},
       {}},
      {"with --skip-bad, rows that all fail store nothing",
       "RV-4470",
       std::string(HEADER21) + "1\r\n",
       skipBad,
       CHANNEL_CSV_EMPTY,
       {{2, {"no Frequency"}}},
       {},
       {}},
      {"comments, blank rows and short rows; the lines still counted",
       "RV-4470",
       "# exported list, \"quoted\" words\nLocation,Frequency,Duplex,Offset,Mode\n,,,,\n#\n1,150.0\n2,99\n",
       skipBad,
       CHANNEL_CSV_PARTIAL,
       {{6, {"Frequency 99 MHz is outside"}}},
       {},
       {{1, 15000000}, {2, -1}, {4, -1}}},
      {"a header only",
       "RV-4470",
       std::string("# nothing yet\r\n") + HEADER21,
       plain,
       CHANNEL_CSV_EMPTY,
       {},
       {},
       {}},
      {"a header only with --allow-empty erases the channels",
       "RV-4470",
       HEADER21,
       rules(false, false, true),
       CHANNEL_CSV_TAKEN,
       {},
       {},
       {{4, -1}}},
      {"every reason of a row",
       "RV-4470",
       std::string(HEADER21) +
           "17,,160.000000,x,0.000000,Tone,60.0,88.5,023,NN,023,Tone->Tone,AM,,,,,,,,\r\n",
       plain,
       CHANNEL_CSV_REFUSED,
       {{2, {"Location 17", "; Duplex \"x\"", "; rToneFreq 60.0 Hz is outside the tones", "; Mode \"AM\""}}},
       {},
       {}},
      {"a 151 MHz row into a 450-470 MHz radio",
       "RV-8870",
       "Location,Frequency\n1,151.0\n",
       plain,
       CHANNEL_CSV_TAKEN,
       {},
       {{2,
         {"channel 1: the receive frequency 151.00000 MHz is outside the band of the RV-8870, UHF 1: 450 - "
          "470 MHz"}}},
       {{1, 15100000}}},
      {"Tone-> sends a tone and listens for none; a tone stored rounded",
       "RV-4470",
       std::string(HEADER21) + "1,,150.000000,,0.000000,Cross,123.44,88.5,023,NN,023,Tone->,FM,,,,,,,,\r\n",
       plain,
       CHANNEL_CSV_TAKEN,
       {},
       {{2, {"channel 1: rToneFreq 123.44 Hz is stored as 123.4 Hz"}}},
       {{1, 15000000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RadioImage image = newData(c.model);
    encodeFrequency(image, 3, 0, "155.0");
    const RadioImage before = image;
    ChannelCsvReport report;
    EXPECT_EQ(importChannelCsv(c.text, c.options, &image, &report), c.result);
    expectNotes(report.refusals, c.refused);
    expectNotes(report.warnings, c.warned);
    if (c.result == CHANNEL_CSV_REFUSED || c.result == CHANNEL_CSV_EMPTY) {
      EXPECT_EQ(std::memcmp(image.bytes, before.bytes, IMAGE_SIZE), 0);
    } else {
      EXPECT_EQ(report.stored + static_cast<int32_t>(report.refusals.size()), report.rows);
    }
    for (const auto& [channel, rx] : c.stored)
      EXPECT_EQ(frequencyUnits(image, static_cast<int16_t>(channel - 1), 0), rx) << "channel " << channel;
  }

  // What the Tone-> row and the rounded tone stored: a tone sent, nothing decoded.
  RadioImage image = newData("RV-4470");
  ChannelCsvReport report;
  ASSERT_EQ(importChannelCsv(cases[sizeof cases / sizeof cases[0] - 1].text, plain, &image, &report),
            CHANNEL_CSV_TAKEN);
  EXPECT_EQ(readSignalCode(image, 0, 1), 0x1234);
  EXPECT_EQ(readSignalCode(image, 0, 0), SIGNAL_CODE_OFF);
}

// One rule for tones: every tone the Dec and Enc cells take, typed as a list writes it, is taken
// by an import and stored as the cell stores it, the ones of the picker and all the others.
TEST(ChannelCsv, ImportTakesEveryToneTheCodeCellsTake) {
  for (int tenths = 670; tenths <= 2503; ++tenths) {
    char tone[8];
    std::snprintf(tone, sizeof tone, "%d.%d", tenths / 10, tenths % 10);
    SCOPED_TRACE(tone);
    RadioImage image = newData("RV-4470");
    ChannelCsvReport report;
    ASSERT_EQ(importChannelCsv(std::string("Location,Frequency,Tone,cToneFreq\n1,150.0,TSQL,") + tone + "\n",
                               {}, &image, &report),
              CHANNEL_CSV_TAKEN);
    EXPECT_TRUE(report.warnings.empty());
    RadioImage typed = newData("RV-4470");
    storeSignalCode(typed, 0, 0, tone, nullptr);
    EXPECT_EQ(readSignalCode(image, 0, 0), readSignalCode(typed, 0, 0));
    EXPECT_EQ(readSignalCode(image, 0, 1), readSignalCode(typed, 0, 0));
  }
}

// Any three octal digits are a DSG code, as the code cells take them: a code typed on the screen
// that the picker does not list comes back from its export.
TEST(ChannelCsv, ImportTakesEveryDsgCodeTheCodeCellsTake) {
  for (const char* typed : {"D024N", "D777I", "D000N"}) {
    SCOPED_TRACE(typed);
    RadioImage made = newData("RV-4470");
    storeReceiveFrequency(made, 0, "150.00000", 0);
    char text[8];
    std::strcpy(text, typed);
    ASSERT_EQ(storeSignalCode(made, 0, 0, text, nullptr), 0);
    std::strcpy(text, typed);
    ASSERT_EQ(storeSignalCode(made, 0, 1, text, nullptr), 0);
    std::string csv;
    std::vector<ChannelCsvNote> notes;
    buildChannelCsv(made, &csv, &notes);
    RadioImage back = newData("RV-4470");
    ChannelCsvReport report;
    ASSERT_EQ(importChannelCsv(csv, {}, &back, &report), CHANNEL_CSV_TAKEN) << csv;
    EXPECT_EQ(readSignalCode(back, 0, 0), readSignalCode(made, 0, 0));
    EXPECT_EQ(readSignalCode(back, 0, 1), readSignalCode(made, 0, 1));
  }
}

}  // namespace
