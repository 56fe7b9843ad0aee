// The Telnet byte level of a network serial port: data and the server's commands told apart, the
// answers a client owes, the encoders and the trace texts.
#include "platform/telnet_codec.h"

#include <cstdio>
#include <cstring>

// Where the decoder stands.
enum DecoderState : uint8_t {
  IN_DATA = 0,     // plain data
  AFTER_IAC = 1,   // an IAC was read
  AFTER_VERB = 2,  // IAC WILL/WONT/DO/DONT: the option comes next
  IN_SUB = 3,      // inside IAC SB ...
  IN_SUB_IAC = 4,  // an IAC inside a subnegotiation: IAC (a data 0xFF) or SE comes next
};

// The bytes in sub are left as they are, since subLength alone says how many of them count.
void telnetDecoderReset(TelnetDecoder* decoder) {
  decoder->state = IN_DATA;
  decoder->verb = 0;
  decoder->subLength = 0;
}

static bool isVerb(uint8_t byte) {
  return byte == TELNET_WILL || byte == TELNET_WONT || byte == TELNET_DO || byte == TELNET_DONT;
}

// Bytes past TELNET_SUB_MAX are dropped while the decoder goes on looking for IAC SE, so an
// overlong subnegotiation is reported cut to its first 64 bytes and the stream stays in step.
static void keepSubByte(TelnetDecoder* decoder, uint8_t byte) {
  if (decoder->subLength < TELNET_SUB_MAX) decoder->sub[decoder->subLength++] = byte;
}

// The byte after an IAC outside a subnegotiation.
static int16_t decodeCommand(TelnetDecoder* decoder, uint8_t byte, TelnetItem* item) {
  // Reached only from AFTER_IAC: inside a subnegotiation the caller handles a doubled IAC itself,
  // before it calls this.
  if (byte == TELNET_IAC) {
    decoder->state = IN_DATA;
    item->kind = TELNET_ITEM_DATA;
    item->byte = TELNET_IAC;
    return TELNET_ITEM_DATA;
  }
  // The verb must be kept in the decoder because its option comes with the next call, perhaps from
  // another read.
  if (isVerb(byte)) {
    decoder->state = AFTER_VERB;
    decoder->verb = byte;
    return TELNET_ITEM_NONE;
  }
  if (byte == TELNET_SB) {
    decoder->state = IN_SUB;
    decoder->subLength = 0;
    return TELNET_ITEM_NONE;
  }
  // Whatever is left counts as a complete two-byte command, also an SE with no subnegotiation
  // open.
  decoder->state = IN_DATA;
  item->kind = TELNET_ITEM_COMMAND;
  item->byte = byte;
  return TELNET_ITEM_COMMAND;
}

// Takes one byte and completes at most one item; the return value equals item->kind. FF FD 2C
// gives NONE, NONE, then NEGOTIATION with byte 253 (DO) and option 44. item->byte and item->option
// are written only for the kinds that use them, so after any other kind they hold old values.
int16_t telnetDecodeByte(TelnetDecoder* decoder, uint8_t byte, TelnetItem* item) {
  item->kind = TELNET_ITEM_NONE;
  item->sub = nullptr;
  item->subLength = 0;
  switch (decoder->state) {
    case IN_DATA:
      if (byte == TELNET_IAC) {
        decoder->state = AFTER_IAC;
        return TELNET_ITEM_NONE;
      }
      item->kind = TELNET_ITEM_DATA;
      item->byte = byte;
      return TELNET_ITEM_DATA;
    case AFTER_IAC:
      return decodeCommand(decoder, byte, item);
    // Every byte value is taken as the option here, 255 included; no doubling applies at this
    // place.
    case AFTER_VERB:
      decoder->state = IN_DATA;
      item->kind = TELNET_ITEM_NEGOTIATION;
      item->byte = decoder->verb;
      item->option = byte;
      return TELNET_ITEM_NEGOTIATION;
    case IN_SUB:
      if (byte == TELNET_IAC)
        decoder->state = IN_SUB_IAC;
      else
        keepSubByte(decoder, byte);
      return TELNET_ITEM_NONE;
    default:  // IN_SUB_IAC
      if (byte == TELNET_IAC) {
        keepSubByte(decoder, TELNET_IAC);
        decoder->state = IN_SUB;
        return TELNET_ITEM_NONE;
      }
      // sub points into the decoder's own buffer, which the next subnegotiation overwrites. IAC SB
      // IAC SE arrives here with subLength 0, so a reader must check the length before it looks at
      // the option.
      if (byte == TELNET_SE) {
        decoder->state = IN_DATA;
        item->kind = TELNET_ITEM_SUBNEGOTIATION;
        item->sub = decoder->sub;
        item->subLength = decoder->subLength;
        return TELNET_ITEM_SUBNEGOTIATION;
      }
      // A server that never ended its subnegotiation: it is dropped and the byte is read as the
      // command that follows the IAC.
      return decodeCommand(decoder, byte, item);
  }
}

