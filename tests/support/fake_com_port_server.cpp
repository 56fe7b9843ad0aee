/*
 * Runs a one-client-at-a-time TCP server on its own thread. Received bytes go first into the raw
 * record, then through a Telnet state machine that splits them into data, which also feeds the
 * radio, and commands, which are recorded and answered. Between reads the same thread sends
 * whatever the radio has to say. The test's thread reads the records under the server's mutex and
 * reaches the live connection through an atomic descriptor. Settings are copied before the thread
 * starts and are read without a lock afterwards.
 */
#include "fake_com_port_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "realtime_console.h"

// The Telnet bytes, spelled out here on purpose: the server shares no code with the client.
static constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
static constexpr uint8_t BINARY = 0, ECHO_OPTION = 1, SGA = 3, COM_PORT = 44;
static constexpr uint8_t SET_BAUDRATE = 1, ANSWER_OFFSET = 100;
static constexpr int POLL_MILLIS = 10;

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a closed peer into an
// error return; otherwise SIGPIPE would end the test process.
static bool sendAll(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = ::send(fd, bytes, count, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// Destroying a std::thread that is still joinable terminates the program, so the stop has to come
// first. A second stop finds nothing to join or close.
FakeServer::~FakeServer() {
  fakeServerStop(this);
}

// The server's side of one connection.
struct Session {
  FakeServer* server = nullptr;
  int fd = -1;
  int state = 0;  // 0 data, 1 after IAC, 2 after a verb, 3 in SB, 4 IAC in SB
  uint8_t verb = 0;
  std::vector<uint8_t> sub;
  // Indexed by the option byte itself, so 256 entries cover any value received.
  bool willSent[256] = {};  // we offered or agreed to use the option
  bool doSent[256] = {};    // we asked or agreed the client uses it
};

static void reply(Session* s, std::vector<uint8_t> bytes) {
  sendAll(s->fd, bytes.data(), bytes.size());
}

// As a device server: it uses BINARY, SGA and ECHO itself and wants BINARY, SGA and the COM port
// option from the client.
static void offerOptions(Session* s) {
  if (!s->server->settings.telnet) return;
  std::vector<uint8_t> offer = {IAC,         WILL, SGA, IAC,    DO,  SGA,  IAC,   WILL,
                                ECHO_OPTION, IAC,  DO,  BINARY, IAC, WILL, BINARY};
  // Marked as sent along with the offer, so that the client's agreement is not answered again.
  s->willSent[SGA] = s->willSent[ECHO_OPTION] = s->willSent[BINARY] = true;
  s->doSent[SGA] = s->doSent[BINARY] = true;
  if (!s->server->settings.refuseComPort) {
    offer.insert(offer.end(), {IAC, DO, COM_PORT});
    s->doSent[COM_PORT] = true;
  }
  reply(s, offer);
}

// Only a change of state is answered, which keeps the two sides from acknowledging each other
// forever. After our DO COM_PORT, the client's WILL COM_PORT finds doSent set and gets no reply.
// With refuseComPort no DO was sent, so the same WILL gets DONT and doSent stays false.
static void answerNegotiation(Session* s, uint8_t verb, uint8_t option) {
  bool wanted =
      option == BINARY || option == SGA || (option == COM_PORT && !s->server->settings.refuseComPort);
  bool offered = option == BINARY || option == SGA || option == ECHO_OPTION;
  if (verb == WILL && !s->doSent[option]) {
    s->doSent[option] = wanted;
    reply(s, {IAC, static_cast<uint8_t>(wanted ? DO : DONT), option});
  } else if (verb == DO && !s->willSent[option]) {
    s->willSent[option] = offered;
    reply(s, {IAC, static_cast<uint8_t>(offered ? WILL : WONT), option});
  } else if (verb == DONT && s->willSent[option]) {
    s->willSent[option] = false;
    reply(s, {IAC, WONT, option});
  } else if (verb == WONT && s->doSent[option]) {
    s->doSent[option] = false;
    reply(s, {IAC, DONT, option});
  }
}

// A COM port command is answered with its number plus 100 and the value set, 0xFF doubled.
static void answerComPort(Session* s) {
  const FakeServerSettings& settings = s->server->settings;
  // The size test also guards the begin() + 2 below: sub holds the option, the command, then the
  // value.
  if (!settings.answerSettings || s->sub.size() < 2 || s->sub[0] != COM_PORT) return;
  std::vector<uint8_t> value(s->sub.begin() + 2, s->sub.end());
  // The rate travels as four bytes, highest first: 9600 is 00 00 25 80. The replacement applies
  // only to a request of that length.
  if (s->sub[1] == SET_BAUDRATE && settings.answerBaud != 0 && value.size() == 4)
    value = {static_cast<uint8_t>(settings.answerBaud >> 24), static_cast<uint8_t>(settings.answerBaud >> 16),
             static_cast<uint8_t>(settings.answerBaud >> 8), static_cast<uint8_t>(settings.answerBaud)};
  std::vector<uint8_t> answer = {IAC, SB, COM_PORT, static_cast<uint8_t>(s->sub[1] + ANSWER_OFFSET)};
  for (uint8_t b : value) {
    answer.push_back(b);
    if (b == IAC) answer.push_back(IAC);
  }
  answer.insert(answer.end(), {IAC, SE});
  reply(s, answer);
}

// One lock covers the record and the radio, so a test that sees the byte in data knows the radio
// has already been fed it.
static void dataByte(Session* s, uint8_t byte) {
  std::lock_guard<std::mutex> lock(s->server->mutex);
  s->server->data.push_back(byte);
  if (s->server->settings.radio) simFeed(s->server->settings.radio, byte, realTimeMicros());
}

static void recordCommand(Session* s, std::vector<uint8_t> command) {
  std::lock_guard<std::mutex> lock(s->server->mutex);
  s->server->commands.push_back(std::move(command));
}

// Takes one byte at a time and keeps its place in the session, so a command split between two recv
// calls is still put together correctly.
static void received(Session* s, uint8_t b) {
  if (!s->server->settings.telnet) return dataByte(s, b);
  switch (s->state) {
    case 0:
      if (b == IAC)
        s->state = 1;
      else
        dataByte(s, b);
      return;
    case 1:
      // A doubled IAC stands for one data byte 0xFF.
      if (b == IAC) {
        dataByte(s, b);
        s->state = 0;
      } else if (b == WILL || b == WONT || b == DO || b == DONT) {
        s->verb = b;
        s->state = 2;
      } else if (b == SB) {
        s->sub.clear();
        s->state = 3;
      } else {
        // Any other command is dropped with its IAC and is not recorded.
        s->state = 0;
      }
      return;
    case 2:
      // Recorded before the answer goes out, so a client that has the answer can count on the
      // record.
      recordCommand(s, {s->verb, b});
      answerNegotiation(s, s->verb, b);
      s->state = 0;
      return;
    case 3:
      if (b == IAC)
        s->state = 4;
      else
        s->sub.push_back(b);
      return;
    default:
      if (b == SE) {
        std::vector<uint8_t> command = {SB};
        command.insert(command.end(), s->sub.begin(), s->sub.end());
        recordCommand(s, command);
        answerComPort(s);
        s->state = 0;
      } else {
        // IAC IAC inside a subnegotiation leaves a single 0xFF in sub.
        s->sub.push_back(b);
        s->state = 3;
      }
      return;
  }
}

// The radio's replies that are due, sent as data.
static bool sendRadioReplies(Session* s) {
  EmulatedRadio* radio = s->server->settings.radio;
  if (!radio) return true;
  uint8_t replies[512];
  int n;
  {
    // Held only while polling the radio; the send below may block and must not keep the test from
    // the records.
    std::lock_guard<std::mutex> lock(s->server->mutex);
    n = simPoll(radio, realTimeMicros(), replies, sizeof replies);
  }
  std::vector<uint8_t> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(replies[i]);
    if (replies[i] == IAC && s->server->settings.telnet) out.push_back(IAC);
  }
  return out.empty() || sendAll(s->fd, out.data(), out.size());
}

static void serveConnection(FakeServer* server, int fd) {
  Session s;
  s.server = server;
  s.fd = fd;
  offerOptions(&s);
  if (const char* text = server->settings.closeWithText) {
    // What the client sent is read first, so the close is an orderly one, not a reset.
    sendAll(fd, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    // These bytes are thrown away and reach none of the records. The loop ends when the client
    // closes or stays quiet for 100 ms.
    uint8_t buffer[512];
    for (pollfd p{fd, POLLIN, 0}; poll(&p, 1, 100) > 0 && ::recv(fd, buffer, sizeof buffer, 0) > 0;) {
    }
    return;
  }
  while (!server->stopping) {
    pollfd p{fd, POLLIN, 0};
    // The short timeout lets the loop send radio replies that fall due and notice stopping while
    // the client is silent.
    int ready = poll(&p, 1, POLL_MILLIS);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      uint8_t buffer[512];
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;  // the client closed, or the test dropped the connection
      {
        // The whole chunk enters raw before any of it is parsed, so raw is never behind data or
        // commands.
        std::lock_guard<std::mutex> lock(server->mutex);
        server->raw.insert(server->raw.end(), buffer, buffer + n);
      }
      for (ssize_t i = 0; i < n; ++i) received(&s, buffer[i]);
    }
    if (!sendRadioReplies(&s)) break;
  }
}

// A second client waits in the listen backlog until the current connection ends.
static void serve(FakeServer* server) {
  while (!server->stopping) {
    pollfd p{server->listenFd, POLLIN, 0};
    if (poll(&p, 1, POLL_MILLIS) <= 0) continue;
    int fd = ::accept(server->listenFd, nullptr, nullptr);
    if (fd < 0) continue;
    {
      std::lock_guard<std::mutex> lock(server->mutex);
      ++server->connections;
    }
    server->connectionFd = fd;
    serveConnection(server, fd);
    // Cleared before the close, so a send that starts later finds -1 and not a descriptor number
    // the system may have reused.
    int held = server->connectionFd.exchange(-1);
    if (held >= 0) ::close(held);
  }
}

// On failure the socket may stay open in listenFd until fakeServerStop or the destructor closes
// it. Stop a running server before starting it again: assigning over a joinable thread terminates
// the program. Records from an earlier run are kept.
bool fakeServerStart(FakeServer* server, const FakeServerSettings& settings) {
  server->settings = settings;
  server->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (server->listenFd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // an ephemeral port, read back below
  socklen_t size = sizeof address;
  if (::bind(server->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(server->listenFd, 4) != 0 ||
      getsockname(server->listenFd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return false;
  server->port = ntohs(address.sin_port);
  // Reset before the thread starts, or a restarted server would leave its loop at once.
  server->stopping = false;
  server->thread = std::thread(serve, server);
  return true;
}

void fakeServerStop(FakeServer* server) {
  server->stopping = true;
  // Joined before the listening socket is closed, because the thread still polls it.
  if (server->thread.joinable()) server->thread.join();
  if (server->listenFd >= 0) ::close(server->listenFd);
  server->listenFd = -1;
}

std::string fakeServerUrl(const FakeServer* server, const char* scheme) {
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(server->port);
}

// Bytes go out unescaped, so the caller doubles a 0xFF meant as Telnet data. Returns false when no
// client is connected.
bool fakeServerSend(FakeServer* server, const std::vector<uint8_t>& bytes) {
  int fd = server->connectionFd;
  return fd >= 0 && sendAll(fd, bytes.data(), bytes.size());
}

void fakeServerDrop(FakeServer* server) {
  int fd = server->connectionFd;
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);  // the serving thread sees the end and closes it
}

// The condition runs with the mutex held and must not lock it again. The lock is released before
// each sleep so the serving thread can add records.
template <typename Ready>
static bool waitUntil(FakeServer* server, Ready ready) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard<std::mutex> lock(server->mutex);
      if (ready()) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// The count is a total over all connections since the server object was made, not since the last
// wait.
bool fakeServerWaitData(FakeServer* server, size_t count) {
  return waitUntil(server, [&] { return server->data.size() >= count; });
}

bool fakeServerWaitCommands(FakeServer* server, size_t count) {
  return waitUntil(server, [&] { return server->commands.size() >= count; });
}

std::vector<uint8_t> fakeServerData(FakeServer* server) {
  std::lock_guard<std::mutex> lock(server->mutex);
  return server->data;
}

std::vector<std::vector<uint8_t>> fakeServerCommands(FakeServer* server) {
  std::lock_guard<std::mutex> lock(server->mutex);
  return server->commands;
}
