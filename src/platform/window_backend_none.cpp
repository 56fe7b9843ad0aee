// The window backend of a build without SDL2: there is no window to open.
#include "platform/window_backend.h"

int installWindowBackend(int) {
  return -1;
}

const char* windowBackendError() {
  return "this zep71r was built without SDL2, so it has no window of its own (--window); "
         "install SDL2's development files (libsdl2-dev) and build it again";
}

void windowBackendShutdown() {}
