#include "platform/terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/console_requests.h"
#include "platform/cp437.h"
#include "platform/pc_clock.h"
#include "platform/terminal_backend.h"
#include "platform/terminal_input.h"
#include "platform/video.h"

// ---------------------------------------------------------------------------------------------
// The renderer, byte for byte

static const CursorState HIDDEN_CURSOR = {15, 0, 0, 0};

struct RenderFixture : ::testing::Test {
  uint8_t page[VIDEO_PAGE_BYTES];
  DisplayState shown;
  DisplayOptions ansi{false, false};
  DisplayOptions truecolor{true, false};

  void SetUp() override {
    fill(' ', 0x07);
    invalidateDisplay(&shown);
  }
  void fill(uint8_t ch, uint8_t attr) {
    for (int i = 0; i < VIDEO_PAGE_BYTES / 2; ++i) {
      page[2 * i] = ch;
      page[2 * i + 1] = attr;
    }
  }
  void put(int column, int row, const char* text, uint8_t attr) {
    for (int i = 0; text[i]; ++i) {
      page[2 * (column + i + 80 * row)] = static_cast<uint8_t>(text[i]);
      page[2 * (column + i + 80 * row) + 1] = attr;
    }
  }
  void setAttrs(int column, int row, int count, uint8_t attr) {
    for (int i = 0; i < count; ++i) page[2 * (column + i + 80 * row) + 1] = attr;
  }
  std::string render(const CursorState& cursor = HIDDEN_CURSOR, bool blinkSelected = true,
                     bool phaseOn = true, const DisplayOptions* opt = nullptr) {
    std::string out;
    renderPage(page, cursor, blinkSelected, phaseOn, opt ? *opt : ansi, &shown, &out);
    return out;
  }
};

TEST_F(RenderFixture, FirstDrawResetsClearsAndDrawsEveryCell) {
  std::string expected = "\x1b[0m\x1b[H\x1b[2J\x1b[37;40m";
  for (int row = 0; row < 25; ++row) {
    expected += std::string(80, ' ');
    if (row < 24) expected += "\r\n";
  }
  expected += "\x1b[?25l";
  EXPECT_EQ(render(), expected);
  EXPECT_TRUE(shown.valid);
  EXPECT_EQ(render(), "");  // nothing changed, nothing sent
}

TEST_F(RenderFixture, OnlyChangedCellsAreSentWithTheShortestMoves) {
  render();
  put(10, 5, "A", 0x07);
  EXPECT_EQ(render(), "\x1b[6;11HA");
  // After A the cursor is at column 11: B goes back one with a backspace. After B four blanks in
  // the same colours cost no more than a move over them; thirteen do.
  put(10, 5, "B", 0x07);
  put(15, 5, "C", 0x07);
  put(16, 5, "D", 0x07);
  put(30, 5, "X", 0x07);
  EXPECT_EQ(render(), "\bB    CD\x1b[13CX");
  put(79, 7, "E", 0x07);
  put(0, 8, "F", 0x07);
  put(3, 8, "G", 0x07);
  EXPECT_EQ(render(), "\x1b[8;80HE\r\nF  G");
  put(0, 0, "H", 0x07);
  EXPECT_EQ(render(), "\x1b[HH");
  // Within a column the cursor goes up or down; within a row back to its start with CR, or back
  // a few columns.
  put(1, 4, "I", 0x07);
  EXPECT_EQ(render(), "\x1b[4BI");
  put(2, 1, "J", 0x07);
  EXPECT_EQ(render(), "\x1b[3AJ");
  put(0, 1, "K", 0x07);
  EXPECT_EQ(render(), "\rK");
  put(20, 1, "L", 0x07);
  put(12, 2, "M", 0x07);
  EXPECT_EQ(render(), "\x1b[19CL\x1b[3;13HM");
  put(5, 2, "N", 0x07);
  EXPECT_EQ(render(), "\x1b[8DN");
  // From past the row's end, where terminals differ, only an absolute position is safe.
  put(79, 3, "O", 0x07);
  put(78, 3, "P", 0x07);
  render();
  put(77, 3, "Q", 0x07);
  EXPECT_EQ(render(), "\x1b[4;78HQ");
}

// A blank shows no foreground: blanks whose foreground alone changed (a field redrawn in another
// attribute of the same background, as Esc after a digit does) are not sent again; an underlined
// blank, whose line is drawn in the foreground, is.
TEST_F(RenderFixture, BlanksThatDifferOnlyInTheirForegroundAreNotSentAgain) {
  setAttrs(10, 3, 9, 0x70);
  render();
  setAttrs(10, 3, 9, 0x7F);
  EXPECT_EQ(render(), "");
  setAttrs(10, 3, 9, 0x01);
  const DisplayOptions mono{false, true};
  render(HIDDEN_CURSOR, true, true, &mono);
  setAttrs(10, 3, 9, 0x09);  // underlined, bright
  EXPECT_NE(render(HIDDEN_CURSOR, true, true, &mono), "");
}

// In two steps the cells leave the cursor where the drawing left it, and the cursor's place and
// visibility follow in the second, with nothing sent for a cursor hidden and shown in between.
TEST_F(RenderFixture, TheCellsAndTheCursorCanBeSentApart) {
  const CursorState atField = {6, 7, 12, 4};
  render(atField);
  put(12, 4, "1", 0x07);
  std::string out;
  renderPageCells(page, true, true, ansi, &shown, &out);
  EXPECT_EQ(out, "1");
  out.clear();
  renderCursor(atField, &shown, &out);
  EXPECT_EQ(out, "\b");
  out.clear();
  renderCursor(HIDDEN_CURSOR, &shown, &out);
  EXPECT_EQ(out, "\x1b[?25l");
}

TEST_F(RenderFixture, ColoursAreSelectedOnlyWhenTheyChange) {
  render();
  put(0, 1, "abcd", 0x1E);
  put(4, 1, "e", 0x4E);
  put(6, 1, "f", 0x4E);
  put(7, 1, "g", 0x47);
  // The blank between e and f is in other colours: stepped over, not written again.
  EXPECT_EQ(render(), "\x1b[2;1H\x1b[93;44mabcd\x1b[41me\x1b[Cf\x1b[37mg");
  put(5, 2, "h", 0x47);  // the colours last selected carry over to the next render
  EXPECT_EQ(render(), "\x1b[3;6Hh");
}

