/*
 * Turns the window's pixels back into characters and colours. readWindowScreen takes the window's
 * place on the screen, works out the layout the window would use at that size, and copies the
 * picture area once. Each cell is then reduced to 8x16 palette numbers with at most two colours,
 * and its bitmap is looked up in a map built from the window's own font. A failure part way
 * returns false and leaves the cells read so far in the result.
 */
#include "window_screen.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/terminal_display.h"
#include "platform/window_render.h"

namespace {

int paletteIndex(uint32_t rgb) {
  for (int i = 0; i < 16; ++i)
    if (vgaPalette[i] == rgb) return i;
  // No palette entry matches exactly; there is no nearest colour.
  return -1;
}

// The code of each glyph bitmap; a blank cell reads as a space.
const std::map<std::string, char>& glyphCodes() {
  static std::map<std::string, char> codes;
  if (codes.empty()) {
    // Counting down lets the lowest code win when glyphs share a bitmap, as later assignments
    // overwrite earlier ones. The blank is set last, so it reads as a space whichever codes share
    // it.
    for (int ch = 255; ch >= 0; --ch)
      codes[std::string(reinterpret_cast<const char*>(windowFontGlyphs[ch]), WINDOW_GLYPH_HEIGHT)] =
          static_cast<char>(ch);
    codes[std::string(WINDOW_GLYPH_HEIGHT, '\0')] = ' ';
  }
  return codes;
}

}  // namespace

bool readWindowScreen(XSession* x, unsigned long window, WindowScreen* screen, std::string* why) {
  int left, top, width, height;
  if (!xWindowGeometry(x, window, &left, &top, &width, &height)) {
    *why = "the window is not shown";
    return false;
  }
  WindowLayout layout = windowLayoutFor(width, height);
  // A window smaller than the picture shows the cells that fit from the top left.
  int w = std::min(WINDOW_PICTURE_WIDTH * layout.scale, width - layout.left);
  int h = std::min(WINDOW_PICTURE_HEIGHT * layout.scale, height - layout.top);
  // Whole cells only: at scale 2 a cell is 16 pixels wide, so 500 pixels show 31 columns and the
  // last 4 pixels are ignored.
  screen->shownColumns = w / (WINDOW_GLYPH_WIDTH * layout.scale);
  screen->shownRows = h / (WINDOW_GLYPH_HEIGHT * layout.scale);
  if (screen->shownColumns == 0 || screen->shownRows == 0) {
    *why = "the window is too small to show a cell";
    return false;
  }
  std::vector<uint32_t> pixels;
  if (!readXPixels(x, left + layout.left, top + layout.top, w, h, &pixels)) {
    *why = "the screen cannot be read";
    return false;
  }
  screen->scale = layout.scale;
  const auto& codes = glyphCodes();
  for (int row = 0; row < VIDEO_ROWS; ++row) {
    screen->rows[row].assign(VIDEO_COLUMNS, ' ');
    // Hidden cells stay spaces, and their fg and bg entries are not written.
    if (row >= screen->shownRows) continue;
    for (int column = 0; column < screen->shownColumns; ++column) {
      // The colour of each picture pixel, taken at the middle of its block; every window pixel
      // of the block must have it too.
      int colours[WINDOW_GLYPH_HEIGHT][WINDOW_GLYPH_WIDTH];
      int first = -1, second = -1;
      for (int line = 0; line < WINDOW_GLYPH_HEIGHT; ++line) {
        for (int px = 0; px < WINDOW_GLYPH_WIDTH; ++px) {
          // The top left pixel of the block, which the rest of the block is compared with: at
          // scale 2, px 3 of column 1 starts at (8 + 3) * 2 = 22.
          int x0 = (column * WINDOW_GLYPH_WIDTH + px) * layout.scale;
          int y0 = (row * WINDOW_GLYPH_HEIGHT + line) * layout.scale;
          uint32_t rgb = pixels[static_cast<size_t>(y0) * w + x0];
          for (int dy = 0; dy < layout.scale; ++dy)
            for (int dx = 0; dx < layout.scale; ++dx)
              if (pixels[static_cast<size_t>(y0 + dy) * w + x0 + dx] != rgb) {
                *why = "a pixel block of cell " + std::to_string(column) + "," + std::to_string(row) +
                       " is not of one colour";
                return false;
              }
          int index = paletteIndex(rgb);
          if (index < 0) {
            *why = "cell " + std::to_string(column) + "," + std::to_string(row) +
                   " has a colour outside the palette";
            return false;
          }
          colours[line][px] = index;
          // The colour of the cell's top left pixel, which may be background or foreground.
          if (first < 0) {
            first = index;
          } else if (index != first && second < 0) {
            second = index;
          } else if (index != first && index != second) {
            *why = "cell " + std::to_string(column) + "," + std::to_string(row) + " has three colours";
            return false;
          }
        }
      }
      int cell = column + VIDEO_COLUMNS * row;
      screen->fg[cell] = static_cast<uint8_t>(first);
      screen->bg[cell] = static_cast<uint8_t>(first);
      if (second < 0) continue;  // one colour: a blank
      // Either colour may be the foreground: the one whose pixels form a glyph.
      char ch = '?';
      // The second colour is tried first. A glyph that covers the top left pixel has its own
      // colour in first and is found on the other try. When neither bitmap is known, the cell
      // keeps '?' and both its colours stay first.
      for (int lit : {second, first}) {
        std::string bitmap(WINDOW_GLYPH_HEIGHT, '\0');
        for (int line = 0; line < WINDOW_GLYPH_HEIGHT; ++line)
          for (int px = 0; px < WINDOW_GLYPH_WIDTH; ++px)
            if (colours[line][px] == lit) bitmap[line] = static_cast<char>(bitmap[line] | (0x80 >> px));
        auto found = codes.find(bitmap);
        if (found == codes.end()) continue;
        ch = found->second;
        screen->fg[cell] = static_cast<uint8_t>(lit);
        screen->bg[cell] = static_cast<uint8_t>(lit == first ? second : first);
        break;
      }
      screen->rows[row][column] = ch;
    }
  }
  return true;
}

bool windowScreenContains(const WindowScreen& screen, const std::string& text) {
  // Rows are searched one at a time, so text that wraps onto the next row is not found.
  for (const std::string& row : screen.rows)
    if (row.find(text) != std::string::npos) return true;
  return false;
}

std::string windowScreenText(const WindowScreen& screen) {
  std::string out;
  for (const std::string& row : screen.rows) {
    // One character for each cell keeps the columns aligned in the message.
    for (char c : row) out.push_back(static_cast<unsigned char>(c) >= 0x80 || c < 0x20 ? '#' : c);
    out.push_back('\n');
  }
  return out;
}
