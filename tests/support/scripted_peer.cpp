/*
 * Plays the far end of a serial line in memory. Written bytes are recorded and counted against the
 * script, replies that match go into pending with a due time, and reads hand out what
 * clockMillis() says is due. Call installScriptedPeer before peerAnswer, since it empties the
 * script.
 */
#include "scripted_peer.h"

#include <deque>

#include "platform/host_devices.h"
#include "platform/pc_clock.h"
#include "platform/serial_device.h"

std::vector<uint8_t> peerSent;
std::vector<uint64_t> peerSentAt;
std::vector<uint8_t> peerLines;
bool peerBusy = false;
size_t peerTakesAtMost = 0;
std::vector<size_t> peerWriteRuns;
int peerOpens = 0;
int peerCloses = 0;

namespace {
struct Due {
  uint8_t byte;
  uint64_t at;
};
}  // namespace

static std::vector<PeerReply> script;
static std::deque<Due> pending;
static bool open = false;
static uint8_t lines = 0;

static void schedule(const PeerReply& reply, uint64_t from) {
  // From 1000 with a delay of 20 and a gap of 5, three bytes are due at 1020, 1025 and 1030.
  uint64_t at = from + reply.delayMillis;
  for (uint8_t b : reply.bytes) {
    pending.push_back(Due{b, at});
    at += reply.gapMillis;
  }
}

static int16_t peerOpen(const char*) {
  open = true;
  ++peerOpens;
  return SERIAL_OPEN_OK;
}

static int16_t peerRead(uint8_t* buffer, int16_t max) {
  if (!open) return SERIAL_GONE;
  int16_t n = 0;
  uint64_t now = clockMillis();
  // Bytes leave in the order they were queued: one not yet due holds back those behind it, even
  // when their own time has come.
  while (n < max && !pending.empty() && pending.front().at <= now) {
    buffer[n++] = pending.front().byte;
    pending.pop_front();
  }
  return n;
}

static int16_t peerWrite(const uint8_t* bytes, int16_t count) {
  if (!open) return SERIAL_GONE;
  if (peerBusy) return 0;
  if (peerTakesAtMost > 0 && static_cast<size_t>(count) > peerTakesAtMost)
    count = static_cast<int16_t>(peerTakesAtMost);
  peerWriteRuns.push_back(static_cast<size_t>(count));
  for (int16_t i = 0; i < count; ++i) {
    peerSent.push_back(bytes[i]);
    peerSentAt.push_back(clockMillis());
    // Checked after each byte, so a reply set for byte 3 is timed from that byte even inside a
    // write of five. Entries with the same count are queued in script order.
    for (const PeerReply& reply : script)
      if (reply.afterSent == peerSent.size()) schedule(reply, clockMillis());
  }
  return count;
}

static int16_t peerSetLines(uint8_t raise, uint8_t lower) {
  // A bit both raised and lowered ends up low.
  lines = static_cast<uint8_t>((lines | raise) & ~lower);
  peerLines.push_back(lines);
  return 0;
}

static void peerClose() {
  if (open) ++peerCloses;
  open = false;
}

static bool peerIsOpen() {
  return open;
}
static int peerWatchFd() {
  return -1;
}
static uint64_t peerNextInput() {
  return pending.empty() ? 0 : pending.front().at;
}
// The peer takes every byte as it is written: nothing is left to send.
static void peerDrain() {}

void installScriptedPeer() {
  peerSent.clear();
  peerSentAt.clear();
  peerLines.clear();
  peerBusy = false;
  peerTakesAtMost = 0;
  peerWriteRuns.clear();
  peerOpens = peerCloses = 0;
  script.clear();
  pending.clear();
  open = false;
  lines = 0;
  serialDeviceOps =
      SerialDeviceOps{peerOpen,   peerRead,    peerWrite,     peerSetLines, peerClose,
                      peerIsOpen, peerWatchFd, peerNextInput, peerDrain,    [] { return true; }};
}

void peerAnswer(size_t afterSent, std::vector<uint8_t> bytes, uint64_t delayMillis, uint64_t gapMillis) {
  script.push_back(PeerReply{afterSent, std::move(bytes), delayMillis, gapMillis});
}

void peerAnswerNow(std::vector<uint8_t> bytes) {
  // Bypasses the script: the bytes are due at once, but queue behind those already pending.
  schedule(PeerReply{0, std::move(bytes), 0, 0}, clockMillis());
}