// memset fits because the states are single bytes. With 256 entries a side, any uint8_t option is
// a valid index.
void telnetOptionsReset(TelnetOptions* options) {
  std::memset(options->us, TELNET_NO, sizeof options->us);
  std::memset(options->him, TELNET_NO, sizeof options->him);
}

static int16_t negotiation(uint8_t verb, uint8_t option, uint8_t* out) {
  out[0] = TELNET_IAC;
  out[1] = verb;
  out[2] = option;
  return TELNET_NEGOTIATION_SIZE;
}

// Any verb other than TELNET_WILL is taken to concern the server's side. For WILL 44, us[44] goes
// from NO to WANT_YES and FF FB 2C is written; the server's DO 44 then makes telnetAnswer set it
// to YES without a reply. A refusal puts it back to NO, so the option can be asked for again.
int16_t telnetRequest(TelnetOptions* options, uint8_t verb, uint8_t option, uint8_t* out) {
  uint8_t* state = verb == TELNET_WILL ? &options->us[option] : &options->him[option];
  if (*state != TELNET_NO) return 0;
  *state = TELNET_WANT_YES;
  return negotiation(verb, option, out);
}

// The options this client uses itself, and those it lets the server use.
static bool weUse(uint8_t option) {
  return option == TELNET_OPTION_BINARY || option == TELNET_OPTION_SGA || option == TELNET_OPTION_COM_PORT;
}
// The COM port option is missing here on purpose of direction: this client offers it, so an
// unasked WILL for it from the server is answered with DONT.
static bool serverMayUse(uint8_t option) {
  return option == TELNET_OPTION_BINARY || option == TELNET_OPTION_SGA;
}

// One side's answer: `enable` is the server's WILL or DO, else WONT or DONT. agree and refuse are
// the verbs of our answer (DO/DONT for the server's side, WILL/WONT for ours).
static int16_t answerSide(uint8_t* state, bool enable, bool allowed, uint8_t agree, uint8_t refuse,
                          uint8_t option, uint8_t* out) {
  if (enable) {
    if (*state == TELNET_YES) return 0;
    // Tested before allowed, so an option we asked for is accepted even when it is not on the list
    // for unasked offers.
    if (*state == TELNET_WANT_YES) {  // the answer to our own request
      *state = TELNET_YES;
      return 0;
    }
    // The state stays TELNET_NO, so a repeated offer is refused again.
    if (!allowed) return negotiation(refuse, option, out);
    *state = TELNET_YES;
    return negotiation(agree, option, out);
  }
  // Staying silent when the option is off already keeps two sides from acknowledging each other
  // without end.
  if (*state == TELNET_NO) return 0;
  bool wasOn = *state == TELNET_YES;
  *state = TELNET_NO;  // a refusal of our request needs no answer; switching off is acknowledged
  return wasOn ? negotiation(refuse, option, out) : 0;
}

// WILL and WONT speak of the server's own side, so they change him and are answered with DO or
// DONT; DO and DONT speak of ours, change us and get WILL or WONT. An unasked DO ECHO is thus
// answered FF FC 01.
int16_t telnetAnswer(TelnetOptions* options, uint8_t verb, uint8_t option, uint8_t* out) {
  switch (verb) {
    case TELNET_WILL:
    case TELNET_WONT:
      return answerSide(&options->him[option], verb == TELNET_WILL, serverMayUse(option), TELNET_DO,
                        TELNET_DONT, option, out);
    case TELNET_DO:
    case TELNET_DONT:
      return answerSide(&options->us[option], verb == TELNET_DO, weUse(option), TELNET_WILL, TELNET_WONT,
                        option, out);
    default:
      return 0;
  }
}

// out needs room for two bytes, whatever the byte is.
int16_t telnetEncodeData(uint8_t byte, uint8_t* out) {
  out[0] = byte;
  if (byte != TELNET_IAC) return 1;
  out[1] = TELNET_IAC;
  return 2;
}

