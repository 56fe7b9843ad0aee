// The demo radio: an emulated RV-4470 with a few sample channels, served on a new pseudo-terminal by a
// child process, so the program can be tried without a radio (--demo).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "sim/emulated_radio.h"

extern pid_t demoRadioPid;  // the child serving the demo radio; 0 when none runs

// The demo radio's memory as first switched on: model RV-4470 on VHF 1, sample channels, options and
// test frequencies.
void simBuildDemoMemory(uint8_t memory[SIM_MEMORY_SIZE]);
// Start the demo radio on a new pseudo-terminal and give its slave path. Its memory is loaded from
// memoryPath (a raw image or a data file, by content), or built and saved there when the file does not
// exist yet; changes are saved there as the radio runs. An empty memoryPath keeps nothing. Returns 0
// started, 1 no pseudo-terminal, 2 no child process, 3 memoryPath is unusable, 4 a demo radio already runs.
int startDemoRadio(const std::string& memoryPath, std::string* devicePath);
// Stop the demo radio (it saves its memory first) and wait for it.
void stopDemoRadio();
