// A serial port server on 127.0.0.1 in a thread of the test, written from the server's side: a
// Telnet server with the COM port option that offers and answers options as a device server does
// (or a raw TCP server), answers the line settings, records every byte it receives, and hands the
// data bytes to an emulated radio when one is attached, sending its replies back. It listens on
// an ephemeral port and accepts one connection after the other until it is stopped.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/emulated_radio.h"

struct FakeServerSettings {
  bool telnet = true;              // false: a raw TCP port, bytes as they are
  bool refuseComPort = false;      // answer WILL COM-PORT-OPTION with DONT
  bool answerSettings = true;      // answer the COM port commands at all
  uint32_t answerBaud = 0;         // the baud rate it says it set; 0: the one asked for
  EmulatedRadio* radio = nullptr;  // the radio behind the port; nullptr: data bytes are only recorded
  const char* closeWithText =
      nullptr;  // after its offers, send this text and close (a device it cannot open)
};

struct FakeServer {
  FakeServerSettings settings;
  uint16_t port = 0;  // where it listens
  int listenFd = -1;
  std::atomic<int> connectionFd{-1};
  std::atomic<bool> stopping{false};
  std::thread thread;
  std::mutex mutex;                            // guards the records below
  std::vector<uint8_t> raw;                    // every byte received, as received
  std::vector<uint8_t> data;                   // the data bytes among them (0xFF undoubled)
  std::vector<std::vector<uint8_t>> commands;  // each negotiation {verb, option} and subnegotiation
                                               // {SB, option, ...} received, in order
  int connections = 0;                         // connections accepted so far
  ~FakeServer();
};

bool fakeServerStart(FakeServer* server, const FakeServerSettings& settings);  // listening, thread running
void fakeServerStop(FakeServer* server);                                     // thread joined, sockets closed
std::string fakeServerUrl(const FakeServer* server, const char* scheme);     // "scheme://127.0.0.1:port"
bool fakeServerSend(FakeServer* server, const std::vector<uint8_t>& bytes);  // to the client as given
void fakeServerDrop(FakeServer* server);  // close the current connection, as a server that goes away
// Wait (up to five seconds) until the server has received count data bytes or, with
// commandCount, that many commands; true when it has.
bool fakeServerWaitData(FakeServer* server, size_t count);
bool fakeServerWaitCommands(FakeServer* server, size_t count);
std::vector<uint8_t> fakeServerData(FakeServer* server);                   // a copy of the data bytes
std::vector<std::vector<uint8_t>> fakeServerCommands(FakeServer* server);  // a copy of the commands