TEST_F(RenderFixture, ColourTableSwapsRedAndBlueAndHasTheVgaPalette) {
  struct Case {
    int pc;
    int ansiFg, ansiBg;
    const char* rgb;
  };
  const Case cases[] = {
      {0, 30, 40, "0;0;0"},         {1, 34, 44, "0;0;170"},      {2, 32, 42, "0;170;0"},
      {3, 36, 46, "0;170;170"},     {4, 31, 41, "170;0;0"},      {5, 35, 45, "170;0;170"},
      {6, 33, 43, "170;85;0"},      {7, 37, 47, "170;170;170"},  {8, 90, 100, "85;85;85"},
      {9, 94, 104, "85;85;255"},    {10, 92, 102, "85;255;85"},  {11, 96, 106, "85;255;255"},
      {12, 91, 101, "255;85;85"},   {13, 95, 105, "255;85;255"}, {14, 93, 103, "255;255;85"},
      {15, 97, 107, "255;255;255"},
  };
  const std::string clear = "\x1b[0m\x1b[H\x1b[2J";
  for (const Case& c : cases) {
    // Foreground c on background c; bit 7 is the bright background bit while blink is not selected.
    fill('x', static_cast<uint8_t>(c.pc | ((c.pc & 7) << 4) | ((c.pc & 8) << 4)));
    invalidateDisplay(&shown);
    std::string out = render(HIDDEN_CURSOR, false);
    std::string sgr = "\x1b[" + std::to_string(c.ansiFg) + ";" + std::to_string(c.ansiBg) + "m";
    EXPECT_EQ(out.substr(0, clear.size() + sgr.size()), clear + sgr) << "PC colour " << c.pc;
    invalidateDisplay(&shown);
    out = render(HIDDEN_CURSOR, false, true, &truecolor);
    sgr = std::string("\x1b[38;2;") + c.rgb + ";48;2;" + c.rgb + "m";
    EXPECT_EQ(out.substr(0, clear.size() + sgr.size()), clear + sgr) << "PC colour " << c.pc;
  }
}

// Without truecolor a 256-colour terminal gets the palette's colours nearest the VGA's, never one
// of its first sixteen (the terminal's theme chooses those: xterm's colour 3 is a dark yellow, and
// white on it, the input fields, is hardly readable). The VGA brown AA5500 is AF5F00 (130), the
// greys are the grey ramp's, black and white the cube's.
TEST_F(RenderFixture, A256ColourTerminalGetsThePalettesNearestVgaColours) {
  struct Case {
    uint8_t pc;
    int palette;
  } cases[] = {{0, 16}, {1, 19}, {6, 130}, {7, 248}, {8, 240}, {9, 63}, {14, 227}, {15, 231}};
  for (const Case& c : cases) EXPECT_EQ(nearestPaletteColour(vgaPalette[c.pc]), c.palette) << int(c.pc);
  for (int pc = 0; pc < 16; ++pc) EXPECT_GE(nearestPaletteColour(vgaPalette[pc]), 16) << pc;

  DisplayOptions palette{false, false};
  palette.palette256 = true;
  fill('x', 0x6F);  // an input field: bright white on brown
  const std::string expected = "\x1b[0m\x1b[H\x1b[2J\x1b[38;5;231;48;5;130mx";
  EXPECT_EQ(render(HIDDEN_CURSOR, true, true, &palette).substr(0, expected.size()), expected);
}

// Which colours and looks a terminal gets from its environment: COLORTERM, TERM and NO_COLOR.
TEST(TerminalColours, ChosenFromTheEnvironment) {
  struct Case {
    const char *colourTerm, *term, *noColour;
    bool monochromeAdapter;
    bool truecolor, palette256, monochrome;
  } cases[] = {
      {nullptr, "xterm-256color", nullptr, false, false, true, false},
      {nullptr, "tmux-256color", nullptr, false, false, true, false},
      {"truecolor", "xterm-256color", nullptr, false, true, false, false},
      {"24bit", "xterm", nullptr, false, true, false, false},
      {nullptr, "xterm", nullptr, false, false, false, false},
      {nullptr, "linux", nullptr, false, false, false, false},
      {nullptr, nullptr, nullptr, false, false, false, false},
      // NO_COLOR: the monochrome looks in the terminal's own black, grey and white; empty counts as unset.
      {"truecolor", "xterm-256color", "1", false, false, false, true},
      {nullptr, "xterm-256color", "", false, false, true, false},
      // --mono: its looks, with truecolor as COLORTERM says but never the palette.
      {nullptr, "xterm-256color", nullptr, true, false, false, true},
      {"truecolor", "xterm-256color", nullptr, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.colourTerm ? c.colourTerm : "-") + " " + (c.term ? c.term : "-") + " " +
                 (c.noColour ? c.noColour : "-") + (c.monochromeAdapter ? " mono" : ""));
    DisplayOptions options{true, true};
    options.palette256 = true;
    chooseTerminalColours(c.colourTerm, c.term, c.noColour, c.monochromeAdapter, &options);
    EXPECT_EQ(options.truecolor, c.truecolor);
    EXPECT_EQ(options.palette256, c.palette256);
    EXPECT_EQ(options.monochrome, c.monochrome);
  }
}

TEST(TerminalColours, OnlyARealTerminalTypeCanShowThePage) {
  for (const char* term : {"xterm", "xterm-256color", "linux", "screen", "vt100"})
    EXPECT_TRUE(terminalTypeShowsPage(term)) << term;
  for (const char* term : {static_cast<const char*>(nullptr), "", "dumb", "unknown"})
    EXPECT_FALSE(terminalTypeShowsPage(term)) << (term ? term : "(unset)");
}

