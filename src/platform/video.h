// The PC's text video page and cursor as the program sees them: one 4,010-byte page of
// (character, attribute) cells, the cursor shape and position, and the blink select. Every change
// is shown by the console backend (the terminal display, or nothing under the headless console).
#pragma once
#include <cstdint>

constexpr int VIDEO_COLUMNS = 80;
constexpr int VIDEO_ROWS = 25;
constexpr int VIDEO_PAGE_BYTES = 4010;  // 2,005 cells; the last five are only copied with the page

struct CursorState {
  uint8_t startLine;  // scan line where the cursor starts; start > end hides it
  uint8_t endLine;
  int16_t column;
  int16_t row;
};

extern uint8_t videoPage[VIDEO_PAGE_BYTES];  // the visible page, cell (c, r) at 2 * (c + 80 * r)
extern CursorState videoCursor;              // the cursor as last set through the BIOS calls
extern bool videoBlinkSelected;              // attribute bit 7 blinks (true) or means bright background

void videoChanged();                                    // the page or the cursor changed: show it now
void biosSetCursorShape(uint8_t start, uint8_t end);    // video service 10h function 01h
void biosGetCursorShape(uint8_t* start, uint8_t* end);  // function 03h (shape part)
void biosSetCursorPos(int16_t column, int16_t row);     // function 02h, page 0
void biosSelectBlink(bool blink);                       // function 10h/03h
void writeConsoleText(const char* text);                // DOS console output at the cursor (TTY rules)
