#include "editors/channel_table.h"

#include <cstdio>
#include <cstring>

#include "core/channel_text.h"
#include "core/model_table.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "menu/menus.h"
#include "screen/keyboard.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"

int16_t currentRow = 0;
int16_t windowRow = 0;
int16_t currentColumn = 0;
uint8_t tableResetRequested = 0;

static const char* const HEADING_1 = "         Ch       Frequency           SG/DSG                                  ";
static const char* const HEADING_2 = "         No   Receive   Transmit    Dec    Enc   Bsy  Shft                    ";

void drawChannelScreen(int16_t b) {
  putFrameLine(b, 0, 1, 80, FRAME_TOP);
  putText(b, 58, 1, "\xCB");
  putFrameLine(b, 0, 2, 80, FRAME_SIDE);
  putText(b, 58, 2, "\xBA");
  putText(b, 60, 2, "File:");
  putFrameLine(b, 0, 3, 80, "\xCC\xCD\xB9");
  putText(b, 58, 3, "\xCA");
  for (int16_t r = 4; r <= 22; ++r) putFrameLine(b, 0, r, 80, FRAME_SIDE);
  putFrameLine(b, 0, 23, 80, FRAME_BOTTOM);
  putTextWidth(b, 1, 5, 78, HEADING_1);
  putTextWidth(b, 1, 6, 78, HEADING_2);
  int16_t capacity = channelCapacity();
  for (int16_t i = 0; i < 16; ++i) {
    char number[4];
    if (i < capacity)
      std::snprintf(number, sizeof number, "%2d", i + 1);
    else
      std::strcpy(number, "  ");
    putText(b, 10, static_cast<int16_t>(7 + i), number);
  }
  showKeyHints(b, "Arrows:Move  Alt:Menu", "");
}

void drawHeaderLine(int16_t b) {
  drawMenuBar(b);
  char text[80];
  modelHeaderText(text);
  putText(b, 5, 2, "           ");
  putText(b, 5, 2, text);
  bandLabel(text);
  putText(b, 16, 2, text);
  putText(b, 38, 2, narrowMode == 1 ? "Narrow" : "Wide  ");
  putText(b, 66, 2, "            ");
  std::snprintf(text, 13, "%s", dataFileName);
  putText(b, 66, 2, text);
}

void drawAllChannelRows(int16_t b) {
  for (int16_t i = 0; i < 16; ++i) {
    char row[80];
    formatChannelRow(i, row);
    putText(b, 15, static_cast<int16_t>(7 + i), row);
  }
}

// Until the cell editors exist the table only reads keys: a lone Alt leaves for the menus.
void channelTableLoop() {
  for (;;) {
    screenMode = 123;
    getKey();
    if (lastKey == KEY_ALT || exitRequested) return;
  }
}
