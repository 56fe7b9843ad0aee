// Lines kept at the bottom of a terminal and redrawn in place (the verbs' progress, the bench
// station's ports): the terminal's size, a text cut to its width, the lines drawn again from their
// first row when they changed, and taken away before something else is printed where they stand.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The size of the terminal the lines are drawn on.
struct ProgressTerminal {
  int columns;
  int rows;
};

// One set of lines on one terminal.
struct TerminalLines {
  int fd = -1;
  ProgressTerminal (*size)(int fd) = nullptr;  // the terminal's size, asked at each drawing
  int drawnRows = 0;                           // the rows the last picture took (the cursor below them)
  std::vector<std::string> shown;              // the texts last drawn
};

// The size of the terminal at fd, or 80x24 where it does not tell.
ProgressTerminal terminalLinesSize(int fd);
// Lines on fd, none drawn yet; size nullptr asks terminalLinesSize.
TerminalLines terminalLinesOn(int fd, ProgressTerminal (*size)(int fd));
// All of text to the lines' descriptor (an interrupted write goes on); a failure drops the rest.
void terminalLinesWrite(const TerminalLines& lines, const std::string& text);
// How many bytes of text a line of a terminal `columns` wide holds without wrapping (which would
// throw the count of rows to move up off): the last column stays free, where some terminals wrap
// at once, and a character of several bytes is never cut.
size_t terminalLinesFit(const std::string& text, int columns);
// A port in a column `width` wide: a longer one keeps its end after "...", a shorter one is padded.
std::string terminalLinesPort(const std::string& port, int width);
// The texts drawn from the lines' first row, unless they are the ones already there.
void terminalLinesDraw(TerminalLines& lines, const std::vector<std::string>& texts);
// The lines taken away, the cursor where the first one was; the next drawing puts them there again.
void terminalLinesHide(TerminalLines& lines);
