/*
 * Joins the program to an emulated radio and records what it does: an observer turns each frame
 * the radio hears into text in heardFrames, and a replaced hook collects print requests in
 * printCalls. startTestModeRadio makes the connection and empties both logs, so it comes first in
 * a case. A mark scripted among the keys and later given to framesSince yields the frames heard
 * after that point.
 */
#include "test_mode_fixture.h"

#include <cstdio>

#include "app/program.h"
#include "platform/headless_console.h"
#include "program_fixture.h"
#include "screen/hot_keys.h"
#include "screen/key_reader.h"
#include "sim/demo_radio.h"
#include "sim_serial.h"

EmulatedRadio testRadio;
std::vector<std::string> heardFrames;
std::vector<PrintCall> printCalls;
int16_t printEndKey = -1;

static const uint8_t RV4410_IDENTIFICATION[SIM_MODEL_BLOCK_SIZE] = {'P', '1', '5', '0', '4', 0x20, 0, 0};

static std::vector<std::string> entryFrames() {
  std::vector<std::string> frames = {"02", "ACK"};
  char text[32];
  // Eighteen blocks of 8 bytes, 0x010 to 0x098, each read followed by its ACK; the first is "R 00
  // 10 08".
  for (int address = 0x010; address <= 0x098; address += 8) {
    std::snprintf(text, sizeof text, "R %02X %02X 08", address >> 8, address & 0xFF);
    frames.push_back(text);
    frames.push_back("ACK");
  }
  for (const char* frame :
       {"R 03 F0 08", "ACK", "R 03 F8 08", "ACK", "TESTING", "K 16 01", "K 16 02", "C 01", "S FF FF"})
    frames.push_back(frame);
  return frames;
}
const std::vector<std::string> ENTRY_FRAMES = entryFrames();

static void logFrame(const EmulatedRadio*, uint8_t kind, const uint8_t* frame, int length, bool answered,
                     void*) {
  std::string text;
  char part[8];
  if (length == 0) {
    text = "ACK";
  } else if (kind == SIM_FRAME_PROGRAM || kind == SIM_FRAME_MAINTENANCE || kind == SIM_FRAME_ERASE) {
    text.assign(reinterpret_cast<const char*>(frame), static_cast<size_t>(length));
  } else {
    for (int i = 0; i < length; ++i) {
      // A letter is shown as itself in the first position alone, so the bytes 0x43 0x41 read "C
      // 41".
      bool letter = i == 0 && ((frame[0] >= 'A' && frame[0] <= 'Z') || (frame[0] >= 'a' && frame[0] <= 'z'));
      std::snprintf(part, sizeof part, letter ? "%c" : "%02X", frame[i]);
      if (i > 0) text += ' ';
      text += part;
    }
  }
  if (!answered) text += " -";
  heardFrames.push_back(text);
}

static void recordPrint(int16_t buffer, PrintKind kind) {
  printCalls.push_back(PrintCall{buffer, kind});
  if (printEndKey >= 0) lastKey = printEndKey;
}

void startTestModeRadio() {
  static bool started = false;
  if (!started) startHeadlessProgram();
  started = true;
  buildMainScreen();
  uint8_t memory[SIM_MEMORY_SIZE];
  simBuildDemoMemory(memory);
  simInitRadioWithMemory(&testRadio, memory);
  simSetModelBlock(&testRadio, RV4410_IDENTIFICATION);
  testRadio.frameObserver = logFrame;
  installSimSerial(&testRadio);
  heardFrames.clear();
  printCalls.clear();
  printEndKey = -1;
  hotKeyActions.printData = recordPrint;
}

Frames concat(Frames a, const Frames& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> framesSince(size_t from) {
  // An index past the end gives an empty list; the iterator range below would be invalid.
  if (from > heardFrames.size()) return {};
  return std::vector<std::string>(heardFrames.begin() + static_cast<long>(from), heardFrames.end());
}

void scriptMark(size_t* mark) {
  // The size is read when the script reaches this call, so the variable behind mark must live
  // until then.
  scriptCall([mark] { *mark = heardFrames.size(); });
}