// On a monochrome adapter (--mono) the attributes look as they do there: 0x00 and 0x08 black,
// foreground 1 underlined, 0x70 reverse, the intensity bit bright, every other attribute normal
// grey on black, and blinking kept; the page keeps the attributes the program wrote.
TEST_F(RenderFixture, AMonochromeAdapterShowsItsOwnFourLooks) {
  const DisplayOptions mono{false, true};
  struct Case {
    uint8_t attr;
    bool phaseOn;
    uint8_t fg, bg, underline;
  } cases[] = {
      {0x07, true, 7, 0, 0},  {0x02, true, 7, 0, 0},  {0x1F, true, 15, 0, 0}, {0x4E, true, 15, 0, 0},
      {0x00, true, 0, 0, 0},  {0x08, true, 0, 0, 0},  {0x70, true, 0, 7, 0},  {0x0F, true, 15, 0, 0},
      {0x01, true, 7, 0, 1},  {0x09, true, 15, 0, 1}, {0x71, true, 7, 0, 1},  {0x87, true, 7, 0, 0},
      {0x87, false, 0, 0, 0}, {0xF0, false, 7, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attr));
    invalidateDisplay(&shown);
    fill('x', c.attr);
    render(HIDDEN_CURSOR, true, c.phaseOn, &mono);
    EXPECT_EQ(shown.cells[0].fg, c.fg);
    EXPECT_EQ(shown.cells[0].bg, c.bg);
    EXPECT_EQ(shown.cells[0].underline, c.underline);
    EXPECT_EQ(page[1], c.attr);
  }
  // Underlining is switched on and off with the colours, only where it changes.
  invalidateDisplay(&shown);
  fill(' ', 0x07);
  render(HIDDEN_CURSOR, true, true, &mono);
  put(0, 1, "ab", 0x01);
  put(2, 1, "c", 0x07);
  EXPECT_EQ(render(HIDDEN_CURSOR, true, true, &mono), "\x1b[2;1H\x1b[4mab\x1b[24mc");
}

TEST_F(RenderFixture, CodePageCharactersAndNulAsBlank) {
  fill(0, 0x07);
  std::string withNul = render();
  fill(' ', 0x07);
  invalidateDisplay(&shown);
  EXPECT_EQ(render(), withNul);
  page[2 * 81] = 0;  // a blank becoming NUL looks the same: nothing to send
  EXPECT_EQ(render(), "");
  page[0] = 0xC9;
  page[2] = 0xCD;
  page[4] = 0x01;
  EXPECT_EQ(render(), "\x1b[H\xE2\x95\x94\xE2\x95\x90\xE2\x98\xBA");
}

TEST_F(RenderFixture, BlinkIsDrawnByTheDisplay) {
  put(2, 0, "X", 0x9E);  // yellow on blue, blinking
  EXPECT_TRUE(pageHasBlinkingCells(page, true));
  EXPECT_FALSE(pageHasBlinkingCells(page, false));
  render(HIDDEN_CURSOR, true, true);
  // Off: the character in its background colour (the last colours selected were the page's 37;40).
  EXPECT_EQ(render(HIDDEN_CURSOR, true, false), "\x1b[1;3H\x1b[34;44mX");
  EXPECT_EQ(render(HIDDEN_CURSOR, true, false), "");
  EXPECT_EQ(render(HIDDEN_CURSOR, true, true), "\b\x1b[93mX");
  // Without blink the bit selects a bright background, the same in both phases.
  EXPECT_EQ(render(HIDDEN_CURSOR, false, true), "\b\x1b[104mX");
  EXPECT_EQ(render(HIDDEN_CURSOR, false, false), "");
  fill(' ', 0x07);
  EXPECT_FALSE(pageHasBlinkingCells(page, true));

  // The terminal's own blink attribute is never used.
  fill('b', 0xF5);
  for (bool truecolorMode : {false, true}) {
    for (bool phase : {true, false}) {
      invalidateDisplay(&shown);
      std::string out = render(HIDDEN_CURSOR, true, phase, truecolorMode ? &truecolor : &ansi);
      EXPECT_EQ(out.find("[5m"), std::string::npos);
      EXPECT_EQ(out.find(";5m"), std::string::npos);
      EXPECT_EQ(out.find("[5;"), std::string::npos);
      EXPECT_EQ(out.find(";5;"), std::string::npos);
    }
  }
}

TEST_F(RenderFixture, CursorShapePositionAndVisibility) {
  render();
  struct Step {
    CursorState cursor;
    const char* expected;
  };
  const Step steps[] = {
      {{0, 7, 5, 3}, "\x1b[4;6H\x1b[2 q\x1b[?25h"},  // block cursor
      {{0, 7, 5, 3}, ""},
      {{6, 7, 5, 3}, "\x1b[0 q"},    // any other shape: the one found at start-up
      {{6, 7, 9, 3}, "\x1b[4C"},     // moved along the row
      {{15, 0, 9, 3}, "\x1b[?25l"},  // start after end: hidden
      {{15, 0, 20, 9}, ""},          // a hidden cursor is not moved
      {{6, 7, 9, 3}, "\x1b[?25h"},
      {{0, 7, 90, 3}, "\x1b[?25l"},  // off the page: hidden
  };
  for (const Step& s : steps)
    EXPECT_EQ(render(s.cursor), s.expected) << s.cursor.column << "," << s.cursor.row;
  // Drawing cells moves the terminal's cursor, so it is put back afterwards.
  render({0, 7, 5, 3});
  put(40, 10, "Z", 0x07);
  EXPECT_EQ(render({0, 7, 5, 3}), "\x1b[11;41HZ\x1b[4;6H");
}

TEST_F(RenderFixture, InvalidationRedrawsEverything) {
  put(3, 3, "menu", 0x3F);
  std::string first = render({0, 7, 1, 1});
  put(3, 4, "more", 0x5F);
  render({0, 7, 1, 1});
  put(3, 4, "    ", 0x07);
  render({0, 7, 1, 1});
  invalidateDisplay(&shown);
  EXPECT_EQ(render({0, 7, 1, 1}), first);  // SGR reset, clear, every cell, cursor again
}

