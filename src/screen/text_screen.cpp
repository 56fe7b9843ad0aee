// The colour roles and schemes, and the drawing primitives into a screen buffer or straight to the
// screen.
#include "screen/text_screen.h"

#include <cstring>

#include "platform/equipment.h"
#include "platform/video.h"
#include "screen/screen_buffers.h"

uint8_t monochrome = 0;
uint8_t colorScheme[COLOR_ROLE_COUNT];
uint8_t roleAttr[COLOR_ROLE_COUNT];
uint8_t errorAttr = 0;

// Colour defaults; GENERAL_MESSAGE differs for error boxes (0x4C) and warnings (0x4E).
static const uint8_t COLOR_DEFAULTS[COLOR_ROLE_COUNT] = {0x1F, 0x6F, 0x5F, 0x2F, 0x3F,
                                                         0x4E, 0x7F, 0x7F, 0x0E, 0x01};
static const uint8_t COLOR_DEFAULT_ERROR = 0x4C;
static const uint8_t MONOCHROME_SET[COLOR_ROLE_COUNT] = {0x0F, 0x70, 0x70, 0x70, 0x0F,
                                                         0x0F, 0x0F, 0x0F, 0x0F, 0x00};

void detectMonochrome() {
  monochrome = biosMonochromeAdapter() ? 1 : 0;
}

void applyDefaultColorScheme() {
  std::memcpy(roleAttr, COLOR_DEFAULTS, COLOR_ROLE_COUNT);
  // The table has one entry for GENERAL_MESSAGE, the warning colour 0x4E, so the error colour is
  // set apart. It is not stored: a later applyStoredScheme gives errorAttr the 0x4E of the stored
  // byte.
  errorAttr = COLOR_DEFAULT_ERROR;
  storeWorkingScheme();
}

// Leaves colorScheme alone, so applyStoredScheme can bring the user's colours back after black and
// white.
void applyMonochromeScheme() {
  std::memcpy(roleAttr, MONOCHROME_SET, COLOR_ROLE_COUNT);
  errorAttr = MONOCHROME_SET[GENERAL_MESSAGE];
}

void applyStoredScheme() {
  std::memcpy(roleAttr, colorScheme, COLOR_ROLE_COUNT);
  errorAttr = colorScheme[GENERAL_MESSAGE];
}

void storeWorkingScheme() {
  std::memcpy(colorScheme, roleAttr, COLOR_ROLE_COUNT);
}

// The byte offset of a cell, or -1 when the position lies before the buffer.
static int32_t cellOffset(int16_t column, int16_t row) {
  // Cells are numbered row by row: column 5 of row 2 is cell 5 + 80 * 2 = 165, at byte 330. The
  // column is not held to 0..79, so column 80 of row 0 is the first cell of row 1.
  int32_t cell = static_cast<int32_t>(column) + SCREEN_COLUMNS * static_cast<int32_t>(row);
  return cell < 0 ? -1 : 2 * cell;
}

// Both guards for a write of `cells` cells from (column, row); false refuses the write.
static bool writable(int16_t buffer, int16_t column, int16_t row, int32_t cells) {
  // The slot is checked first, so callers may use bufferBytes without a null test once this has
  // returned true.
  if (!requireBuffer(buffer)) return false;
  int32_t offset = cellOffset(column, row);
  if (offset < 0) return false;
  // An empty write counts as one cell, so its position must still lie inside. A full row 24 starts
  // at byte 3840 and ends at 4000, within the 4010 allowed.
  return checkFits(buffer, offset + 2 * (cells > 0 ? cells : 1));
}

static int32_t lineLength(const char* text) {
  int32_t n = 0;
  while (text[n] != '\0' && text[n] != '\n') ++n;
  return n;
}

// The start of the next line of a text: after its newline, or at its NUL when it has none.
static const char* nextLine(const char* text) {
  const char* end = text + lineLength(text);
  return *end == '\0' ? end : end + 1;
}

