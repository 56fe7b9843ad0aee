// Between the program and its window module (zep71r-window, which alone links SDL2): the table
// of the program's own platform that the window works on, and the table of the window's
// operations that the module gives back. The module links no platform code of its own, so there
// is one video page, one key timeline, one console and one fatal-signal state in the process,
// the program's; everything the window reads or asks of them goes through WindowHostOps.
//
// Both tables are plain records of the same build: the module's entry refuses a program whose
// table has another version or size (a module left from another build).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/console_requests.h"
#include "platform/input_decoder.h"
#include "platform/terminal_display.h"
#include "platform/video.h"

constexpr uint32_t WINDOW_HOST_VERSION = 3;  // changes with either table
constexpr char WINDOW_MODULE_NAME[] = "zep71r-window";
constexpr char WINDOW_MODULE_ENTRY[] = "zep71rWindowModule";

struct WindowHostOps {
  uint32_t version;  // WINDOW_HOST_VERSION of the program
  uint32_t size;     // sizeof(WindowHostOps) in the program

  // The video page the program draws into, and how a cell of it looks (as on the terminal).
  const uint8_t* videoPage;
  const CursorState* videoCursor;
  const bool* videoBlinkSelected;
  bool (*monochromeAdapter)();  // the equipment word's display is monochrome (--mono)
  DisplayCell (*cellLook)(uint8_t ch, uint8_t attr, bool blinkSelected, bool blinkPhaseOn, bool monochrome);
  bool (*sameLook)(const DisplayCell& a, const DisplayCell& b);
  bool (*pageHasBlinkingCells)(const uint8_t* page, bool blinkSelected);
  bool (*blinkPhaseOnAt)(uint64_t millis);
  uint64_t (*nextBlinkToggleMillis)(uint64_t now);
  const uint32_t* vgaPalette;  // 16 colours as 0xRRGGBB
  // The page's first rows as plain UTF-8 text, each ended by rowEnd (the clipboard's text).
  void (*renderPlainRows)(const uint8_t* page, int rows, const char* rowEnd, std::string* out);

  uint64_t (*clockMillis)();  // the program's clock

  // The keyboard: the input decoder, whose sink (nullptr at init) is the BIOS keyboard's timeline.
  void (*initInputDecoder)(InputDecoder* decoder, InputSink sink);
  void (*decodeInputBytes)(InputDecoder* decoder, const uint8_t* bytes, size_t count, uint64_t nowMillis);
  void (*decoderSetModifiers)(InputDecoder* decoder, uint8_t modifiers);

  int (*idleWatchFd)();                    // the descriptor the idle wait watches (the serial line), or -1
  void (*reportIdleWatch)(bool readable);  // what the window's wait saw of it

  // The console's requests and the texts of the title.
  const char* const* documentName;  // consoleDocumentName
  const char* (*closeWaitText)();
  CloseOutcome (*requestClose)();
  bool (*requestPrintScreen)();

  // The fatal-signal path: a close while one waits and an X error end the program as a hang-up.
  int (*fatalSignalPending)();
  void (*serviceFatalSignal)();

  int (*runShell)();  // the command interpreter runner that was in use before the window opened
};

struct WindowModuleOps {
  // Open the window at `scale` (installWindowBackend of window_loader) and fill *console with its
  // operations. 0, or -1 with the reason in error().
  int (*open)(int scale, ConsoleOps* console);
  const char* (*error)();
  void (*close)();  // at the program's exit; idempotent
  // The command interpreter while the window is open: the host's runShell where the program was
  // started from a terminal, else refused with the title saying why.
  int (*runShell)();
};

// The module's entry: its operations for the program's table, nullptr when the table is not of
// this build.
using WindowModuleEntry = const WindowModuleOps* (*)(const WindowHostOps* host);

// The table the window's code calls the program through: in the module, the one its entry was
// given; in the tests, the program's own (windowHostOfProgram of window_loader).
extern const WindowHostOps* windowHost;