TEST_F(RenderFixture, MovingAHighlightCostsWellUnder200Bytes) {
  // A pull-down menu whose selection bar moves down one item, and a field cursor moving from one
  // channel table cell to the next with the hardware cursor following.
  for (const DisplayOptions* opt : {&ansi, &truecolor}) {
    fill(' ', 0x1F);
    for (int row = 2; row < 10; ++row) put(20, row, "Item of the menu", 0x3F);
    setAttrs(20, 3, 16, 0x5F);
    invalidateDisplay(&shown);
    render(HIDDEN_CURSOR, true, true, opt);
    setAttrs(20, 3, 16, 0x3F);
    setAttrs(20, 4, 16, 0x5F);
    std::string out = render(HIDDEN_CURSOR, true, true, opt);
    EXPECT_GT(out.size(), 32u);  // 32 cells did change
    EXPECT_LT(out.size(), 200u) << (opt->truecolor ? "truecolor" : "ansi");

    put(5, 6, "145.12500", 0x6F);
    render({0, 7, 5, 6}, true, true, opt);
    setAttrs(5, 6, 9, 0x1F);
    put(17, 6, "145.12500", 0x6F);
    out = render({0, 7, 17, 6}, true, true, opt);
    EXPECT_LT(out.size(), 200u) << (opt->truecolor ? "truecolor" : "ansi");
  }
}

// ---------------------------------------------------------------------------------------------
// The picture a terminal makes of the renderer's bytes

// A small model of a terminal: it replays the sequences the renderer sends (SGR colours and
// underline, cursor positions and the moves forward, back, up and down, BS, CR and LF, the erases
// ED 2, EL and ECH, characters in UTF-8 with the wrap left pending at the last column) into 80x25
// cells. A terminal with bce
// erases in the current background colour, one without in the default (-1).
struct ModelTerminal {
  struct Cell {
    uint32_t ch = ' ';
    int fg = -1, bg = -1;
    bool underline = false;
  };
  bool bce = false;
  Cell cells[VIDEO_ROWS][VIDEO_COLUMNS];
  int row = 0, column = 0;
  int fg = -1, bg = -1;
  bool underline = false;

  static int pcColourOfAnsi(int n) {
    static const int swap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return swap[n & 7] | (n & 8);
  }
  static int pcColourOfRgb(int r, int g, int b) {
    for (int c = 0; c < 16; ++c)
      if (vgaPalette[c] == static_cast<uint32_t>(r << 16 | g << 8 | b)) return c;
    return -2;
  }
  void erase(int r, int from, int to) {
    for (int c = from; c < to; ++c) cells[r][c] = Cell{' ', fg, bce ? bg : -1, false};
  }
  void select(const std::vector<int>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
      int n = p[i];
      if (n == 0) fg = bg = -1, underline = false;
      if (n == 4) underline = true;
      if (n == 24) underline = false;
      if (n >= 30 && n <= 37) fg = pcColourOfAnsi(n - 30);
      if (n >= 90 && n <= 97) fg = pcColourOfAnsi(n - 90 + 8);
      if (n >= 40 && n <= 47) bg = pcColourOfAnsi(n - 40);
      if (n >= 100 && n <= 107) bg = pcColourOfAnsi(n - 100 + 8);
      if ((n == 38 || n == 48) && i + 4 < p.size() && p[i + 1] == 2) {
        (n == 38 ? fg : bg) = pcColourOfRgb(p[i + 2], p[i + 3], p[i + 4]);
        i += 4;
      }
    }
  }
  void control(char final, const std::vector<int>& p, bool priv) {
    auto at = [&](size_t i, int otherwise) { return i < p.size() && p[i] > 0 ? p[i] : otherwise; };
    if (priv) return;  // cursor visibility
    switch (final) {
      case 'm':
        select(p.empty() ? std::vector<int>{0} : p);
        break;
      case 'H':
        row = at(0, 1) - 1, column = at(1, 1) - 1;
        break;
      case 'C':
        column = std::min(column + at(0, 1), VIDEO_COLUMNS - 1);
        break;
      case 'D':
        column = std::max(std::min(column, VIDEO_COLUMNS - 1) - at(0, 1), 0);
        break;
      case 'A':
        row = std::max(row - at(0, 1), 0);
        break;
      case 'B':
        row = std::min(row + at(0, 1), VIDEO_ROWS - 1);
        break;
      case 'X':
        erase(row, column, std::min(column + at(0, 1), VIDEO_COLUMNS));
        break;
      case 'K':
        erase(row, column, VIDEO_COLUMNS);
        break;
      case 'J':
        for (int r = 0; r < VIDEO_ROWS; ++r) erase(r, 0, VIDEO_COLUMNS);
        break;
      default:
        break;  // the cursor shape
    }
  }
  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        i += 2;
        bool priv = i < bytes.size() && bytes[i] == '?';
        if (priv) ++i;
        std::vector<int> p;
        std::string number;
        while (i < bytes.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';' || bytes[i] == ' ')) {
          if (bytes[i] == ';')
            p.push_back(number.empty() ? 0 : std::stoi(number)), number.clear();
          else if (bytes[i] != ' ')
            number += bytes[i];
          ++i;
        }
        if (!number.empty() || !p.empty()) p.push_back(number.empty() ? 0 : std::stoi(number));
        control(bytes[i++], p, priv);
        continue;
      }
      ++i;
      if (b == '\r') {
        column = 0;
        continue;
      }
      if (b == '\n') {
        row = std::min(row + 1, VIDEO_ROWS - 1);
        continue;
      }
      if (b == '\b') {
        column = std::max(std::min(column, VIDEO_COLUMNS - 1) - 1, 0);
        continue;
      }
      uint32_t ch = b;
      int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      if (more) ch = b & (0x3F >> more);
      for (; more > 0 && i < bytes.size(); --more)
        ch = ch << 6 | (static_cast<unsigned char>(bytes[i++]) & 0x3F);
      if (column >= VIDEO_COLUMNS) column = 0, row = std::min(row + 1, VIDEO_ROWS - 1);  // the pending wrap
      cells[row][column++] = Cell{ch, fg, bg, underline};
    }
  }
  // The terminal shows what the page holds: every cell's character, background and underline, and
  // the foreground of every cell that is not blank.
  ::testing::AssertionResult shows(const uint8_t* page, bool blinkSelected, bool phaseOn, bool monochrome) {
    for (int i = 0; i < DISPLAY_CELLS; ++i) {
      const DisplayCell look =
          displayCellLook(page[2 * i], page[2 * i + 1], blinkSelected, phaseOn, monochrome);
      const Cell& cell = cells[i / VIDEO_COLUMNS][i % VIDEO_COLUMNS];
      if (cell.ch != cp437ToUnicode[look.ch] || cell.bg != look.bg ||
          cell.underline != (look.underline != 0) || (look.ch != ' ' && cell.fg != look.fg))
        return ::testing::AssertionFailure()
               << "cell " << i % VIDEO_COLUMNS << "," << i / VIDEO_COLUMNS << " shows " << cell.ch << " "
               << cell.fg << "/" << cell.bg << ", the page " << cp437ToUnicode[look.ch] << " " << int(look.fg)
               << "/" << int(look.bg);
    }
    return ::testing::AssertionSuccess();
  }
};

