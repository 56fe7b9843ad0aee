// The File menu's data-file commands: New, Load, Save (also the F4 hot key), Save As and Delete,
// with the Save As name box, the confirmations and the free-space rule they share. The
// drive-and-path box they open with is screen/path_box, the directory picker files/directory_picker
// and the names core/file_names.
#pragma once
#include <cstdint>

#include "core/file_names.h"

// The command a box or a confirmation works for.
enum class FileCommand : int16_t { LOAD = 0, SAVE_AS = 1, DELETE = 2, SAVE = 3 };

constexpr int16_t MIN_FREE_BYTES = 1050;  // free space a save to a new file asks for

extern char chosenFileName[FILE_NAME_SIZE];  // the name a command works on

void registerFileCommands();  // fill the File menu's entries and the F4 hot key

void newData();                            // "New": a new data set for the model chosen, after a warning
void runFileCommand(FileCommand command);  // Load, Save As, Delete: the drive-and-path box and what follows
void saveFileCommand();                    // Save and F4: confirmFileCommand(FileCommand::SAVE)
int16_t checkFreeSpace(char driveLetter, int16_t bytesNeeded);  // 0 enough; -1 disk full; -2 disk error
void enterSaveAsName();                                         // the Save As name box
int16_t confirmFileCommand(FileCommand command);  // 0 done or left with Esc; nonzero: stay in the box
