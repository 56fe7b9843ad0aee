// The serial device of a port on another machine: the connection with its time-outs, the RFC 2217
// negotiation and control lines, and the data through the Telnet byte level.
#include "platform/net_serial.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/pc_clock.h"
#include "platform/serial_trace.h"
#include "platform/telnet_codec.h"

NetSerialTimeouts netSerialTimeouts = {5000, 3000};
NetResolver netResolver = getaddrinfo;

static constexpr int OUT_CAPACITY = 512;       // bytes waiting for the socket
static constexpr int DATA_WAITING_LIMIT = 64;  // a data byte is "not now" while more than this waits
static constexpr int RAW_CHUNK = 256;          // bytes taken from the socket per receive call
static constexpr int DRAIN_LIMIT = 64;  // receive calls per read at most, so a flood cannot hold the program
static constexpr int CLOSE_FLUSH_MILLIS = 200;  // how long the close waits for bytes still queued
static constexpr int KEEPALIVE_IDLE_SECONDS = 10;
static constexpr int KEEPALIVE_INTERVAL_SECONDS = 5;
static constexpr int KEEPALIVE_PROBES = 3;
static constexpr uint32_t RADIO_BAUD = 9600;
static constexpr uint8_t RADIO_DATA_BITS = 8;

// The settings the open asks the server for, one bit each as it confirms them.
enum ConfirmedSetting : uint8_t {
  CONFIRMED_BAUD = 0x01,
  CONFIRMED_DATA_BITS = 0x02,
  CONFIRMED_PARITY = 0x04,
  CONFIRMED_STOP_BITS = 0x08,
  CONFIRMED_FLOW = 0x10,
  CONFIRMED_ALL = 0x1F,
};

static constexpr int SERVER_TEXT_SIZE = 100;

// The network port in use.
struct NetLine {
  int fd = -1;                // the connection, -1 none
  int16_t kind;               // NET_PORT_RFC2217 or NET_PORT_TCP
  char path[200];             // the port as given, for the error texts
  bool established;           // the open has completed
  bool gone;                  // the connection failed or was closed by the server
  bool suspended;             // the server asked us to hold our data for now
  uint8_t confirmed;          // ConfirmedSetting bits the server has answered as asked
  bool refused;               // the server answered a setting with another value
  TelnetDecoder decoder;      // what the server sent, taken apart
  TelnetOptions options;      // both sides' options
  uint8_t out[OUT_CAPACITY];  // bytes for the socket, in order
  int16_t outLength;
  char serverText[SERVER_TEXT_SIZE];  // the first line of text the server sent before the line was set
  int16_t serverTextLength;           // (a device server says so when it cannot open the device)
  bool serverTextEnded;               // its line has ended
};

static NetLine net;

static void netLineReset() {
  net.fd = -1;
  net.kind = NET_PORT_NONE;
  net.established = net.gone = net.suspended = net.refused = false;
  net.confirmed = 0;
  net.outLength = 0;
  net.serverTextLength = 0;
  net.serverTextEnded = false;
  telnetDecoderReset(&net.decoder);
  telnetOptionsReset(&net.options);
}

static int millisUntil(uint64_t deadline) {
  uint64_t now = hostMonotonicMillis();
  return deadline > now ? static_cast<int>(deadline - now) : 0;
}

// --- the port's form ---

static bool schemeLength(const char* path, size_t* length) {
  if (!std::isalpha(static_cast<unsigned char>(path[0]))) return false;
  size_t i = 1;
  while (std::isalnum(static_cast<unsigned char>(path[i])) || path[i] == '+' || path[i] == '-' ||
         path[i] == '.')
    ++i;
  if (std::strncmp(path + i, "://", 3) != 0) return false;
  *length = i;
  return true;
}

bool netPortIsNetwork(const char* path) {
  size_t length;
  return path != nullptr && schemeLength(path, &length);
}

static bool hostCharacter(char c, bool bracketed) {
  if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') return true;
  return bracketed && (c == ':' || c == '%');
}

