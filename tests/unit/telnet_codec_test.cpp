// The Telnet client's byte level, byte for byte: data with 0xFF doubled and undoubled, the server's
// commands, negotiations and subnegotiations stripped from the data (also when split across
// reads), the answers a client owes, and the COM port commands as they go on the wire.
#include "platform/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

namespace {
// What the decoder made of a byte stream: the data bytes, and every other item as text.
struct Decoded {
  Bytes data;
  std::vector<std::string> items;
};
}  // namespace

static void decodeInto(TelnetDecoder* decoder, const Bytes& in, Decoded* out) {
  for (uint8_t b : in) {
    TelnetItem item;
    char text[TELNET_TEXT_SIZE];
    switch (telnetDecodeByte(decoder, b, &item)) {
      case TELNET_ITEM_DATA:
        out->data.push_back(item.byte);
        break;
      case TELNET_ITEM_NEGOTIATION:
        telnetDescribeNegotiation(item.byte, item.option, text, sizeof text);
        out->items.push_back(text);
        break;
      case TELNET_ITEM_SUBNEGOTIATION:
        telnetDescribeSubnegotiation(item.sub, item.subLength, text, sizeof text);
        out->items.push_back(text);
        break;
      case TELNET_ITEM_COMMAND:
        telnetDescribeCommand(item.byte, text, sizeof text);
        out->items.push_back(text);
        break;
      default:
        break;
    }
  }
}

static Decoded decode(const Bytes& in) {
  TelnetDecoder decoder;
  telnetDecoderReset(&decoder);
  Decoded out;
  decodeInto(&decoder, in, &out);
  return out;
}

TEST(TelnetCodec, DataBytesAreSentAsTheyAreExceptAnIacDoubled) {
  uint8_t out[2];
  for (int b = 0; b < 255; ++b) {
    ASSERT_EQ(telnetEncodeData(static_cast<uint8_t>(b), out), 1) << b;
    EXPECT_EQ(out[0], b);
  }
  ASSERT_EQ(telnetEncodeData(0xFF, out), 2);
  EXPECT_EQ(out[0], 0xFF);
  EXPECT_EQ(out[1], 0xFF);
}

