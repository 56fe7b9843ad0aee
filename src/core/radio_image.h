// The radio data image: the 1,024 bytes of the radio's programmable memory, laid out exactly as in
// the radio, held in two copies. transferImage is exchanged with the radio, the data files and the
// memory map; editImage is what every editor, the print-out and the test mode work on.
#pragma once
#include <cstdint>

// Sizes.
constexpr int16_t IMAGE_SIZE = 1024;         // bytes in the image, offsets 0x000..0x3FF
constexpr int16_t CHANNEL_RECORD_SIZE = 16;  // bytes in one channel record
constexpr int16_t RADIO_WRITE_LENGTH = 984;  // a radio write sends offsets 0x000..0x3D7 only
constexpr int16_t TEST_RECORD_BASE = 16;     // record of test frequency 1
constexpr int16_t CHANNEL_COUNT = 16;        // channel records 0..15
constexpr int16_t RECORD_COUNT = 32;         // channel and test frequency records 0..31
constexpr int16_t RECORD_MOVED_BYTES = 15;   // the row operations move bytes 0..14 of a record

// Offsets of the image fields.
constexpr int16_t CHANNEL_RECORDS_OFFSET = 0x010;     // 32 records of 16 bytes
constexpr int16_t SIGNAL_CODE_TABLE_OFFSET = 0x220;   // 39 signal codes, entries 1..39 (kept)
constexpr int16_t SIGNAL_CODE_TABLE_ENTRIES = 39;     // entries in the signal code table
constexpr int16_t CHANNEL_NUMBER_MAP_OFFSET = 0x280;  // one byte per channel: 1..16
constexpr int16_t DECODE_TABLE_REF_OFFSET = 0x290;    // one byte per record, 0xFF = none
constexpr int16_t ENCODE_TABLE_REF_OFFSET = 0x2B0;    // one byte per record, 0xFF = none
constexpr int16_t BAND_PARAMETERS_OFFSET = 0x3B0;     // 7 band-dependent bytes
constexpr int16_t BAND_PARAMETERS_SIZE = 7;           // bytes in the band parameters
constexpr int16_t FEATURE_FLAGS_OFFSET = 0x3C0;       // beep tone and battery save bits
constexpr int16_t SQUELCH_LEVEL_OFFSET = 0x3C1;       // 0..9
constexpr int16_t MONI_KEY_FUNCTION_OFFSET = 0x3C2;   // 0..3, 0xFF read as 0
constexpr int16_t TOT_SETTING_OFFSET = 0x3C3;         // 0 off, n = n x 30 s, 0xFF read as 0
constexpr int16_t MODEL_BLOCK_OFFSET = 0x3D0;         // the identification, reversed
constexpr int16_t MODEL_BLOCK_SIZE = 8;               // bytes in the model block
constexpr int16_t MODEL_SUFFIX2_OFFSET = 0x3D0;       // identification byte 7
constexpr int16_t MODEL_SUFFIX1_OFFSET = 0x3D1;       // identification byte 6
constexpr int16_t BAND_BYTE_OFFSET = 0x3D2;           // variant nibble and band code
constexpr int16_t MODEL_CODE_OFFSET = 0x3D3;          // the model ID reversed, e.g. "4051P"
constexpr int16_t MODEL_CODE_LENGTH = 5;              // characters in the model code
constexpr int16_t TUNING_BLOCK_OFFSET = 0x3F0;        // the radio's tuning values
constexpr int16_t TUNING_BLOCK_SIZE = 16;             // bytes in the tuning block

// Offsets inside a channel record.
constexpr int16_t REC_RX_FREQUENCY = 0;    // 4 bytes packed BCD of 10 Hz units, FF FF FF FF = none
constexpr int16_t REC_TX_FREQUENCY = 4;    // the same for transmit
constexpr int16_t REC_DECODE_CODE = 8;     // signal code expected on receive, 0xFFFF = off
constexpr int16_t REC_ENCODE_CODE = 10;    // signal code sent on transmit, 0xFFFF = off
constexpr int16_t REC_CHANNEL_FLAGS = 12;  // FLAG_* bits
constexpr int16_t REC_RX_STEP625 = 13;     // 1 when the Rx frequency is on the 6.25 kHz raster
constexpr int16_t REC_TX_STEP625 = 14;     // the same for Tx

// Bits of the channel flags.
constexpr uint8_t FLAG_BUSY_LOCKOUT_OFF = 0x01;  // 1 = busy channel lockout off ("No ")
constexpr uint8_t FLAG_BEAT_SHIFT_OFF = 0x02;    // 1 = beat shift off ("No ")
constexpr uint8_t FLAG_NARROW = 0x04;            // 1 = narrow channel

// Bits of the feature flags.
constexpr uint8_t FEATURE_BEEP_TONE = 0x01;     // 1 = beep tone "Yes"
constexpr uint8_t FEATURE_BATTERY_SAVE = 0x02;  // 1 = battery save "Enable "

constexpr uint16_t SIGNAL_CODE_OFF = 0xFFFF;  // a signal code that is off

// The 1,024 bytes of the radio's programmable memory.
struct RadioImage {
  uint8_t bytes[IMAGE_SIZE];
};

extern RadioImage transferImage;  // the copy exchanged with the radio, the data files and the memory map
extern RadioImage editImage;      // the copy every editor works on
extern uint8_t narrowMode;        // program-wide Wide/Narrow setting: 1 Narrow, 0 Wide

void loadEditImage();   // copy transferImage into editImage and re-derive narrowMode
void storeEditImage();  // copy editImage into transferImage
void clearImage();      // fill transferImage with 0xFF, then loadEditImage

// The fields of any image.
uint8_t* recordPointer(RadioImage* image, int16_t record);              // first byte of a record
const uint8_t* recordPointer(const RadioImage* image, int16_t record);  // the same, to read
int16_t isRecordEmpty(const RadioImage& image, int16_t record,
                      int16_t side);  // -1 Rx (0) / Tx (1) erased, else 0
uint16_t readSignalCode(const RadioImage& image, int16_t record,
                        int16_t side);  // decode (0) or encode (1) code
void writeSignalCode(RadioImage& image, int16_t record, int16_t side, uint16_t value);
// The Wide/Narrow setting an image was made with: that of its first used channel (current when it
// has none), unless its band fixes the setting (bandNarrowMode).
uint8_t narrowModeOf(const RadioImage& image, uint8_t current);
// The Wide/Narrow setting a band byte fixes: 0 Wide for VHF 3 (0xF2), 1 Narrow for UHF 6 (0xFF),
// -1 for every other band, which leaves it free.
int16_t bandNarrowMode(uint8_t band);
void setNarrowFlags(RadioImage& image, uint8_t value);  // FLAG_NARROW of every used record := value
uint16_t readLe16(const uint8_t* p);                    // a 16-bit little-endian value
void writeLe16(uint8_t* p, uint16_t value);             // store a 16-bit little-endian value

// The same over editImage, for the screens.
uint8_t* editRecord(int16_t record);                    // first byte of a record of editImage
int16_t isRecordEmpty(int16_t record, int16_t side);    // -1 when the Rx (0) or Tx (1) field is empty, else 0
uint16_t readSignalCode(int16_t record, int16_t side);  // decode (0) or encode (1) code
void writeSignalCode(int16_t record, int16_t side, uint16_t value);  // set the decode or encode code
void setNarrowMode(uint8_t value);  // narrowMode := value, and FLAG_NARROW of every used record