static size_t countOf(const std::string& text, const std::string& needle);

static bool hasEraseOfCharacters(const std::string& out) {
  for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < out.size() && std::isdigit(static_cast<unsigned char>(out[end]))) ++end;
    if (end > at + 2 && end < out.size() && out[end] == 'X') return true;
  }
  return false;
}

// A screen of the program's kind: a menu bar, a double frame in white on blue with a blank inside,
// a table of text, a box in another colour, the hint row, an underlined and a blinking field.
static void drawSampleScreen(RenderFixture* f) {
  f->fill(' ', 0x1F);
  f->setAttrs(0, 0, 80, 0x70);
  f->put(2, 0, "File  Model  Edit  Program  Setup", 0x70);
  f->put(70, 0, "F1=Help", 0x70);
  f->put(0, 1, "\xC9", 0x1F);
  for (int c = 1; c < 79; ++c) f->put(c, 1, "\xCD", 0x1F);
  f->put(79, 1, "\xBB", 0x1F);
  for (int r = 2; r < 23; ++r) {
    f->put(0, r, "\xBA", 0x1F);
    f->put(79, r, "\xBA", 0x1F);
  }
  f->put(4, 3, "RV-4410    VHF 1: 150 - 174 MHz  Wide", 0x1F);
  for (int r = 6; r < 12; ++r) f->put(10, r, "146.52000 146.52000  D023N  D023N", 0x1E);
  f->setAttrs(10, 8, 40, 0x31);  // a highlighted row with blanks after its text
  f->setAttrs(1, 14, 78, 0x07);  // a row of grey on black blanks inside the frame
  f->put(30, 16, "underlined", 0x01);
  f->put(50, 16, "blinking", 0x9E);
  f->setAttrs(0, 24, 80, 0x70);
  f->put(2, 24, "Arrows:Move  Alt:Menu  Enter:Input", 0x70);
}

// With bce, blanks are erased (the clear in the page's commonest background, EL to a row's end,
// ECH over a long run) and fewer bytes go out; without, nothing is erased but the first clear. The
// terminal shows the same picture either way, after every frame, in every colour mode.
TEST_F(RenderFixture, OnABceTerminalBlanksAreErasedAndTheTerminalShowsTheSamePicture) {
  DisplayOptions mono{false, true};
  for (const DisplayOptions* base : {&ansi, &truecolor, &mono}) {
    size_t bytes[2] = {0, 0};
    for (bool bce : {false, true}) {
      SCOPED_TRACE(std::string(base == &ansi        ? "ansi"
                               : base == &truecolor ? "truecolor"
                                                    : "mono") +
                   (bce ? ", bce" : ""));
      DisplayOptions opt = *base;
      opt.backgroundErase = bce;
      ModelTerminal terminal;
      terminal.bce = bce;
      std::string all;
      auto frame = [&](bool phaseOn) {
        std::string out = render(HIDDEN_CURSOR, true, phaseOn, &opt);
        terminal.feed(out);
        all += out;
        return terminal.shows(page, true, phaseOn, opt.monochrome);
      };
      invalidateDisplay(&shown);
      drawSampleScreen(this);
      EXPECT_TRUE(frame(true)) << "the full repaint";
      for (int r = 2; r < 9; ++r) put(20, r, "\xB3            \xB3", 0x70);  // a pull-down box
      EXPECT_TRUE(frame(true)) << "a box opened";
      EXPECT_TRUE(frame(false)) << "the blink's off phase";
      drawSampleScreen(this);
      EXPECT_TRUE(frame(true)) << "the box closed";
      setAttrs(1, 12, 78, 0x40);  // a row turns red up to the frame
      setAttrs(5, 13, 60, 0x20);  // a long run in the middle of a row turns green
      EXPECT_TRUE(frame(true)) << "blank runs recoloured";
      std::mt19937 random(12);
      for (int round = 0; round < 30; ++round) {
        for (int n = 0; n < 12; ++n) {
          int at = static_cast<int>(random() % DISPLAY_CELLS), length = static_cast<int>(random() % 70);
          uint8_t ch = random() % 3 == 0 ? static_cast<uint8_t>(random() & 0xFF) : ' ';
          uint8_t attr = static_cast<uint8_t>(random() & 0xFF);
          for (int i = at; i < at + length && i < DISPLAY_CELLS; ++i)
            page[2 * i] = ch, page[2 * i + 1] = attr;
        }
        ASSERT_TRUE(frame(round % 2 == 0)) << "random round " << round;
      }
      EXPECT_EQ(hasEraseOfCharacters(all), bce);
      EXPECT_EQ(all.find("\x1b[K") != std::string::npos, bce);
      EXPECT_EQ(countOf(all, "\x1b[2J"), 1u);
      bytes[bce] = all.size();
    }
    EXPECT_LT(bytes[1], bytes[0]);
  }
}

