#include "platform/input_decoder.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "input_events.h"
#include "platform/pc_clock.h"
#include "platform/terminal_input.h"

namespace {

std::vector<InputEvent> captured;
void capture(const InputEvent& event) {
  captured.push_back(event);
}

struct DecoderFixture : ::testing::Test {
  InputDecoder decoder;
  void SetUp() override {
    captured.clear();
    initInputDecoder(&decoder, capture);
  }
  // Feed bytes as one read (or one read per byte) at time now; the events they gave.
  std::string feed(const std::string& bytes, uint64_t now = 1000, bool byteByByte = false) {
    captured.clear();
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (byteByByte) {
      for (size_t i = 0; i < bytes.size(); ++i) decodeInputBytes(&decoder, data + i, 1, now);
    } else {
      decodeInputBytes(&decoder, data, bytes.size(), now);
    }
    return describeInputEvents(captured);
  }
};

struct Case {
  std::string bytes;
  const char* events;
};

// Each sequence is decoded from a fresh decoder, once in one read and once a byte per read.
void expectTable(const Case* cases, size_t count, bool linuxConsole = false) {
  for (size_t i = 0; i < count; ++i) {
    for (bool byteByByte : {false, true}) {
      InputDecoder decoder;
      initInputDecoder(&decoder, capture);
      decoder.linuxConsole = linuxConsole;
      captured.clear();
      std::string bytes = cases[i].bytes;
      const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
      if (byteByByte) {
        for (size_t b = 0; b < bytes.size(); ++b) decodeInputBytes(&decoder, data + b, 1, 1000);
      } else {
        decodeInputBytes(&decoder, data, bytes.size(), 1000);
      }
      EXPECT_EQ(describeInputEvents(captured), cases[i].events)
          << "sequence #" << i << (byteByByte ? " (a byte per read)" : "") << ": "
          << ::testing::PrintToString(bytes);
    }
  }
}

}  // namespace

TEST(InputDecoder, LegacySequencesBecomeModifierPressKeyAndRelease) {
  static const Case cases[] = {
      {"\x1b[1;2R", "+S 5600 -S"},   // Shift+F3
      {"\x1b[21;5~", "+C 6700 -C"},  // Ctrl+F10
      {"\x1b[18;3~", "+A 6E00 -A"},  // Alt+F7
      {"\x1b[Z", "+S 0F00 -S"},      // Shift+Tab
      {"\x1bx", "+A 2D00 -A"},       // Alt+x
      {"\x1bY", "+A 1500 -A"},       // Alt+Shift+y: the letter's scan code
      {"\x1b"
       "1",
       "+A 7800 -A"},                        // Alt+1
      {"\x1b\r", "+A 1C00 -A"},              // Alt+Enter
      {"\x1b\x7f", "+A 0E00 -A"},            // Alt+Backspace
      {"\x01", "+C 1E01 -C"},                // Ctrl+A
      {"\x12", "+C 1312 -C"},                // Ctrl+R
      {"\x1a", "+C 2C1A -C"},                // Ctrl+Z
      {std::string(1, '\0'), "+C 3920 -C"},  // Ctrl+Space
      {"\x1b[1;5A", "+C 8D00 -C"},           // Ctrl+Up
      {"\x1b[1;2B", "+S 5000 -S"},           // Shift+Down
      {"\x1b[3;3~", "+A A300 -A"},           // Alt+Del
      {"\x1b[1;6P", "+S +C 5E00 -C -S"},     // Ctrl+Shift+F1: Ctrl wins
      {"\x1bO5P", "+C 5E00 -C"},             // Ctrl+F1 as older terminals send it
      {"\x1b[25~", "+S 5600 -S"},            // F13, what rxvt sends for Shift+F3
      {"\x1b[34~", "+S 5D00 -S"},            // Shift+F10 the same way
  };
  expectTable(cases, sizeof cases / sizeof cases[0]);
}

