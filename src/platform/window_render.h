// The window's picture of the video page: every cell drawn with the window font into a 640x400
// image of PC colour numbers, again only where a cell's look or the cursor changed; and where that
// image sits in a window of any size: enlarged by a whole number and centred on black, or, in a
// window smaller than the picture, at its own size and cut at the right and bottom edges (the cells
// that fit stay readable). Every rectangle of the window is clipped to the window.
#pragma once
#include <cstdint>

#include "platform/terminal_display.h"
#include "platform/video.h"
#include "platform/window_font.h"

constexpr int WINDOW_PICTURE_WIDTH = VIDEO_COLUMNS * WINDOW_GLYPH_WIDTH;  // 640
constexpr int WINDOW_PICTURE_HEIGHT = VIDEO_ROWS * WINDOW_GLYPH_HEIGHT;   // 400

struct WindowPicture {
  bool valid;  // false: every cell is drawn anew by the next render
  uint8_t pixels[WINDOW_PICTURE_HEIGHT][WINDOW_PICTURE_WIDTH];  // the PC colour number (0-15) of each pixel
  DisplayCell cells[DISPLAY_CELLS];                             // each cell as drawn
  int16_t cursorCell;                                           // the cell the cursor is drawn in; -1 none
  uint8_t cursorTop, cursorBottom;                              // the scan lines (0-15) it covers there
  bool cellChanged[DISPLAY_CELLS];  // drawn anew by the last render: the backend copies these out
  int changedCells;                 // how many of them
};

// Where the picture sits in a window: picture pixel (x, y) covers the scale x scale window pixels
// from (left + x * scale, top + y * scale).
struct WindowLayout {
  int scale;
  int left, top;
};

// A rectangle of window pixels.
struct WindowRect {
  int x, y, w, h;
};

void invalidateWindowPicture(WindowPicture* picture);  // the next render draws every cell
// The scan lines (0-15 of a 16-line cell) the cursor covers; false when it is hidden or off the page.
// Shapes within the 8 lines of the BIOS's usual cursor values (block 0-7, underline 6-7) are
// doubled to the 16-line cell, as the VGA BIOS does.
bool windowCursorLines(const CursorState& cursor, uint8_t* top, uint8_t* bottom);
// Draw the cells whose look changed since the last render and the cursor (shown when cursorOn).
// Returns the number of cells drawn.
int renderWindowPicture(const uint8_t* page, const CursorState& cursor, bool blinkSelected, bool blinkPhaseOn,
                        bool cursorOn, WindowPicture* picture);
// The largest whole scale that fits (at most maxScale when it is above 0), centred; scale 1 from
// the top left corner when not even that fits.
WindowLayout windowLayoutFor(int windowWidth, int windowHeight, int maxScale = 0);
// The window pixels of `cells` cells of one row from cell index `first`.
WindowRect windowCellsRect(const WindowLayout& layout, int first, int cells);
// The part of rect inside a window of width x height; false when none of it is.
bool clipWindowRect(WindowRect* rect, int width, int height);
