// The text video page and cursor the program writes, and the blink select; a change tells the
// console backend.
#include "platform/video.h"

#include <cstring>

#include "platform/console.h"

uint8_t videoPage[VIDEO_PAGE_BYTES];
CursorState videoCursor = {6, 7, 0, 0};
bool videoBlinkSelected = true;

void videoChanged() {
  consoleOps.present();
}

void biosSetCursorShape(uint8_t start, uint8_t end) {
  videoCursor.startLine = start;
  videoCursor.endLine = end;
  videoChanged();
}

void biosGetCursorShape(uint8_t* start, uint8_t* end) {
  *start = videoCursor.startLine;
  *end = videoCursor.endLine;
}

void biosSetCursorPos(int16_t column, int16_t row) {
  videoCursor.column = column;
  videoCursor.row = row;
  videoChanged();
}

void biosSelectBlink(bool blink) {
  videoBlinkSelected = blink;
  videoChanged();
}

// Writes text like DOS's console output: characters at the cursor, attributes kept, a newline
// goes to the start of the next row, the page scrolls up at the bottom.
void writeConsoleText(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p == '\n' || *p == '\r') {
      if (*p == '\n') ++videoCursor.row;
      videoCursor.column = 0;
    } else {
      int offset = 2 * (videoCursor.column + VIDEO_COLUMNS * videoCursor.row);
      // A cursor set outside the page makes the character vanish, yet the cursor still advances.
      if (offset >= 0 && offset + 1 < VIDEO_PAGE_BYTES) videoPage[offset] = static_cast<uint8_t>(*p);
      if (++videoCursor.column >= VIDEO_COLUMNS) {
        videoCursor.column = 0;
        ++videoCursor.row;
      }
    }
    // Tested after each character: one written at column 79, row 24 (offset 3998) wraps to row 25,
    // which scrolls at once.
    if (videoCursor.row >= VIDEO_ROWS) {
      std::memmove(videoPage, videoPage + 2 * VIDEO_COLUMNS, 2 * VIDEO_COLUMNS * (VIDEO_ROWS - 1));
      // Only character bytes are blanked, so the bottom row keeps its old attributes.
      for (int c = 0; c < VIDEO_COLUMNS; ++c) videoPage[2 * (c + VIDEO_COLUMNS * (VIDEO_ROWS - 1))] = ' ';
      videoCursor.row = VIDEO_ROWS - 1;
    }
  }
  videoChanged();
}
