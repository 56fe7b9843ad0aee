// The File menu's data-file commands on the headless console: Save and F4, Load with the
// directory picker, Save As with its name box, Delete, New, the path and free-space checks, and
// the bad input they must survive.
#include "files/file_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/frequency.h"
#include "core/new_data.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "editors/channel_table.h"
#include "files/data_file.h"
#include "files/directory_picker.h"
#include "files_fixture.h"
#include "menu/menus.h"
#include "platform/drive_map.h"
#include "program_fixture.h"
#include "screen/buffer_numbers.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/path_box.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"
#include "screen_fixture.h"

namespace fs = std::filesystem;

namespace {

// Takes the image with an explicit length, so zero bytes inside it do not end the string. The
// result is a copy, which lets a test keep it and compare it with the image after the commands
// have run.
std::string imageBytes() {
  return std::string(reinterpret_cast<const char*>(editImage.bytes), IMAGE_SIZE);
}

// A data file of this program for a new data set whose channel 1 receives on `mhz`.
std::string dataFileWith(const char* mhz) {
  // initNewData and encodeFrequency work on the global edit image, so it is copied here and put
  // back before returning. Without that, preparing a file on disk would also change the data set
  // the test is about to check.
  const RadioImage kept = editImage;
  initNewData(0);
  encodeFrequency(0, 0, mhz);
  DataFileHeader header;
  buildDataFileHeader(&header);
  // Header first, image behind it: the layout the save tests expect, with 50 bytes of header and
  // 1,024 of image making a file of 1,074.
  std::string bytes(reinterpret_cast<const char*>(header.bytes), DATA_FILE_HEADER_SIZE);
  bytes += imageBytes();
  editImage = kept;
  return bytes;
}

// Tests call this after the program start, which sets up the data directory. Giving each file its
// own frequency lets a test tell from the channel table which one was loaded.
void putDataFile(const std::string& name, const char* mhz = "150.00000") {
  writeBytes(dataDir() + "/" + name, dataFileWith(mhz));
}

// The menu position is global state that outlives a test. Putting both indexes back to 0 makes
// runMenuMode open on the File menu, so a scripted letter such as 's' or 'l' picks one of its
// items.
void start() {
  startHeadlessProgramWithScreen();
  applyDefaultColorScheme();
  registerFileCommands();
  menuState.menuIndex = 0;
  menuState.fileMenuItem = 0;
}

// The menu mode as the main loop runs it, with the main loop's redraw afterwards.
void runMenuModeAndRedraw() {
  // The whole script of keys and checks must be queued before this call, because the menu mode
  // takes its input from it. The redraw comes second, so that checks of the file name and channel
  // cells see the new data.
  runMenuMode();
  redrawAfterMenus();
}

// The names the picker shows, top to bottom.
std::vector<std::string> listedNames() {
  std::vector<std::string> names;
  // Ten rows of twelve columns, enough for eight characters, the dot and three of extension. Blank
  // rows are skipped, so a list of three names gives a vector of three.
  for (int row = 9; row <= 18; ++row) {
    std::string name = trimmed(screenText(59, row, 12));
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// The picker row under the bar, -1 when none.
int barRow() {
  for (int j = 0; j < 10; ++j) {
    // The bar is known by its colour alone, read at the first cell of the name. A bar on screen
    // row 11 gives 2, the index within the list's window and not within all the names.
    if (screenAttr(59, 9 + j) == roleAttr[FEATURE_HIGHLIGHT]) return j;
  }
  return -1;
}

// A one-line error box's message (row 11 inside the box).
std::string boxMessage() {
  return trimmed(screenText(21, 11, 38));
}

// Runs `check` when the program next waits for a key.
void whenWaiting(std::function<void()> check) {
  // The check takes its place in the same queue as the keys and runs later, inside the program's
  // wait. Whatever it captures by reference must therefore live until the command under test has
  // returned.
  scriptCall(std::move(check));
}

// The script was used up and no buffer of the commands or the message boxes is still held.
void expectNoBuffersLeft(const char* what) {
  // Items left over mean that the program ended before it reached them, so the checks after them
  // did not run. The buffer loop finds a box that was left by one of its exits without giving its
  // buffer back.
  EXPECT_EQ(scriptItemsLeft(), 0) << what;
  for (int16_t n = 40; n <= 49; ++n) EXPECT_FALSE(bufferOwned(n)) << what << ": buffer " << n;
  EXPECT_FALSE(bufferOwned(5)) << what;
  EXPECT_FALSE(bufferOwned(6)) << what;
}

// ---------------------------------------------------------------------------------------------
// Save and F4

TEST(FileCommands, F4SavesANewDataSetUnderItsName) {
  start();
  std::string question;
  bool okSelected = false;
  press(functionKey(4));
  whenWaiting([&] {
    // The box is gone by the time channelTableLoop returns, so its text and colours are copied
    // while it waits and compared afterwards. A one-line question stands in row 10 with its
    // buttons in row 12.
    question = trimmed(screenText(24, 10, 34));
    okSelected = screenAttr(33, 12) == roleAttr[FEATURE_HIGHLIGHT];
  });
  press(K_ENTER);
  // Alt is what makes channelTableLoop return, so it closes the script of each test that drives
  // the table directly.
  pressAlt();
  channelTableLoop();

  EXPECT_EQ(question, "Save file name : ZEP71R.DAT");
  EXPECT_TRUE(okSelected);
  const std::string file = readFileBytes(dataDir() + "/ZEP71R.DAT");
  // An ASSERT and not an EXPECT, because substr throws when its start lies beyond the end of a
  // short or absent file.
  ASSERT_EQ(file.size(), 1074u);
  EXPECT_EQ(file.substr(10, 5), "V0320");
  EXPECT_EQ(file.substr(50), imageBytes());
  EXPECT_STREQ(dataFileName, "ZEP71R.DAT");
  // The plain question is silent; the two beeps belong to the warnings for overwriting and for
  // New.
  EXPECT_EQ(headlessBeeps(), 0);
  expectNoBuffersLeft("F4");
}

TEST(FileCommands, SavingOverAFileWarnsAndDefaultsToCancel) {
  start();
  putDataFile("ZEP71R.DAT", "160.00000");
  // The old file holds 160.00000 on channel 1 while the edit data is a new set, so a write in
  // spite of Cancel would show as a difference.
  const std::string old = readFileBytes(dataDir() + "/ZEP71R.DAT");
  std::string line1, line2;
  bool cancelSelected = false, warningColour = false;
  // Starts at a count that cannot occur, so the test also fails if the check in the script is
  // never reached.
  int beeps = -1;
  press(functionKey(4));
  whenWaiting([&] {
    beeps = headlessBeeps();
    // The warning has two lines of text, in rows 9 and 11, and its buttons move down to row 13.
    // Column 33 is Ok and column 43 is Cancel.
    line1 = trimmed(screenText(24, 9, 34));
    line2 = trimmed(screenText(24, 11, 34));
    cancelSelected = screenAttr(43, 13) == roleAttr[FEATURE_HIGHLIGHT];
    warningColour = screenAttr(23, 7) == roleAttr[GENERAL_MESSAGE];
  });
  press(K_ENTER);  // Cancel
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(line1, "Warning over write !!");
  EXPECT_EQ(line2, "Save file name : ZEP71R.DAT");
  EXPECT_TRUE(cancelSelected);
  EXPECT_TRUE(warningColour);
  EXPECT_EQ(readFileBytes(dataDir() + "/ZEP71R.DAT"), old);

  // Ok replaces it.
  press(functionKey(4));
  // The letter chooses Ok directly, wherever the bar is. Enter would take the preselected Cancel.
  press(charKey('o'));
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(readFileBytes(dataDir() + "/ZEP71R.DAT").substr(50), imageBytes());
  expectNoBuffersLeft("overwrite");
}

TEST(FileCommands, MenuSaveUsesTheCurrentNameAndTheDataDirectory) {
  start();
  // The host directory is in mixed case and the DOS path in capitals, so the save must find the
  // directory without regard to case, also on a host whose file names are case-sensitive.
  fs::create_directories(driveHostDirectory('C') + "/Work");
  std::strcpy(dataDirectory, "C:\\WORK");
  std::strcpy(dataFileName, "RADIO7.DAT");
  press(charKey('s'));
  press(K_ENTER);
  runMenuModeAndRedraw();
  EXPECT_EQ(readFileBytes(driveHostDirectory('C') + "/Work/RADIO7.DAT").size(), 1074u);
  // No Esc was scripted. A finished save leaves KEY_ESC in lastKey itself, which ends the menu
  // mode without a further key.
  EXPECT_EQ(lastKey, KEY_ESC);
  expectNoBuffersLeft("menu save");
}

// Alt goes back one level while Esc leaves for the main screen. The File menu must be seen again
// with the question gone, and a scripted Esc is then needed to end the menu mode.
TEST(FileCommands, AltInTheSaveQuestionGoesBackToTheFileMenu) {
  start();
  bool fileMenu = false;
  press(charKey('s'));
  pressAlt();
  whenWaiting([&] { fileMenu = screenText(2, 4, 9) == "Save(=F4)" && !screenContains("Save file name"); });
  press(K_ESC);
  runMenuModeAndRedraw();
  EXPECT_TRUE(fileMenu);
  EXPECT_FALSE(fs::exists(dataDir() + "/ZEP71R.DAT"));
  expectNoBuffersLeft("alt in save");
}

// ---------------------------------------------------------------------------------------------
// Load and the picker

TEST(FileCommands, LoadListsTheDataFilesSortedAndLoadsTheChosenOne) {
  startHeadlessProgram();
  putDataFile("B.DAT", "151.00000");
  // The host name is in small letters, but the picker and dataFileName must give it as AB.DAT.
  putDataFile("ab.dat", "152.00000");
  putDataFile("ABC.DAT", "153.00000");
  putDataFile("A1.DAT", "154.00000");
  putDataFile("9.DAT", "155.00000");
  // Names DOS could not show are left out.
  putDataFile("HAS SPACE.DAT");
  putDataFile("TOOLONGNAME.DAT");
  // These two are left out for other reasons: the wrong extension, and a directory whose name
  // merely looks like a data file.
  putDataFile("NOTES.TXT");
  fs::create_directories(dataDir() + "/SUB.DAT");
  buildMainScreen();
  applyDefaultColorScheme();
  registerFileCommands();

  std::vector<std::string> listed;
  std::string question;
  press(charKey('l'));
  press(K_ENTER);  // the path as it is
  whenWaiting([&] { listed = listedNames(); });
  // Two steps down from the first name, 9.DAT, pass A1.DAT and reach AB.DAT, whose channel 1 holds
  // 152.00000.
  press(K_DOWN);
  press(K_DOWN);
  press(K_ENTER);
  whenWaiting([&] { question = trimmed(screenText(24, 10, 34)); });
  press(K_ENTER);
  runMenuModeAndRedraw();

  // Byte order: '9' comes before the letters, A1 before AB because '1' is below 'B', and AB.DAT
  // before ABC.DAT because the dot (0x2E) is below 'C' (0x43).
  EXPECT_EQ(listed, (std::vector<std::string>{"9.DAT", "A1.DAT", "AB.DAT", "ABC.DAT", "B.DAT"}));
  EXPECT_EQ(question, "Load file name : AB.DAT");
  EXPECT_EQ(trimmed(screenText(66, 2, 12)), "AB.DAT");
  EXPECT_EQ(screenText(15, 7, 9), "152.00000");
  EXPECT_STREQ(dataFileName, "AB.DAT");
  EXPECT_EQ(tableResetRequested, 1);
  expectNoBuffersLeft("load");
}

TEST(FileCommands, AnotherProgramsFileIsRefusedAndTheListStays) {
  start();
  // Seven characters and 1,067 zeros make 1,074 bytes, the length of a real data file, so it is
  // the signature and not the size that gets it refused.
  writeBytes(dataDir() + "/OTHER.DAT", "NOTOURS" + std::string(1067, '\0'));
  const std::string before = imageBytes();
  std::string message;
  std::vector<std::string> listedAfter;
  press(charKey('l'));
  press(K_ENTER);
  press(K_ENTER);
  press(K_ENTER);  // Ok
  whenWaiting([&] { message = boxMessage(); });
  press(K_ENTER);
  whenWaiting([&] { listedAfter = listedNames(); });
  press(K_ESC);
  runMenuModeAndRedraw();
  EXPECT_EQ(message, "This file is other data file.");
  // The refused file is still listed: the picker goes by names and does not look at the signature.
  EXPECT_EQ(listedAfter, std::vector<std::string>{"OTHER.DAT"});
  EXPECT_EQ(imageBytes(), before);
  EXPECT_STREQ(dataFileName, "ZEP71R.DAT");
  // Channel 1 of the new data set is empty, so a blank frequency cell shows that nothing of the
  // refused file reached the table.
  EXPECT_EQ(screenText(15, 7, 9), "         ");
  expectNoBuffersLeft("refused");
}

TEST(FileCommands, EscAltAndCancelInTheLoadQuestion) {
  struct Case {
    const char* what;
    PcKey key;
    bool alt;
    bool stillInList;  // the question went, the list stayed
  } cases[] = {
      {"Esc closes everything", K_ESC, false, false},
      {"Cancel stays in the list", K_RIGHT, false, true},
      {"Alt stays in the list", K_ESC, true, true},
  };
  for (const Case& c : cases) {
    start();
    putDataFile("ONE.DAT");
    const std::string before = imageBytes();
    bool inList = false;
    press(charKey('l'));
    press(K_ENTER);
    press(K_ENTER);
    // The alt flag is tested first, so the key in that row of the table is not used. Cancel takes
    // two keys: Right moves the bar off Ok, then Enter takes it.
    if (c.alt) {
      pressAlt();
    } else if (c.key.scan == K_RIGHT.scan) {
      press(K_RIGHT);
      press(K_ENTER);
    } else {
      press(c.key);
    }
    // Where the list stays open, one more Esc has to leave it. In the Esc case the menu mode has
    // already ended, and an extra key would stay in the script and fail expectNoBuffersLeft.
    if (c.stillInList) {
      whenWaiting([&] {
        inList = listedNames() == std::vector<std::string>{"ONE.DAT"} && !screenContains("Load file");
      });
      press(K_ESC);
    }
    runMenuModeAndRedraw();
    EXPECT_EQ(lastKey, KEY_ESC) << c.what;
    EXPECT_EQ(inList, c.stillInList) << c.what;
    EXPECT_EQ(imageBytes(), before) << c.what;
    EXPECT_STREQ(dataFileName, "ZEP71R.DAT") << c.what;
    expectNoBuffersLeft(c.what);
  }
}

// Where the picker's top and cursor go: the names are N00.DAT, N01.DAT, ... so the first name shown
// tells the top and the bar the cursor.
TEST(FileCommands, PickerPagingAndScrolling) {
  enum KeyName { DOWN, UP, SPACE, SHIFT_SPACE, PGUP, PGDN, HOME, END };
  // top and cursor are indexes into all the names, from 0. The window has ten rows, so with 25
  // names top stops at 25 - 10 = 15. Nine Downs move only the bar; the tenth scrolls, giving top 1
  // and cursor 10. A second PgDn ends at top 15 with the cursor on the last name, 24, but with 15
  // names a single PgDn ends at top 5 with the cursor on 5, not on 14. Lists shorter than the
  // window keep top at 0.
  struct Case {
    int count;
    std::vector<std::pair<KeyName, int>> keys;
    int top, cursor;
  } cases[] = {
      {25, {}, 0, 0},
      {25, {{DOWN, 9}}, 0, 9},
      {25, {{DOWN, 10}}, 1, 10},
      {25, {{DOWN, 12}, {UP, 12}}, 0, 0},
      {25, {{SPACE, 3}, {SHIFT_SPACE, 1}}, 0, 2},
      {25, {{UP, 2}}, 0, 0},
      {25, {{PGDN, 1}}, 10, 10},
      {25, {{PGDN, 2}}, 15, 24},
      {25, {{END, 1}}, 15, 24},
      {25, {{END, 1}, {PGUP, 1}}, 5, 14},
      {25, {{DOWN, 3}, {PGUP, 1}}, 0, 0},
      {25, {{END, 1}, {HOME, 1}}, 0, 0},
      {25, {{END, 1}, {DOWN, 2}}, 15, 24},
      {15, {{PGDN, 1}}, 5, 5},
      {3, {{PGDN, 1}}, 0, 2},
      {3, {{END, 1}}, 0, 2},
      {3, {{DOWN, 5}}, 0, 2},
      {1, {{DOWN, 1}, {END, 1}}, 0, 0},
  };
  for (const Case& c : cases) {
    // Each case needs an empty data directory of its own: names left from a case with 25 files
    // would show up in the one with 15.
    startHeadlessProgram();
    std::vector<std::string> names;
    for (int i = 0; i < c.count; ++i) {
      char name[16];
      // Two digits with a leading zero make byte order the same as number order, so the expected
      // window can be cut straight out of names.
      std::snprintf(name, sizeof name, "N%02d.DAT", i);
      names.push_back(name);
      writeBytes(dataDir() + "/" + name, "ZEP71R");
    }
    buildMainScreen();
    applyDefaultColorScheme();
    std::string what = std::to_string(c.count) + " names, " + std::to_string(c.keys.size()) +
                       " key kinds, top " + std::to_string(c.top);
    for (const auto& [key, times] : c.keys) {
      for (int i = 0; i < times; ++i) {
        switch (key) {
          case DOWN:
            press(K_DOWN);
            break;
          case UP:
            press(K_UP);
            break;
          case SPACE:
            press(K_SPACE);
            break;
          case SHIFT_SPACE:
            // Shift's own press arrives as a separate key before the Space, and the picker must
            // pass over it without moving.
            pressWithShift(K_SPACE);
            break;
          case PGUP:
            press(K_PGUP);
            break;
          case PGDN:
            press(K_PGDN);
            break;
          case HOME:
            press(K_HOME);
            break;
          case END:
            press(K_END);
            break;
        }
      }
    }
    std::vector<std::string> shown;
    // barRow gives -1 when it finds no bar, so -2 stands for a check that did not run.
    int bar = -2;
    std::string upMark, downMark, hints;
    whenWaiting([&] {
      shown = listedNames();
      bar = barRow();
      // Column 73 carries the scroll marks, level with the first and last rows of the list: 0x1E
      // and 0x1F are the up and down triangles of the PC character set.
      upMark = screenText(73, 9, 1);
      downMark = screenText(73, 18, 1);
      hints = trimmed(screenRow(24));
    });
    press(K_ESC);
    // Calls the picker directly, without the menu and the path box, so the script holds nothing
    // but its own keys. Leaving it by Esc returns -1.
    EXPECT_EQ(pickDataFile(FileCommand::LOAD), -1) << what;
    // Cuts the window off at the end of the list: with 3 names and top 0 it is min(3, 10) = 3
    // rows.
    const int last = std::min(c.count, c.top + 10);
    EXPECT_EQ(shown, std::vector<std::string>(names.begin() + c.top, names.begin() + last)) << what;
    EXPECT_EQ(bar, c.cursor - c.top) << what;
    EXPECT_EQ(upMark, c.top > 0 ? "\x1E" : " ") << what;
    // The lower mark stands while names remain below the window: with 25 names, top 10 still has
    // it (20 < 25) and top 15 does not.
    EXPECT_EQ(downMark, c.top + 10 < c.count ? "\x1F" : " ") << what;
    // With a single name there is nowhere to move, so the hint line drops its Move entry.
    if (c.count == 1)
      EXPECT_EQ(hints, "Enter:Select  Alt:Abort  Esc:Main") << what;
    else
      EXPECT_EQ(hints, "\x18\x19,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main") << what;
    EXPECT_EQ(lastKey, KEY_ESC) << what;
    EXPECT_FALSE(bufferOwned(42)) << what;
  }
}

TEST(FileCommands, AtMostFourHundredNamesInByteOrder) {
  start();
  std::vector<int> order(500);
  for (int i = 0; i < 500; ++i) order[i] = i;
  // Creates the files in a mixed order, so a sorted list cannot come merely from the order of
  // creation. The fixed seed keeps that order the same from run to run.
  std::shuffle(order.begin(), order.end(), std::mt19937(4));
  for (int i : order) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.DAT", i);
    writeBytes(dataDir() + "/" + name, "ZEP71R");
  }
  ASSERT_TRUE(scanDataDirectory());
  ASSERT_EQ(directoryList.count, 400);
  EXPECT_STREQ(directoryList.sorted[0], "F000.DAT");
  // Of the 500 files the 400 lowest names must stay, whatever order the host lists them in.
  // Stopping at the first 400 met would leave gaps and end at some name other than F399.DAT.
  EXPECT_STREQ(directoryList.sorted[399], "F399.DAT");
  for (int i = 1; i < 400; ++i)
    EXPECT_LT(std::strcmp(directoryList.sorted[i - 1], directoryList.sorted[i]), 0);

  // The end of the long list in the picker.
  std::vector<std::string> shown;
  press(K_END);
  whenWaiting([&] { shown = listedNames(); });
  press(K_ESC);
  pickDataFile(FileCommand::LOAD);
  ASSERT_EQ(shown.size(), 10u);
  EXPECT_EQ(shown.front(), "F390.DAT");
  EXPECT_EQ(shown.back(), "F399.DAT");
}

TEST(FileCommands, EmptyDirectoryIsReportedAndTheDriveBoxReturns) {
  start();
  std::string message;
  bool pathBox = false;
  press(charKey('l'));
  press(K_ENTER);
  whenWaiting([&] { message = boxMessage(); });
  press(K_ENTER);
  // Closing the message leads back to the path box and not to the menu, so that another directory
  // can be typed; Esc then leaves everything.
  whenWaiting([&] { pathBox = screenText(18, 5, 14) == "Drive & Path :"; });
  press(K_ESC);
  runMenuModeAndRedraw();
  EXPECT_EQ(message, "File not found. Press any key.");
  EXPECT_TRUE(pathBox);
  expectNoBuffersLeft("empty");
}

// ---------------------------------------------------------------------------------------------
// Paths and free space

TEST(FileCommands, PathRules) {
  start();
  const std::string c = driveHostDirectory('C');
  fs::create_directories(c + "/DATA");
  fs::create_directories(c + "/Mixed");
  writeBytes(c + "/DATA/X.DAT", "x");
  // D: has a host directory assigned that does not exist, while Q: has none assigned at all.
  // checkPath tells them apart by the message, though both give -3.
  setDriveDirectory('D', driveHostDirectory('A') + "-missing");
  enum Message { NONE, PATH_BOX, NOT_INSERTED };
  // checkPath rewrites the path in place, and `after` is what it leaves: a bare drive gains its
  // backslash, a closing backslash goes, and the text is cut at the first blank, so a leading
  // blank empties it. The results are 0 for a good path, 1 for a good path without the named file,
  // -1 for a malformed one, -2 for B: with one diskette drive and -3 for a place that cannot be
  // reached.
  struct Case {
    const char* typed;
    const char* file;
    const char* after;
    int16_t result;
    Message message;
  } cases[] = {
      {"C:", "", "C:\\", 0, NONE},
      {"C:\\", "", "C:\\", 0, NONE},
      {"C:X", "", "C:\\", 0, NONE},
      {"C:\\DATA\\", "", "C:\\DATA", 0, NONE},
      {"C:\\DATA  XYZ", "", "C:\\DATA", 0, NONE},
      {"C:\\MIXED", "", "C:\\MIXED", 0, NONE},
      {"C:\\DATA", "X.DAT", "C:\\DATA", 0, NONE},
      {"C:\\DATA", "Y.DAT", "C:\\DATA", 1, NONE},
      {"C:", "X.DAT", "C:\\", 1, NONE},
      {"C:", "DATA", "C:\\", 1, NONE},  // a directory is not a file
      {"", "", "", -1, PATH_BOX},
      {"C", "", "C", -1, PATH_BOX},
      {" C:\\DATA", "", "", -1, PATH_BOX},
      {"CX\\DATA", "", "CX\\DATA", -1, PATH_BOX},
      {"B:\\", "", "B:\\", -2, PATH_BOX},  // one diskette drive
      {"C:\\NOPE", "", "C:\\NOPE", -3, PATH_BOX},
      {"Q:\\", "", "Q:\\", -3, PATH_BOX},              // a letter with no directory
      {"D:\\DATA", "", "D:\\DATA", -3, NOT_INSERTED},  // a drive whose directory is missing
  };
  for (const Case& k : cases) {
    char path[30] = {};
    std::strcpy(path, k.typed);
    std::string bracket, message;
    // Keys are scripted just for the cases that show a box. One queued for a silent case would
    // stay in the script and fail the count below.
    if (k.message != NONE) {
      whenWaiting([&] {
        // The path box has its message in row 12 and the path in row 14, while the disk message
        // uses the one-line error box, which boxMessage reads.
        message = k.message == PATH_BOX ? trimmed(screenText(21, 12, 38)) : boxMessage();
        bracket = trimmed(screenText(26, 14, 29));
      });
      press(K_ENTER);
    }
    EXPECT_EQ(checkPath(path, k.file), k.result) << k.typed;
    EXPECT_STREQ(path, k.after) << k.typed;
    if (k.message == PATH_BOX) {
      EXPECT_EQ(message, "Drive or Path not found.") << k.typed;
      EXPECT_EQ(bracket, k.after) << k.typed;
    } else if (k.message == NOT_INSERTED) {
      EXPECT_EQ(message, "Disk not inserted. Press any key.") << k.typed;
    }
    EXPECT_EQ(scriptItemsLeft(), 0) << k.typed;
    // A drive error met on the way must be cleared again, or it would still stand when a later
    // command looks at it.
    EXPECT_EQ(criticalError, 0) << k.typed;
  }
}

TEST(FileCommands, AcceptedPathIsStoredAsCheckedAndARefusedOneChangesNothing) {
  start();
  press(charKey('l'));
  typePath("Q:");
  press(K_ENTER);  // the path box's key
  // Looks at the stored directory between the two attempts, when the refused Q: has been typed and
  // its message closed.
  whenWaiting([] { EXPECT_STREQ(dataDirectory, "A:\\ZEP71R\\DATA"); });
  typePath("C:");  // accepted: C: has no data files
  press(K_ENTER);  // "File not found."
  press(K_ESC);
  runMenuModeAndRedraw();
  // What is stored is the path as checkPath rewrote it, "C:\" for the typed "C:". It stays
  // although the load itself found no files there.
  EXPECT_STREQ(dataDirectory, "C:\\");
  EXPECT_EQ(scriptItemsLeft(), 0);
}

TEST(FileCommands, FreeSpaceOfTheHostDirectory) {
  start();
  setDriveDirectory('D', driveHostDirectory('A') + "-missing");
  EXPECT_EQ(checkFreeSpace('A', MIN_FREE_BYTES), 0);
  // A negative need is met by whatever amount is free, so it must pass without a message.
  EXPECT_EQ(checkFreeSpace('C', -5), 0);
  EXPECT_EQ(headlessBeeps(), 0);
  std::vector<std::string> messages;
  // Queues one check and one key for each of the two failing calls below. Here both the absent
  // directory and the unassigned letter give the disk message, whereas checkPath shows its path
  // box for Q:.
  for (int i = 0; i < 2; ++i) {
    whenWaiting([&] { messages.push_back(boxMessage()); });
    press(K_ENTER);
  }
  EXPECT_EQ(checkFreeSpace('D', MIN_FREE_BYTES), -2);
  EXPECT_EQ(checkFreeSpace('Q', MIN_FREE_BYTES), -2);
  EXPECT_EQ(messages, std::vector<std::string>(2, "Disk not inserted. Press any key."));
  EXPECT_EQ(criticalError, 0);
}

// ---------------------------------------------------------------------------------------------
// Save As

TEST(FileCommands, SaveAsToATwentyEightCharacterPath) {
  start();
  // Twenty-five letters after the three characters of "C:\" make 28, and the whole path must come
  // through the field, the check and the save without being cut.
  const std::string directory = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  const std::string path = "C:\\" + directory;
  ASSERT_EQ(path.size(), 28u);
  fs::create_directories(driveHostDirectory('C') + "/" + directory);
  std::string nameShown, question;
  press(charKey('a'));
  typePath(path);
  // The name box opens with the current name without its extension, filled up with blanks to eight
  // characters.
  whenWaiting([&] { nameShown = screenText(48, 8, 8); });
  typeLine("NEW1");
  whenWaiting([&] { question = trimmed(screenText(24, 10, 34)); });
  press(K_ENTER);
  runMenuModeAndRedraw();
  EXPECT_EQ(nameShown, "ZEP71R  ");
  EXPECT_EQ(question, "Save file name : NEW1.DAT");
  EXPECT_EQ(std::string(dataDirectory), path);
  EXPECT_EQ(readFileBytes(driveHostDirectory('C') + "/" + directory + "/NEW1.DAT").size(), 1074u);
  EXPECT_STREQ(dataFileName, "NEW1.DAT");
  EXPECT_EQ(trimmed(screenText(66, 2, 12)), "NEW1.DAT");
  expectNoBuffersLeft("save as");
}

TEST(FileCommands, SaveAsRefusesAnEmptyNameAndTakesOneFromThePicker) {
  start();
  putDataFile("FIRST.DAT");
  putDataFile("SECOND.DAT");
  std::strcpy(dataFileName, "MINE.DAT");
  std::string message, reloaded, picked, line1, line2;
  press(charKey('a'));
  press(K_ENTER);      // the path as it is
  // The first character typed clears the name that was offered, so one Backspace is enough to
  // leave the field empty.
  type("X");           // a new name...
  press(K_BACKSPACE);  // ...emptied
  press(K_ENTER);
  whenWaiting([&] { message = boxMessage(); });
  press(K_ENTER);
  // After the refusal the box offers the name from dataFileName again, not the empty text.
  whenWaiting([&] { reloaded = trimmed(screenText(48, 8, 8)); });
  press(functionKey(9));
  press(K_DOWN);
  press(K_ENTER);  // SECOND.DAT
  whenWaiting([&] { picked = trimmed(screenText(48, 8, 8)); });
  // The name came from the picker and so belongs to an existing file, which is why the overwrite
  // warning appears and not the plain question.
  press(K_ENTER);  // the name as it is: it exists
  whenWaiting([&] {
    line1 = trimmed(screenText(24, 9, 34));
    line2 = trimmed(screenText(24, 11, 34));
  });
  press(K_ESC);  // nothing saved, back to the main screen
  runMenuModeAndRedraw();
  EXPECT_EQ(message, "Bad file name. Press any key.");
  EXPECT_EQ(reloaded, "MINE");
  EXPECT_EQ(picked, "SECOND");
  EXPECT_EQ(line1, "Warning over write !!");
  EXPECT_EQ(line2, "Save file name : SECOND.DAT");
  // Builds the expected bytes afresh with the frequency putDataFile uses by default. dataFileWith
  // puts the edit image back, so the comparison has no effect on the test's data.
  EXPECT_EQ(readFileBytes(dataDir() + "/SECOND.DAT"), dataFileWith("150.00000"));
  EXPECT_FALSE(fs::exists(dataDir() + "/MINE.DAT"));
  EXPECT_EQ(lastKey, KEY_ESC);
  expectNoBuffersLeft("save as picker");
}

TEST(FileCommands, F4InTheNameBoxLeavesTheTypedName) {
  start();
  std::string saveQuestion, question;
  press(charKey('a'));
  press(K_ENTER);
  type("ABC");
  press(functionKey(4));
  // F4 asks about the current data set's name, ZEP71R.DAT, and not about the ABC still being
  // typed.
  whenWaiting([&] { saveQuestion = trimmed(screenText(24, 10, 34)); });
  press(K_RIGHT);
  press(K_ENTER);  // Cancel the F4 save
  // Editing goes on where it stopped: D is added to ABC. Had the field started anew, the next
  // question would name D.DAT.
  typeLine("D");
  whenWaiting([&] { question = trimmed(screenText(24, 10, 34)); });
  press(K_ESC);
  runMenuModeAndRedraw();
  EXPECT_EQ(saveQuestion, "Save file name : ZEP71R.DAT");
  EXPECT_EQ(question, "Save file name : ABCD.DAT");
  EXPECT_TRUE(directoryNames(dataDir()).empty());
  expectNoBuffersLeft("F4 in the name box");
}

TEST(FileCommands, AltInTheNameBoxGoesBackToThePathBox) {
  start();
  bool pathBox = false;
  press(charKey('a'));
  press(K_ENTER);
  pressAlt();
  whenWaiting(
      [&] { pathBox = screenText(18, 5, 14) == "Drive & Path :" && !screenContains("Save file name"); });
  // The second Alt goes back one level more. The check after it looks for the File menu's own text
  // and also for the path box being gone, since a box left on the screen would be a buffer not
  // restored.
  pressAlt();  // back to the File menu
  bool fileMenu = false;
  whenWaiting([&] { fileMenu = screenText(2, 5, 7) == "save As" && !screenContains("Drive & Path"); });
  press(K_ESC);
  runMenuModeAndRedraw();
  EXPECT_TRUE(pathBox);
  EXPECT_TRUE(fileMenu);
  expectNoBuffersLeft("alt");
}

// ---------------------------------------------------------------------------------------------
// Delete and New

TEST(FileCommands, DeleteRefreshesTheListUntilTheLastFileIsGone) {
  start();
  putDataFile("A.DAT");
  putDataFile("B.DAT");
  putDataFile("C.DAT");
  std::vector<std::vector<std::string>> lists;
  std::vector<int> bars;
  std::string question;
  // Queues a snapshot of the list and its bar for the next wait. The four calls give the four
  // entries compared at the end.
  auto record = [&] {
    whenWaiting([&] {
      lists.push_back(listedNames());
      bars.push_back(barRow());
    });
  };
  press(charKey('d'));
  press(K_ENTER);
  record();
  press(K_DOWN);
  press(K_ENTER);
  whenWaiting([&] { question = trimmed(screenText(24, 10, 34)); });
  press(K_ENTER);  // Cancel is preselected: nothing deleted
  record();
  press(K_ENTER);
  press(charKey('o'));  // B.DAT goes
  record();
  press(K_ENTER);
  press(charKey('o'));  // A.DAT goes
  record();
  // The list is down to C.DAT. Once that goes there is nothing left to show, so the command ends
  // by itself and no Esc is scripted.
  press(K_ENTER);
  press(charKey('o'));  // C.DAT, the last
  runMenuModeAndRedraw();
  EXPECT_EQ(question, "Delete file name : B.DAT");
  using Names = std::vector<std::string>;
  EXPECT_EQ(lists,
            (std::vector<Names>{
                {"A.DAT", "B.DAT", "C.DAT"}, {"A.DAT", "B.DAT", "C.DAT"}, {"A.DAT", "C.DAT"}, {"C.DAT"}}));
  // Cancel leaves the bar on B.DAT, row 1; after a deletion the list is built again and the bar
  // returns to the first row.
  EXPECT_EQ(bars, (std::vector<int>{0, 1, 0, 0}));
  EXPECT_TRUE(directoryNames(dataDir()).empty());
  EXPECT_EQ(lastKey, KEY_ESC);
  expectNoBuffersLeft("delete");
}

TEST(FileCommands, NewKeepsTheModelAndEmptiesTheChannels) {
  for (bool confirm : {false, true}) {
    start();
    // Copies five characters without a terminator, because the model code is a fixed-width part of
    // the image. These bytes are set by hand so that it shows whether New keeps them.
    std::memcpy(editImage.bytes + MODEL_CODE_OFFSET, "8052P", 5);
    editImage.bytes[BAND_BYTE_OFFSET] = 0xF8;
    editImage.bytes[MODEL_SUFFIX1_OFFSET] = 'A';
    encodeFrequency(0, 0, "440.00000");
    std::strcpy(dataFileName, "X.DAT");
    // Cleared by hand, so that the 1 expected at the end can only come from New.
    tableResetRequested = 0;
    const std::string before = imageBytes();
    std::string line1, line2;
    int beeps = -1;
    bool cancelSelected = false;
    press(charKey('n'));
    whenWaiting([&] {
      beeps = headlessBeeps();
      line1 = trimmed(screenText(24, 9, 34));
      line2 = trimmed(screenText(24, 11, 34));
      cancelSelected = screenAttr(43, 13) == roleAttr[FEATURE_HIGHLIGHT];
    });
    press(confirm ? charKey('o') : K_ENTER);
    // After Cancel the File menu is open again and needs an Esc. After Ok the menu mode ends by
    // itself, and this key would be left over.
    if (!confirm) press(K_ESC);  // leave the File menu
    runMenuModeAndRedraw();
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(line1, "Warning !!");
    EXPECT_EQ(line2, "All data will be initialized.");
    EXPECT_TRUE(cancelSelected);
    if (!confirm) {
      EXPECT_EQ(imageBytes(), before);
      EXPECT_STREQ(dataFileName, "X.DAT");
      continue;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(editImage.bytes + MODEL_CODE_OFFSET), 5), "8052P");
    EXPECT_EQ(editImage.bytes[BAND_BYTE_OFFSET], 0xF8);
    EXPECT_EQ(editImage.bytes[MODEL_SUFFIX1_OFFSET], 'A');
    // isRecordEmpty answers -1 for an empty record. Channel 1, index 0, held 440.00000 before, so
    // the loop shows that it was really emptied.
    for (int16_t ch = 0; ch < CHANNEL_COUNT; ++ch) EXPECT_EQ(isRecordEmpty(ch, 0), -1) << ch;
    EXPECT_STREQ(dataFileName, "ZEP71R.DAT");
    EXPECT_EQ(tableResetRequested, 1);
    EXPECT_EQ(lastKey, KEY_ESC);
  }
}

// ---------------------------------------------------------------------------------------------
// Bad input

TEST(FileCommands, DataDirectoryRemovedWhileThePickerIsOpen) {
  struct Case {
    const char* what;
    char command;
    bool wholeDrive;      // the drive's directory goes, not only the data directory
    const char* message;  // the box shown after Ok, "" for none
  } cases[] = {
      {"load, data directory gone", 'l', false, ""},
      {"delete, data directory gone", 'd', false, ""},
      {"load, drive gone", 'l', true, "Disk not inserted. Press any key."},
      {"delete, drive gone", 'd', true, "Disk not inserted. Press any key."},
  };
  for (const Case& c : cases) {
    start();
    putDataFile("GONE.DAT");
    const std::string before = imageBytes();
    std::string message;
    bool listStays = false;
    press(charKey(c.command));
    press(K_ENTER);
    // The directory goes while the picker is waiting, after the names were read. The next Enter
    // therefore chooses a name whose file no longer exists.
    whenWaiting([&] { fs::remove_all(c.wholeDrive ? driveHostDirectory('A') : dataDir()); });
    press(K_ENTER);
    // The letter serves both commands: Load preselects Ok but Delete preselects Cancel, so Enter
    // would not get as far as touching the file in the delete cases.
    press(charKey('o'));
    if (c.message[0] != '\0') {
      whenWaiting([&] { message = boxMessage(); });
      press(K_ENTER);
    }
    // After the failure the picker still shows the names it read before, and the edit data and
    // file name are as they were.
    whenWaiting([&] { listStays = listedNames() == std::vector<std::string>{"GONE.DAT"}; });
    press(K_ESC);
    runMenuModeAndRedraw();
    EXPECT_EQ(message, c.message) << c.what;
    EXPECT_TRUE(listStays) << c.what;
    EXPECT_EQ(imageBytes(), before) << c.what;
    EXPECT_STREQ(dataFileName, "ZEP71R.DAT") << c.what;
    EXPECT_EQ(scriptItemsLeft(), 0) << c.what;
    expectNoBuffersLeft(c.what);
  }
}

TEST(FileCommands, RandomBytesAfterTheSignatureLoadAndShow) {
  start();
  // The six characters of the signature are followed by 1,068 random bytes, making 1,074. The rest
  // of the header, bytes 6 to 49, is noise too, so the load has to accept the file on its
  // signature and length.
  std::string file = "ZEP71R";
  std::mt19937 generator(3);
  for (int i = 6; i < 1074; ++i) file += static_cast<char>(generator() & 0xFF);
  writeBytes(dataDir() + "/NOISE.DAT", file);
  press(charKey('l'));
  press(K_ENTER);
  press(K_ENTER);
  press(K_ENTER);
  runMenuModeAndRedraw();
  EXPECT_EQ(imageBytes(), file.substr(50));
  // The channel table draws whatever the file held.
  for (int i = 0; i < 20; ++i) press(K_DOWN);
  pressAlt();
  channelTableLoop();
  EXPECT_STREQ(dataFileName, "NOISE.DAT");
}

TEST(FileCommands, FileNameRules) {
  struct Case {
    const char* name;
    const char* stripped;
    const char* appended;
  } cases[] = {
      {"ZEP71R.DAT", "ZEP71R", "ZEP71R.DAT"},
      {"ABCDEFGH.DAT", "ABCDEFGH", "ABCDEFGH.DAT"},
      {"A.B.C", "A", "A.DAT"},
      {"NODOT", "NODOT", "NODOT.DAT"},
      {"ABCDEFGHIJKL", "ABCDEFGHI", "ABCDEFGH.DAT"},  // no dot in the first nine
      {"", "", ".DAT"},
  };
  for (const Case& c : cases) {
    // Two bytes longer than a file name and filled with zeros, so the byte at FILE_NAME_SIZE
    // becomes nonzero if either function writes past the name.
    char name[FILE_NAME_SIZE + 2] = {};
    std::strncpy(name, c.name, FILE_NAME_SIZE);
    stripExtension(name);
    EXPECT_STREQ(name, c.stripped) << c.name;
    // Works on what stripExtension left. For ABCDEFGHIJKL that is nine characters, so the ninth
    // has to give way to the dot: eight characters and .DAT make twelve.
    appendExtension(name);
    EXPECT_STREQ(name, c.appended) << c.name;
    EXPECT_EQ(name[FILE_NAME_SIZE], '\0') << c.name;
  }
}

}  // namespace
