// The verbs' texts of an image: info in the words and columns of the edit data print-out, and
// diff naming what differs in those words before the differing bytes in hex.
#include "app/image_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/model_table.h"
#include "core/sha256.h"
#include "sim/demo_radio.h"

// Runs the demo radio's memory through imageInfoText and imageDiffText and checks the returned
// text line by line. Each test takes the image from demoImage and changes copies of it, through
// setModel or by writing single bytes, so the differences to be reported are known beforehand.
// linesOf splits the text and hasLine looks for an exact line, which makes padding and column
// positions part of what is tested. Where a text must not say more than expected, the tests count
// matching rows as well.
static RadioImage demoImage() {
  RadioImage image;
  simBuildDemoMemory(image.bytes);
  return image;
}

// An empty text gives no lines at all, and a final LF adds no empty line after it. Blank lines
// inside the text are kept as empty strings.
static std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The whole line must match, spaces included; where it stands in the text, or whether it occurs
// twice, plays no part.
static bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

TEST(ImageInfo, TheConfigurationInThePrintOutsWordsAndColumns) {
  const RadioImage image = demoImage();
  const std::vector<std::string> lines = linesOf(imageInfoText(image, "RADIO1.DAT"));
  char sha[SHA256_HEX_SIZE];
  // The digest is worked out from the same image instead of being written down, so the expected
  // line follows the demo memory if that changes.
  sha256Hex(image.bytes, RADIO_WRITE_LENGTH, sha);
  for (const std::string& expected : {
           std::string(" File Name        : RADIO1.DAT"),
           std::string("    Model Type                   :    RV-4470"),
           std::string("    Radio Band                   :    VHF 1: 150 - 174 MHz"),
           std::string("    Moni Key                     :    SQ Off Momentary"),
           std::string("    Time Out Timer               :    180"),
           std::string("    Squelch Level                :    9"),
           std::string("    Beep Tone                    :    Yes"),
           std::string("    Battery Save                 :    Enable"),
           std::string("    Wide/Narrow                  :    Wide"),
           std::string("    No   Receive   Transmit    Dec    Enc   Bsy  Shft"),
           std::string("     1   151.62500 151.62500   88.5   88.5  Yes  No"),
           std::string("     3   146.52000 146.52000  D023N  D023N  Yes  No"),
           std::string("    16"),
           std::string("     1   162.10000 162.00000"),
           std::string(" SHA-256 of what a write sends, 0x000..0x3D7: ") + sha,
       }) {
    EXPECT_TRUE(hasLine(lines, expected)) << expected;
  }
  // The empty check comes first because back() on an empty string is undefined. Rows that stop
  // early, such as that of the empty channel 16, must end without padding.
  for (const std::string& line : lines) EXPECT_TRUE(line.empty() || line.back() != ' ') << "[" << line << "]";

  // A two-channel model lists two channels, as the print-out does.
  RadioImage rv4410 = image;
  setModel(rv4410, 0);
  const std::vector<std::string> two = linesOf(imageInfoText(rv4410, "X.DAT"));
  EXPECT_TRUE(hasLine(two, "    Model Type                   :    RV-4410"));
  EXPECT_TRUE(hasLine(two, "     2   154.57000 154.57000                No   No"));
  int channelRows = 0;
  // rfind with position 0 matches only at the start of the line. Channel rows and test frequency
  // rows share this number column, so a listed channel 3 would make the count 2.
  for (const std::string& line : two) channelRows += line.rfind("     3   ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(channelRows, 1);  // test frequency 3 only
}

TEST(ImageDiff, WhatDiffersInWordsThenTheBytesInHex) {
  const RadioImage a = demoImage();
  EXPECT_EQ(imageDiffText(a, a), "");

  RadioImage b = a;
  setModel(b, 3);                                  // RV-4460Z
  b.bytes[MONI_KEY_FUNCTION_OFFSET] = 1;           // Monitor Momentary
  b.bytes[SQUELCH_LEVEL_OFFSET] = 4;               // squelch 4
  // Records are 16 bytes from 0x010, so channel 2 starts at 0x020. Only its four receive bytes
  // become FF; the transmit bytes stay, yet the whole channel must read as (empty).
  std::memset(b.bytes + 0x010 + 16 * 1, 0xFF, 4);  // channel 2 without a receive frequency
  // Record 17 is test frequency 2, after 16 channels and test frequency 1, so this is byte 0x121.
  // Frequencies are packed decimal with the lowest digits first: byte 1 holds the second and third
  // decimals, and 51 there turns 150.10000 into 150.15100.
  b.bytes[0x010 + 16 * 17 + 1] = 0x51;             // test frequency 2: 150.10000 -> 150.15100
  // Flipping the lowest bit turns FF into FE; in the B row of the hex part, equal bytes appear as
  // dots.
  b.bytes[0x220] ^= 0x01;                          // a byte no text shows
  const std::vector<std::string> lines = linesOf(imageDiffText(a, b));
  for (const std::string& expected : {
           std::string("Model Type        A: RV-4470    VHF 1: 150 - 174 MHz"),
           std::string("                  B: RV-4460Z    VHF 1: 150 - 174 MHz"),
           std::string("Moni Key          A: SQ Off Momentary"),
           std::string("                  B: Monitor Momentary"),
           std::string("Squelch Level     A: 9"),
           std::string("                  B: 4"),
           std::string("Channel 2         A: 154.57000 154.57000                No   No"),
           std::string("                  B: (empty)"),
           std::string("Test frequency 2  A: 150.10000 150.00000"),
           std::string("                  B: 150.15100 150.00000"),
           std::string("  220  A FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"),
           std::string("       B FE .. .. .. .. .. .. .. .. .. .. .. .. .. .. .."),
       }) {
    EXPECT_TRUE(hasLine(lines, expected)) << expected << "\n" << imageDiffText(a, b);
  }
  int entries = 0;
  // Labels are padded to 18 columns, so "A: " at position 18 marks one named difference. Hex rows
  // have no colon after the A and are not counted.
  for (const std::string& line : lines) entries += line.find("A: ") == 18 ? 1 : 0;
  EXPECT_EQ(entries, 5);  // nothing else is named: the other channels and options are the same
}

// The row text has no width: info names the channels whose width is not the radio's Wide/Narrow
// setting, and diff a channel whose width changed.
TEST(ImageText, AChannelWidthOtherThanTheRadiosSettingIsNamed) {
  const RadioImage a = demoImage();
  for (const std::string& line : linesOf(imageInfoText(a, "A.DAT")))
    EXPECT_EQ(line.find("Wide/Narrow setting"), std::string::npos) << line;

  RadioImage b = a;
  // Or-ing the flag in leaves the other bits of the byte alone, so the width is all that changes.
  b.bytes[0x010 + 16 * 2 + REC_CHANNEL_FLAGS] |= FLAG_NARROW;  // channel 3
  EXPECT_TRUE(hasLine(linesOf(imageInfoText(b, "B.DAT")),
                      "    Channel 3 is Narrow; the radio's Wide/Narrow setting is Wide"));
  RadioImage c = b;
  c.bytes[0x010 + 16 * 3 + REC_CHANNEL_FLAGS] |= FLAG_NARROW;  // channel 4
  // The flag is set here too, but channel 5 must stay out of the list expected below.
  c.bytes[0x010 + 16 * 4 + REC_CHANNEL_FLAGS] |= FLAG_NARROW;  // channel 5, empty: no width
  EXPECT_TRUE(hasLine(linesOf(imageInfoText(c, "C.DAT")),
                      "    Channels 3, 4 are Narrow; the radio's Wide/Narrow setting is Wide"));

  const std::vector<std::string> lines = linesOf(imageDiffText(a, b));
  EXPECT_TRUE(hasLine(lines, "Channel 3 width   A: Wide")) << imageDiffText(a, b);
  EXPECT_TRUE(hasLine(lines, "                  B: Narrow"));
  int entries = 0;
  for (const std::string& line : lines) entries += line.find("A: ") == 18 ? 1 : 0;
  // The frequency row of channel 3 reads the same in both images, so only its width entry may
  // appear.
  EXPECT_EQ(entries, 1);
}