void fillChars(int16_t buffer, uint8_t ch) {
  if (!writable(buffer, 0, 0, SCREEN_CELLS)) return;
  uint8_t* b = bufferBytes(buffer);
  for (int i = 0; i < SCREEN_CELLS; ++i) b[2 * i] = ch;
}

void fillAttrs(int16_t buffer, uint8_t attribute) {
  if (!writable(buffer, 0, 0, SCREEN_CELLS)) return;
  uint8_t* b = bufferBytes(buffer);
  for (int i = 0; i < SCREEN_CELLS; ++i) b[2 * i + 1] = attribute;
}

// Returns just after the newline that ended the text, or at its NUL: never past the string.
static const char* writeText(int16_t buffer, int16_t column, int16_t row, const uint8_t* attribute,
                             const char* text) {
  int32_t n = lineLength(text);
  const char* after = nextLine(text);
  // A refused line still returns the start of the next one, so a caller stepping through a text of
  // several lines keeps moving. An accepted line is not cut at the right edge: it runs on into the
  // next row.
  if (!writable(buffer, column, row, n)) return after;
  uint8_t* b = bufferBytes(buffer) + cellOffset(column, row);
  // Without an attribute the cells keep the colours they already have.
  for (int32_t i = 0; i < n; ++i) {
    b[2 * i] = static_cast<uint8_t>(text[i]);
    if (attribute) b[2 * i + 1] = *attribute;
  }
  return after;
}

const char* putText(int16_t buffer, int16_t column, int16_t row, const char* text) {
  return writeText(buffer, column, row, nullptr, text);
}

const char* putTextAttr(int16_t buffer, int16_t column, int16_t row, uint8_t attribute, const char* text) {
  return writeText(buffer, column, row, &attribute, text);
}

// Lays text into exactly `width` cells starting at `cells` (characters only): TABs jump to the
// stops 9, 17, 25, ...; the rest of the field becomes NUL; the rest of an over-long line is
// skipped (up to position 100). Returns the start of the next line (at the text's NUL when none).
static const char* layTextWidth(uint8_t* cells, int16_t width, const char* text) {
  int16_t i = 0;
  const char* p = text;
  while (i < width) {
    char c = *p;
    if (c == '\t') {
      // Stops count from the start of the field, not from the screen's left edge. In "ab\tc" the
      // TAB is met at i = 2, cells 2 to 8 become NUL and 'c' lands in cell 9; a TAB met at 9 goes
      // on to 17.
      int16_t stop = 9;
      while (stop <= i) stop += 8;
      while (i < width && i < stop) cells[2 * i++] = 0;
      ++p;
    } else if (c == '\0' || c == '\n') {
      while (i < width) cells[2 * i++] = 0;
      return c == '\0' ? p : p + 1;  // the next line starts after the newline
    } else {
      cells[2 * i++] = static_cast<uint8_t>(c);
      ++p;
    }
  }
  // The field is full here. If the text fitted exactly, p is already at its newline or NUL and
  // nothing is skipped; the return then steps over the newline.
  for (int16_t pos = width; *p != '\0' && *p != '\n' && pos < 100; ++pos) ++p;
  return *p == '\0' ? p : p + 1;
}

const char* putTextWidth(int16_t buffer, int16_t column, int16_t row, int16_t width, const char* text) {
  // The width is tested first because writable would take zero or less as one cell.
  if (width <= 0 || !writable(buffer, column, row, width)) return nextLine(text);
  return layTextWidth(bufferBytes(buffer) + cellOffset(column, row), width, text);
}

void setAttrRun(int16_t buffer, int16_t column, int16_t row, uint8_t attribute, int16_t count) {
  if (count <= 0 || !writable(buffer, column, row, count)) return;
  uint8_t* b = bufferBytes(buffer) + cellOffset(column, row);
  for (int16_t i = 0; i < count; ++i) b[2 * i + 1] = attribute;
}

