// Serial ports over the network against a server in the test process on 127.0.0.1: the port's
// forms, the Telnet negotiation and the COM port settings, DTR and RTS, every byte value passing
// unchanged, a raw TCP port, and each failure with its reason (refused, gone mid-transfer, the COM
// port option or the settings refused, a name that does not resolve). Then a whole read and write
// of the emulated radio through the link, the protocol and the network port.
#include "platform/net_serial.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/radio_image.h"
#include "core/settings.h"
#include "fake_com_port_server.h"
#include "platform/host_devices.h"
#include "platform/serial_device.h"
#include "radio/model_prompt.h"
#include "radio/protocol.h"
#include "radio/radio_link.h"
#include "radio/serial_link.h"
#include "radio/transfer.h"
#include "realtime_console.h"
#include "sim/demo_radio.h"

// The link the tests open, send and receive on.
static RadioLink radioLink;

using Bytes = std::vector<uint8_t>;

TEST(NetPortForm, GoodAndBadFormsOfAPort) {
  struct Case {
    const char* path;
    int16_t kind;
    const char* host;  // or the start of the error
    uint16_t port;
  };
  const Case cases[] = {
      {"rfc2217://127.0.0.1:7000", NET_PORT_RFC2217, "127.0.0.1", 7000},
      {"tcp://bench-pc.shop.example:4001", NET_PORT_TCP, "bench-pc.shop.example", 4001},
      {"RFC2217://bench_2:1", NET_PORT_RFC2217, "bench_2", 1},
      {"rfc2217://[::1]:2217", NET_PORT_RFC2217, "::1", 2217},
      {"tcp://[fe80::1%eth0]:65535", NET_PORT_TCP, "fe80::1%eth0", 65535},
      {"/dev/ttyUSB0", NET_PORT_NONE, "", 0},
      {"/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0", NET_PORT_NONE, "", 0},
      {"", NET_PORT_NONE, "", 0},
      {"rfc2217://bench-pc", NET_PORT_BAD, "the port number is missing", 0},
      {"rfc2217://bench-pc:", NET_PORT_BAD, "the port number is missing", 0},
      {"rfc2217://[::1]", NET_PORT_BAD, "the port number is missing", 0},
      {"tcp://bench-pc/2217", NET_PORT_BAD, "the port number is missing", 0},
      {"rfc2217://:7000", NET_PORT_BAD, "the host is missing", 0},
      {"rfc2217://[]:7000", NET_PORT_BAD, "the host is missing", 0},
      {"rfc2217://bench-pc:0", NET_PORT_BAD, "the port must be", 0},
      {"rfc2217://bench-pc:65536", NET_PORT_BAD, "the port must be", 0},
      {"rfc2217://bench-pc:99999999999999", NET_PORT_BAD, "the port must be", 0},
      {"rfc2217://bench-pc:22x", NET_PORT_BAD, "the port must be", 0},
      {"rfc2217://bench-pc:-1", NET_PORT_BAD, "the port must be", 0},
      {"rfc2217://[::1:7000", NET_PORT_BAD, "an IPv6 address needs", 0},
      {"rfc2217://::1:7000", NET_PORT_BAD, "the host is missing", 0},  // an IPv6 address goes in brackets
      {"tcp://user@bench-pc:23", NET_PORT_BAD, "the host may hold only", 0},
      {"tcp://bench pc:23", NET_PORT_BAD, "the host may hold only", 0},
      {"telnet://bench-pc:23", NET_PORT_BAD, "unknown kind of port", 0},
  };
  for (const Case& c : cases) {
    NetPortAddress address{};
    const char* error = "";
    int16_t kind = netPortParse(c.path, &address, &error);
    EXPECT_EQ(kind, c.kind) << c.path;
    if (c.kind > NET_PORT_NONE) {
      EXPECT_STREQ(address.host, c.host) << c.path;
      EXPECT_EQ(address.port, c.port) << c.path;
      EXPECT_EQ(address.numericHost,
                c.path[std::strlen(c.kind == NET_PORT_TCP ? "tcp://" : "rfc2217://")] == '[')
          << c.path;
    } else if (c.kind == NET_PORT_BAD) {
      EXPECT_EQ(std::string(error).rfind(c.host, 0), 0u) << c.path << ": " << error;
    }
    EXPECT_EQ(netPortIsNetwork(c.path), c.kind != NET_PORT_NONE) << c.path;
  }
}

