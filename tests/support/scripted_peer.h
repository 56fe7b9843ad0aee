// A scripted peer on the serial line, for frame tests byte by byte: it records every byte the PC
// sends with the clock time it was sent, and answers from a script: once the PC has sent a given
// number of bytes in all, a reply follows after a delay, its bytes a gap apart.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct PeerReply {
  size_t afterSent;            // the reply starts once the PC has sent this many bytes in all
  std::vector<uint8_t> bytes;  // the reply
  uint64_t delayMillis;        // from that byte to the first reply byte
  uint64_t gapMillis;          // between reply bytes
};

extern std::vector<uint8_t> peerSent;      // every byte the PC sent
extern std::vector<uint64_t> peerSentAt;   // clockMillis() when it was sent
extern std::vector<uint8_t> peerLines;     // the SERIAL_LINE_* bits after every setLines call
extern bool peerBusy;                      // the line takes no byte (the transmitter stays busy)
extern size_t peerTakesAtMost;             // bytes one write call takes at most; 0 all it is handed
extern std::vector<size_t> peerWriteRuns;  // the bytes each write call took, in order
extern int peerOpens;                      // opens of the device
extern int peerCloses;                     // closes of the open device

void installScriptedPeer();  // serialDeviceOps := the peer; script and records emptied
void peerAnswer(size_t afterSent, std::vector<uint8_t> bytes, uint64_t delayMillis = 0,
                uint64_t gapMillis = 0);
void peerAnswerNow(std::vector<uint8_t> bytes);  // bytes waiting on the line at once
