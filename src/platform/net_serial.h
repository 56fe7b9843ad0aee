// Serial ports on other machines: a port given as rfc2217://HOST:PORT is a Telnet connection with
// the COM port option, through which the line is set to 9600 baud, 8 data bits, no parity, 2 stop
// bits, no flow control (confirmed by the server) and DTR/RTS are driven; binary mode both ways,
// so no data byte is changed or added. tcp://HOST:PORT is a plain TCP connection carrying the
// bytes as they are; its line settings are the server's. Either is one more serial device behind
// the operations of serial_device.h, opened for one radio operation like a tty, failing with
// "port: reason" in serialDeviceError. Nothing here waits except the open (connect and
// negotiation, each with a time-out).
#pragma once
#include <netdb.h>

#include <cstdint>

#include "platform/serial_device.h"

// The forms a port may take.
enum NetPortKind : int16_t {
  NET_PORT_BAD = -1,     // a network form that is malformed (the error says what is wrong)
  NET_PORT_NONE = 0,     // not a network form: a device path
  NET_PORT_RFC2217 = 1,  // rfc2217://HOST:PORT
  NET_PORT_TCP = 2,      // tcp://HOST:PORT
};

constexpr int NET_HOST_SIZE = 256;

// A network port as given.
struct NetPortAddress {
  int16_t kind;              // NET_PORT_RFC2217 or NET_PORT_TCP
  char host[NET_HOST_SIZE];  // a name, an IPv4 address, or an IPv6 address without its brackets
  uint16_t port;             // 1..65535
  bool numericHost;          // given in brackets: an IPv6 address, never looked up as a name
};

// How long the open may take, in milliseconds: the connection, then the Telnet negotiation.
struct NetSerialTimeouts {
  int connectMillis;
  int negotiateMillis;
};

// Name resolution, as getaddrinfo; a test installs one that answers without asking the network.
// A list it returns is released with freeaddrinfo.
using NetResolver = int (*)(const char* host, const char* service, const addrinfo* hints, addrinfo** result);

extern NetSerialTimeouts netSerialTimeouts;    // 5,000 and 3,000 unless a test shortens them
extern NetResolver netResolver;                // getaddrinfo unless a test installs another
extern const SerialDeviceOps netSerialDevice;  // the operations of a network port

// Which form path has; a network form is parsed into out (may be null), a malformed one leaves
// the reason in *error (may be null).
int16_t netPortParse(const char* path, NetPortAddress* out, const char** error);
bool netPortIsNetwork(const char* path);  // path begins with a scheme ("name://"), good or bad
// serialDeviceWriteFromSignal for a network port: the data bytes as the port sends them (0xFF
// doubled on RFC 2217), sent at once without waiting
// and after the bytes our own queue still holds (so the frame never lands inside an earlier one);
// the bytes taken, or -1 when not connected.
int16_t netSerialWriteFromSignal(const uint8_t* bytes, int16_t count);