TEST(InputDecoder, LegacyKeysGiveTheUsPcScanCodes) {
  static const Case cases[] = {
      {"\x1b[[A", "3B00"},   {"\x1b[[B", "3C00"},
      {"\x1b[[C", "3D00"},   {"\x1b[[D", "3E00"},
      {"\x1b[[E", "3F00"},   {"\x1bOP", "3B00"},
      {"\x1bOQ", "3C00"},    {"\x1bOR", "3D00"},
      {"\x1bOS", "3E00"},    {"\x1b[P", "3B00"},
      {"\x1b[R", "3D00"},    {"\x1b[15~", "3F00"},
      {"\x1b[17~", "4000"},  {"\x1b[18~", "4100"},
      {"\x1b[19~", "4200"},  {"\x1b[20~", "4300"},
      {"\x1b[21~", "4400"},  {"\x1b[23~", "8500"},
      {"\x1b[11~", "3B00"},  {"\x1b[13~", "3D00"},
      {"\x1b[H", "4700"},    {"\x1b[1~", "4700"},
      {"\x1b[7~", "4700"},   {"\x1bOH", "4700"},
      {"\x1b[F", "4F00"},    {"\x1b[4~", "4F00"},
      {"\x1b[8~", "4F00"},   {"\x1bOF", "4F00"},
      {"\x1b[2~", "5200"},   {"\x1b[3~", "5300"},
      {"\x1b[5~", "4900"},   {"\x1b[6~", "5100"},
      {"\x1b[A", "4800"},    {"\x1b[B", "5000"},
      {"\x1b[C", "4D00"},    {"\x1b[D", "4B00"},
      {"\x1bOA", "4800"},    {"\x1bOB", "5000"},
      {"\x1bOC", "4D00"},    {"\x1bOD", "4B00"},
      {"\x1b[E", "4C00"},    {"\x1b[G", "4C00"},
      {"\r", "1C0D"},        {"\n", "1C0D"},
      {"\t", "0F09"},        {"\x7f", "0E08"},
      {"\x08", "0E08"},      {" ", "3920"},
      {"a", "1E61"},         {"A", "1E41"},
      {"y", "1579"},         {"z", "2C7A"},
      {"5", "0635"},         {"0", "0B30"},
      {".", "342E"},         {"-", "0C2D"},
      {"!", "0221"},         {"\\", "2B5C"},
      {"~", "297E"},         {"\xc3\xa9", "0082"},  // é as UTF-8 becomes code page 437 82h
      {"\xc3\x9f", "00E1"},                         // ß
      {"\xe2\x82\xac", ""},                         // € has no code page 437 character
      {"\x1b[24~", "+A -A"},                        // F12 is a lone Alt
      {"\x1b[29~", "+A -A"},                        // and so is the Menu key
  };
  expectTable(cases, sizeof cases / sizeof cases[0]);
}

TEST(InputDecoder, KittyModifierKeysAreKnownByCodeAndEventTypeNotByTheirBits) {
  static const Case cases[] = {
      // Older kittys report the state before the event, newer ones the state after.
      {"\x1b[57441u\x1b[57441;2:3u", "+S -S"},
      {"\x1b[57441;2u\x1b[57441;1:3u", "+S -S"},
      {"\x1b[57447;1:1u\x1b[57447;2:3u", "+R -R"},
      {"\x1b[57442u\x1b[57442;5:2u\x1b[57442;5:3u", "+C -C"},  // a repeat changes nothing
      {"\x1b[57443u\x1b[57443;3:3u", "+A -A"},
      {"\x1b[57449;3u\x1b[57449;1:3u", "+A -A"},  // right Alt
      {"\x1b[57446u\x1b[57446;33:3u", "+A -A"},   // a Meta key counts as Alt
      {"\x1b[57444u\x1b[57444;9:3u", ""},         // Super has no PC counterpart
      // Both Ctrl keys down: the flag goes only when the second is released.
      {"\x1b[57442u\x1b[57448;5u\x1b[57442;5:3u\x1b[57448;5:3u", "+C -C"},
      {"\x1b[57442;5:3u", ""},  // a release never pressed
      // Whole key strokes as kitty sends them.
      {"\x1b[57442u\x1b[21;5~\x1b[57442;5:3u", "+C 6700 -C"},
      {"\x1b[57443u\x1b[18;3~\x1b[57443;3:3u", "+A 6E00 -A"},
      {"\x1b[57441u\x1b[1;2R\x1b[57441;2:3u", "+S 5600 -S"},     // older kitty: F3 as R
      {"\x1b[57441;2u\x1b[13;2~\x1b[57441;1:3u", "+S 5600 -S"},  // newer kitty: F3 as 13~
      {"\x1b[57441;2u\x1b[97;2;65u\x1b[57441;1:3u", "+S 1E41 -S"},
  };
  expectTable(cases, sizeof cases / sizeof cases[0]);
}

