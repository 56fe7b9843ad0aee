// Fuzz target for the Telnet decoder and the answers a client owes: the input is what a server
// sends, as it may arrive (IAC sequences cut anywhere, subnegotiations that never end, commands
// among the data). It is decoded byte by byte and again in pieces whose lengths come from the input,
// the decoder's state carried between them as the network port carries it between reads; both must
// give the items an independent reading of the stream gives: every data byte (0xFF undoubled), each
// negotiation, each subnegotiation undoubled and cut at TELNET_SUB_MAX, each other command. Every
// answer a negotiation gets is one well-formed negotiation of the other side for the same option,
// agreeing only to the options the client uses, and the same negotiation repeated right away after
// an agreement is not answered again; the data round-trips through the encoder; a COM port command
// built of the input fits the size the encoder gives and decodes to itself; and the trace texts
// stay within their buffers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/telnet_codec.h"

static void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_telnet_codec: %s\n", what);
  std::abort();
}

namespace {
struct Item {
  int16_t kind;
  uint8_t byte;
  uint8_t option;
  std::vector<uint8_t> sub;
  bool operator==(const Item& other) const {
    return kind == other.kind && byte == other.byte && option == other.option && sub == other.sub;
  }
};
}  // namespace

static Item itemOf(const TelnetItem& item) {
  Item kept{item.kind, 0, 0, {}};
  if (item.kind == TELNET_ITEM_DATA || item.kind == TELNET_ITEM_COMMAND) kept.byte = item.byte;
  if (item.kind == TELNET_ITEM_NEGOTIATION) {
    kept.byte = item.byte;
    kept.option = item.option;
  }
  if (item.kind == TELNET_ITEM_SUBNEGOTIATION) {
    check(item.sub != nullptr && item.subLength >= 0 && item.subLength <= TELNET_SUB_MAX,
          "a subnegotiation outside its bounds");
    kept.sub.assign(item.sub, item.sub + item.subLength);
  }
  return kept;
}

static bool isVerb(uint8_t b) {
  return b == TELNET_WILL || b == TELNET_WONT || b == TELNET_DO || b == TELNET_DONT;
}

// The stream as the Telnet protocol reads it, written out plainly: IAC IAC is a data 0xFF, IAC and
// a verb take one option byte, IAC SB runs to IAC SE with IAC IAC inside it a 0xFF (an IAC followed
// by anything else inside it drops the subnegotiation and starts that command), any other byte
// after IAC is a command of its own.
static std::vector<Item> readPlainly(const uint8_t* data, size_t size) {
  std::vector<Item> items;
  size_t i = 0;
  bool afterIac = false;  // an IAC was read outside a subnegotiation
  while (i < size) {
    uint8_t b = data[i++];
    if (!afterIac) {
      if (b == TELNET_IAC) {
        afterIac = true;
        continue;
      }
      items.push_back({TELNET_ITEM_DATA, b, 0, {}});
      continue;
    }
    afterIac = false;
    if (b == TELNET_IAC) {
      items.push_back({TELNET_ITEM_DATA, TELNET_IAC, 0, {}});
    } else if (isVerb(b)) {
      if (i >= size) break;
      items.push_back({TELNET_ITEM_NEGOTIATION, b, data[i++], {}});
    } else if (b == TELNET_SB) {
      std::vector<uint8_t> sub;
      for (;;) {
        if (i >= size) return items;
        uint8_t c = data[i++];
        if (c != TELNET_IAC) {
          if (sub.size() < TELNET_SUB_MAX) sub.push_back(c);
          continue;
        }
        if (i >= size) return items;
        uint8_t d = data[i++];
        if (d == TELNET_IAC) {
          if (sub.size() < TELNET_SUB_MAX) sub.push_back(TELNET_IAC);
          continue;
        }
        if (d == TELNET_SE) {
          items.push_back({TELNET_ITEM_SUBNEGOTIATION, 0, 0, sub});
        } else {
          --i;  // the byte after the IAC is read as a command
          afterIac = true;
        }
        break;
      }
    } else {
      items.push_back({TELNET_ITEM_COMMAND, b, 0, {}});
    }
  }
  return items;
}

// Decoded in pieces: the decoder's state is copied to a new place between them, as a record that
// holds nothing but itself.
static std::vector<Item> decodeInPieces(const uint8_t* data, size_t size, const uint8_t* lengths,
                                        size_t lengthCount) {
  std::vector<Item> items;
  TelnetDecoder decoder;
  telnetDecoderReset(&decoder);
  size_t at = 0, piece = 0;
  while (at < size) {
    size_t length = lengthCount > 0 ? 1 + lengths[piece++ % lengthCount] % 16 : 1;
    if (length > size - at) length = size - at;
    for (size_t k = 0; k < length; ++k) {
      TelnetItem item;
      if (telnetDecodeByte(&decoder, data[at + k], &item) != TELNET_ITEM_NONE) items.push_back(itemOf(item));
    }
    at += length;
    TelnetDecoder moved;
    std::memcpy(&moved, &decoder, sizeof moved);
    std::memset(&decoder, 0xA5, sizeof decoder);
    std::memcpy(&decoder, &moved, sizeof decoder);
  }
  return items;
}

