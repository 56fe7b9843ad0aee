// The directory picker of Load, Delete and the Save As name box: the data files of the data
// directory, found, sorted and listed in a window of ten names that scrolls, one of them chosen.
#pragma once
#include <cstdint>

#include "core/file_names.h"
#include "files/file_commands.h"

constexpr int16_t MAX_DIRECTORY_ENTRIES = 400;  // data files the picker lists

// The data files of the data directory: as found, and sorted in byte order.
struct DirectoryList {
  char found[MAX_DIRECTORY_ENTRIES][FILE_NAME_SIZE];   // the names as the directory gave them
  char sorted[MAX_DIRECTORY_ENTRIES][FILE_NAME_SIZE];  // the same names, ascending
  int16_t count;                                       // names in both arrays
};

extern DirectoryList directoryList;  // the picker's names

// How drawDirectoryList brings the window up to date.
constexpr int16_t LIST_BAR_ONLY = 0;     // no names written: only the bar moves
constexpr int16_t LIST_SCROLL_DOWN = 1;  // the names move down a row; the top name comes in
constexpr int16_t LIST_SCROLL_UP = 2;    // the names move up a row; the bottom name comes in
constexpr int16_t LIST_ALL_ROWS = 3;     // all ten rows written

bool scanDataDirectory();                   // fill directoryList; false (reported) when there is no name
int16_t pickDataFile(FileCommand command);  // 0 chosen or done; -1 Esc; -2 Alt; -10 no list
void drawDirectoryList(int16_t top, int16_t cursorRow, int16_t mode);  // mode: LIST_*