// The clear of a full repaint on a bce terminal is in the page's commonest blank background, and
// the blanks in it are not sent again: a blank blue page is the clear alone.
TEST_F(RenderFixture, ABceFullRepaintClearsInTheCommonestBackground) {
  DisplayOptions bce = ansi;
  bce.backgroundErase = true;
  fill(' ', 0x1F);
  EXPECT_EQ(render(HIDDEN_CURSOR, true, true, &bce), "\x1b[0m\x1b[44m\x1b[H\x1b[2J\x1b[?25l");
  put(40, 12, "X", 0x1F);
  fill(' ', 0x1F);
  put(40, 12, "X", 0x1F);
  invalidateDisplay(&shown);
  EXPECT_EQ(render(HIDDEN_CURSOR, true, true, &bce),
            "\x1b[0m\x1b[44m\x1b[H\x1b[2J\x1b[13;41H\x1b[97mX\x1b[?25l");
}

TEST(TerminalErase, TheTerminalsKnownToEraseInTheBackgroundColour) {
  struct Case {
    const char* term;
    bool insideTmux;
    bool erases;
  };
  const Case cases[] = {
      {"xterm-256color", false, true}, {"xterm", false, true},
      {"xterm-kitty", false, true},    {"linux", false, true},
      {"tmux-256color", true, true},   {"screen-256color", true, true},
      {"screen", false, false},        {"rxvt-unicode-256color", false, true},
      {"vt100", false, false},         {"dumb", false, false},
      {nullptr, false, false},         {"", false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(terminalErasesInBackground(c.term, c.insideTmux), c.erases) << (c.term ? c.term : "(none)");
}

// ---------------------------------------------------------------------------------------------
// The terminal session, on a pseudo-terminal

static const char LEAVE_PLAIN[] = "\x1b[?25h\x1b[0 q\x1b[0m\x1b[?1049l";
static const char LEAVE_KITTY[] = "\x1b[<u\x1b[?25h\x1b[0 q\x1b[0m\x1b[?1049l";

// A pseudo-terminal whose master side records everything the program sends and answers the
// start-up queries as a terminal would (with a kitty flags reply when asked to), or holds its
// answers back while told to.
struct FakeTerminal {
  int master = -1;
  int slave = -1;
  bool answersKitty = false;
  std::atomic<bool> holdsAnswers{false};
  termios original{};
  std::atomic<bool> stopping{false};
  std::mutex lock;
  std::string received;
  std::thread reader;

  void open(int columns, int rows, bool kitty) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    ASSERT_EQ(tcgetattr(slave, &original), 0);
    answersKitty = kitty;
    reader = std::thread([this] { run(); });
  }
  void run() {
    size_t answered = 0;
    while (!stopping) {
      pollfd p = {master, POLLIN, 0};
      char buffer[4096];
      ssize_t n = poll(&p, 1, 10) > 0 ? read(master, buffer, sizeof buffer) : 0;
      std::string answer;
      {
        std::lock_guard<std::mutex> guard(lock);
        if (n > 0) received.append(buffer, static_cast<size_t>(n));
        size_t at;
        while (!holdsAnswers && (at = received.find("\x1b[c", answered)) != std::string::npos) {
          answered = at + 3;
          answer += answersKitty ? "\x1b[?0u\x1b[?62;22c" : "\x1b[?62;22c";
        }
      }
      if (!answer.empty() && write(master, answer.data(), answer.size()) < 0) break;
    }
  }
  std::string text() {
    std::lock_guard<std::mutex> guard(lock);
    return received;
  }
  // Waits (generously) until the program has sent needle at or after byte from.
  bool waitFor(const std::string& needle, size_t from = 0) {
    for (int i = 0; i < 500; ++i) {
      if (text().find(needle, from) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &size);
    raise(SIGWINCH);  // the pty is not our controlling terminal, so the kernel does not send it
  }
  bool modesAsFound() {
    termios now{};
    tcgetattr(slave, &now);
    return now.c_iflag == original.c_iflag && now.c_oflag == original.c_oflag &&
           now.c_cflag == original.c_cflag && now.c_lflag == original.c_lflag &&
           std::memcmp(now.c_cc, original.c_cc, sizeof now.c_cc) == 0;
  }
  bool rawMode() {
    termios now{};
    tcgetattr(slave, &now);
    return (now.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (now.c_oflag & OPOST) == 0;
  }
  ~FakeTerminal() {
    stopping = true;
    if (reader.joinable()) reader.join();
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
};

// The program's side takes the terminal's answer to the keyboard query in, as its input pump does.
static bool takeKeyboardAnswer(int fd) {
  terminalInputStart(fd, false);
  for (int i = 0; i < 500; ++i) {
    terminalInputPump();
    if (terminalTakeKeyboardAnswer()) return true;
    pollfd p = {fd, POLLIN, 0};
    poll(&p, 1, 10);
  }
  return false;
}

static size_t countOf(const std::string& text, const std::string& needle) {
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

TEST(TerminalSession, RefusesWhatIsNotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(terminalDisplayStart(fds[0], fds[1]), -1);
  EXPECT_FALSE(terminalSessionActive());
  close(fds[0]);
  close(fds[1]);
}

TEST(TerminalSession, TakesTheTerminalAndGivesItBackExactly) {
  FakeTerminal t;
  t.open(80, 25, false);
  ASSERT_EQ(terminalDisplayStart(t.slave, t.slave), 0);
  EXPECT_TRUE(t.rawMode());
  EXPECT_TRUE(t.waitFor("\x1b[?1049h\x1b[?25l"));
  EXPECT_FALSE(kittyKeyboardActive);
  EXPECT_TRUE(terminalDisplayReady());
  EXPECT_FALSE(terminalShown.valid);  // the first present redraws everything

  size_t mark = t.text().size();
  terminalDisplayStop();
  EXPECT_TRUE(t.waitFor(LEAVE_PLAIN, mark));
  EXPECT_TRUE(t.modesAsFound());
  EXPECT_FALSE(terminalDisplayReady());
  uint64_t written = terminalOutputBytes;
  terminalDisplayStop();  // a second stop does nothing
  EXPECT_EQ(terminalOutputBytes, written);
}

// The terminal is taken and the page may be drawn before the terminal has answered the keyboard
// query; the kitty flags follow on the alternate screen once it has, and are popped before leaving it.
TEST(TerminalSession, TheScreenIsTakenBeforeTheKeyboardAnswerAndKittyFlagsFollowIt) {
  FakeTerminal t;
  t.holdsAnswers = true;
  t.open(80, 25, true);
  ASSERT_EQ(terminalDisplayStart(t.slave, t.slave), 0);
  EXPECT_TRUE(t.waitFor("\x1b[?u\x1b[c\x1b[?1049h\x1b[?25l"));  // no answer has come yet
  EXPECT_TRUE(terminalDisplayReady());
  EXPECT_TRUE(kittyKeyboardQueryPending());
  EXPECT_FALSE(terminalTakeKeyboardAnswer());
  size_t mark = t.text().size();
  t.holdsAnswers = false;
  ASSERT_TRUE(takeKeyboardAnswer(t.slave));
  EXPECT_TRUE(kittyKeyboardActive);
  EXPECT_TRUE(t.waitFor("\x1b[>27u", mark));
  EXPECT_FALSE(terminalTakeKeyboardAnswer());  // acted on once
  mark = t.text().size();
  terminalDisplayStop();
  EXPECT_TRUE(t.waitFor(LEAVE_KITTY, mark));
  EXPECT_EQ(countOf(t.text(), "\x1b[>27u"), 1u);
  EXPECT_TRUE(t.modesAsFound());
}

TEST(TerminalSession, SuspendForTheShellLeavesAsOnExitAndResumeComesBackAsOnStart) {
  FakeTerminal t;
  t.open(80, 25, true);
  ASSERT_EQ(terminalDisplayStart(t.slave, t.slave), 0);
  ASSERT_TRUE(takeKeyboardAnswer(t.slave));
  terminalShown.valid = true;
  size_t mark = t.text().size();
  terminalSuspend();
  EXPECT_TRUE(t.waitFor(LEAVE_KITTY, mark));
  EXPECT_TRUE(t.modesAsFound());
  EXPECT_FALSE(terminalSessionActive());
  mark = t.text().size();
  terminalResume();
  EXPECT_TRUE(t.waitFor("\x1b[?1049h\x1b[>27u\x1b[?25l", mark));
  EXPECT_EQ(countOf(t.text(), "\x1b[>27u"), 2u);  // pushed once per stay on the alternate screen
  EXPECT_TRUE(t.rawMode());
  EXPECT_TRUE(terminalDisplayReady());
  EXPECT_FALSE(terminalShown.valid);
  terminalDisplayStop();
  EXPECT_TRUE(t.modesAsFound());
}

TEST(TerminalSession, ATooSmallWindowGetsARequestUntilItIsLargeEnough) {
  FakeTerminal t;
  t.open(60, 20, false);
  ASSERT_EQ(terminalDisplayStart(t.slave, t.slave), 0);
  const std::string request =
      "ZEP-71R needs a terminal of at least 80 columns and 25 rows. Please enlarge this window.";
  EXPECT_TRUE(t.waitFor(request));
  EXPECT_FALSE(terminalDisplayReady());

  t.resize(100, 30);
  EXPECT_TRUE(terminalSignalsPending());
  EXPECT_TRUE(terminalServiceSignals());  // large enough: the page must come back
  EXPECT_TRUE(terminalDisplayReady());
  EXPECT_FALSE(terminalShown.valid);

  size_t mark = t.text().size();
  t.resize(80, 24);
  EXPECT_FALSE(terminalServiceSignals());
  EXPECT_FALSE(terminalDisplayReady());
  EXPECT_TRUE(t.waitFor(request, mark));
  terminalDisplayStop();
}

// The handler gives the terminal back at once; SIGQUIT then ends the program, the others at its
// next wait.
TEST(TerminalSession, FatalSignalsRestoreTheTerminalAndEndTheProgramAsTheySay) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    FakeTerminal t;
    t.open(80, 25, true);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      if (terminalDisplayStart(t.slave, t.slave) != 0) _exit(2);
      if (!takeKeyboardAnswer(t.slave)) _exit(4);
      raise(sig);
      platformIdle();
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << strsignal(sig);
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), sig);
    }
    EXPECT_TRUE(t.waitFor(LEAVE_KITTY)) << strsignal(sig);
    EXPECT_TRUE(t.modesAsFound()) << strsignal(sig);
  }
}