TEST(InputDecoder, KittyKeys) {
  static const Case cases[] = {
      {"\x1b[97u", "1E61"},
      {"\x1b[97;1:2u", "1E61"},  // a repeat is a key stroke again
      {"\x1b[97;1:3u", ""},      // a release is none
      {"\x1b[21;1:3~", ""},
      {"\x1b[1;1:3A", ""},
      {"\x1b[21;65~", "4400"},     // Caps Lock masked off
      {"\x1b[21;129~", "4400"},    // Num Lock masked off
      {"\x1b[97;65u", "1E41"},     // Caps Lock without text: the capital letter
      {"\x1b[121;;121u", "1579"},  // letters by the letter typed, whatever the layout
      {"\x1b[122;1;122u", "2C7A"},
      {"\x1b[246;;246u", "0094"},       // ö: code page 437 94h
      {"\x1b[51;2;35u", "+S 0423 -S"},  // Shift+3 with the layout's text '#'
      {"\x1b[49;2u", "+S 0221 -S"},     // Shift+1 without text: the US '!'
      {"\x1b[97;5u", "+C 1E01 -C"},     // Ctrl+a
      {"\x1b[120;3u", "+A 2D00 -A"},    // Alt+x
      {"\x1b[27u", "011B"},
      {"\x1b[13u", "1C0D"},
      {"\x1b[9u", "0F09"},
      {"\x1b[9;2u", "+S 0F00 -S"},
      {"\x1b[127u", "0E08"},
      {"\x1b[32u", "3920"},
      {"\x1b[57363u", "+A -A"},     // Menu: a lone Alt
      {"\x1b[24;1:1~", "+A -A"},    // F12
      {"\x1b[57399;129u", "5230"},  // keypad with Num Lock on: digits with the keypad scan codes
      {"\x1b[57400;129u", "4F31"},
      {"\x1b[57404;129u", "4C35"},
      {"\x1b[57406;129u", "4737"},
      {"\x1b[57408;129u", "4939"},
      {"\x1b[57409;129u", "532E"},
      {"\x1b[57401;129;50u", "5032"},
      {"\x1b[57399u", "5200"},  // with Num Lock off the navigation keys
      {"\x1b[57409u", "5300"},
      {"\x1b[57417u", "4B00"},
      {"\x1b[57426u", "5300"},
      {"\x1b[57427u", "4C00"},
      {"\x1b[57414u", "1C0D"},         // keypad Enter
      {"\x1b[57413u", "4E2B"},         // keypad +
      {"\x1b[57358u\x1b[57360u", ""},  // Caps Lock and Num Lock keys themselves
      {"\x1b[57376u", ""},             // F13
  };
  expectTable(cases, sizeof cases / sizeof cases[0]);
}

