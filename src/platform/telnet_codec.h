// The byte level of a Telnet client with the COM port option (RFC 2217), free of sockets: the
// decoder that separates data bytes from the server's commands, negotiations and subnegotiations;
// the option states with the answers a client owes; the encoders of data (0xFF doubled) and of
// the COM port commands; and the texts that name them in the serial trace. The network serial
// device puts these on a socket.
#pragma once
#include <cstddef>
#include <cstdint>

// Telnet command bytes.
constexpr uint8_t TELNET_IAC = 255;   // interpret as command; doubled, a data byte 0xFF
constexpr uint8_t TELNET_DONT = 254;  // ask the other side not to use an option, or refuse it
constexpr uint8_t TELNET_DO = 253;    // ask the other side to use an option, or agree to it
constexpr uint8_t TELNET_WONT = 252;  // refuse to use an option, or stop using it
constexpr uint8_t TELNET_WILL = 251;  // offer to use an option, or agree to use it
constexpr uint8_t TELNET_SB = 250;    // a subnegotiation begins
constexpr uint8_t TELNET_SE = 240;    // a subnegotiation ends

// Options this client knows.
constexpr uint8_t TELNET_OPTION_BINARY = 0;     // 8-bit data, no CR/NUL handling
constexpr uint8_t TELNET_OPTION_ECHO = 1;       // the server echoes what it receives (refused)
constexpr uint8_t TELNET_OPTION_SGA = 3;        // suppress go-ahead (accepted: no GA commands)
constexpr uint8_t TELNET_OPTION_COM_PORT = 44;  // the COM port option

// COM port commands from the client; the server answers a command with it plus
// COM_PORT_SERVER_OFFSET and the value it has set.
constexpr uint8_t COM_PORT_SIGNATURE = 0;
constexpr uint8_t COM_PORT_SET_BAUDRATE = 1;  // 4 bytes, network order
constexpr uint8_t COM_PORT_SET_DATASIZE = 2;  // 5..8
constexpr uint8_t COM_PORT_SET_PARITY = 3;    // COM_PORT_PARITY_*
constexpr uint8_t COM_PORT_SET_STOPSIZE = 4;  // COM_PORT_STOP_*
constexpr uint8_t COM_PORT_SET_CONTROL = 5;   // COM_PORT_CONTROL_*
constexpr uint8_t COM_PORT_NOTIFY_LINESTATE = 6;
constexpr uint8_t COM_PORT_NOTIFY_MODEMSTATE = 7;
constexpr uint8_t COM_PORT_FLOWCONTROL_SUSPEND = 8;  // from the server: hold the data for now
constexpr uint8_t COM_PORT_FLOWCONTROL_RESUME = 9;   // from the server: send again
constexpr uint8_t COM_PORT_SET_LINESTATE_MASK = 10;
constexpr uint8_t COM_PORT_SET_MODEMSTATE_MASK = 11;
constexpr uint8_t COM_PORT_PURGE_DATA = 12;
constexpr uint8_t COM_PORT_SERVER_OFFSET = 100;

constexpr uint8_t COM_PORT_PARITY_NONE = 1;
constexpr uint8_t COM_PORT_STOP_1 = 1;
constexpr uint8_t COM_PORT_STOP_2 = 2;
constexpr uint8_t COM_PORT_CONTROL_NO_FLOW = 1;  // no flow control (outbound, or both)
constexpr uint8_t COM_PORT_CONTROL_XON_XOFF = 2;
constexpr uint8_t COM_PORT_CONTROL_HARDWARE = 3;
constexpr uint8_t COM_PORT_CONTROL_DTR_ON = 8;
constexpr uint8_t COM_PORT_CONTROL_DTR_OFF = 9;
constexpr uint8_t COM_PORT_CONTROL_RTS_ON = 11;
constexpr uint8_t COM_PORT_CONTROL_RTS_OFF = 12;

constexpr int TELNET_SUB_MAX = 64;          // subnegotiation bytes kept (option included); more are dropped
constexpr int TELNET_NEGOTIATION_SIZE = 3;  // IAC, verb, option
constexpr int TELNET_TEXT_SIZE = 160;       // room for a description