// The framing IACs are written directly because they must stay single; only the command and value
// go through telnetEncodeData. SET-BAUDRATE with 9600 gives FF FA 2C 01 00 00 25 80 FF F0, 10
// bytes of the 15 that comPortEncodedSize(4) reserves.
int16_t comPortEncode(uint8_t command, const uint8_t* value, int16_t count, uint8_t* out) {
  int16_t n = 0;
  out[n++] = TELNET_IAC;
  out[n++] = TELNET_SB;
  out[n++] = TELNET_OPTION_COM_PORT;
  n = static_cast<int16_t>(n + telnetEncodeData(command, out + n));
  for (int16_t i = 0; i < count; ++i) n = static_cast<int16_t>(n + telnetEncodeData(value[i], out + n));
  out[n++] = TELNET_IAC;
  out[n++] = TELNET_SE;
  return n;
}

// Shifts give the same order on any host: 9600 is 0x2580 and becomes 00 00 25 80.
void comPortBaudValue(uint32_t baud, uint8_t* value) {
  value[0] = static_cast<uint8_t>(baud >> 24);
  value[1] = static_cast<uint8_t>(baud >> 16);
  value[2] = static_cast<uint8_t>(baud >> 8);
  value[3] = static_cast<uint8_t>(baud);
}

// --- texts ---

static const char* optionName(uint8_t option) {
  switch (option) {
    case TELNET_OPTION_BINARY:
      return "BINARY";
    case TELNET_OPTION_ECHO:
      return "ECHO";
    case TELNET_OPTION_SGA:
      return "SUPPRESS-GO-AHEAD";
    case 5:
      return "STATUS";
    case 6:
      return "TIMING-MARK";
    case 24:
      return "TERMINAL-TYPE";
    case 31:
      return "NAWS";
    case 32:
      return "TERMINAL-SPEED";
    case 33:
      return "REMOTE-FLOW-CONTROL";
    case 34:
      return "LINEMODE";
    case 36:
      return "ENVIRON";
    case 39:
      return "NEW-ENVIRON";
    case TELNET_OPTION_COM_PORT:
      return "COM-PORT-OPTION";
    // nullptr makes describeOption print the number instead.
    default:
      return nullptr;
  }
}

static const char* verbName(uint8_t verb) {
  switch (verb) {
    case TELNET_WILL:
      return "WILL";
    case TELNET_WONT:
      return "WONT";
    case TELNET_DO:
      return "DO";
    // Any value but the three above reads as DONT, so callers must pass one of the four verbs.
    default:
      return "DONT";
  }
}

// "WILL BINARY", "SB option 99": what comes first, then the option by name or by number.
static void describeOption(const char* lead, uint8_t option, char* text, size_t size) {
  const char* name = optionName(option);
  if (name)
    std::snprintf(text, size, "%s %s", lead, name);
  else
    std::snprintf(text, size, "%s option %u", lead, option);
}

void telnetDescribeNegotiation(uint8_t verb, uint8_t option, char* text, size_t size) {
  describeOption(verbName(verb), option, text, size);
}

// Indexed by the command number, so the order must follow the COM_PORT_* constants from SIGNATURE
// at 0 to PURGE-DATA at 12.
static const char* const COM_PORT_COMMANDS[] = {
    "SIGNATURE",           "SET-BAUDRATE",       "SET-DATASIZE",       "SET-PARITY",
    "SET-STOPSIZE",        "SET-CONTROL",        "NOTIFY-LINESTATE",   "NOTIFY-MODEMSTATE",
    "FLOWCONTROL-SUSPEND", "FLOWCONTROL-RESUME", "SET-LINESTATE-MASK", "SET-MODEMSTATE-MASK",
    "PURGE-DATA",
};
static constexpr uint8_t COM_PORT_COMMAND_COUNT = sizeof COM_PORT_COMMANDS / sizeof COM_PORT_COMMANDS[0];

// These three tables are indexed by the value byte itself: stop size 3 is "1.5", and control 8 is
// "DTR-ON", matching COM_PORT_CONTROL_DTR_ON.
static const char* const PARITY_NAMES[] = {"REQUEST", "NONE", "ODD", "EVEN", "MARK", "SPACE"};
static const char* const STOP_NAMES[] = {"REQUEST", "1", "2", "1.5"};
static const char* const CONTROL_NAMES[] = {
    "REQUEST-FLOW",
    "NO-FLOW",
    "XON-XOFF",
    "HARDWARE-FLOW",
    "REQUEST-BREAK",
    "BREAK-ON",
    "BREAK-OFF",
    "REQUEST-DTR",
    "DTR-ON",
    "DTR-OFF",
    "REQUEST-RTS",
    "RTS-ON",
    "RTS-OFF",
    "REQUEST-INBOUND-FLOW",
    "INBOUND-NO-FLOW",
    "INBOUND-XON-XOFF",
    "INBOUND-HARDWARE-FLOW",
    "DCD-FLOW",
    "DTR-FLOW",
    "DSR-FLOW",
};

