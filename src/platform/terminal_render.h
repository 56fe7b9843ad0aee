// The terminal renderer: turns the PC's video page into the escape sequences that bring a terminal
// from what it shows now to the page, sending only what changed, and chooses the colour mode from
// the terminal's type and the environment. Pure functions of their arguments; the terminal session
// (platform/terminal_display) writes what they make.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/video.h"

constexpr int DISPLAY_CELLS = VIDEO_COLUMNS * VIDEO_ROWS;  // the 2,000 cells the terminal shows
constexpr int BLINK_HALF_PERIOD_MS = 250;                  // blinking cells change phase this often (2 Hz)
bool blinkPhaseOnAt(uint64_t millis);          // the blink phase at that clock time: blinking cells shown
uint64_t nextBlinkToggleMillis(uint64_t now);  // the clock time of the next change of the blink phase

struct DisplayOptions {
  bool truecolor;   // 24-bit VGA palette; otherwise palette256's or the 16 ANSI colours
  bool monochrome;  // the looks of a monochrome adapter (--mono): black, normal, bright, underlined, reverse
  // The terminal erases in the current background colour (bce): a full repaint clears the screen
  // in the page's commonest blank background, and long runs of blanks are erased, not written.
  bool backgroundErase = false;
  bool palette256 = false;  // without truecolor: the 256-colour palette's nearest VGA colours
};

// One cell as drawn on the terminal: the character and the PC colours (0-15) it was drawn in.
struct DisplayCell {
  uint8_t ch;
  uint8_t fg;
  uint8_t bg;
  uint8_t underline;  // 1: underlined (a monochrome adapter's foreground 1)
};

// What the terminal shows now, as far as this program has drawn it.
struct DisplayState {
  bool valid;                        // false: unknown; the next render clears and redraws everything
  DisplayCell cells[DISPLAY_CELLS];  // the cells as drawn, row by row
  int8_t sgrFg, sgrBg;               // the colours last selected with SGR; -1 the terminal's default
  int8_t sgrUnderline;               // underlining as last selected: 1 on, 0 off
  int16_t cursorColumn,
      cursorRow;         // where the terminal's cursor is; column 80 = just past the row's end; -1 unknown
  int8_t cursorVisible;  // 1 shown, 0 hidden, -1 unknown
  int8_t cursorShape;    // DECSCUSR parameter sent: 2 block, 0 the shape found at start-up; -1 unknown
};

extern const uint32_t vgaPalette[16];  // the VGA text mode's 16 colours as 0xRRGGBB, by PC colour number
// The colour of the 256-colour palette nearest to rgb, of those a terminal's theme does not change
// (16 to 255).
int nearestPaletteColour(uint32_t rgb);
// The look of one cell: its character (NUL drawn as a blank), the colours it is drawn in now and its
// underline; monochrome: as a monochrome adapter shows the attribute.
DisplayCell displayCellLook(uint8_t ch, uint8_t attr, bool blinkSelected, bool blinkPhaseOn, bool monochrome);
bool sameDisplayLook(const DisplayCell& a, const DisplayCell& b);  // character, colours and underline alike
void invalidateDisplay(DisplayState* shown);  // forget what the terminal shows: the next render redraws all
bool pageHasBlinkingCells(const uint8_t* page, bool blinkSelected);  // some shown cell blinks
// Whether a terminal of this TERM erases in the current background colour (bce), from what the
// terminals that give these names are known to do: the xterm family (every terminal that calls
// itself xterm is drawn by curses programs as one with bce), rxvt, the Linux console, alacritty,
// foot, and tmux (also under the name screen, with TMUX set; GNU screen itself does not by default).
bool terminalErasesInBackground(const char* term, bool insideTmux);
// Whether a terminal of this TERM can show the page: not when TERM is unset or empty, "dumb" (an
// editor's shell buffer, a pipe-like console) or "unknown".
bool terminalTypeShowsPage(const char* term);
// The colour mode from the environment: truecolor where COLORTERM says truecolor or 24bit; else the
// 256-colour palette's nearest VGA colours where TERM names a 256-colour terminal (xterm-256color,
// tmux-256color, ...); else the 16 ANSI colours. The monochrome adapter's looks on that adapter,
// and where NO_COLOR is set and not empty (then in the 16 colours' black, grey and white only).
void chooseTerminalColours(const char* colourTerm, const char* term, const char* noColour,
                           bool monochromeAdapter, DisplayOptions* options);
// Append to out the bytes that make the terminal show page and cursor, and update shown to match.
void renderPage(const uint8_t* page, const CursorState& cursor, bool blinkSelected, bool blinkPhaseOn,
                const DisplayOptions& opt, DisplayState* shown, std::string* out);
// renderPage in two steps, for a session that shows the cells as they are drawn and the cursor
// once the program waits (a cursor hidden, moved and shown again while a screen draws is never
// seen, and need not be sent): the cells, leaving the terminal's cursor where the drawing leaves
// it; and the cursor's place, shape and visibility.
void renderPageCells(const uint8_t* page, bool blinkSelected, bool blinkPhaseOn, const DisplayOptions& opt,
                     DisplayState* shown, std::string* out);
void renderCursor(const CursorState& cursor, DisplayState* shown, std::string* out);

// The characters of the page's first `rows` rows as plain text in UTF-8 (no colours, NUL as a
// blank, trailing blanks left out, each row ended by rowEnd): CR LF for a terminal that was given
// back (the shell's screen starts with what the program drew above the cursor), LF for the
// window's clipboard.
void renderPlainRows(const uint8_t* page, int rows, const char* rowEnd, std::string* out);