int16_t netPortParse(const char* path, NetPortAddress* out, const char** error) {
  NetPortAddress scratch;
  const char* scratchError;
  if (out == nullptr) out = &scratch;
  if (error == nullptr) error = &scratchError;
  size_t scheme;
  if (path == nullptr || !schemeLength(path, &scheme)) return NET_PORT_NONE;
  int16_t kind;
  if (scheme == 7 && strncasecmp(path, "rfc2217", 7) == 0) {
    kind = NET_PORT_RFC2217;
  } else if (scheme == 3 && strncasecmp(path, "tcp", 3) == 0) {
    kind = NET_PORT_TCP;
  } else {
    *error = "unknown kind of port: a network port is rfc2217://HOST:PORT or tcp://HOST:PORT";
    return NET_PORT_BAD;
  }
  const char* host = path + scheme + 3;
  const char* end;  // just after the host
  const char* after;
  bool bracketed = *host == '[';
  if (bracketed) {
    ++host;
    end = std::strchr(host, ']');
    if (end == nullptr) {
      *error = "an IPv6 address needs its closing bracket, as in [::1]:2217";
      return NET_PORT_BAD;
    }
    after = end + 1;
  } else {
    end = host;
    while (*end != '\0' && *end != ':' && *end != '/') ++end;
    after = end;
  }
  size_t hostLength = static_cast<size_t>(end - host);
  if (hostLength == 0) {
    *error = "the host is missing (HOST:PORT)";
    return NET_PORT_BAD;
  }
  if (hostLength >= NET_HOST_SIZE) {
    *error = "the host name is too long";
    return NET_PORT_BAD;
  }
  for (const char* c = host; c < end; ++c) {
    if (!hostCharacter(*c, bracketed)) {
      *error = "the host may hold only letters, digits, '.', '-' and '_' (an IPv6 address goes in brackets)";
      return NET_PORT_BAD;
    }
  }
  if (*after != ':' || after[1] == '\0') {
    *error = "the port number is missing (HOST:PORT)";
    return NET_PORT_BAD;
  }
  unsigned long port = 0;
  const char* digit = after + 1;
  for (; *digit != '\0'; ++digit) {
    if (!std::isdigit(static_cast<unsigned char>(*digit)) || port > 65535) break;
    port = port * 10 + static_cast<unsigned long>(*digit - '0');
  }
  if (*digit != '\0' || port == 0 || port > 65535) {
    *error = "the port must be a number from 1 to 65535";
    return NET_PORT_BAD;
  }
  out->kind = kind;
  std::memcpy(out->host, host, hostLength);
  out->host[hostLength] = '\0';
  out->port = static_cast<uint16_t>(port);
  out->numericHost = bracketed;
  return kind;
}

// --- failures ---

static int16_t markGoneBecause(const char* reason) {
  if (!net.gone) setSerialDeviceError(net.path, reason);
  net.gone = true;
  return SERIAL_GONE;
}

static void keepServerText(uint8_t c);

// The reason when the server hangs up during the open. A server that cannot open its device
// says why and hangs up, sometimes with a reset that overtakes its words; what is still waiting
// is read for them (only read: nothing is answered any more).
static const char* hangUpDuringOpen(int error) {
  static char reason[SERIAL_ERROR_SIZE];
  uint8_t raw[RAW_CHUNK];
  for (ssize_t n; (n = ::recv(net.fd, raw, sizeof raw, MSG_DONTWAIT)) > 0;) {
    for (ssize_t i = 0; i < n; ++i) {
      TelnetItem item;
      if (telnetDecodeByte(&net.decoder, raw[i], &item) == TELNET_ITEM_DATA) keepServerText(item.byte);
    }
  }
  if (net.serverTextLength > 0)
    std::snprintf(reason, sizeof reason, "the server hung up: %.*s", net.serverTextLength, net.serverText);
  else
    std::snprintf(reason, sizeof reason, "the server closed the connection during the Telnet negotiation%s",
                  error == ECONNRESET ? " (Connection reset by peer)" : "");
  return reason;
}

static int16_t markGone(int error) {
  bool hangUp = error == 0 || error == EPIPE || error == ECONNRESET;
  if (hangUp && !net.established) return markGoneBecause(hangUpDuringOpen(error));
  if (error == 0 || error == EPIPE) return markGoneBecause("the server closed the connection");
  return markGoneBecause(std::strerror(error));
}

static void closeSocket() {
  if (net.fd >= 0) ::close(net.fd);
  netLineReset();
}

static int16_t failOpen(int16_t result, const char* reason) {
  if (reason != nullptr) setSerialDeviceError(net.path, reason);
  closeSocket();
  return result;
}

// --- bytes to the server ---