TEST(TelnetCodec, ReceivedDataKeepsEveryByteAndUndoublesIac) {
  // CR NUL and CR LF stay as they are in binary mode; IAC IAC is one data byte 0xFF.
  Decoded d = decode({0x02, 0x0D, 0x00, 0x0D, 0x0A, 0xFF, 0xFF, 0x06, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(d.data, (Bytes{0x02, 0x0D, 0x00, 0x0D, 0x0A, 0xFF, 0x06, 0xFF, 0xFF}));
  EXPECT_TRUE(d.items.empty());
}

TEST(TelnetCodec, ServerCommandsAndNotificationsAreStrippedFromTheData) {
  Decoded d = decode({
      'A',  0xFF, 0xF1,                                            // NOP
      'B',  0xFF, 0xFB, 0x03,                                      // WILL SUPPRESS-GO-AHEAD
      0xFF, 0xFA, 0x2C, 0x6B, 0x30, 0xFF, 0xF0,                    // NOTIFY-MODEMSTATE 30
      'C',  0xFF, 0xFA, 0x2C, 0x6A, 0x60, 0xFF, 0xF0,              // NOTIFY-LINESTATE 60
      0xFF, 0xFD, 0x63,                                            // DO option 99
      0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x00, 0x25, 0x80, 0xFF, 0xF0,  // SET-BAUDRATE 9600 (an answer)
      0xFF, 0xF9, 'D',                                             // GO-AHEAD
  });
  EXPECT_EQ(d.data, (Bytes{'A', 'B', 'C', 'D'}));
  EXPECT_EQ(d.items, (std::vector<std::string>{"NOP", "WILL SUPPRESS-GO-AHEAD",
                                               "SB COM-PORT-OPTION NOTIFY-MODEMSTATE 30",
                                               "SB COM-PORT-OPTION NOTIFY-LINESTATE 60", "DO option 99",
                                               "SB COM-PORT-OPTION SET-BAUDRATE 9600", "GO-AHEAD"}));
}

TEST(TelnetCodec, ASubnegotiationKeepsADoubledIacInItsValue) {
  // SET-BAUDRATE answered with 0x0000FF00 (65,280): the 0xFF inside is doubled on the wire.
  TelnetDecoder decoder;
  telnetDecoderReset(&decoder);
  TelnetItem item;
  const Bytes in = {0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0xF0};
  int16_t last = TELNET_ITEM_NONE;
  for (uint8_t b : in) last = telnetDecodeByte(&decoder, b, &item);
  ASSERT_EQ(last, TELNET_ITEM_SUBNEGOTIATION);
  EXPECT_EQ(Bytes(item.sub, item.sub + item.subLength), (Bytes{0x2C, 0x65, 0x00, 0x00, 0xFF, 0x00}));
}

TEST(TelnetCodec, ACommandSplitAcrossReadsIsStillACommand) {
  // Every split point of one stream gives the same result as the whole stream.
  const Bytes stream = {'x',  0xFF, 0xFF, 0xFF, 0xFB, 0x00, 0xFF, 0xFA,
                        0x2C, 0x6B, 0xFF, 0xFF, 0xFF, 0xF0, 'y'};
  Decoded whole = decode(stream);
  EXPECT_EQ(whole.data, (Bytes{'x', 0xFF, 'y'}));
  for (size_t split = 1; split < stream.size(); ++split) {
    TelnetDecoder decoder;
    telnetDecoderReset(&decoder);
    Decoded parts;
    decodeInto(&decoder, Bytes(stream.begin(), stream.begin() + static_cast<long>(split)), &parts);
    decodeInto(&decoder, Bytes(stream.begin() + static_cast<long>(split), stream.end()), &parts);
    EXPECT_EQ(parts.data, whole.data) << "split at " << split;
    EXPECT_EQ(parts.items, whole.items) << "split at " << split;
  }
}

TEST(TelnetCodec, AnUnendedSubnegotiationIsDroppedAndTheCommandAfterItRead) {
  Decoded d = decode({0xFF, 0xFA, 0x2C, 0x6B, 0x30, 0xFF, 0xFB, 0x01, 'z'});
  EXPECT_EQ(d.data, (Bytes{'z'}));
  EXPECT_EQ(d.items, (std::vector<std::string>{"WILL ECHO"}));
}

TEST(TelnetCodec, AnOverlongSubnegotiationIsCutNotOverrun) {
  Bytes in = {0xFF, 0xFA, 0x2C, 0x6B};
  in.insert(in.end(), 200, 0x41);
  in.insert(in.end(), {0xFF, 0xF0, 'k'});
  TelnetDecoder decoder;
  telnetDecoderReset(&decoder);
  TelnetItem item;
  int16_t subLength = -1;
  Bytes data;
  for (uint8_t b : in) {
    int16_t kind = telnetDecodeByte(&decoder, b, &item);
    if (kind == TELNET_ITEM_SUBNEGOTIATION) subLength = item.subLength;
    if (kind == TELNET_ITEM_DATA) data.push_back(item.byte);
  }
  EXPECT_EQ(subLength, TELNET_SUB_MAX);
  EXPECT_EQ(data, Bytes{'k'});
}

// The answers of a client to a server's negotiation, from a fresh state: agree to BINARY and
// SUPPRESS-GO-AHEAD both ways and to the COM port option on our side, refuse the rest, and never
// answer what changes nothing.
TEST(TelnetCodec, TheClientAnswersNegotiationsAsAClientMust) {
  struct Case {
    std::vector<Bytes> received;  // {verb, option} in order
    Bytes answers;                // everything the client sends back
  };
  const Case cases[] = {
      {{{TELNET_WILL, TELNET_OPTION_BINARY}}, {0xFF, TELNET_DO, 0}},
      {{{TELNET_DO, TELNET_OPTION_BINARY}}, {0xFF, TELNET_WILL, 0}},
      {{{TELNET_WILL, TELNET_OPTION_SGA}, {TELNET_DO, TELNET_OPTION_SGA}},
       {0xFF, TELNET_DO, 3, 0xFF, TELNET_WILL, 3}},
      {{{TELNET_DO, TELNET_OPTION_COM_PORT}}, {0xFF, TELNET_WILL, 44}},
      {{{TELNET_WILL, TELNET_OPTION_COM_PORT}}, {0xFF, TELNET_DONT, 44}},  // only the client's side exists
      {{{TELNET_WILL, TELNET_OPTION_ECHO}}, {0xFF, TELNET_DONT, 1}},       // no echo of our bytes
      {{{TELNET_DO, 24}}, {0xFF, TELNET_WONT, 24}},                        // terminal type: refused
      {{{TELNET_WILL, 200}}, {0xFF, TELNET_DONT, 200}},
      // Repeats and switching off what is off change nothing and get no answer.
      {{{TELNET_WILL, 0}, {TELNET_WILL, 0}, {TELNET_DONT, 1}, {TELNET_WONT, 1}}, {0xFF, TELNET_DO, 0}},
      // Switching off what was on is acknowledged once.
      {{{TELNET_DO, 0}, {TELNET_DONT, 0}, {TELNET_DONT, 0}}, {0xFF, TELNET_WILL, 0, 0xFF, TELNET_WONT, 0}},
      // A refused offer asked again is refused again (the server's loop, not ours).
      {{{TELNET_DO, 1}, {TELNET_DO, 1}}, {0xFF, TELNET_WONT, 1, 0xFF, TELNET_WONT, 1}},
  };
  for (const Case& c : cases) {
    TelnetOptions options;
    telnetOptionsReset(&options);
    Bytes sent;
    for (const Bytes& r : c.received) {
      uint8_t out[TELNET_NEGOTIATION_SIZE];
      int16_t n = telnetAnswer(&options, r[0], r[1], out);
      sent.insert(sent.end(), out, out + n);
    }
    EXPECT_EQ(sent, c.answers) << "first received: " << int(c.received[0][0]) << " " << int(c.received[0][1]);
  }
}

TEST(TelnetCodec, AnAnswerToOurOwnRequestIsNotAnsweredAgain) {
  TelnetOptions options;
  telnetOptionsReset(&options);
  uint8_t out[TELNET_NEGOTIATION_SIZE];
  ASSERT_EQ(telnetRequest(&options, TELNET_WILL, TELNET_OPTION_COM_PORT, out), 3);
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{0xFF, TELNET_WILL, 44}));
  EXPECT_EQ(telnetRequest(&options, TELNET_WILL, TELNET_OPTION_COM_PORT, out), 0);  // asked already
  EXPECT_EQ(options.us[TELNET_OPTION_COM_PORT], TELNET_WANT_YES);
  EXPECT_EQ(telnetAnswer(&options, TELNET_DO, TELNET_OPTION_COM_PORT, out), 0);
  EXPECT_EQ(options.us[TELNET_OPTION_COM_PORT], TELNET_YES);

  // A refusal of a request ends it without an answer.
  ASSERT_EQ(telnetRequest(&options, TELNET_DO, TELNET_OPTION_BINARY, out), 3);
  EXPECT_EQ(telnetAnswer(&options, TELNET_WONT, TELNET_OPTION_BINARY, out), 0);
  EXPECT_EQ(options.him[TELNET_OPTION_BINARY], TELNET_NO);
}

