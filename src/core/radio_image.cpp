// The radio image's two copies, the copies between them, and the record fields of an image.
#include "core/radio_image.h"

#include <cstring>

// Keeps two full copies of the radio memory and moves data between them 1,024 bytes at a time, so
// loadEditImage overwrites edits that storeEditImage has not yet copied back. Record access goes
// through recordPointer, and the overloads without an image forward to editImage. narrowMode lives
// outside both images and is derived again on each load.
RadioImage transferImage;
RadioImage editImage;
uint8_t narrowMode = 0;

static constexpr uint8_t BAND_VHF3 = 0xF2;  // always Wide
static constexpr uint8_t BAND_UHF6 = 0xFF;  // always Narrow

uint8_t narrowModeOf(const RadioImage& image, uint8_t current) {
  uint8_t narrow = current;
  // The first channel with an Rx frequency decides; test records are not consulted, and with no
  // used channel current stands.
  for (int16_t record = 0; record < CHANNEL_COUNT; record++) {
    if (isRecordEmpty(image, record, 0) == 0) {
      narrow = (recordPointer(&image, record)[REC_CHANNEL_FLAGS] & FLAG_NARROW) ? 1 : 0;
      break;
    }
  }
  const int16_t fixed = bandNarrowMode(image.bytes[BAND_BYTE_OFFSET]);
  return fixed < 0 ? narrow : static_cast<uint8_t>(fixed);
}

int16_t bandNarrowMode(uint8_t band) {
  if (band == BAND_VHF3) return 0;
  if (band == BAND_UHF6) return 1;
  return -1;
}

void loadEditImage() {
  std::memcpy(editImage.bytes, transferImage.bytes, IMAGE_SIZE);
  // Must follow the copy, because it reads the new channels and band byte.
  narrowMode = narrowModeOf(editImage, narrowMode);
}

void storeEditImage() {
  std::memcpy(transferImage.bytes, editImage.bytes, IMAGE_SIZE);
}

void clearImage() {
  std::memset(transferImage.bytes, 0xFF, IMAGE_SIZE);
  // The erased band byte 0xFF equals BAND_UHF6, so narrowMode becomes 1 here; initNewData assigns
  // it again afterwards.
  loadEditImage();
}

int16_t isRecordEmpty(const RadioImage& image, int16_t record, int16_t side) {
  const uint8_t* field = recordPointer(&image, record) + (side == 0 ? REC_RX_FREQUENCY : REC_TX_FREQUENCY);
  for (int16_t i = 0; i < 4; i++) {
    // A single byte other than 0xFF makes the side count as used.
    if (field[i] != 0xFF) return 0;
  }
  return -1;
}

int16_t isRecordEmpty(int16_t record, int16_t side) {
  return isRecordEmpty(editImage, record, side);
}

void setNarrowFlags(RadioImage& image, uint8_t value) {
  for (int16_t record = 0; record < RECORD_COUNT; record++) {
    // Clearing the bit in an erased record would turn its flags from 0xFF into 0xFB.
    if (isRecordEmpty(image, record, 0) != 0) continue;
    uint8_t* flags = recordPointer(&image, record) + REC_CHANNEL_FLAGS;
    *flags = value ? (*flags | FLAG_NARROW) : (*flags & ~FLAG_NARROW);
  }
}

void setNarrowMode(uint8_t value) {
  narrowMode = value;
  setNarrowFlags(editImage, value);
}

uint8_t* recordPointer(RadioImage* image, int16_t record) {
  // No range check: record must be 0..31. Record 16, test frequency 1, starts at 0x010 + 16 * 16 =
  // 0x110.
  return image->bytes + CHANNEL_RECORDS_OFFSET + CHANNEL_RECORD_SIZE * record;
}

const uint8_t* recordPointer(const RadioImage* image, int16_t record) {
  return image->bytes + CHANNEL_RECORDS_OFFSET + CHANNEL_RECORD_SIZE * record;
}

uint8_t* editRecord(int16_t record) {
  return recordPointer(&editImage, record);
}

uint16_t readLe16(const uint8_t* p) {
  // Low byte first: 0x34, 0x12 gives 0x1234.
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void writeLe16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value & 0xFF);
  p[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t readSignalCode(const RadioImage& image, int16_t record, int16_t side) {
  return readLe16(recordPointer(&image, record) + (side == 0 ? REC_DECODE_CODE : REC_ENCODE_CODE));
}

void writeSignalCode(RadioImage& image, int16_t record, int16_t side, uint16_t value) {
  writeLe16(recordPointer(&image, record) + (side == 0 ? REC_DECODE_CODE : REC_ENCODE_CODE), value);
}

uint16_t readSignalCode(int16_t record, int16_t side) {
  return readSignalCode(editImage, record, side);
}

void writeSignalCode(int16_t record, int16_t side, uint16_t value) {
  writeSignalCode(editImage, record, side, value);
}