// text must already hold a terminated string. The test keeps size - used from wrapping round, and
// snprintf cuts what does not fit. format must take exactly one unsigned.
static void appendNumber(char* text, size_t size, const char* format, unsigned value) {
  size_t used = std::strlen(text);
  if (used < size) std::snprintf(text + used, size - used, format, value);
}

static void appendWord(char* text, size_t size, const char* word) {
  size_t used = std::strlen(text);
  if (used < size) std::snprintf(text + used, size - used, " %s", word);
}

// N comes from the table passed in, so the range check follows its length; parity 7 has no name
// and is appended as " 7".
template <size_t N>
static void appendName(char* text, size_t size, const char* const (&names)[N], uint8_t value) {
  if (value < N)
    appendWord(text, size, names[value]);
  else
    appendNumber(text, size, " %u", value);
}

// The value of a COM port command in words where it has them, else in hex.
static void describeComPortValue(uint8_t command, const uint8_t* value, int16_t length, char* text,
                                 size_t size) {
  // The length is checked first because four bytes are read; a rate of another length falls
  // through to hex. The casts keep a high first byte from being shifted into the sign bit of an
  // int.
  if (command == COM_PORT_SET_BAUDRATE && length == COM_PORT_BAUD_SIZE) {
    appendNumber(text, size, " %u",
                 (static_cast<unsigned>(value[0]) << 24) | (static_cast<unsigned>(value[1]) << 16) |
                     (static_cast<unsigned>(value[2]) << 8) | value[3]);
    return;
  }
  if (length == 1) {
    if (command == COM_PORT_SET_DATASIZE) return appendNumber(text, size, " %u", value[0]);
    if (command == COM_PORT_SET_PARITY) return appendName(text, size, PARITY_NAMES, value[0]);
    if (command == COM_PORT_SET_STOPSIZE) return appendName(text, size, STOP_NAMES, value[0]);
    if (command == COM_PORT_SET_CONTROL) return appendName(text, size, CONTROL_NAMES, value[0]);
  }
  // Also reached by commands without word values, such as the notifications; an empty value adds
  // nothing.
  for (int16_t i = 0; i < length; ++i) appendNumber(text, size, " %02X", value[i]);
}

// 2C 65 00 00 25 80 reads "SB COM-PORT-OPTION SET-BAUDRATE 9600": 0x65 is 101, less the offset of
// 100 is command 1.
void telnetDescribeSubnegotiation(const uint8_t* sub, int16_t length, char* text, size_t size) {
  if (length < 1) {
    std::snprintf(text, size, "SB (empty)");
    return;
  }
  describeOption("SB", sub[0], text, size);
  if (sub[0] != TELNET_OPTION_COM_PORT || length < 2) {
    for (int16_t i = 1; i < length; ++i) appendNumber(text, size, " %02X", sub[i]);
    return;
  }
  // The server's answers carry the command plus the offset; both are named alike.
  uint8_t command =
      sub[1] >= COM_PORT_SERVER_OFFSET ? static_cast<uint8_t>(sub[1] - COM_PORT_SERVER_OFFSET) : sub[1];
  // An unknown command is shown as it was received, with the offset still in it: 120 is looked up
  // as 20, has no name and prints "command 120".
  if (command < COM_PORT_COMMAND_COUNT)
    appendWord(text, size, COM_PORT_COMMANDS[command]);
  else
    appendNumber(text, size, " command %u", sub[1]);
  describeComPortValue(command, sub + 2, static_cast<int16_t>(length - 2), text, size);
}

void telnetDescribeCommand(uint8_t command, char* text, size_t size) {
  // The names run without a gap from TELNET_SE (240) to 249, so the command less 240 is the index:
  // 241 is "NOP", 246 "ARE-YOU-THERE". Values outside that range are printed in hex.
  static const char* const NAMES[] = {
      "SE",           "NOP",           "DATA-MARK",       "BREAK",      "INTERRUPT-PROCESS",
      "ABORT-OUTPUT", "ARE-YOU-THERE", "ERASE-CHARACTER", "ERASE-LINE", "GO-AHEAD"};
  if (command >= TELNET_SE && command < TELNET_SE + sizeof NAMES / sizeof NAMES[0])
    std::snprintf(text, size, "%s", NAMES[command - TELNET_SE]);
  else
    std::snprintf(text, size, "IAC %02X", command);
}