// Send what the socket takes now of the queue, without waiting: 0 when it is sent or the socket
// takes no more for now, else the errno of the failure. Async-signal-safe (the signal path uses it).
static int sendQueued(int fd) {
  while (net.outLength > 0) {
    ssize_t n = ::send(fd, net.out, static_cast<size_t>(net.outLength), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      std::memmove(net.out, net.out + n, static_cast<size_t>(net.outLength - n));
      net.outLength = static_cast<int16_t>(net.outLength - n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return n < 0 ? errno : EPIPE;
  }
  return 0;
}

// Send what the socket takes now; false when the connection failed.
static bool flushOutput() {
  const int error = sendQueued(net.fd);
  if (error != 0) markGone(error);
  return error == 0;
}

// A data byte as the port sends it: as it is on a raw TCP port, 0xFF doubled on RFC 2217.
static int16_t encodeDataByte(uint8_t byte, uint8_t* encoded) {
  if (net.kind != NET_PORT_TCP) return telnetEncodeData(byte, encoded);
  encoded[0] = byte;
  return 1;
}

// Queue bytes that must go out whole (a command, a doubled 0xFF); false when there is no room.
static bool queueBytes(const uint8_t* bytes, int16_t count) {
  if (net.outLength + count > OUT_CAPACITY) {
    flushOutput();
    if (net.outLength + count > OUT_CAPACITY) {
      markGoneBecause("the server takes no more data");
      return false;
    }
  }
  std::memcpy(net.out + net.outLength, bytes, static_cast<size_t>(count));
  net.outLength = static_cast<int16_t>(net.outLength + count);
  return true;
}

static void sendNegotiation(const uint8_t* request) {
  char text[TELNET_TEXT_SIZE];
  telnetDescribeNegotiation(request[1], request[2], text, sizeof text);
  serialTraceEvent("telnet", "> %s", text);
  queueBytes(request, TELNET_NEGOTIATION_SIZE);
}

static constexpr int COM_PORT_VALUE_MAX = 4;

static void sendComPort(uint8_t command, const uint8_t* value, int16_t count) {
  uint8_t sub[2 + COM_PORT_VALUE_MAX] = {TELNET_OPTION_COM_PORT, command};
  std::memcpy(sub + 2, value, static_cast<size_t>(count));
  char text[TELNET_TEXT_SIZE];
  telnetDescribeSubnegotiation(sub, static_cast<int16_t>(2 + count), text, sizeof text);
  serialTraceEvent("telnet", "> %s", text);
  uint8_t encoded[comPortEncodedSize(COM_PORT_VALUE_MAX)];
  queueBytes(encoded, comPortEncode(command, value, count, encoded));
}

static void sendComPortByte(uint8_t command, uint8_t value) {
  sendComPort(command, &value, 1);
}

static void sendRadioLineSettings() {
  uint8_t baud[COM_PORT_BAUD_SIZE];
  comPortBaudValue(RADIO_BAUD, baud);
  sendComPort(COM_PORT_SET_BAUDRATE, baud, COM_PORT_BAUD_SIZE);
  sendComPortByte(COM_PORT_SET_DATASIZE, RADIO_DATA_BITS);
  sendComPortByte(COM_PORT_SET_PARITY, COM_PORT_PARITY_NONE);
  sendComPortByte(COM_PORT_SET_STOPSIZE, COM_PORT_STOP_2);
  sendComPortByte(COM_PORT_SET_CONTROL, COM_PORT_CONTROL_NO_FLOW);
}

// --- what the server sends ---

static bool binaryBothWays() {
  return net.options.us[TELNET_OPTION_BINARY] == TELNET_YES &&
         net.options.him[TELNET_OPTION_BINARY] == TELNET_YES;
}

static void handleNegotiation(uint8_t verb, uint8_t option) {
  char text[TELNET_TEXT_SIZE];
  telnetDescribeNegotiation(verb, option, text, sizeof text);
  serialTraceEvent("telnet", "< %s", text);
  bool wasBinary = binaryBothWays();
  uint8_t answer[TELNET_NEGOTIATION_SIZE];
  if (telnetAnswer(&net.options, verb, option, answer) > 0) sendNegotiation(answer);
  // Outside binary mode a server may change or add bytes: the line can no longer be trusted.
  if (net.established && wasBinary && !binaryBothWays())
    markGoneBecause("the server switched binary mode off");
}

// The server's answer to one of the settings asked for at the open.
static void settingAnswered(uint8_t bit, bool asAsked) {
  if (net.established) return;  // later answers (to DTR and RTS) confirm nothing the open waits for
  if (asAsked)
    net.confirmed |= bit;
  else
    net.refused = true;
}

static void handleComPort(const uint8_t* value, int16_t length, uint8_t command) {
  switch (command) {
    case COM_PORT_SET_BAUDRATE + COM_PORT_SERVER_OFFSET:
      if (length == COM_PORT_BAUD_SIZE) {
        uint8_t asked[COM_PORT_BAUD_SIZE];
        comPortBaudValue(RADIO_BAUD, asked);
        settingAnswered(CONFIRMED_BAUD, std::memcmp(value, asked, COM_PORT_BAUD_SIZE) == 0);
      }
      break;
    case COM_PORT_SET_DATASIZE + COM_PORT_SERVER_OFFSET:
      if (length == 1) settingAnswered(CONFIRMED_DATA_BITS, value[0] == RADIO_DATA_BITS);
      break;
    case COM_PORT_SET_PARITY + COM_PORT_SERVER_OFFSET:
      if (length == 1) settingAnswered(CONFIRMED_PARITY, value[0] == COM_PORT_PARITY_NONE);
      break;
    case COM_PORT_SET_STOPSIZE + COM_PORT_SERVER_OFFSET:
      if (length == 1) settingAnswered(CONFIRMED_STOP_BITS, value[0] == COM_PORT_STOP_2);
      break;
    case COM_PORT_SET_CONTROL + COM_PORT_SERVER_OFFSET:
      // Only the flow-control values answer the open's request; DTR, RTS and the rest do not.
      if (length == 1 && value[0] >= COM_PORT_CONTROL_NO_FLOW && value[0] <= COM_PORT_CONTROL_HARDWARE)
        settingAnswered(CONFIRMED_FLOW, value[0] == COM_PORT_CONTROL_NO_FLOW);
      break;
    case COM_PORT_FLOWCONTROL_SUSPEND + COM_PORT_SERVER_OFFSET:
      net.suspended = true;
      break;
    case COM_PORT_FLOWCONTROL_RESUME + COM_PORT_SERVER_OFFSET:
      net.suspended = false;
      break;
    default:  // line and modem state notifications and the rest: nothing to do
      break;
  }
}

static void handleSubnegotiation(const uint8_t* sub, int16_t length) {
  char text[TELNET_TEXT_SIZE];
  telnetDescribeSubnegotiation(sub, length, text, sizeof text);
  serialTraceEvent("telnet", "< %s", text);
  if (length >= 2 && sub[0] == TELNET_OPTION_COM_PORT)
    handleComPort(sub + 2, static_cast<int16_t>(length - 2), sub[1]);
}

// One byte from the socket: 1 when it is a data byte (stored in *data), 0 when it was a command.
static int16_t takeReceived(uint8_t byte, uint8_t* data) {
  if (net.kind == NET_PORT_TCP) {
    *data = byte;
    return 1;
  }
  TelnetItem item;
  switch (telnetDecodeByte(&net.decoder, byte, &item)) {
    case TELNET_ITEM_DATA:
      *data = item.byte;
      return 1;
    case TELNET_ITEM_NEGOTIATION:
      handleNegotiation(item.byte, item.option);
      return 0;
    case TELNET_ITEM_SUBNEGOTIATION:
      handleSubnegotiation(item.sub, item.subLength);
      return 0;
    case TELNET_ITEM_COMMAND: {
      char text[TELNET_TEXT_SIZE];
      telnetDescribeCommand(item.byte, text, sizeof text);
      serialTraceEvent("telnet", "< %s", text);
      return 0;
    }
    default:
      return 0;
  }
}

// --- opening ---

static const char* resolveFailure(int result) {
  switch (result) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
      return "host name not found";
    case EAI_AGAIN:
      return "the host name could not be looked up just now (Temporary failure in name resolution)";
    case EAI_SYSTEM:
      return std::strerror(errno);
    default:
      return gai_strerror(result);
  }
}

static void traceConnect(const addrinfo* address) {
  if (!serialTraceActive()) return;
  char host[NI_MAXHOST], service[NI_MAXSERV];
  if (getnameinfo(address->ai_addr, address->ai_addrlen, host, sizeof host, service, sizeof service,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    std::snprintf(host, sizeof host, "?"), std::snprintf(service, sizeof service, "?");
  serialTraceEvent("connect", "%s port %s", host, service);
}

// A connection to one address within the deadline: the socket, or -1 with the reason in *error.
static int connectOne(const addrinfo* address, uint64_t deadline, int* error) {
  int fd =
      ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  if (::connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      *error = errno;
      ::close(fd);
      return -1;
    }
    for (;;) {
      int wait = millisUntil(deadline);
      if (wait <= 0) {
        *error = ETIMEDOUT;
        ::close(fd);
        return -1;
      }
      pollfd p{fd, POLLOUT, 0};
      int ready = poll(&p, 1, wait);
      if (ready > 0) break;
      if (ready < 0 && errno != EINTR) {
        *error = errno;
        ::close(fd);
        return -1;
      }
    }
    int failure = 0;
    socklen_t size = sizeof failure;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0) failure = errno;
    if (failure != 0) {
      *error = failure;
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

// Every segment from the server is acknowledged at once. A server that sends a reply's first byte
// as soon as it comes from the line holds the rest (Nagle's rule) until that byte is
// acknowledged, and a delayed acknowledgement would so add some 40 ms to every reply. The kernel
// leaves this mode by itself, so it is asked again after each receive.
static void acknowledgeAtOnce(int fd) {
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

// Bytes go out at once (the frames are short and answered), and a dead peer is noticed.
static void setSocketOptions(int fd) {
  acknowledgeAtOnce(fd);
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  int idle = KEEPALIVE_IDLE_SECONDS, interval = KEEPALIVE_INTERVAL_SECONDS, probes = KEEPALIVE_PROBES;
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

// The printable characters of the server's first line of text.
static void keepServerText(uint8_t c) {
  if (net.serverTextEnded) return;
  if (c == '\r' || c == '\n') {
    net.serverTextEnded = net.serverTextLength > 0;
    return;
  }
  if (c >= 0x20 && c < 0x7F && net.serverTextLength < SERVER_TEXT_SIZE)
    net.serverText[net.serverTextLength++] = static_cast<char>(c);
}

// Receive once during the open and take the server's commands in; data bytes that come before the
// line is set are dropped, as a tty's input is flushed at its open. False when the connection ended.
static bool receiveDuringOpen() {
  uint8_t raw[RAW_CHUNK];
  ssize_t n = ::recv(net.fd, raw, sizeof raw, MSG_DONTWAIT);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  if (n <= 0) {
    markGone(n == 0 ? 0 : errno);
    return false;
  }
  int dropped = 0;
  for (ssize_t i = 0; i < n; ++i) {
    uint8_t data;
    if (takeReceived(raw[i], &data) == 0) continue;
    ++dropped;
    keepServerText(data);
  }
  if (dropped > 0) serialTraceEvent("flushed", "%d data bytes that came before the line was set", dropped);
  return true;
}

// Binary mode both ways and the COM port option, then the radio's line settings, each confirmed.
static int16_t negotiate() {
  uint8_t request[TELNET_NEGOTIATION_SIZE];
  if (telnetRequest(&net.options, TELNET_WILL, TELNET_OPTION_BINARY, request) > 0) sendNegotiation(request);
  if (telnetRequest(&net.options, TELNET_DO, TELNET_OPTION_BINARY, request) > 0) sendNegotiation(request);
  if (telnetRequest(&net.options, TELNET_WILL, TELNET_OPTION_COM_PORT, request) > 0) sendNegotiation(request);
  bool settingsSent = false;
  uint64_t deadline = hostMonotonicMillis() + static_cast<uint64_t>(netSerialTimeouts.negotiateMillis);
  char reason[SERIAL_ERROR_SIZE];
  for (;;) {
    if (!flushOutput()) return failOpen(SERIAL_OPEN_FAILED, nullptr);
    if (net.options.us[TELNET_OPTION_COM_PORT] == TELNET_NO)
      return failOpen(SERIAL_SETTINGS_FAILED,
                      "the server does not offer the COM port option (RFC 2217); a raw port is tcp://");
    if (net.options.us[TELNET_OPTION_BINARY] == TELNET_NO ||
        net.options.him[TELNET_OPTION_BINARY] == TELNET_NO)
      return failOpen(SERIAL_SETTINGS_FAILED, "the server refused binary mode");
    if (net.refused) {
      std::snprintf(reason, sizeof reason, "the server refused %s", SERIAL_RADIO_LINE_TEXT);
      return failOpen(SERIAL_SETTINGS_FAILED, reason);
    }
    bool agreed = net.options.us[TELNET_OPTION_COM_PORT] == TELNET_YES && binaryBothWays();
    if (agreed && !settingsSent) {
      sendRadioLineSettings();
      settingsSent = true;
      continue;
    }
    if (settingsSent && net.confirmed == CONFIRMED_ALL) return SERIAL_OPEN_OK;
    int wait = millisUntil(deadline);
    if (wait <= 0) {
      if (agreed)
        std::snprintf(reason, sizeof reason, "the server did not confirm %s", SERIAL_RADIO_LINE_TEXT);
      else
        std::snprintf(reason, sizeof reason, "the server did not answer the Telnet negotiation");
      return failOpen(agreed ? SERIAL_SETTINGS_FAILED : SERIAL_OPEN_FAILED, reason);
    }
    pollfd p{net.fd, POLLIN, 0};
    int ready = poll(&p, 1, wait);
    if (ready < 0 && errno != EINTR) return failOpen(SERIAL_OPEN_FAILED, std::strerror(errno));
    if (ready > 0 && !receiveDuringOpen()) return failOpen(SERIAL_OPEN_FAILED, nullptr);
  }
}

static void netClose();

static int16_t netOpen(const char* path) {
  netClose();
  std::snprintf(net.path, sizeof net.path, "%s", path ? path : "");
  NetPortAddress address;
  const char* error = "not a network port";
  int16_t kind = netPortParse(path, &address, &error);
  if (kind <= NET_PORT_NONE) {
    setSerialDeviceError(net.path, error);
    return SERIAL_NO_DEVICE;
  }
  char service[8];
  std::snprintf(service, sizeof service, "%u", address.port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (address.numericHost ? AI_NUMERICHOST : 0);
  addrinfo* addresses = nullptr;
  int resolved = netResolver(address.host, service, &hints, &addresses);
  if (resolved != 0) {
    setSerialDeviceError(net.path, resolveFailure(resolved));
    return SERIAL_NO_DEVICE;
  }
  uint64_t deadline = hostMonotonicMillis() + static_cast<uint64_t>(netSerialTimeouts.connectMillis);
  int failure = ECONNREFUSED;
  int fd = -1;
  for (const addrinfo* a = addresses; a != nullptr && fd < 0; a = a->ai_next) {
    traceConnect(a);
    fd = connectOne(a, deadline, &failure);
  }
  freeaddrinfo(addresses);
  if (fd < 0) {
    char reason[SERIAL_ERROR_SIZE];
    if (failure == ETIMEDOUT)
      std::snprintf(reason, sizeof reason, "no answer within %d seconds (Connection timed out)",
                    netSerialTimeouts.connectMillis / 1000);
    else
      std::snprintf(reason, sizeof reason, "%s", std::strerror(failure));
    setSerialDeviceError(net.path, reason);
    return failure == ECONNREFUSED ? SERIAL_NO_DEVICE : SERIAL_OPEN_FAILED;
  }
  net.fd = fd;
  net.kind = kind;
  setSocketOptions(fd);
  if (kind == NET_PORT_RFC2217) {
    int16_t result = negotiate();
    if (result != SERIAL_OPEN_OK) return result;
  }
  net.established = true;
  return SERIAL_OPEN_OK;
}

// --- the operations while open ---

static int16_t netRead(uint8_t* buffer, int16_t max) {
  if (net.fd < 0 || net.gone) return SERIAL_GONE;
  if (!flushOutput()) return SERIAL_GONE;
  int16_t total = 0;
  for (int round = 0; round < DRAIN_LIMIT && total < max; ++round) {
    uint8_t raw[RAW_CHUNK];
    // A data byte never takes more than one received byte, so what is decoded fits the buffer.
    size_t want =
        static_cast<size_t>(max - total) < sizeof raw ? static_cast<size_t>(max - total) : sizeof raw;
    ssize_t n = ::recv(net.fd, raw, want, MSG_DONTWAIT);
    if (n > 0) {
      acknowledgeAtOnce(net.fd);
      for (ssize_t i = 0; i < n; ++i)
        total = static_cast<int16_t>(total + takeReceived(raw[i], buffer + total));
      // Answers to the server's negotiation go out at once.
      if (net.gone || !flushOutput()) return total > 0 ? total : SERIAL_GONE;
      // Fewer bytes than asked are all the socket held: no read that finds nothing is made after.
      if (static_cast<size_t>(n) < want) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // The end of the connection (or its failure) shows at the next read, after these bytes.
    if (total > 0) break;
    return markGone(n == 0 ? 0 : errno);
  }
  return total;
}

// The bytes are queued and sent together, so a frame goes to the server in one segment; a data
// byte is "not now" while the server holds the data or more than DATA_WAITING_LIMIT bytes wait.
static int16_t netWrite(const uint8_t* bytes, int16_t count) {
  if (net.fd < 0 || net.gone) return SERIAL_GONE;
  if (!flushOutput()) return SERIAL_GONE;
  int16_t taken = 0;
  while (taken < count && !net.suspended) {
    if (net.outLength > DATA_WAITING_LIMIT) {
      if (!flushOutput()) return SERIAL_GONE;
      if (net.outLength > DATA_WAITING_LIMIT) break;
    }
    uint8_t encoded[2];
    if (!queueBytes(encoded, encodeDataByte(bytes[taken], encoded))) return SERIAL_GONE;
    ++taken;
  }
  if (taken > 0 && !flushOutput()) return SERIAL_GONE;
  return taken;
}

// DTR and RTS through the COM port option; a raw TCP port carries no control lines, which is no
// failure (as on a pseudo-terminal).
static int16_t netSetLines(uint8_t raise, uint8_t lower) {
  if (net.fd < 0 || net.gone) return -1;
  if (net.kind == NET_PORT_TCP) return 0;
  if (raise & SERIAL_LINE_DTR) sendComPortByte(COM_PORT_SET_CONTROL, COM_PORT_CONTROL_DTR_ON);
  if (lower & SERIAL_LINE_DTR) sendComPortByte(COM_PORT_SET_CONTROL, COM_PORT_CONTROL_DTR_OFF);
  if (raise & SERIAL_LINE_RTS) sendComPortByte(COM_PORT_SET_CONTROL, COM_PORT_CONTROL_RTS_ON);
  if (lower & SERIAL_LINE_RTS) sendComPortByte(COM_PORT_SET_CONTROL, COM_PORT_CONTROL_RTS_OFF);
  return flushOutput() ? 0 : -1;
}

// Bytes still queued get a moment to leave before the connection closes.
// What our queue still holds handed to the socket, waiting a bounded time for room; the kernel
// sends on what the socket took, also after it is closed.
static void netDrain() {
  if (net.fd < 0 || net.gone) return;
  uint64_t deadline = hostMonotonicMillis() + CLOSE_FLUSH_MILLIS;
  while (net.outLength > 0 && flushOutput() && net.outLength > 0) {
    int wait = millisUntil(deadline);
    if (wait <= 0) break;
    pollfd p{net.fd, POLLOUT, 0};
    poll(&p, 1, wait);
  }
}

// The server hands the line's bytes on as its network and its own timers let it, in bunches.
static bool netLinePaced() {
  return false;
}

static void netClose() {
  netDrain();
  closeSocket();
}

static bool netIsOpen() {
  return net.fd >= 0;
}
static int netWatchFd() {
  return net.gone ? -1 : net.fd;
}
static uint64_t netNextInput() {
  return 0;
}

int16_t netSerialWriteFromSignal(const uint8_t* bytes, int16_t count) {
  const int fd = net.fd;
  if (fd < 0 || net.gone || count < 0) return -1;
  // What waits in our own queue goes first, so the frame never lands inside an earlier one; when
  // the socket takes no more now (or failed), nothing may wait here.
  if (sendQueued(fd) != 0 || net.outLength > 0) return 0;
  int16_t done = 0;
  while (done < count) {
    uint8_t encoded[2];
    const int16_t length = encodeDataByte(bytes[done], encoded);
    if (::send(fd, encoded, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT) != length) break;
    ++done;
  }
  return done;
}

const SerialDeviceOps netSerialDevice = {netOpen,   netRead,    netWrite,     netSetLines, netClose,
                                         netIsOpen, netWatchFd, netNextInput, netDrain,    netLinePaced};