TEST(NetPortForm, AWellFormedNetworkPortCountsAsPresent) {
  EXPECT_TRUE(hostDeviceExists("rfc2217://bench-pc:2217"));
  EXPECT_TRUE(hostDeviceExists("tcp://127.0.0.1:4001"));
  EXPECT_FALSE(hostDeviceExists("rfc2217://bench-pc"));
  EXPECT_FALSE(hostDeviceExists("/dev/no-such-serial-device"));
}

// --- against the server in process ---

static std::string commandText(const Bytes& c) {
  std::string text;
  for (uint8_t b : c) text += (text.empty() ? "" : " ") + std::to_string(b);
  return text;
}

static bool hasCommand(FakeServer* server, const Bytes& wanted) {
  for (const Bytes& c : fakeServerCommands(server))
    if (c == wanted) return true;
  return false;
}

// Reads until count data bytes came or the device is gone (a few seconds at most).
static int16_t readBytes(size_t count, Bytes* got) {
  for (int i = 0; i < 500 && got->size() < count; ++i) {
    uint8_t buffer[300];
    int16_t n = serialDeviceOps.read(buffer, sizeof buffer);
    if (n == SERIAL_GONE) return SERIAL_GONE;
    if (n > 0) {
      got->insert(got->end(), buffer, buffer + n);
      continue;
    }
    pollfd p{serialDeviceOps.watchFd(), POLLIN, 0};
    poll(&p, 1, 10);
  }
  return static_cast<int16_t>(got->size());
}

static void writeBytes(const Bytes& bytes) {
  ASSERT_EQ(serialDeviceOps.write(bytes.data(), static_cast<int16_t>(bytes.size())),
            static_cast<int16_t>(bytes.size()));
}

static constexpr uint8_t SB = 250, WILL = 251, DO = 253, DONT = 254;

TEST(NetSerial, NegotiatesBinaryAndTheComPortOptionAndSetsTheRadioLine) {
  useHostSerialDevice();
  FakeServer server;
  ASSERT_TRUE(fakeServerStart(&server, {}));
  ASSERT_EQ(serialDeviceOps.open(fakeServerUrl(&server, "rfc2217").c_str()), SERIAL_OPEN_OK)
      << serialDeviceError;
  EXPECT_TRUE(serialDeviceOps.isOpen());
  EXPECT_GE(serialDeviceOps.watchFd(), 0);

  // What the client asked and answered, and the five settings, in this order.
  const std::vector<Bytes> expected = {
      {WILL, 0},
      {DO, 0},
      {WILL, 44},  // its requests
      {DO, 3},
      {WILL, 3},
      {DONT, 1},                            // answers to WILL SGA, DO SGA, WILL ECHO
      {SB, 44, 1, 0x00, 0x00, 0x25, 0x80},  // 9600 baud
      {SB, 44, 2, 8},
      {SB, 44, 3, 1},
      {SB, 44, 4, 2},  // 8 data bits, no parity, 2 stop bits
      {SB, 44, 5, 1},  // no flow control
  };
  ASSERT_TRUE(fakeServerWaitCommands(&server, expected.size()));
  std::vector<Bytes> got = fakeServerCommands(&server);
  std::vector<std::string> gotText, expectedText;
  for (const Bytes& c : got) gotText.push_back(commandText(c));
  for (const Bytes& c : expected) expectedText.push_back(commandText(c));
  // The answers may come in either place among the requests; their own order is fixed.
  std::vector<std::string> requests, answers, settings;
  for (const std::string& t : gotText) {
    if (t == "251 0" || t == "253 0" || t == "251 44")
      requests.push_back(t);
    else if (t.rfind("250", 0) == 0)
      settings.push_back(t);
    else
      answers.push_back(t);
  }
  EXPECT_EQ(requests, (std::vector<std::string>{expectedText[0], expectedText[1], expectedText[2]}));
  EXPECT_EQ(answers, (std::vector<std::string>{expectedText[3], expectedText[4], expectedText[5]}));
  EXPECT_EQ(settings, (std::vector<std::string>(expectedText.begin() + 6, expectedText.end())));

  // DTR and RTS through the option.
  EXPECT_EQ(serialDeviceOps.setLines(SERIAL_LINE_DTR, SERIAL_LINE_RTS), 0);
  ASSERT_TRUE(fakeServerWaitCommands(&server, got.size() + 2));
  got = fakeServerCommands(&server);
  EXPECT_EQ(got[got.size() - 2], (Bytes{SB, 44, 5, 8}));   // DTR on
  EXPECT_EQ(got[got.size() - 1], (Bytes{SB, 44, 5, 12}));  // RTS off
  serialDeviceOps.close();
  EXPECT_FALSE(serialDeviceOps.isOpen());
}

