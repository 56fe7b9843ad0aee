// The Setup menu's screens: the communication port, the display mode with the colour-scheme
// editor, and the help path.
#pragma once
#include <cstdint>

void registerSetupCommands();  // fill the Setup menu's entries

bool hasSecondSerialPort();            // the equipment word reports at least two serial ports
void setupComPort();                   // "Communication port": COM1 or COM2 (COM2 only when it exists)
void setupDisplayColor();              // "Display color": Color (then the colour editor) or Black & White
void editColorScheme();                // the colour editor: each change is stored and shown at once
void repaintWithScheme(int16_t role);  // the main screen, menu and setup boxes in the working colours
void setupHelpPath();                  // "Help path": the directory of the help file
