// The window console backend, built as the module zep71r-window (the one part of the program that
// links SDL2): the console operations (platform/console.h) in a window of the program's own, 80x25
// cells drawn with the code page 437 font in the VGA colours, and the keyboard read as a PC reads
// it (window_keys). The program loads it for --window only (window_loader) and hands it the table
// of its platform (window_host.h), which is all the module calls of the program.
#pragma once
#include "platform/window_host.h"

// The module's one exported function (WINDOW_MODULE_ENTRY): its operations for the program's
// table, nullptr for a table of another build.
extern "C" __attribute__((visibility("default"))) const WindowModuleOps* zep71rWindowModule(
    const WindowHostOps* host);
