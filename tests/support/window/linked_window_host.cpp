// The window's parts linked into a test call the program's platform through the program's own
// table, as the window module does once the program has handed it that table.
#include "platform/window_host.h"
#include "platform/window_loader.h"

const WindowHostOps* windowHost = &windowHostOfProgram;