TEST(InputDecoder, LinuxConsoleUsesThePolledShiftState) {
  static const Case cases[] = {
      {"\x1b[25~", "+S 5600 -S"},  // Shift+F3 seen without the polled Shift
      {"\x1b[[C", "3D00"},
      {"\x1b[23~", "8500"},
      {"\x1b[29~", "+S 5900 -S"},  // Shift+F6 on the console, not the Menu key
  };
  expectTable(cases, sizeof cases / sizeof cases[0], true);
}

TEST_F(DecoderFixture, PolledModifiersChangeTheKeysAndAreNotSentTwice) {
  decoder.linuxConsole = true;
  captured.clear();
  decoderSetModifiers(&decoder, SHIFT_LEFT);
  EXPECT_EQ(describeInputEvents(captured), "+S");
  EXPECT_EQ(feed("\x1b[25~"), "5600");  // Shift+F3
  EXPECT_EQ(feed("\x1b[23~"), "5400");  // Shift+F1 comes as F11
  EXPECT_EQ(feed("\x1b[24~"), "5500");  // Shift+F2 as F12, not a lone Alt
  captured.clear();
  decoderSetModifiers(&decoder, SHIFT_CTRL);
  EXPECT_EQ(describeInputEvents(captured), "+C -S");
  EXPECT_EQ(feed("\x1b[21~"), "6700");  // Ctrl+F10: the console sends plain F10
  EXPECT_EQ(feed("\x01"), "1E01");      // Ctrl+A, Ctrl already down
  captured.clear();
  decoderSetModifiers(&decoder, 0);
  EXPECT_EQ(describeInputEvents(captured), "-C");
}

TEST_F(DecoderFixture, StartUpAnswersAreRecordedNotTyped) {
  EXPECT_EQ(feed("\x1b[?31u"), "");
  EXPECT_TRUE(decoder.sawKittyFlagsReply);
  EXPECT_EQ(decoder.kittyFlags, 31);
  EXPECT_FALSE(decoder.sawDeviceAttributes);
  EXPECT_EQ(feed("\x1b[?62;22c"), "");
  EXPECT_TRUE(decoder.sawDeviceAttributes);
}

TEST_F(DecoderFixture, UnknownAndOverlongSequencesAreSwallowedWhole) {
  EXPECT_EQ(feed("\x1b[?1049h"
                 "a"),
            "1E61");
  EXPECT_EQ(feed("\x1b[200~"
                 "b"),
            "3062");
  EXPECT_EQ(feed("\x1b[>1;10;0c"
                 "c"),
            "2E63");
  EXPECT_EQ(feed("\x1b[99~\x1b[1 q"
                 "d"),
            "2064");
  EXPECT_EQ(feed("\x1b[" + std::string(300, '1') + "A" + "e"), "1265");  // no Up from the over-long one
  EXPECT_EQ(feed("\x1b[1;5\x1b[A"), "4800");                             // a sequence cut off by the next one
  EXPECT_EQ(feed("\xff\x80\xc3"
                 "f"),
            "2166");  // bytes that are no UTF-8
  EXPECT_FALSE(decoder.sawKittyFlagsReply);
}

