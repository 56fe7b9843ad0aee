// The model check's judgement as pure functions: the verdicts a reply gets before anyone is asked
// (the menu command's question and message, the verbs' refusal and --force come after).
#include "radio/model_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Lays out an eight-byte identification reply: ID, band, suffix and a closing zero. id5 needs at
// least five characters, because memcpy takes exactly five and leaves out the terminator.
static void reply(const char* id5, uint8_t band, uint8_t suffix1, uint8_t out[8]) {
  std::memcpy(out, id5, 5);
  out[5] = band;
  out[6] = suffix1;
  out[7] = 0;
}

TEST(ModelJudgement, EachKindGivesItsVerdictWithoutAsking) {
  struct Case {
    const char* name;
    int16_t kind;
    const char* radioId;
    uint8_t radioBand;
    uint8_t radioSuffix;
    const char* expectedId;
    uint8_t expectedBand;
    int16_t verdict;
  };
  // The IDs are model codes spelled backwards, so P1508 is 8051P. P2607 does not pass every write:
  // against P2505 on F4 it gives MODEL_OK, but against P1508 on F0 it gives MODEL_WRITE_WARNING,
  // although the bands agree in both rows.
  const std::vector<Case> cases = {
      {"read a readable model", CHECK_READ, "P1508", 0xF0, 0, "P1504", 0x20, MODEL_OK},
      {"read 4052P on band F8", CHECK_READ, "P2504", 0xF8, 0, "P2504", 0xF8, WRONG_RADIO_TYPE},
      {"read an unknown ID", CHECK_READ, "P9999", 0x20, 0, "P9999", 0x20, WRONG_RADIO_TYPE},
      {"read the generic ID", CHECK_READ, "P2607", 0xF4, 0, "P1504", 0x20, MODEL_STORED_DECIDES},
      {"write the same model and band", CHECK_WRITE, "P1508", 0xF0, 0, "P1508", 0xF0, MODEL_OK},
      {"write another band", CHECK_WRITE, "P1508", 0xF1, 0, "P1508", 0xF0, MODEL_WRITE_WARNING},
      {"write another model", CHECK_WRITE, "P2508", 0xF0, 0, "P1508", 0xF0, MODEL_WRITE_WARNING},
      {"write generic, 5052P data", CHECK_WRITE, "P2607", 0xF4, 0, "P2505", 0xF4, MODEL_OK},
      {"write generic, 8051P data", CHECK_WRITE, "P2607", 0xF0, 0, "P1508", 0xF0, MODEL_WRITE_WARNING},
      {"test another suffix", CHECK_TEST, "P1504", 0x20, 0x41, "P1504", 0x20, DATA_MISMATCH},
      {"test generic", CHECK_TEST, "P2607", 0x20, 0, "P1504", 0x20, MODEL_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t got[8], expected[8];
    reply(c.radioId, c.radioBand, c.radioSuffix, got);
    // The expected suffix is 0 in every row, so in the suffix row 0x41 is the only differing byte
    // and alone causes DATA_MISMATCH.
    reply(c.expectedId, c.expectedBand, 0, expected);
    EXPECT_EQ(judgeIdentification(c.kind, got, expected), c.verdict);
  }
  uint8_t erased[8], expected[8];
  // Eight 0xFF bytes equal no model's reply, yet a write must go ahead without a warning.
  std::memset(erased, 0xFF, sizeof erased);
  reply("P1508", 0xF0, 0, expected);
  EXPECT_EQ(judgeIdentification(CHECK_WRITE, erased, expected), MODEL_OK);
}

TEST(ModelJudgement, TheExpectedReplyIsTheModelBlockBackwardsAndTheStoredCodeDecidesAGenericRadio) {
  RadioImage image;
  // The block below holds no 0xFF, so a byte taken from outside it would show in the comparison.
  std::memset(image.bytes, 0xFF, sizeof image.bytes);
  const uint8_t block[8] = {0x00, 0x41, 0xF4, '5', '0', '5', '2', 'P'};  // 0x3D0..0x3D7
  std::memcpy(image.bytes + MODEL_BLOCK_OFFSET, block, 8);
  uint8_t expected[8];
  expectedIdentification(image, expected);
  const uint8_t backwards[8] = {'P', '2', '5', '0', '5', 0xF4, 0x41, 0x00};
  EXPECT_EQ(std::memcmp(expected, backwards, 8), 0);

  // judgeStoredModel takes the block in stored order, not the reversed reply.
  EXPECT_EQ(judgeStoredModel(block), 0);
  const uint8_t rv4460z[8] = {0, 0, 0xF0, '5', '0', '5', '1', 'P'};
  EXPECT_EQ(judgeStoredModel(rv4460z), 0);
  const uint8_t rv8810[8] = {0, 0, 0x24, '4', '0', '5', '2', 'P'};
  EXPECT_EQ(judgeStoredModel(rv8810), 1);
}