void putHotLetter(int16_t buffer, int16_t column, int16_t row, uint8_t attribute, uint8_t ch) {
  if (!writable(buffer, column, row, 1)) return;
  uint8_t hot = roleAttr[HOT_LETTER];
  uint8_t cell;
  // Keeps the letter visible when its colour equals that of the text around it. With hot letter
  // 0x0E, text 0x7F gives 0x7E; text 0x3E has the same foreground, so the letter becomes 0x32, and
  // on background 2 (0x2E) it becomes 0x21.
  if ((hot & 0x0F) == (attribute & 0x0F))
    cell = static_cast<uint8_t>((attribute & 0xF0) + (((attribute >> 4) & 0x0F) == 2 ? 1 : 2));
  else
    cell = static_cast<uint8_t>((attribute & 0xF0) + hot);
  uint8_t* b = bufferBytes(buffer) + cellOffset(column, row);
  b[0] = ch;
  b[1] = cell;
}

static void frameLine(int16_t buffer, int16_t column, int16_t row, const uint8_t* attribute, int16_t width,
                      const char* pattern) {
  if (width <= 0 || !writable(buffer, column, row, width)) return;
  uint8_t* b = bufferBytes(buffer) + cellOffset(column, row);
  for (int16_t i = 0; i < width; ++i) {
    // The pattern needs three characters: left end, filler, right end. Width 5 gives one left,
    // three fillers and one right; width 1 gives the left end alone.
    char c = i == 0 ? pattern[0] : (i == width - 1 ? pattern[2] : pattern[1]);
    b[2 * i] = static_cast<uint8_t>(c);
    if (attribute) b[2 * i + 1] = *attribute;
  }
}

void putFrameLine(int16_t buffer, int16_t column, int16_t row, int16_t width, const char* pattern) {
  frameLine(buffer, column, row, nullptr, width, pattern);
}

void putFrameLineAttr(int16_t buffer, int16_t column, int16_t row, uint8_t attribute, int16_t width,
                      const char* pattern) {
  frameLine(buffer, column, row, &attribute, width, pattern);
}

// Sets characters only, so the colours must come from elsewhere, such as fillAttrs.
void drawFullFrame(int16_t buffer, int16_t topRow, int16_t bottomRow) {
  putFrameLine(buffer, 0, topRow, SCREEN_COLUMNS, FRAME_TOP);
  for (int16_t r = topRow + 1; r < bottomRow; ++r) putFrameLine(buffer, 0, r, SCREEN_COLUMNS, FRAME_SIDE);
  putFrameLine(buffer, 0, bottomRow, SCREEN_COLUMNS, FRAME_BOTTOM);
}

// bottom is the row of the lower edge, not a height: top 4 and bottom 9 make a box six rows high.
void drawBox(int16_t buffer, int16_t column, int16_t top, int16_t width, int16_t bottom, uint8_t attribute) {
  putFrameLineAttr(buffer, column, top, attribute, width, FRAME_TOP);
  for (int16_t r = top + 1; r < bottom; ++r)
    putFrameLineAttr(buffer, column, r, attribute, width, FRAME_SIDE);
  putFrameLineAttr(buffer, column, bottom, attribute, width, FRAME_BOTTOM);
}

// Takes a height where drawBox takes a bottom row: a box on rows 4 to 9 needs height 6, which puts
// the lower strip on row 10. Both strips are shifted by one cell, and since only attributes
// change, the text beneath stays in place.
void drawShadow(int16_t buffer, int16_t column, int16_t row, int16_t width, int16_t height) {
  setAttrRun(buffer, column + 1, row + height, roleAttr[SHADOW], width);
  for (int16_t r = row + 1; r <= row + height; ++r)
    setAttrRun(buffer, column + width, r, roleAttr[SHADOW], 1);
}