TEST(NetSerial, EveryByteValuePassesUnchangedBothWays) {
  useHostSerialDevice();
  FakeServer server;
  ASSERT_TRUE(fakeServerStart(&server, {}));
  ASSERT_EQ(serialDeviceOps.open(fakeServerUrl(&server, "rfc2217").c_str()), SERIAL_OPEN_OK)
      << serialDeviceError;
  Bytes all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  all.push_back(0xFF);
  writeBytes(all);
  ASSERT_TRUE(fakeServerWaitData(&server, all.size()));
  EXPECT_EQ(fakeServerData(&server), all);
  {
    std::lock_guard<std::mutex> lock(server.mutex);
    size_t doubled = 0;
    for (size_t i = 0; i + 1 < server.raw.size(); ++i)
      if (server.raw[i] == 0xFF && server.raw[i + 1] == 0xFF) ++doubled, ++i;
    EXPECT_EQ(doubled, 2u);  // the two data bytes 0xFF, each sent as FF FF
  }

  // From the server: data with a doubled 0xFF, CR NUL and CR LF, and between them a NOP, a
  // modem state notification and an offer of an unknown option, none of which is data.
  ASSERT_TRUE(fakeServerSend(&server, {0xFF, 0xFF, 0x0D, 0x00, 0xFF, 0xF1, 0x0D, 0x0A, 0xFF, 0xFA, 44, 107,
                                       0x30, 0xFF, 0xF0, 0xFF, 0xFB, 99, 0x41}));
  Bytes received;
  ASSERT_EQ(readBytes(6, &received), 6);
  EXPECT_EQ(received, (Bytes{0xFF, 0x0D, 0x00, 0x0D, 0x0A, 0x41}));
  for (int i = 0; i < 500 && !hasCommand(&server, {DONT, 99}); ++i) usleep(2000);
  EXPECT_TRUE(hasCommand(&server, {DONT, 99}));  // the unknown option is refused

  // An IAC at the end of one read and its partner in the next are one data byte.
  ASSERT_TRUE(fakeServerSend(&server, {0x42, 0xFF}));
  received.clear();
  ASSERT_EQ(readBytes(1, &received), 1);
  EXPECT_EQ(received, Bytes{0x42});
  ASSERT_TRUE(fakeServerSend(&server, {0xFF, 0x43}));
  received.clear();
  ASSERT_EQ(readBytes(2, &received), 2);
  EXPECT_EQ(received, (Bytes{0xFF, 0x43}));
  serialDeviceOps.close();
}

// Waits until the server's bytes have come and lets the device take them in.
// The fatal-signal path stops a keyed radio on a network port too: the armed frame goes out on the
// socket after the bytes already queued, 0xFF doubled on a Telnet line and as it is on a raw one.
TEST(NetSerial, TheArmedExitFrameReachesTheServerOnBothForms) {
  struct Case {
    const char* scheme;
    bool telnet;
  };
  for (Case c : {Case{"rfc2217", true}, Case{"tcp", false}}) {
    SCOPED_TRACE(c.scheme);
    useHostSerialDevice();
    FakeServer server;
    FakeServerSettings settings;
    settings.telnet = c.telnet;
    ASSERT_TRUE(fakeServerStart(&server, settings));
    ASSERT_EQ(serialDeviceOps.open(fakeServerUrl(&server, c.scheme).c_str()), SERIAL_OPEN_OK)
        << serialDeviceError;
    writeBytes({'C', 0x01});
    const uint8_t frame[] = {'K', 0x11, 0x02, 0xFF};
    serialDeviceArmExitFrame(frame, 4);
    serialDeviceWriteExitFrame();
    ASSERT_TRUE(fakeServerWaitData(&server, 6));
    EXPECT_EQ(fakeServerData(&server), (Bytes{'C', 0x01, 'K', 0x11, 0x02, 0xFF}));
    serialDeviceOps.close();
    fakeServerStop(&server);
  }
}

static void takeInWhatCame() {
  pollfd p{serialDeviceOps.watchFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);
  uint8_t buffer[16];
  EXPECT_EQ(serialDeviceOps.read(buffer, sizeof buffer), 0);  // commands only, no data
}