static void checkAnswer(TelnetOptions* options, const Item& negotiation) {
  const uint8_t verb = negotiation.byte, option = negotiation.option;
  uint8_t out[8];
  int16_t n = telnetAnswer(options, verb, option, out);
  check(n == 0 || n == TELNET_NEGOTIATION_SIZE, "an answer that is no negotiation");
  if (n == 0) return;
  check(out[0] == TELNET_IAC && out[2] == option, "an answer for another option");
  const bool serversSide = verb == TELNET_WILL || verb == TELNET_WONT;
  check(serversSide ? (out[1] == TELNET_DO || out[1] == TELNET_DONT)
                    : (out[1] == TELNET_WILL || out[1] == TELNET_WONT),
        "an answer for the wrong side");
  if (out[1] == TELNET_DO)
    check(option == TELNET_OPTION_BINARY || option == TELNET_OPTION_SGA,
          "the server let use an unknown option");
  if (out[1] == TELNET_WILL)
    check(option == TELNET_OPTION_BINARY || option == TELNET_OPTION_SGA || option == TELNET_OPTION_COM_PORT,
          "the client offered an option it does not use");
  if (out[1] == TELNET_DO || out[1] == TELNET_WILL)
    check(telnetAnswer(options, verb, option, out) == 0, "an agreement answered again: the sides could loop");
}

static void checkTexts(const Item& item) {
  char text[TELNET_TEXT_SIZE];
  char tight[12];
  if (item.kind == TELNET_ITEM_NEGOTIATION) {
    telnetDescribeNegotiation(item.byte, item.option, text, sizeof text);
    telnetDescribeNegotiation(item.byte, item.option, tight, sizeof tight);
  } else if (item.kind == TELNET_ITEM_SUBNEGOTIATION) {
    telnetDescribeSubnegotiation(item.sub.data(), static_cast<int16_t>(item.sub.size()), text, sizeof text);
    telnetDescribeSubnegotiation(item.sub.data(), static_cast<int16_t>(item.sub.size()), tight, sizeof tight);
  } else if (item.kind == TELNET_ITEM_COMMAND) {
    telnetDescribeCommand(item.byte, text, sizeof text);
    telnetDescribeCommand(item.byte, tight, sizeof tight);
  } else {
    return;
  }
  check(std::memchr(text, '\0', sizeof text) != nullptr && std::memchr(tight, '\0', sizeof tight) != nullptr,
        "a trace text without its end");
}

// A COM port command of the input's bytes: within the encoder's size, and decoded to itself.
static void checkComPortCommand(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const uint8_t command = data[0];
  const int16_t count = static_cast<int16_t>(size - 1 < 8 ? size - 1 : 8);
  uint8_t out[comPortEncodedSize(8)];
  const int16_t n = comPortEncode(command, data + 1, count, out);
  check(n <= comPortEncodedSize(count), "a COM port command longer than its buffer");
  const std::vector<Item> items = decodeInPieces(out, static_cast<size_t>(n), nullptr, 0);
  check(items.size() == 1 && items[0].kind == TELNET_ITEM_SUBNEGOTIATION,
        "a COM port command is no subnegotiation");
  std::vector<uint8_t> expected = {TELNET_OPTION_COM_PORT, command};
  expected.insert(expected.end(), data + 1, data + 1 + count);
  check(items[0].sub == expected, "a COM port command decodes to other bytes");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte says how many bytes after it give the pieces' lengths.
  const size_t lengthCount = data[0] % 8 < size - 1 ? data[0] % 8 : 0;
  const uint8_t* lengths = data + 1;
  const uint8_t* stream = data + 1 + lengthCount;
  const size_t streamSize = size - 1 - lengthCount;

  const std::vector<Item> plain = readPlainly(stream, streamSize);
  const std::vector<Item> byByte = decodeInPieces(stream, streamSize, nullptr, 0);
  const std::vector<Item> inPieces = decodeInPieces(stream, streamSize, lengths, lengthCount);
  check(byByte == plain, "the decoder reads the stream otherwise than the protocol");
  check(inPieces == plain, "the stream read in pieces gives other items");

  TelnetOptions options;
  telnetOptionsReset(&options);
  std::vector<uint8_t> dataBytes, encoded;
  for (const Item& item : plain) {
    if (item.kind == TELNET_ITEM_NEGOTIATION) checkAnswer(&options, item);
    if (item.kind == TELNET_ITEM_DATA) {
      dataBytes.push_back(item.byte);
      uint8_t two[2];
      const int16_t n = telnetEncodeData(item.byte, two);
      encoded.insert(encoded.end(), two, two + n);
    }
    checkTexts(item);
  }
  std::vector<uint8_t> back;
  for (const Item& item : decodeInPieces(encoded.data(), encoded.size(), nullptr, 0)) {
    check(item.kind == TELNET_ITEM_DATA, "encoded data decodes to a command");
    back.push_back(item.byte);
  }
  check(back == dataBytes, "data bytes do not survive the encoder");
  checkComPortCommand(stream, streamSize);
  return 0;
}