TEST(TerminalSession, StopSignalGivesTheTerminalBackAndContinueTakesItAgain) {
  FakeTerminal t;
  t.open(80, 25, false);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (terminalDisplayStart(t.slave, t.slave) != 0) _exit(2);
    raise(SIGTSTP);  // the process stops here until SIGCONT
    for (int i = 0; i < 500; ++i) {
      pollfd p = {terminalSignalFd(), POLLIN, 0};
      poll(&p, 1, 10);
      if (terminalSignalsPending() && terminalServiceSignals()) {
        terminalDisplayStop();
        _exit(terminalShown.valid ? 5 : 0);
      }
    }
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(t.waitFor(LEAVE_PLAIN));
  EXPECT_TRUE(t.modesAsFound());
  size_t mark = t.text().size();
  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(t.waitFor("\x1b[?1049h\x1b[?25l", mark));
  EXPECT_TRUE(t.waitFor(LEAVE_PLAIN, t.text().find("\x1b[?1049h\x1b[?25l", mark)));
  EXPECT_TRUE(t.modesAsFound());
}

// ---------------------------------------------------------------------------------------------
// The console backend

static void putPage(int column, int row, const char* text, uint8_t attr) {
  for (int i = 0; text[i]; ++i) {
    videoPage[2 * (column + i + 80 * row)] = static_cast<uint8_t>(text[i]);
    videoPage[2 * (column + i + 80 * row) + 1] = attr;
  }
}

