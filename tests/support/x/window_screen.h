// The program's window read back from the screen's pixels: each cell's 8x16 pixels, at the
// window's whole-number scale and in the VGA colours, matched against the window font's glyphs.
#pragma once
#include <cstdint>
#include <string>

#include "platform/video.h"
#include "x_session.h"

struct WindowScreen {
  int scale = 0;                           // the scale the picture was found at
  int shownColumns = 0, shownRows = 0;     // the cells the window shows whole (all, unless it is smaller)
  std::string rows[VIDEO_ROWS];            // the characters (code page 437); '?' where no glyph matched
  uint8_t fg[VIDEO_COLUMNS * VIDEO_ROWS];  // PC colour numbers of each cell
  uint8_t bg[VIDEO_COLUMNS * VIDEO_ROWS];
};

// Read the window's cells (those a window smaller than the picture shows; the others read as
// blanks); false (why says why) when the window is not shown or a pixel has no VGA colour or a
// cell holds more than two colours.
bool readWindowScreen(XSession* x, unsigned long window, WindowScreen* screen, std::string* why);
bool windowScreenContains(const WindowScreen& screen, const std::string& text);  // on one row
std::string windowScreenText(const WindowScreen& screen);  // all rows, one line each, for messages