TEST_F(DecoderFixture, LoneEscIsDecidedAtItsDeadline) {
  EXPECT_EQ(feed("\x1b", 1000), "");
  EXPECT_EQ(inputDecoderDeadline(&decoder), 1000 + LONE_ESC_MILLIS);
  captured.clear();
  decodeInputTimeout(&decoder, 1000 + LONE_ESC_MILLIS - 1);
  EXPECT_EQ(describeInputEvents(captured), "");
  decodeInputTimeout(&decoder, 1000 + LONE_ESC_MILLIS);
  EXPECT_EQ(describeInputEvents(captured), "011B");
  EXPECT_EQ(inputDecoderDeadline(&decoder), 0u);

  // The rest of a sequence within the time joins it; after it, the Esc stands alone.
  EXPECT_EQ(feed("\x1b", 2000), "");
  EXPECT_EQ(feed("[A", 2050), "4800");
  EXPECT_EQ(feed("\x1b", 3000), "");
  EXPECT_EQ(feed("x", 3000 + LONE_ESC_MILLIS), "011B 2D78");

  // Esc Esc: the first is a key at once, the second waits for its own deadline.
  EXPECT_EQ(feed("\x1b\x1b", 4000), "011B");
  captured.clear();
  decodeInputTimeout(&decoder, 4000 + LONE_ESC_MILLIS);
  EXPECT_EQ(describeInputEvents(captured), "011B");

  // A sequence begun and never finished is dropped at the deadline; Esc [ alone is Alt+[.
  EXPECT_EQ(feed("\x1b[1;", 5000), "");
  captured.clear();
  decodeInputTimeout(&decoder, 5000 + LONE_ESC_MILLIS);
  EXPECT_EQ(describeInputEvents(captured), "");
  EXPECT_EQ(feed("\x1b[", 6000), "");
  captured.clear();
  decodeInputTimeout(&decoder, 6000 + LONE_ESC_MILLIS);
  EXPECT_EQ(describeInputEvents(captured), "+A 1A00 -A");
}

TEST_F(DecoderFixture, SequencesSplitAcrossReadsAtAnyPoint) {
  const std::string stream =
      "\x1b[57441;2u\x1b[1;2R\x1b[57441;1:3u"
      "a\xc3\xa9"
      "\x1b[18;3~\x1b[?31u"
      "\x1b[57399;129u\x1b[24~";
  const std::string whole = feed(stream);
  EXPECT_EQ(whole, "+S 5600 -S 1E61 0082 +A 6E00 -A 5230 +A -A");
  for (size_t cut = 1; cut < stream.size(); ++cut) {
    initInputDecoder(&decoder, capture);
    std::string first = feed(stream.substr(0, cut), 1000);
    std::string second = feed(stream.substr(cut), 1010);
    std::string joined = first.empty() ? second : second.empty() ? first : first + " " + second;
    EXPECT_EQ(joined, whole) << "cut after byte " << cut;
  }
}

TEST_F(DecoderFixture, RandomBurstsAreHarmless) {
  // Whatever arrives, releases only follow presses of the same modifier, presses are not
  // repeated, and the decoder is in order again afterwards.
  std::mt19937 random(71);
  const char alphabet[] = "\x1b[O;:?u~0123456789ABCDPQRSZaz\x7f\x01\r\xc3\xa9\xe2\x82";
  for (int round = 0; round < 300; ++round) {
    std::string burst;
    int length = static_cast<int>(random() % 200);
    for (int i = 0; i < length; ++i) {
      burst.push_back(random() % 4 == 0 ? static_cast<char>(random() % 256)
                                        : alphabet[random() % (sizeof alphabet - 1)]);
    }
    uint64_t now = 1000 + static_cast<uint64_t>(round) * 1000;
    captured.clear();
    decodeInputBytes(&decoder, reinterpret_cast<const uint8_t*>(burst.data()), burst.size(), now);
    decodeInputTimeout(&decoder, now + LONE_ESC_MILLIS);
    uint8_t held = 0;
    for (const InputEvent& e : captured) {
      if (e.type == EVENT_MOD_DOWN) {
        ASSERT_FALSE(held & e.modifier) << ::testing::PrintToString(burst);
        held |= e.modifier;
      } else if (e.type == EVENT_MOD_UP) {
        ASSERT_TRUE(held & e.modifier) << ::testing::PrintToString(burst);
        held &= static_cast<uint8_t>(~e.modifier);
      } else {
        ASSERT_EQ(e.type, EVENT_KEY);
      }
    }
    decoderSetModifiers(&decoder, 0);
    decoder.kittyKeysDown = 0;
    EXPECT_EQ(inputDecoderDeadline(&decoder), 0u);
    EXPECT_EQ(feed("q", now + 500), "1071");
  }
}

