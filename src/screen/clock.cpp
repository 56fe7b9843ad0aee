// The status-line clock on row 23, kept current in every open screen buffer.
#include "screen/clock.h"

#include <cstdio>

#include "platform/pc_clock.h"
#include "screen/buffer_numbers.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"

// Writes the host's date and time to row 23 of the screen and of the open buffers; ticks within
// the second held in lastSecond do nothing.
static int16_t lastSecond = -1;

static void formatAt(const DosDateTime& t, char* out) {
  std::snprintf(out, 48, "[ %02d/%02d/%4d %02d%c%02d ]", t.month, t.day, t.year, t.hour,
                (t.second & 1) ? ':' : ' ', t.minute);
}

void drawClock(int16_t mode) {
  DosDateTime now;
  getDosDateTime(&now);
  if (mode == CLOCK_TICK) {
    // Only a tick records the second, so a tick after a CLOCK_REFRESH in that second can still
    // write.
    if (now.second == lastSecond) return;
    lastSecond = now.second;
  }
  char text[48];
  formatAt(now, text);
  if (mode != CLOCK_BUFFERS_ONLY) putTextDirect(CLOCK_COLUMN, CLOCK_ROW, text);
  for (int16_t n = 0; n < BUFFER_NUMBER_LIMIT; ++n)
    if (bufferOwned(n)) putText(n, CLOCK_COLUMN, CLOCK_ROW, text);
}
