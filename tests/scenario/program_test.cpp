// Start-up to exit on the headless console: title screen, main screen, the exit question, the
// terminal left clean and the settings file written; the shell to DOS in between.
#include "app/program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/new_data.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "files/data_file.h"
#include "files_fixture.h"
#include "menu/menus.h"
#include "platform/equipment.h"
#include "platform/video.h"
#include "program_fixture.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "setup/dos_shell.h"

namespace {

void startForRun() {
  installHeadlessConsole();
  makeTestDrives();
  setEquipment(false, 1, 1);
}

TEST(Program, StartsWithTheTitleAndEndsAfterTheExitQuestion) {
  startForRun();
  scriptCall([] {
    EXPECT_EQ(screenText(22, 5, 34), "ZEP-71R RADIO PROGRAMMING SOFTWARE");
    EXPECT_EQ(screenText(40, 11, 4), "3.20");
    EXPECT_EQ(screenText(40, 12, 11), "OCT/15/2002");
    EXPECT_NE(screenRow(15).find("HALVERN"), std::string::npos);
  });
  press(K_ENTER);  // "Press any key to start."
  scriptCall([] {
    EXPECT_EQ(screenRow(0).substr(0, 77), std::string(MENU_BAR_TEXT));
    EXPECT_NE(screenRow(2).find("RV-4410"), std::string::npos);
    EXPECT_NE(screenRow(2).find("VHF 1: 150 - 174 MHz"), std::string::npos);
    EXPECT_NE(screenRow(2).find("ZEP71R.DAT"), std::string::npos);
    EXPECT_EQ(screenText(10, 7, 2), " 1");
    EXPECT_EQ(screenText(10, 8, 2), " 2");
    EXPECT_EQ(screenText(10, 9, 2), "  ");  // RV-4410 has two channels
  });
  press(functionKey(3));
  scriptCall([] { EXPECT_TRUE(screenContains("Return to Dos !")); });
  press(K_ENTER);
  EXPECT_EQ(runProgram(false), 0);
  EXPECT_EQ(exitRequested, 1);
  EXPECT_EQ(memoryMapEnabled, 0);
  // The screen is left blank in light grey with the cursor at the top left.
  EXPECT_EQ(screenRow(12), std::string(80, ' '));
  EXPECT_EQ(screenAttr(40, 12), 0x07);
  EXPECT_EQ(videoCursor.column, 0);
  EXPECT_EQ(videoCursor.row, 0);
  std::string settings = readFileBytes("ZEP71R.BK");
  ASSERT_EQ(settings.size(), 80u);
  EXPECT_EQ(settings.substr(0, 10), std::string("\x1F\x6F\x5F\x2F\x3F\x4E\x7F\x7F\x0E\x01", 10));
}

// A data file of a new data set for the model code and band byte (RV-4470: 16 channels, RV-4410: 2).
void putModelFile(const char* name, const char* modelCode, uint8_t band) {
  initNewData(0);
  std::memcpy(editImage.bytes + MODEL_CODE_OFFSET, modelCode, 5);
  editImage.bytes[BAND_BYTE_OFFSET] = band;
  uint8_t bytes[DATA_FILE_SIZE];
  buildDataFileBytes(editImage, bytes);
  writeBytes(dataDir() + "/" + name, std::string(reinterpret_cast<const char*>(bytes), DATA_FILE_SIZE));
}

// The channel numbers in column 10 of the table rows, "  " where a row has none.
std::string channelNumbersShown() {
  std::string numbers;
  for (int row = 7; row <= 22; ++row) numbers += screenText(10, row, 2) + "|";
  return numbers;
}

std::string channelNumbersUpTo(int capacity) {
  std::string numbers;
  for (int i = 1; i <= 16; ++i)
    numbers += (i <= capacity ? (i < 10 ? " " : "") + std::to_string(i) : "  ") + "|";
  return numbers;
}

// The main loop's redraw after a menu command numbers the channels of the model the data now hold.
TEST(Program, ChannelNumbersFollowTheModelOfALoadedFile) {
  startForRun();
  putModelFile("A16.DAT", "8051P", 0xF0);
  putModelFile("B2.DAT", "4051P", 0x20);
  std::string afterSixteen, afterTwo;
  press(K_ENTER);  // title screen
  for (const char* shown : {"A16", "B2"}) {
    pressAlt();           // the File menu
    press(charKey('l'));  // Load
    press(K_ENTER);       // the data directory as it is
    if (shown[0] == 'B') press(K_DOWN);
    press(K_ENTER);  // the file
    press(K_ENTER);  // "Load file name : ..." Ok
    scriptCall([&, shown] { (shown[0] == 'A' ? afterSixteen : afterTwo) = channelNumbersShown(); });
  }
  press(functionKey(3));
  press(K_ENTER);
  runProgram(false);
  EXPECT_EQ(scriptItemsLeft(), 0);
  EXPECT_EQ(afterSixteen, channelNumbersUpTo(16));
  EXPECT_EQ(afterTwo, channelNumbersUpTo(2));
}

TEST(Program, CancelledExitKeepsRunningAndTheHiddenArgumentIsRemembered) {
  startForRun();
  press(K_ENTER);
  press(functionKey(3));
  press(charKey('c'));  // Cancel
  pressAlt();           // to the menus and back
  press(K_ESC);
  press(functionKey(3));
  press(K_ENTER);
  runProgram(true);
  EXPECT_EQ(exitRequested, 1);
  EXPECT_EQ(memoryMapEnabled, 1);
  EXPECT_EQ(scriptItemsLeft(), 0);
}

TEST(ExitAndShell, ExitAnswersSetTheFlagAndTheKey) {
  struct Case {
    PcKey key;
    int16_t answer;
    int16_t key_after;
  } cases[] = {{K_ENTER, 1, KEY_ESC}, {charKey('c'), 0, KEY_HANDLED}, {K_ESC, 0, KEY_ESC}};
  for (const Case& c : cases) {
    startHeadlessProgramWithScreen();
    press(c.key);
    EXPECT_EQ(confirmExit(), c.answer);
    EXPECT_EQ(exitRequested, c.answer);
    EXPECT_EQ(lastKey, c.key_after);
  }
  startHeadlessProgramWithScreen();
  pressAlt();
  EXPECT_EQ(confirmExit(), 0);
  EXPECT_EQ(lastKey, KEY_HANDLED);  // Alt keeps the interrupted screen going
}

TEST(ExitAndShell, ShellRunsUnderTheBannerAndFailureIsShown) {
  startHeadlessProgramWithScreen();
  shellToDos();
  EXPECT_EQ(headlessShellRuns(), 1);
  EXPECT_NE(screenRow(2).find("Type EXIT to return to QMX"), std::string::npos);
  EXPECT_EQ(screenText(20, 0, 1), "\xC9");
  EXPECT_EQ(screenAttr(0, 10), 0x07);

  setHeadlessShellResult(127);
  press(K_ENTER);
  shellToDos();
  EXPECT_EQ(headlessBeeps(), 2);
  EXPECT_NE(screenRow(3).find("Can not go to DOS."), std::string::npos);
  EXPECT_NE(screenRow(7).find("Can not found 'command.com'."), std::string::npos);
}

}  // namespace
