// Loads the window module for --window, hands it the program's platform and installs the window
// as the console (its keys, its shell in front of the program's, the fatal signals).
#include "platform/window_loader.h"

#include <string>

#include "platform/console.h"
#include "platform/console_requests.h"
#include "platform/equipment.h"
#include "platform/fatal_signal.h"
#include "platform/input_decoder.h"
#include "platform/pc_clock.h"
#include "platform/program_module.h"
#include "platform/shell.h"
#include "platform/terminal_display.h"
#include "platform/terminal_render.h"
#include "platform/video.h"

static int (*shellBeforeWindow)() = nullptr;  // the runner the window stands in front of
// The table below is constant, while the runner is known only when the window opens, so the table
// names this wrapper and the wrapper looks the runner up at each call. With none saved it returns
// -1.
static int runShellBeforeWindow() {
  return shellBeforeWindow != nullptr ? shellBeforeWindow() : -1;
}

// Changing state is handed over by address, so the module reads the current cursor, blink setting
// and document name instead of copies from load time. The entries follow the order of
// WindowHostOps, as designated initializers must.
const WindowHostOps windowHostOfProgram = {
    .version = WINDOW_HOST_VERSION,
    .size = sizeof(WindowHostOps),
    .videoPage = videoPage,
    .videoCursor = &videoCursor,
    .videoBlinkSelected = &videoBlinkSelected,
    .monochromeAdapter = biosMonochromeAdapter,
    .cellLook = displayCellLook,
    .sameLook = sameDisplayLook,
    .pageHasBlinkingCells = pageHasBlinkingCells,
    .blinkPhaseOnAt = blinkPhaseOnAt,
    .nextBlinkToggleMillis = nextBlinkToggleMillis,
    .vgaPalette = vgaPalette,
    .renderPlainRows = renderPlainRows,
    .clockMillis = clockMillis,
    .initInputDecoder = initInputDecoder,
    .decodeInputBytes = decodeInputBytes,
    .decoderSetModifiers = decoderSetModifiers,
    .idleWatchFd = idleWatchFd,
    .reportIdleWatch = reportIdleWatch,
    .documentName = &consoleDocumentName,
    .closeWaitText = closeWaitText,
    .requestClose = requestClose,
    .requestPrintScreen = requestPrintScreen,
    .fatalSignalPending = fatalSignalPending,
    .serviceFatalSignal = serviceFatalSignal,
    .runShell = runShellBeforeWindow,
};

static const WindowModuleOps* windowModule = nullptr;  // the loaded module's operations
static bool windowOpen = false;
// Owns the text that windowBackendError points into, so a pointer from there holds only until the
// next failure is stored.
static std::string windowError;

#ifndef ZEP_WINDOW_MODULE
int installWindowBackend(int) {
  windowError =
      "this zep71r was built without SDL2, so it has no window of its own (--window); "
      "install SDL2's development files (libsdl2-dev) and build it again";
  return -1;
}
#else
// The module, loaded once; false with the reason in windowError.
static bool loadWindowModule() {
  // Stays set after the window is closed, so a later call does not load the module again.
  if (windowModule != nullptr) return true;
  void* entry = nullptr;
  std::string why;
  switch (loadProgramModule(runningProgramPath(), WINDOW_MODULE_NAME, WINDOW_MODULE_ENTRY, &entry, &why)) {
    case MODULE_LOADED:
      break;
    case MODULE_NOT_INSTALLED:
      windowError = "--window needs the window module: " + why + "; install the package zep71r-window";
      return false;
    case MODULE_NOT_LOADABLE:
      windowError = "--window needs the window module, and " + why +
                    " (the window needs SDL2, libsdl2-2.0-0, which the package zep71r-window depends on)";
      return false;
    default:
      windowError = "--window needs the window module, and " + why;
      return false;
  }
  // The entry checks the table's version and size and answers nullptr on a mismatch. windowModule
  // is then still null, and a later call tries the load again.
  windowModule = reinterpret_cast<WindowModuleEntry>(entry)(&windowHostOfProgram);
  if (windowModule == nullptr) {
    windowError =
        "--window needs the window module, and the one installed belongs to another build of "
        "zep71r: install the zep71r-window of this one";
    return false;
  }
  return true;
}

// With the window already open this succeeds at once and ignores scale. The hooks and consoleOps
// change only after the module's open has succeeded, so a failure leaves the program on its
// earlier console.
int installWindowBackend(int scale) {
  if (windowOpen) return 0;
  if (!loadWindowModule()) return -1;
  // The module fills a local table, which keeps a half-filled one from a failed open out of
  // consoleOps.
  ConsoleOps console{};
  if (windowModule->open(scale, &console) != 0) {
    windowError = windowModule->error();
    return -1;
  }
  windowOpen = true;
  // Save the old runner before replacing the hook. In the other order runShellBeforeWindow would
  // call the window's own runner, which can call back into it without end.
  shellBeforeWindow = commandInterpreterHook;
  commandInterpreterHook = windowModule->runShell;
  consoleReportsLoneModifiers = true;
  consoleOps = console;
  installFatalSignalHandlers();  // SIGTERM, SIGHUP, SIGINT and SIGQUIT give the radio line back here too
  return 0;
}
#endif

const char* windowBackendError() {
  return windowError.c_str();
}

void windowBackendShutdown() {
  // windowOpen is set only after a successful load and open, so past this test windowModule is not
  // null. Clearing it below makes a second call do nothing.
  if (!windowOpen) return;
  windowModule->close();
  windowOpen = false;
}