// What a received byte completed.
enum TelnetItemKind : int16_t {
  TELNET_ITEM_NONE = 0,            // nothing yet (inside a command)
  TELNET_ITEM_DATA = 1,            // a data byte: item.byte
  TELNET_ITEM_NEGOTIATION = 2,     // WILL/WONT/DO/DONT: item.byte the verb, item.option
  TELNET_ITEM_SUBNEGOTIATION = 3,  // IAC SB ... IAC SE: item.sub (option first), item.subLength
  TELNET_ITEM_COMMAND = 4,         // another command (NOP, GA, BRK, ...): item.byte
};

struct TelnetItem {
  int16_t kind;        // a TelnetItemKind
  uint8_t byte;        // the data byte, the verb or the command
  uint8_t option;      // the option of a negotiation
  const uint8_t* sub;  // the subnegotiation, undoubled, option first; valid until the next byte
  int16_t subLength;   // its length
};

// The decoder's state between bytes, so a command may be split across reads.
struct TelnetDecoder {
  uint8_t state;                // where in a command the next byte falls
  uint8_t verb;                 // the verb of a negotiation being read
  uint8_t sub[TELNET_SUB_MAX];  // the subnegotiation being read
  int16_t subLength;            // bytes kept in sub
};

// The state of an option on one side.
enum TelnetOptionState : uint8_t {
  TELNET_NO = 0,        // off
  TELNET_YES = 1,       // on
  TELNET_WANT_YES = 2,  // we asked for it and wait for the answer
};

// Both sides' state of every option: us = this client, him = the server.
struct TelnetOptions {
  uint8_t us[256];
  uint8_t him[256];
};

void telnetDecoderReset(TelnetDecoder* decoder);                                   // outside any command
int16_t telnetDecodeByte(TelnetDecoder* decoder, uint8_t byte, TelnetItem* item);  // a TelnetItemKind

void telnetOptionsReset(TelnetOptions* options);  // every option off, nothing asked
// Ask for an option: TELNET_WILL (we would use it) or TELNET_DO (the server should). Writes the
// request to out and returns its length, or 0 when it is on or asked for already.
int16_t telnetRequest(TelnetOptions* options, uint8_t verb, uint8_t option, uint8_t* out);
// The answer a client owes to the server's negotiation, after which the state is updated: agree to
// BINARY, SGA and (our side) the COM port option, refuse every other option, acknowledge a change
// and never answer what changes nothing (so no two sides can loop). Returns the length written.
int16_t telnetAnswer(TelnetOptions* options, uint8_t verb, uint8_t option, uint8_t* out);

int16_t telnetEncodeData(uint8_t byte, uint8_t* out);  // the byte as sent: 1, or 2 for 0xFF doubled
// IAC SB COM-PORT-OPTION command value... IAC SE, a 0xFF in the command or the value doubled. out
// must hold comPortEncodedSize(count) bytes. Returns the length.
int16_t comPortEncode(uint8_t command, const uint8_t* value, int16_t count, uint8_t* out);
// The most bytes comPortEncode writes for a value of count bytes: IAC SB COM-PORT-OPTION, the
// command and every value byte doubled at worst, IAC SE.
constexpr int comPortEncodedSize(int count) {
  return 3 + 2 * (1 + count) + 2;
}
constexpr int COM_PORT_BAUD_SIZE = 4;                  // bytes of a SET-BAUDRATE value
void comPortBaudValue(uint32_t baud, uint8_t* value);  // SET-BAUDRATE's value: the rate in network order

// Texts for the trace: "WILL COM-PORT-OPTION", "SB COM-PORT-OPTION SET-BAUDRATE 9600", "NOP".
void telnetDescribeNegotiation(uint8_t verb, uint8_t option, char* text, size_t size);
void telnetDescribeSubnegotiation(const uint8_t* sub, int16_t length, char* text, size_t size);
void telnetDescribeCommand(uint8_t command, char* text, size_t size);
