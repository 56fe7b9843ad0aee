// The model check's judgement of an identification reply, and of a generic radio's stored model
// block, as pure functions of the bytes.
#include "radio/model_check.h"

#include <cstring>

static constexpr int16_t MODEL_ID_LENGTH = 5;
static constexpr uint8_t BAND_RV8810_EXCLUDED_1 = 0xF7;  // bands the RV-8810 code may not carry
static constexpr uint8_t BAND_RV8810_EXCLUDED_2 = 0xF8;
static constexpr int16_t STORED_CODE_AT = 3;  // block bytes 3..6: the first four characters of the code

// Model IDs (the stored codes reversed) a read accepts as they stand.
static const char* const READABLE_IDS[] = {"P1504", "P1508", "P1505", "P2508", "P2505"};
static const char RV8810_ID[] = "P2504";
// Stored codes of a radio with the generic identification that may be read.
static const char* const GENERIC_STORED_CODES[] = {"5051", "5052"};
// Model IDs of the edit data that a radio with the generic identification may be written with.
static const char* const GENERIC_WRITABLE_IDS[] = {"P1505", "P2505"};

void expectedIdentification(const RadioImage& image, uint8_t out[IDENTIFICATION_LENGTH]) {
  for (int i = 0; i < IDENTIFICATION_LENGTH; ++i)
    out[i] = image.bytes[MODEL_BLOCK_OFFSET + MODEL_BLOCK_SIZE - 1 - i];
}

static bool idIs(const uint8_t* bytes, const char* id) {
  return std::memcmp(bytes, id, MODEL_ID_LENGTH) == 0;
}

static ModelCheckResult judgeRead(const uint8_t* reply) {
  if (idIs(reply, GENERIC_RADIO_ID)) return MODEL_STORED_DECIDES;
  for (const char* id : READABLE_IDS)
    if (idIs(reply, id)) return MODEL_OK;
  if (idIs(reply, RV8810_ID))
    return (reply[5] == BAND_RV8810_EXCLUDED_1 || reply[5] == BAND_RV8810_EXCLUDED_2) ? WRONG_RADIO_TYPE
                                                                                      : MODEL_OK;
  return WRONG_RADIO_TYPE;
}

static ModelCheckResult judgeWrite(const uint8_t* reply, const uint8_t* expected) {
  bool erased = true;
  for (int i = 0; i < IDENTIFICATION_LENGTH; ++i)
    if (reply[i] != 0xFF) erased = false;
  if (erased) return MODEL_OK;
  bool sameModel = std::memcmp(reply, expected, MODEL_ID_LENGTH) == 0;
  if (!sameModel && idIs(reply, GENERIC_RADIO_ID)) {
    for (const char* id : GENERIC_WRITABLE_IDS)
      if (idIs(expected, id)) sameModel = true;
  }
  return sameModel && reply[5] == expected[5] ? MODEL_OK : MODEL_WRITE_WARNING;
}

static ModelCheckResult judgeTest(const uint8_t* reply, const uint8_t* expected) {
  if (std::memcmp(reply, expected, IDENTIFICATION_LENGTH) == 0) return MODEL_OK;
  if (idIs(reply, GENERIC_RADIO_ID)) return MODEL_OK;
  return DATA_MISMATCH;
}

ModelCheckResult judgeIdentification(int16_t kind, const uint8_t* reply, const uint8_t* expected) {
  switch (kind) {
    case CHECK_READ:
      return judgeRead(reply);
    case CHECK_WRITE:
      return judgeWrite(reply, expected);
    default:
      return judgeTest(reply, expected);
  }
}

int16_t judgeStoredModel(const uint8_t* block) {
  for (const char* code : GENERIC_STORED_CODES)
    if (std::memcmp(block + STORED_CODE_AT, code, 4) == 0) return 0;
  return 1;
}
