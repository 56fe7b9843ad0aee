// The text screen model, the colour roles and the drawing primitives. Every primitive but the
// two direct writes draws into a screen buffer; the caller shows the buffer afterwards.
#pragma once
#include <cstdint>

constexpr int16_t SCREEN_COLUMNS = 80;
constexpr int16_t SCREEN_ROWS = 25;
constexpr int16_t SCREEN_CELLS = 2005;  // cells of a buffer: the page and five more

// Colour roles: index into the ColorScheme and the working set.
enum ColorRole : uint8_t {
  DISPLAY_BACK = 0,
  INPUT_DATA = 1,
  FEATURE_HIGHLIGHT = 2,
  BORDER_INFO = 3,
  WINDOWS_MENU = 4,
  GENERAL_MESSAGE = 5,
  WINDOWS = 6,
  HELP_WINDOW = 7,
  HOT_LETTER = 8,
  SHADOW = 9,
  COLOR_ROLE_COUNT = 10
};

// Frame patterns (code page 437).
#define FRAME_TOP "\xC9\xCD\xBB"       // ╔═╗
#define FRAME_SIDE "\xBA \xBA"         // ║ ║
#define FRAME_BOTTOM "\xC8\xCD\xBC"    // ╚═╝
#define FRAME_DIVIDER "\xC7\xC4\xB6"   // ╟─╢
#define SINGLE_TOP "\xDA\xC4\xBF"      // ┌─┐
#define SINGLE_SIDE "\xB3 \xB3"        // │ │
#define SINGLE_BOTTOM "\xC0\xC4\xD9"   // └─┘
#define SINGLE_DIVIDER "\xC3\xC4\xB4"  // ├─┤

extern uint8_t monochrome;                     // an 80x25 monochrome adapter is fitted
extern uint8_t colorScheme[COLOR_ROLE_COUNT];  // the stored scheme (settings bytes 0-9)
extern uint8_t roleAttr[COLOR_ROLE_COUNT];     // the working attributes; [GENERAL_MESSAGE] is the warning one
extern uint8_t errorAttr;                      // the working error-box attribute of GENERAL_MESSAGE

void detectMonochrome();         // monochrome := equipment word bits 4-5 both set
void applyDefaultColorScheme();  // colour defaults into the working set, then storeWorkingScheme
void applyMonochromeScheme();    // monochrome set into the working set; the stored scheme untouched
void applyStoredScheme();        // working set := stored scheme (both message attributes from byte 5)
void storeWorkingScheme();       // stored scheme := working set (byte 5 the warning attribute)

void fillChars(int16_t buffer, uint8_t ch);         // character of all 2,005 cells
void fillAttrs(int16_t buffer, uint8_t attribute);  // attribute of all 2,005 cells
const char* putText(
    int16_t buffer, int16_t column, int16_t row,
    const char* text);  // characters up to NUL/newline; returns after the newline (at the NUL)
const char* putTextAttr(int16_t buffer, int16_t column, int16_t row, uint8_t attribute, const char* text);
const char* putTextWidth(int16_t buffer, int16_t column, int16_t row, int16_t width,
                         const char* text);  // exactly width cells, TABs expanded
void setAttrRun(int16_t buffer, int16_t column, int16_t row, uint8_t attribute, int16_t count);
void putHotLetter(int16_t buffer, int16_t column, int16_t row, uint8_t attribute, uint8_t ch);
void putFrameLine(int16_t buffer, int16_t column, int16_t row, int16_t width, const char* pattern);
void putFrameLineAttr(int16_t buffer, int16_t column, int16_t row, uint8_t attribute, int16_t width,
                      const char* pattern);
void drawFullFrame(int16_t buffer, int16_t topRow, int16_t bottomRow);  // 80-wide double frame, blank inside
void drawShadow(int16_t buffer, int16_t column, int16_t row, int16_t width, int16_t height);
void scrollUpPut(int16_t buffer, int16_t left, int16_t top, int16_t right, int16_t bottom, const char* text);
void scrollDownPut(int16_t buffer, int16_t left, int16_t top, int16_t right, int16_t bottom,
                   const char* text);
void drawBox(int16_t buffer, int16_t column, int16_t top, int16_t width, int16_t bottom,
             uint8_t attribute);  // double frame, blank inside

void putTextDirect(int16_t column, int16_t row, const char* text);  // straight to the screen
// One text of putTextsDirect: characters up to NUL from (column, row).
struct DirectText {
  int16_t column;
  int16_t row;
  const char* text;
};
void putTextsDirect(const DirectText* texts, int16_t count);  // straight to the screen, shown together

void centerText(const char* text, char* out, int16_t width);  // out needs width + 1 bytes
// A text centred between the sides of a box of `width` columns (at most 80) at `left`.
void putCentredInBox(int16_t buffer, int16_t left, int16_t width, int16_t row, uint8_t attribute,
                     const char* text);
