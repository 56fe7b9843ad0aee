// The test mode on the headless console: the program on its main screen with a new RV-4410 data
// set, and on COM1 an emulated radio of the same model (the demo radio's memory with the RV-4410's
// model block) that logs every frame it hears; the print entry point replaced by a recorder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/emulated_radio.h"

// Frames as heardFrames writes them, in the order heard.
using Frames = std::vector<std::string>;
Frames concat(Frames a, const Frames& b);  // a, then b

extern EmulatedRadio testRadio;
// Every frame the radio heard, as text: a letter as itself and the other bytes in hex ("K 11 01",
// "R 03 F8 08", "02" for the identification), keywords as words ("TESTING"), the PC's confirming
// ACKs as "ACK", and " -" after a frame the radio did not answer.
extern std::vector<std::string> heardFrames;
// The frames of entering the test mode: model check, test area, tuning block, maintenance keyword,
// key 0x16, and the first channel select and signalling of the test channel screen.
extern const std::vector<std::string> ENTRY_FRAMES;

// One call of the print entry point: the buffer and the print kind.
struct PrintCall {
  int16_t buffer;
  int16_t kind;
};
extern std::vector<PrintCall> printCalls;
extern int16_t printEndKey;  // the key the recorder leaves in lastKey; -1 leaves lastKey alone

void startTestModeRadio();  // fresh data, radio, log and recorder (the program starts once)
std::vector<std::string> framesSince(size_t from);  // heardFrames from index from on
void scriptMark(size_t* mark);  // when the program next waits for a key: *mark := heardFrames.size()
