// The File menu's data-file commands: New, Load, Save (also the F4 hot key), Save As and Delete,
// with the directory picker, the Save As name box, the confirmations and the free-space rule they
// share. The drive-and-path box they open with is screen/path_box; the names, core/file_names.
#pragma once
#include <cstdint>

#include "core/file_names.h"

// The command a box or a confirmation works for.
enum class FileCommand : int16_t { LOAD = 0, SAVE_AS = 1, DELETE = 2, SAVE = 3 };

constexpr int16_t MAX_DIRECTORY_ENTRIES = 400;  // data files the picker lists
constexpr int16_t MIN_FREE_BYTES = 1050;        // free space a save to a new file asks for

// The data files of the data directory: as found, and sorted in byte order.
struct DirectoryList {
  char found[MAX_DIRECTORY_ENTRIES][FILE_NAME_SIZE];   // the names as the directory gave them
  char sorted[MAX_DIRECTORY_ENTRIES][FILE_NAME_SIZE];  // the same names, ascending
  int16_t count;                                       // names in both arrays
};

extern char chosenFileName[FILE_NAME_SIZE];  // the name a command works on
extern DirectoryList directoryList;          // the picker's names

void registerFileCommands();  // fill the File menu's entries and the F4 hot key

void newData();                            // "New": a new data set for the model chosen, after a warning
void runFileCommand(FileCommand command);  // Load, Save As, Delete: the drive-and-path box and what follows
void saveFileCommand();                    // Save and F4: confirmFileCommand(FileCommand::SAVE)
int16_t checkFreeSpace(char driveLetter, int16_t bytesNeeded);  // 0 enough; -1 disk full; -2 disk error
bool scanDataDirectory();                   // fill directoryList; false (reported) when there is no name
int16_t pickDataFile(FileCommand command);  // 0 chosen or done; -1 Esc; -2 Alt; -10 no list
void drawDirectoryList(int16_t top, int16_t cursorRow, int16_t mode);  // mode 0 bar, 1/2 scroll, 3 all
void enterSaveAsName();                                                // the Save As name box
int16_t confirmFileCommand(FileCommand command);  // 0 done or left with Esc; nonzero: stay in the box