TEST(TerminalBackend, PresentsRingsAndCountsEveryByte) {
  FakeTerminal t;
  t.open(80, 25, false);
  ASSERT_EQ(installTerminalBackend(t.slave, t.slave), 0);
  videoCursor = {15, 0, 0, 0};
  putPage(0, 0, "HELLO", 0x1F);
  putPage(77, 24, "END", 0x1F);
  consoleOps.present();
  EXPECT_TRUE(t.waitFor("END"));  // the end of the first, full frame
  // The cursor (hidden here) is settled when the program waits.
  size_t drawn = t.text().size();
  consoleOps.waitInput(clockMillis());
  EXPECT_TRUE(t.waitFor("\x1b[?25l", drawn));

  size_t mark = t.text().size();
  uint64_t before = terminalBytesWritten();
  putPage(0, 1, "WORLD", 0x1F);
  consoleOps.present();
  consoleOps.bell();
  EXPECT_TRUE(t.waitFor("WORLD\a", mark));
  EXPECT_EQ(terminalBytesWritten() - before, t.text().size() - mark);

  // Too small: nothing is drawn until the window is large enough again, then all of it.
  t.resize(70, 25);
  consoleOps.pumpInput();
  before = terminalBytesWritten();
  putPage(0, 2, "HIDDEN", 0x1F);
  consoleOps.present();
  EXPECT_EQ(terminalBytesWritten(), before);
  mark = t.text().size();
  t.resize(80, 25);
  consoleOps.pumpInput();
  EXPECT_TRUE(t.waitFor("\x1b[2J", mark));
  EXPECT_TRUE(t.waitFor("HIDDEN", mark));
  terminalBackendShutdown();
  EXPECT_TRUE(t.modesAsFound());
}

// Between two waits a screen that hides the cursor, draws and shows it again sends only its cells
// and the cursor's new place; during radio work the cells wait for the wait as well, which comes
// as soon as the next frame is sent.
TEST(TerminalBackend, TheCursorIsSettledAtTheWaitAndRadioWorkIsDrawnThere) {
  FakeTerminal t;
  t.open(80, 25, false);
  ASSERT_EQ(installTerminalBackend(t.slave, t.slave), 0);
  videoCursor = {6, 7, 10, 5};
  putPage(0, 0, "TABLE", 0x1F);
  consoleOps.present();
  consoleOps.waitInput(clockMillis());
  ASSERT_TRUE(t.waitFor("\x1b[?25h"));

  size_t mark = t.text().size();
  videoCursor = {15, 0, 10, 5};  // hidden while the field is drawn
  consoleOps.present();
  putPage(10, 5, "7", 0x70);
  consoleOps.present();
  videoCursor = {6, 7, 11, 5};
  consoleOps.present();
  consoleOps.waitInput(clockMillis());
  putPage(0, 24, "MARK", 0x1F);  // what the wait sent comes before it
  consoleOps.present();
  ASSERT_TRUE(t.waitFor("MARK", mark));
  const std::string redraw = t.text().substr(mark, t.text().find("MARK", mark) - mark);
  EXPECT_NE(redraw.find('7'), std::string::npos);
  EXPECT_EQ(redraw.find("\x1b[?25"), std::string::npos) << "no hide and show for the redraw";

  setRadioWork(RADIO_WORK_READ);
  uint64_t before = terminalBytesWritten();
  putPage(29, 12, "  5", 0x1F);
  consoleOps.present();
  EXPECT_EQ(terminalBytesWritten(), before) << "drawn at the wait, not between two frames";
  mark = t.text().size();
  consoleOps.waitInput(clockMillis());
  EXPECT_TRUE(t.waitFor("5", mark));
  setRadioWork(RADIO_WORK_NONE);
  terminalBackendShutdown();
}

// Until the terminal has answered the keyboard query, lone modifiers count as reported, so the
// title draws no F12 note that a kitty terminal would then take away; the answer decides.
TEST(TerminalBackend, LoneModifiersCountAsReportedUntilTheAnswerSaysOtherwise) {
  for (bool kitty : {true, false}) {
    SCOPED_TRACE(kitty ? "kitty" : "xterm");
    FakeTerminal t;
    t.holdsAnswers = true;
    t.open(80, 25, kitty);
    ASSERT_EQ(installTerminalBackend(t.slave, t.slave), 0);
    consoleOps.pumpInput();
    EXPECT_TRUE(consoleReportsLoneModifiers);
    t.holdsAnswers = false;
    for (int i = 0; i < 500 && kittyKeyboardQueryPending(); ++i) consoleOps.waitInput(clockMillis() + 10);
    consoleOps.pumpInput();
    EXPECT_EQ(consoleReportsLoneModifiers, kitty);
    terminalBackendShutdown();
  }
}

TEST(TerminalBackend, WaitingRepaintsBlinkingCellsAtTheirToggle) {
  FakeTerminal t;
  t.open(80, 25, false);
  ASSERT_EQ(installTerminalBackend(t.slave, t.slave), 0);
  ASSERT_TRUE(takeKeyboardAnswer(t.slave));  // its arrival would end the wait below early
  videoCursor = {15, 0, 0, 0};
  videoBlinkSelected = true;
  putPage(10, 12, "Now Data Reading.", 0xFE);  // yellow on grey, blinking
  consoleOps.present();
  ASSERT_TRUE(t.waitFor("Now Data Reading."));
  size_t mark = t.text().size();
  // However the phase stood, a wait that spans a toggle draws the text in the other phase.
  consoleOps.waitInput(clockMillis() + 600);
  EXPECT_TRUE(t.waitFor("Now Data Reading.", mark));
  terminalBackendShutdown();
}

TEST(TerminalBackend, ATerminalThatHangsUpEndsTheProgramAsAHangUpSignalDoes) {
  FakeTerminal t;
  t.open(80, 25, false);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(t.master);  // only the test's copy of the master side remains
    if (installTerminalBackend(t.slave, t.slave) != 0) _exit(2);
    if (write(ready[1], "r", 1) != 1) _exit(3);
    for (int i = 0; i < 200; ++i) platformIdle();
    _exit(4);  // waited ten seconds without noticing
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  t.stopping = true;
  t.reader.join();
  close(t.master);  // the terminal goes away
  t.master = -1;
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
  }
  close(ready[0]);
  close(ready[1]);
}
