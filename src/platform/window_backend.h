// The window console backend: the console operations (platform/console.h) in a window of the
// program's own, 80x25 cells drawn with the code page 437 font in the VGA colours, and the
// keyboard read as a PC reads it (window_keys). Built with SDL2; a build without SDL2 has the
// same functions, and installWindowBackend then always fails.
#pragma once

// Open the window and fill consoleOps: at `scale` (1 to WINDOW_SCALE_MAX of window_desktop), or
// with 0 at the scale kept from the last change, else the largest that fits the desktop. 0, or -1
// (see windowBackendError).
int installWindowBackend(int scale);
const char* windowBackendError();  // why the window could not be opened
void windowBackendShutdown();      // close the window at the program's exit; idempotent