TEST(NetSerial, AServerThatAsksToHoldTheDataGetsNoneUntilItResumes) {
  useHostSerialDevice();
  FakeServer server;
  ASSERT_TRUE(fakeServerStart(&server, {}));
  ASSERT_EQ(serialDeviceOps.open(fakeServerUrl(&server, "rfc2217").c_str()), SERIAL_OPEN_OK)
      << serialDeviceError;
  ASSERT_TRUE(fakeServerSend(&server, {0xFF, SB, 44, 108, 0xFF, 0xF0}));  // FLOWCONTROL-SUSPEND
  takeInWhatCame();
  EXPECT_EQ(serialDeviceOps.write(Bytes{0x41}.data(), 1), 0);             // not now
  ASSERT_TRUE(fakeServerSend(&server, {0xFF, SB, 44, 109, 0xFF, 0xF0}));  // FLOWCONTROL-RESUME
  takeInWhatCame();
  EXPECT_EQ(serialDeviceOps.write(Bytes{0x42}.data(), 1), 1);
  ASSERT_TRUE(fakeServerWaitData(&server, 1));
  EXPECT_EQ(fakeServerData(&server), Bytes{0x42});
  serialDeviceOps.close();
}

TEST(NetSerial, ARawTcpPortCarriesTheBytesAsTheyAre) {
  useHostSerialDevice();
  FakeServerSettings raw;
  raw.telnet = false;
  FakeServer server;
  ASSERT_TRUE(fakeServerStart(&server, raw));
  ASSERT_EQ(serialDeviceOps.open(fakeServerUrl(&server, "tcp").c_str()), SERIAL_OPEN_OK) << serialDeviceError;
  EXPECT_EQ(serialDeviceOps.setLines(SERIAL_LINE_DTR, SERIAL_LINE_RTS), 0);  // no lines, no failure
  writeBytes({0x02, 0xFF, 0x0D, 0x00});
  ASSERT_TRUE(fakeServerWaitData(&server, 4));
  EXPECT_EQ(fakeServerData(&server), (Bytes{0x02, 0xFF, 0x0D, 0x00}));
  {
    std::lock_guard<std::mutex> lock(server.mutex);
    EXPECT_EQ(server.raw, (Bytes{0x02, 0xFF, 0x0D, 0x00}));  // nothing added: no negotiation, no doubling
  }
  ASSERT_TRUE(fakeServerSend(&server, {0xFF, 0xFB, 0x01}));
  Bytes received;
  ASSERT_EQ(readBytes(3, &received), 3);
  EXPECT_EQ(received, (Bytes{0xFF, 0xFB, 0x01}));
  serialDeviceOps.close();
}