TEST(TelnetCodec, ComPortCommandsGoOnTheWireWithTheirValueDoubled) {
  uint8_t out[32];
  uint8_t baud[COM_PORT_BAUD_SIZE];
  comPortBaudValue(9600, baud);
  int16_t n = comPortEncode(COM_PORT_SET_BAUDRATE, baud, COM_PORT_BAUD_SIZE, out);
  EXPECT_EQ(Bytes(out, out + n), (Bytes{0xFF, 0xFA, 0x2C, 0x01, 0x00, 0x00, 0x25, 0x80, 0xFF, 0xF0}));
  comPortBaudValue(0x00FF00FF, baud);
  n = comPortEncode(COM_PORT_SET_BAUDRATE, baud, COM_PORT_BAUD_SIZE, out);
  EXPECT_EQ(Bytes(out, out + n),
            (Bytes{0xFF, 0xFA, 0x2C, 0x01, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xF0}));
  const uint8_t two = COM_PORT_STOP_2;
  n = comPortEncode(COM_PORT_SET_STOPSIZE, &two, 1, out);
  EXPECT_EQ(Bytes(out, out + n), (Bytes{0xFF, 0xFA, 0x2C, 0x04, 0x02, 0xFF, 0xF0}));
  // At worst the command is doubled too: the size the encoder gives for its buffer is reached.
  const uint8_t all[COM_PORT_BAUD_SIZE] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(comPortEncode(0xFF, all, COM_PORT_BAUD_SIZE, out), comPortEncodedSize(COM_PORT_BAUD_SIZE));
}

TEST(TelnetCodec, TheTraceNamesTheComPortCommandsAndValues) {
  struct Case {
    Bytes sub;
    const char* text;
  };
  const Case cases[] = {
      {{44, 1, 0, 0, 0x25, 0x80}, "SB COM-PORT-OPTION SET-BAUDRATE 9600"},
      {{44, 2, 8}, "SB COM-PORT-OPTION SET-DATASIZE 8"},
      {{44, 103, 1}, "SB COM-PORT-OPTION SET-PARITY NONE"},
      {{44, 4, 2}, "SB COM-PORT-OPTION SET-STOPSIZE 2"},
      {{44, 105, 1}, "SB COM-PORT-OPTION SET-CONTROL NO-FLOW"},
      {{44, 5, 8}, "SB COM-PORT-OPTION SET-CONTROL DTR-ON"},
      {{44, 5, 12}, "SB COM-PORT-OPTION SET-CONTROL RTS-OFF"},
      {{44, 108}, "SB COM-PORT-OPTION FLOWCONTROL-SUSPEND"},
      {{44, 150, 7}, "SB COM-PORT-OPTION command 150 07"},
      {{24, 0}, "SB TERMINAL-TYPE 00"},
      {{99, 1, 2}, "SB option 99 01 02"},
  };
  for (const Case& c : cases) {
    char text[TELNET_TEXT_SIZE];
    telnetDescribeSubnegotiation(c.sub.data(), static_cast<int16_t>(c.sub.size()), text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}