namespace {

// The terminal's side of a pseudo-terminal stands in for the terminal.

struct PseudoTerminal : ::testing::Test {
  int terminal = -1;  // what the terminal writes arrives at program
  int program = -1;
  void SetUp() override {
    ASSERT_EQ(openpty(&terminal, &program, nullptr, nullptr, nullptr), 0);
    termios mode;
    tcgetattr(program, &mode);
    cfmakeraw(&mode);
    tcsetattr(program, TCSANOW, &mode);
    clearInputTimeline();
  }
  void TearDown() override {
    close(terminal);
    close(program);
  }
  void terminalSends(const std::string& bytes) {
    ASSERT_EQ(write(terminal, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Pump until done() (the pseudo-terminal passes the bytes on a little later).
  template <typename Done>
  void pumpUntil(Done done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      pollfd p{program, POLLIN, 0};
      poll(&p, 1, 10);
      terminalInputPump();
    }
  }
};

}  // namespace

// The query is sent and not waited for; the pump reads the answer with the keys and ends the wait
// at the device attributes, or at the time limit for a terminal that never answers.
TEST_F(PseudoTerminal, TheQueryTellsAKittyTerminalFromAnyOtherWithoutWaiting) {
  useVirtualClock(1000, DosDateTime{2026, 12, 22, 10, 0, 0});
  terminalInputStart(program, false);
  ASSERT_TRUE(startKittyKeyboardQuery(program, 300));
  EXPECT_TRUE(kittyKeyboardQueryPending());
  EXPECT_EQ(terminalInputDeadline(), 1300u);
  terminalSends("\x1b[?0u\x1b[?62;22c");
  pumpUntil([] { return !kittyKeyboardQueryPending(); });
  EXPECT_FALSE(kittyKeyboardQueryPending());
  EXPECT_TRUE(kittyKeyboardActive);

  ASSERT_TRUE(startKittyKeyboardQuery(program, 300));
  terminalSends("x\x1b[?1;2c");  // a key typed meanwhile is kept
  pumpUntil([] { return !kittyKeyboardQueryPending(); });
  EXPECT_FALSE(kittyKeyboardActive);
  EXPECT_EQ(pendingInputEvents(), 1);

  ASSERT_TRUE(startKittyKeyboardQuery(program, 300));  // a terminal that never answers
  terminalInputPump();
  EXPECT_TRUE(kittyKeyboardQueryPending());
  advanceVirtualClock(299);
  terminalInputPump();
  EXPECT_TRUE(kittyKeyboardQueryPending());
  advanceVirtualClock(1);
  terminalInputPump();
  EXPECT_FALSE(kittyKeyboardQueryPending());
  EXPECT_FALSE(kittyKeyboardActive);
  EXPECT_EQ(terminalInputDeadline(), 0u);
  EXPECT_FALSE(isLinuxConsole(program));
}

TEST_F(PseudoTerminal, PumpDecodesWhatArrivedAndDecidesALoneEscAtItsDeadline) {
  useVirtualClock(1000, DosDateTime{2026, 12, 22, 10, 0, 0});
  terminalInputStart(program, false);
  terminalSends("\x1b[18;3~");
  pumpUntil([] { return pendingInputEvents() == 3; });
  EXPECT_EQ(biosShiftFlags(), SHIFT_ALT);
  EXPECT_EQ(biosReadKey(), 0x6E00);
  EXPECT_EQ(biosShiftFlags(), 0);

  terminalSends("\x1b");
  pumpUntil([] { return terminalInputDeadline() != 0; });
  EXPECT_EQ(pendingInputEvents(), 0);
  EXPECT_EQ(terminalInputDeadline(), 1000 + LONE_ESC_MILLIS);
  advanceVirtualClock(LONE_ESC_MILLIS);
  terminalInputPump();
  EXPECT_EQ(terminalInputDeadline(), 0u);
  EXPECT_EQ(biosReadKey(), 0x011B);
}