// A port that is bound but does not listen refuses every connection.
static uint16_t refusingPort(int* holder) {
  *holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(*holder, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(*holder, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return 0;
  return ntohs(address.sin_port);
}

TEST(NetSerial, ARefusedConnectionIsALinkFailureWithItsReason) {
  useHostSerialDevice();
  int holder;
  uint16_t port = refusingPort(&holder);
  ASSERT_NE(port, 0);
  for (const char* scheme : {"rfc2217", "tcp"}) {
    std::string url = std::string(scheme) + "://127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(serialDeviceOps.open(url.c_str()), SERIAL_NO_DEVICE);
    EXPECT_EQ(std::string(serialDeviceError), url + ": Connection refused");
    EXPECT_FALSE(serialDeviceOps.isOpen());
  }
  close(holder);
}

TEST(NetSerial, AServerThatClosesMidTransferIsAGoneDevice) {
  useHostSerialDevice();
  FakeServer server;
  ASSERT_TRUE(fakeServerStart(&server, {}));
  std::string url = fakeServerUrl(&server, "rfc2217");
  ASSERT_EQ(serialDeviceOps.open(url.c_str()), SERIAL_OPEN_OK) << serialDeviceError;
  writeBytes({'R', 0x00, 0x00, 0x08});
  ASSERT_TRUE(fakeServerWaitData(&server, 4));
  ASSERT_TRUE(fakeServerSend(&server, {'W', 0x00}));
  fakeServerDrop(&server);
  Bytes received;
  EXPECT_EQ(readBytes(100, &received), SERIAL_GONE);
  EXPECT_EQ(received, (Bytes{'W', 0x00}));  // what came before the end is not lost
  EXPECT_EQ(std::string(serialDeviceError), url + ": the server closed the connection");
  EXPECT_EQ(serialDeviceOps.watchFd(), -1);
  EXPECT_EQ(serialDeviceOps.write(Bytes{0x06}.data(), 1), SERIAL_GONE);
  serialDeviceOps.close();
  EXPECT_FALSE(serialDeviceOps.isOpen());
}

TEST(NetSerial, AServerThatRefusesTheLineTheOptionOrTheSettingsIsRefusedWithItsReason) {
  useHostSerialDevice();
  netSerialTimeouts.negotiateMillis = 500;  // the server that never answers needs the time-out
  struct Case {
    FakeServerSettings settings;
    const char* reason;
  };
  FakeServerSettings noOption, otherBaud, silent, noDevice;
  noOption.refuseComPort = true;
  otherBaud.answerBaud = 19200;
  silent.answerSettings = false;
  noDevice.closeWithText = "Device open failure: Value or file not found\r\n";
  const Case cases[] = {
      {noDevice, "the server hung up: Device open failure: Value or file not found"},
      {noOption, "the server does not offer the COM port option (RFC 2217); a raw port is tcp://"},
      {otherBaud, "the server refused 9600 baud, 8 data bits, no parity, 2 stop bits"},
      {silent, "the server did not confirm 9600 baud, 8 data bits, no parity, 2 stop bits"},
  };
  for (const Case& c : cases) {
    FakeServer server;
    ASSERT_TRUE(fakeServerStart(&server, c.settings));
    std::string url = fakeServerUrl(&server, "rfc2217");
    EXPECT_EQ(serialDeviceOps.open(url.c_str()),
              c.settings.closeWithText ? SERIAL_OPEN_FAILED : SERIAL_SETTINGS_FAILED)
        << c.reason;
    EXPECT_EQ(std::string(serialDeviceError), url + ": " + c.reason);
    EXPECT_FALSE(serialDeviceOps.isOpen());
  }
}

// The resolver the tests put in place of the name service: it knows one name, for 127.0.0.1.
static std::string askedHost, askedService;
static int testResolver(const char* host, const char* service, const addrinfo* hints, addrinfo** result) {
  askedHost = host;
  askedService = service;
  if (std::strcmp(host, "bench-pc") != 0) return EAI_NONAME;
  addrinfo numeric = *hints;
  numeric.ai_flags |= AI_NUMERICHOST;
  return getaddrinfo("127.0.0.1", service, &numeric, result);
}

TEST(NetSerial, NamesAreResolvedThroughTheResolverAndAnUnknownNameIsNotFound) {
  useHostSerialDevice();
  netResolver = testResolver;
  EXPECT_EQ(serialDeviceOps.open("rfc2217://radio-bench.invalid:2217"), SERIAL_NO_DEVICE);
  EXPECT_STREQ(serialDeviceError, "rfc2217://radio-bench.invalid:2217: host name not found");
  EXPECT_EQ(askedHost, "radio-bench.invalid");
  EXPECT_EQ(askedService, "2217");

  FakeServer server;
  ASSERT_TRUE(fakeServerStart(&server, {}));
  std::string url = "rfc2217://bench-pc:" + std::to_string(server.port);
  EXPECT_EQ(serialDeviceOps.open(url.c_str()), SERIAL_OPEN_OK) << serialDeviceError;
  EXPECT_EQ(askedHost, "bench-pc");
  serialDeviceOps.close();
  netResolver = getaddrinfo;
}

// --- a radio behind the network port: the link and the protocol as they are ---

TEST(NetSerial, ReadAndWriteTheEmulatedRadioThroughANetworkPort) {
  startRealTimeProgram();
  static EmulatedRadio radio;
  uint8_t memory[SIM_MEMORY_SIZE];
  simBuildDemoMemory(memory);
  memory[0x020] = 0xFF;  // data bytes 0xFF in the middle of a block, both ways
  memory[0x021] = 0xFF;
  simInitRadioWithMemory(&radio, memory);
  FakeServerSettings behind;
  behind.radio = &radio;
  FakeServer server;
  ASSERT_TRUE(fakeServerStart(&server, behind));
  comDevicePath[0] = fakeServerUrl(&server, "rfc2217");
  comPort = 0;

  ASSERT_EQ(checkRadioModel(radioLink, CHECK_READ), MODEL_OK) << serialDeviceError;
  ASSERT_EQ(readImage(radioLink), 0);
  radioLink.linkOps.close(radioLink);
  EXPECT_EQ(0, std::memcmp(transferImage.bytes, memory, IMAGE_SIZE));

  // Write back a changed image: the radio holds it (0x000..0x3D7) afterwards.
  editImage.bytes[0x030] = 0xFF;
  editImage.bytes[0x031] = 0x5A;
  ASSERT_EQ(checkRadioModel(radioLink, CHECK_WRITE), MODEL_OK) << serialDeviceError;
  ASSERT_EQ(writeImage(radioLink), 0);
  radioLink.linkOps.close(radioLink);
  fakeServerStop(&server);
  EXPECT_EQ(radio.memory[0x030], 0xFF);
  EXPECT_EQ(radio.memory[0x031], 0x5A);
  EXPECT_EQ(0, std::memcmp(radio.memory, transferImage.bytes, RADIO_WRITE_LENGTH));
  EXPECT_EQ(server.connections, 2);  // one connection per operation, as a tty is opened per operation
}
