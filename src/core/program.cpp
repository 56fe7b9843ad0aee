/*
 * Runs the program from start-up to shutdown and owns the disk-error and timer hooks it needs
 * meanwhile. runProgram sets defaults and hooks, loads the settings, builds the main screen on a
 * new data set and then alternates between channel table and menus until exitRequested is set.
 * Disk errors and timer ticks arrive through callbacks that only record them in criticalError and
 * tickCount for other code to read. Shutdown undoes the hooks and restores the cursor.
 */
#include "core/program.h"

#include <cstdio>

#include "core/program_state.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "editors/channel_table.h"
#include "menu/menus.h"
#include "menu/title.h"
#include "platform/dos_files.h"
#include "platform/pc_clock.h"
#include "platform/video.h"
#include "screen/clock.h"
#include "screen/keyboard.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"
#include "setup/dos_shell.h"

uint8_t exitRequested = 0;
uint8_t memoryMapEnabled = 0;
volatile uint16_t tickCount = 0;
uint8_t criticalError = 0;
char numberText[129][4];

static int16_t (*criticalErrorCallback)(uint16_t, uint16_t) = nullptr;

int16_t recordCriticalError(uint16_t, uint16_t code) {
  // The first error is kept: later ones are ignored until criticalError is set back to 0.
  if (criticalError != 0) return 0;
  criticalError = code == 0 ? 1 : (code == 2 ? 2 : 3);
  return 0;  // DOS is told to ignore the error; the caller finds criticalError set
}

// The interrupt 24h routine: hands the error to the installed callback.
static int criticalErrorInterrupt(uint16_t info, uint16_t code) {
  return criticalErrorCallback ? criticalErrorCallback(info, code) : 0;
}

int16_t setCriticalErrorHook(int16_t mode, int16_t (*routine)(uint16_t, uint16_t)) {
  if (mode == 1) {
    // The callback is stored before the handler goes in, so the first error already finds it. A
    // mode other than 0 or 1 changes nothing.
    criticalErrorCallback = routine;
    dosSetCriticalErrorHandler(criticalErrorInterrupt);
  } else if (mode == 0) {
    criticalErrorCallback = nullptr;
    dosSetCriticalErrorHandler(nullptr);
  }
  return 0;
}

void installCriticalErrorHandler() {
  setCriticalErrorHook(1, recordCriticalError);
}
void removeCriticalErrorHandler() {
  setCriticalErrorHook(0, nullptr);
}

static void timerTickHandler() {
  tickCount = static_cast<uint16_t>(tickCount + 1);
}
void installTimerTick() {
  setTimerTickHook(timerTickHandler);
}
void removeTimerTick() {
  setTimerTickHook(nullptr);
}

void initialiseProgram() {
  biosSelectBlink(true);
  saveCursorShape();
  installCriticalErrorHandler();
  detectMonochrome();
  setDefaultPaths();
  comPort = 0;
  exitRequested = 0;
  blackWhiteMode = 1;
  applyDefaultColorScheme();
  applyMonochromeScheme();
  installTimerTick();
  hideCursor();
  // "128" fills three characters, which with the terminator is all an entry holds.
  for (int i = 0; i <= 128; ++i) std::snprintf(numberText[i], sizeof numberText[i], "%3d", i);
}

void buildMainScreen() {
  saveScreen(0);
  fillAttrs(0, roleAttr[DISPLAY_BACK]);
  fillChars(0, ' ');
  // The data set is made before the header line and channel rows are drawn.
  initNewData(0);
  drawMenuBar(0);
  drawChannelScreen(0);
  drawHeaderLine(0);
  drawAllChannelRows(0);
  restoreScreen(0);
}

void runMainLoop() {
  bool showMenu = false;
  for (;;) {
    if (!showMenu) {
      channelTableLoop();
      helpTopic = 1000;
    } else {
      saveScreen(0);
      runMenus();
      drawClock(CLOCK_BUFFERS_ONLY);
      restoreScreen(0);
      saveScreen(10);
      drawHeaderLine(10);
      drawAllChannelRows(10);
      restoreScreen(10);
    }
    // Tested after either turn, so an exit requested in the table ends the loop without opening
    // the menus.
    if (exitRequested) break;
    showMenu = !showMenu;
  }
}

void shutdownProgram() {
  setToneFrequency(664);
  releaseAllScreens();
  // The settings are written while the critical error handler is still installed, so a disk error
  // here is recorded in criticalError.
  saveSettings();
  removeCriticalErrorHandler();
  saveScreen(0);
  fillChars(0, 0);
  fillAttrs(0, 0x07);
  restoreScreen(0);
  restoreCursorShape();
  removeTimerTick();
  setCursorPos(0, 0);
}

int runProgram(bool serviceItems) {
  initialiseProgram();
  setToneFrequency(1000);
  wireEntryPoints();
  memoryMapEnabled = serviceItems ? 1 : 0;
  loadSettings();
  showTitleScreen();
  waitAnyKey();
  buildMainScreen();
  runMainLoop();
  shutdownProgram();
  return 0;
}
