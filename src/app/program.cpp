// The program proper: start-up, the main loop of the channel table and the menus, shutdown, and
// the critical-error routine that start-up hooks into DOS.
#include "app/program.h"

#include "app/entry_points.h"
#include "app/settings_load_save.h"
#include "app/timer_tick.h"
#include "core/new_data.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "editors/channel_table.h"
#include "menu/menus.h"
#include "menu/title.h"
#include "platform/critical_error.h"
#include "platform/fatal_signal.h"
#include "platform/video.h"
#include "print_help/help_file.h"
#include "print_help/help_install.h"
#include "screen/buffer_numbers.h"
#include "screen/clock.h"
#include "screen/help_topics.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"
#include "setup/dos_shell.h"

static int16_t (*criticalErrorCallback)(uint16_t, uint16_t) = nullptr;

int16_t recordCriticalError(uint16_t, uint16_t code) {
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
  fillNumberTexts();
}

void buildMainScreen() {
  saveScreen(MAIN_SCREEN_BUFFER);
  fillAttrs(MAIN_SCREEN_BUFFER, roleAttr[DISPLAY_BACK]);
  fillChars(MAIN_SCREEN_BUFFER, ' ');
  initNewData(0);
  drawMenuBar(MAIN_SCREEN_BUFFER);
  drawChannelScreen(MAIN_SCREEN_BUFFER);
  drawHeaderLine(MAIN_SCREEN_BUFFER);
  drawAllChannelRows(MAIN_SCREEN_BUFFER);
  restoreScreen(MAIN_SCREEN_BUFFER);
}

void redrawAfterMenus() {
  saveScreen(TABLE_BUFFER);
  drawHeaderLine(TABLE_BUFFER);
  // A loaded file, a radio read or a changed image byte may bring a model of another capacity.
  drawChannelNumbers(TABLE_BUFFER);
  drawAllChannelRows(TABLE_BUFFER);
  restoreScreen(TABLE_BUFFER);
}

void runMainLoop() {
  bool showMenu = false;
  for (;;) {
    if (!showMenu) {
      channelTableLoop();
      helpTopic = HELP_INDEX;
    } else {
      saveScreen(MAIN_SCREEN_BUFFER);
      runMenus();
      drawClock(CLOCK_BUFFERS_ONLY);
      restoreScreen(MAIN_SCREEN_BUFFER);
      redrawAfterMenus();
    }
    if (exitRequested) break;
    showMenu = !showMenu;
  }
}

void shutdownProgram() {
  setToneFrequency(664);
  releaseHelpBuffer();
  releaseAllScreens();
  saveSettings();
  setFatalExitStep(nullptr);  // written: a fatal signal from here on has nothing more to write
  removeCriticalErrorHandler();
  saveScreen(MAIN_SCREEN_BUFFER);
  fillChars(MAIN_SCREEN_BUFFER, 0);
  fillAttrs(MAIN_SCREEN_BUFFER, 0x07);
  restoreScreen(MAIN_SCREEN_BUFFER);
  restoreCursorShape();
  removeTimerTick();
  setCursorPos(0, 0);
}

int runProgram(bool serviceItems, const std::string& treeRoot, const std::string& helpSource) {
  initialiseProgram();
  setToneFrequency(1000);
  reserveHelpBuffer();  // a failed reservation only means that help does nothing
  wireEntryPoints();
  memoryMapEnabled = serviceItems ? 1 : 0;
  loadSettings();
  refreshDefaultHelpFile(treeRoot, helpSource);
  // From here on the settings in memory are the user's: a fatal signal writes them as an exit does.
  setFatalExitStep(saveSettingsQuietly);
  showTitleScreen();
  waitOnTitleScreen();
  buildMainScreen();
  runMainLoop();
  shutdownProgram();
  return 0;
}

int runProgram(bool serviceItems) {
  return runProgram(serviceItems, "", "");
}