// Moves the cells of columns left..right one row, from each source row to the row beside it.
static bool scrollArea(int16_t buffer, int16_t left, int16_t top, int16_t right, int16_t bottom, bool up) {
  uint8_t* b = bufferBytes(buffer);
  if (!b) {
    // Called only for its report; the missing buffer is already known.
    requireBuffer(buffer);
    return false;
  }
  // Stricter than writable: the area must lie on the 80 x 25 page, and a bad one is refused
  // without a report.
  if (left < 0 || top < 0 || right >= SCREEN_COLUMNS || bottom >= SCREEN_ROWS || left > right || top > bottom)
    return false;
  size_t bytes = static_cast<size_t>(2 * (right - left + 1));
  // Rows are copied starting from the edge they move towards, so each source row is read before it
  // is overwritten. The other order would repeat one row through the whole area.
  if (up) {
    for (int16_t r = top; r < bottom; ++r)
      std::memmove(b + cellOffset(left, r), b + cellOffset(left, static_cast<int16_t>(r + 1)), bytes);
  } else {
    for (int16_t r = bottom; r > top; --r)
      std::memmove(b + cellOffset(left, r), b + cellOffset(left, static_cast<int16_t>(r - 1)), bytes);
  }
  return true;
}

void scrollUpPut(int16_t buffer, int16_t left, int16_t top, int16_t right, int16_t bottom, const char* text) {
  // The bottom row still holds its old cells after the move. layTextWidth replaces its characters
  // right up to the edge, padding with NUL, but leaves its attributes.
  if (scrollArea(buffer, left, top, right, bottom, true))
    layTextWidth(bufferBytes(buffer) + cellOffset(left, bottom), static_cast<int16_t>(right - left + 1),
                 text);
}

void scrollDownPut(int16_t buffer, int16_t left, int16_t top, int16_t right, int16_t bottom,
                   const char* text) {
  if (scrollArea(buffer, left, top, right, bottom, false))
    layTextWidth(bufferBytes(buffer) + cellOffset(left, top), static_cast<int16_t>(right - left + 1), text);
}

void putTextDirect(int16_t column, int16_t row, const char* text) {
  const DirectText one = {column, row, text};
  putTextsDirect(&one, 1);
}

// Every text goes into the page first, so the screen is updated once for all of them.
void putTextsDirect(const DirectText* texts, int16_t count) {
  for (int16_t t = 0; t < count; ++t) {
    int32_t offset = cellOffset(texts[t].column, texts[t].row);
    if (offset < 0) continue;
    const char* text = texts[t].text;
    // Stops only at the NUL, so a newline is written as a character; what would pass the end of
    // the page is dropped.
    for (int32_t i = 0; text[i] != '\0' && offset + 2 * i < VIDEO_PAGE_BYTES; ++i)
      videoPage[offset + 2 * i] = static_cast<uint8_t>(text[i]);
  }
  videoChanged();
}

void centerText(const char* text, char* out, int16_t width) {
  // Clearing first means a text longer than width leaves out as an empty string instead of a cut
  // one.
  std::memset(out, 0, static_cast<size_t>(width) + 1);
  int16_t length = static_cast<int16_t>(std::strlen(text));
  if (length > width) return;
  // Only the left side gets blanks: 26 characters in a width of 36 start at 5, and an odd rest
  // goes to the right. The string ends after the text, so putText leaves the cells to its right as
  // they were.
  int16_t start = static_cast<int16_t>((width - length) / 2);
  std::memset(out, ' ', static_cast<size_t>(start));
  std::memcpy(out + start, text, static_cast<size_t>(length) + 1);
}

void putCentredInBox(int16_t buffer, int16_t left, int16_t width, int16_t row, uint8_t attribute,
                     const char* text) {
  char line[80];
  centerText(text, line, static_cast<int16_t>(width - 2));
  putTextAttr(buffer, static_cast<int16_t>(left + 1), row, attribute, line);
}
