// The status-line clock: the date and time stamp on row 23 of the main screen, kept current in
// every open screen buffer so that restoring a picture never brings back an old time.
#pragma once
#include <cstdint>

constexpr int16_t CLOCK_COLUMN = 30;  // where the stamp starts, on the main screen's frame
constexpr int16_t CLOCK_ROW = 23;
constexpr int16_t CLOCK_CELLS = 20;  // "[ MM/DD/YYYY HH:MM ]"

constexpr int16_t CLOCK_REFRESH = 0;       // write it now
constexpr int16_t CLOCK_TICK = 1;          // write it only when the second has changed
constexpr int16_t CLOCK_BUFFERS_ONLY = 2;  // write it into the open buffers, not to the screen

// The stamp "[ MM/DD/YYYY HH:MM ]" of the host's date and time, the colon blank in even seconds.
void drawClock(int16_t mode);
