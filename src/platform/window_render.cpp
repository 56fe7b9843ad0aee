/*
 * Draws the text page into the pixels of a WindowPicture and works out where that picture lies in
 * the window. The picture remembers the looks and the cursor of the last drawing, so
 * renderWindowPicture redraws only cells that differ, unless invalidateWindowPicture has cleared
 * its valid flag. The looks come through windowHost, which must be set first. windowLayoutFor
 * chooses a whole-number scale and the borders, windowCellsRect turns a run of cells into window
 * coordinates under that layout, and clipWindowRect cuts a rectangle to given bounds.
 */
#include "platform/window_render.h"

#include "platform/window_host.h"

void invalidateWindowPicture(WindowPicture* picture) {
  picture->valid = false;
}

// On false no cursor is to be drawn, and *top and *bottom are left as they were.
bool windowCursorLines(const CursorState& cursor, uint8_t* top, uint8_t* bottom) {
  if (cursor.startLine > cursor.endLine || (cursor.startLine & 0x20) != 0) return false;
  if (cursor.column < 0 || cursor.column >= VIDEO_COLUMNS || cursor.row < 0 || cursor.row >= VIDEO_ROWS)
    return false;
  if (cursor.endLine < 8) {
    *top = static_cast<uint8_t>(cursor.startLine * 2);
    *bottom = static_cast<uint8_t>(cursor.endLine * 2 + 1);
  } else {
    *top = cursor.startLine < WINDOW_GLYPH_HEIGHT ? cursor.startLine : WINDOW_GLYPH_HEIGHT - 1;
    *bottom = cursor.endLine < WINDOW_GLYPH_HEIGHT ? cursor.endLine : WINDOW_GLYPH_HEIGHT - 1;
  }
  return true;
}

// One cell's 8x16 pixels: the glyph in the foreground colour on the background colour, and the
// cursor's lines, when it is in this cell, in the foreground colour as on a PC.
static constexpr int WINDOW_UNDERLINE_LINE = 14;  // the scan line a monochrome adapter underlines

static void drawCell(WindowPicture* picture, int index, const DisplayCell& look, bool withCursor) {
  // The sixth cell of the second row, for example, starts at x 40 and y 16.
  int x0 = (index % VIDEO_COLUMNS) * WINDOW_GLYPH_WIDTH;
  int y0 = (index / VIDEO_COLUMNS) * WINDOW_GLYPH_HEIGHT;
  const uint8_t* glyph = windowFontGlyphs[look.ch];
  for (int line = 0; line < WINDOW_GLYPH_HEIGHT; ++line) {
    uint8_t bits = glyph[line];
    if (look.underline && line == WINDOW_UNDERLINE_LINE) bits = 0xFF;
    // The lines come from the picture, so the caller stores them before drawing. withCursor is
    // needed because a hidden cursor leaves both at 0, which would match the top line.
    if (withCursor && line >= picture->cursorTop && line <= picture->cursorBottom) bits = 0xFF;
    uint8_t* row = picture->pixels[y0 + line] + x0;
    for (int x = 0; x < WINDOW_GLYPH_WIDTH; ++x) row[x] = (bits & (0x80 >> x)) ? look.fg : look.bg;
  }
}

int renderWindowPicture(const uint8_t* page, const CursorState& cursor, bool blinkSelected, bool blinkPhaseOn,
                        bool cursorOn, WindowPicture* picture) {
  bool full = !picture->valid;
  uint8_t top = 0, bottom = 0;
  int16_t cursorCell = -1;
  if (cursorOn && windowCursorLines(cursor, &top, &bottom))
    cursorCell = static_cast<int16_t>(cursor.column + VIDEO_COLUMNS * cursor.row);
  // The cell the cursor leaves and the cell it enters are drawn again.
  bool cursorMoved = full || cursorCell != picture->cursorCell || top != picture->cursorTop ||
                     bottom != picture->cursorBottom;
  // Kept before it is overwritten: the cell the cursor left may have an unchanged look, yet its
  // pixels still show the cursor.
  int16_t oldCursorCell = picture->cursorCell;
  picture->cursorCell = cursorCell;
  picture->cursorTop = top;
  picture->cursorBottom = bottom;

  // A monochrome adapter (--mono) shows its own four looks, as the terminal does.
  const bool monochrome = windowHost->monochromeAdapter();
  int drawn = 0;
  for (int i = 0; i < DISPLAY_CELLS; ++i) {
    // Each cell is two bytes, character then attribute: cell 3 is bytes 6 and 7.
    DisplayCell look =
        windowHost->cellLook(page[2 * i], page[2 * i + 1], blinkSelected, blinkPhaseOn, monochrome);
    bool changed = full || !windowHost->sameLook(look, picture->cells[i]) ||
                   (cursorMoved && (i == cursorCell || i == oldCursorCell));
    // Written for unchanged cells too, so the flags describe this call alone.
    picture->cellChanged[i] = changed;
    if (!changed) continue;
    picture->cells[i] = look;
    drawCell(picture, i, look, i == cursorCell);
    ++drawn;
  }
  picture->valid = true;
  picture->changedCells = drawn;
  return drawn;
}

WindowLayout windowLayoutFor(int windowWidth, int windowHeight, int maxScale) {
  // The smaller of the two whole quotients wins. A window 2.5 pictures wide and 3 high gets scale
  // 2, with a quarter picture free at the left and half a picture above. A maxScale of 0 sets no
  // limit.
  int scale = windowWidth / WINDOW_PICTURE_WIDTH;
  if (windowHeight / WINDOW_PICTURE_HEIGHT < scale) scale = windowHeight / WINDOW_PICTURE_HEIGHT;
  if (maxScale > 0 && scale > maxScale) scale = maxScale;
  // A window smaller than the picture divides to 0. At scale 1 the borders would be negative, so
  // they become 0 and the picture runs past the right or bottom edge.
  if (scale < 1) scale = 1;
  int left = (windowWidth - WINDOW_PICTURE_WIDTH * scale) / 2;
  int top = (windowHeight - WINDOW_PICTURE_HEIGHT * scale) / 2;
  return WindowLayout{scale, left > 0 ? left : 0, top > 0 ? top : 0};
}

// The run must lie within one row, since the height is that of a single row. At scale 2 and left
// 10, four cells from column 3 give x 58 and width 64.
WindowRect windowCellsRect(const WindowLayout& layout, int first, int cells) {
  return WindowRect{layout.left + (first % VIDEO_COLUMNS) * WINDOW_GLYPH_WIDTH * layout.scale,
                    layout.top + (first / VIDEO_COLUMNS) * WINDOW_GLYPH_HEIGHT * layout.scale,
                    cells * WINDOW_GLYPH_WIDTH * layout.scale, WINDOW_GLYPH_HEIGHT * layout.scale};
}

bool clipWindowRect(WindowRect* rect, int width, int height) {
  // Taken before x and y move, so that cutting the left side also shortens the width: x -10 with
  // width 30 becomes x 0 with width 20.
  int right = rect->x + rect->w, bottom = rect->y + rect->h;
  if (rect->x < 0) rect->x = 0;
  if (rect->y < 0) rect->y = 0;
  if (right > width) right = width;
  if (bottom > height) bottom = height;
  rect->w = right - rect->x;
  rect->h = bottom - rect->y;
  if (rect->w > 0 && rect->h > 0) return true;
  *rect = WindowRect{0, 0, 0, 0};
  return false;
}
