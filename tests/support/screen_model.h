// What an 80x25 terminal shows after the program's output, for the programs that drive the built
// program on a pseudo-terminal: the characters of each cell, from the escape sequences the
// terminal display sends (cursor positions, forward moves, CR LF, the erases of the screen and of
// a line's rest; colours and modes are read and left aside). Text drawn only in parts, as a
// display that sends changed cells draws it, can be found on the model's rows.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct ScreenModel {
  std::vector<std::u32string> rows = std::vector<std::u32string>(25, std::u32string(80, U' '));
  int row = 0, column = 0;  // the cursor
  std::string sequence;     // an escape sequence begun and not yet ended
  char32_t partial = 0;     // a UTF-8 character begun
  int partialLeft = 0;      // its continuation bytes still to come
};

void screenModelFeed(ScreenModel* screen, const char* bytes, size_t count);    // apply output bytes
std::string screenModelRow(const ScreenModel& screen, int row);                // a row as UTF-8
bool screenModelContains(const ScreenModel& screen, const std::string& text);  // on one row
