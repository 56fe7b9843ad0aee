// The window of --window, as the program starts it: the window module (zep71r-window, beside the
// program or in its prefix's lib/zep71r/modules) is loaded only here, handed the program's
// platform table and installed as the console. A build without SDL2 has no module, and
// installWindowBackend then always fails with that reason.
#pragma once
#include "platform/window_host.h"

// Load the module, open the window and fill consoleOps: at `scale` (1 to WINDOW_SCALE_MAX of
// window_desktop), or with 0 at the scale kept from the last change, else the largest that fits
// the desktop. 0, or -1 (see windowBackendError: no module, a module that cannot be loaded, such
// as one whose SDL2 is missing, or no desktop).
int installWindowBackend(int scale);
const char* windowBackendError();  // why the window could not be opened
void windowBackendShutdown();      // close the window at the program's exit; idempotent

// The program's platform as the window module sees it.
extern const WindowHostOps windowHostOfProgram;
