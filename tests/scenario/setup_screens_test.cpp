// The Setup menu's screens: the communication port, the display mode and the colour editor with
// its repaint, and the help path.
#include "setup/setup_screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/settings_load_save.h"
#include "core/settings.h"
#include "menu/menus.h"
#include "platform/drive_map.h"
#include "platform/equipment.h"
#include "program_fixture.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"
#include "screen_fixture.h"

namespace fs = std::filesystem;

namespace {

// Each byte is one attribute, background in the high four bits and foreground in the low four, so
// 0x1F is foreground 15 on background 1. The order is that of colorScheme and roleAttr, which the
// tests index with the same numbers.
const uint8_t COLOR_DEFAULTS[10] = {0x1F, 0x6F, 0x5F, 0x2F, 0x3F, 0x4E, 0x7F, 0x7F, 0x0E, 0x01};
// This set is expected in roleAttr while Black & White is on. It must not turn up in colorScheme,
// which keeps the user's colours for the way back.
const uint8_t MONOCHROME_SET[10] = {0x0F, 0x70, 0x70, 0x70, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x00};

// The program as start-up leaves it (Black & White, colour defaults stored), in the Setup menu.
void start() {
  startHeadlessProgramWithScreen();
  registerSetupCommands();
  // With the Setup menu already chosen, the first key of a script ('c', 'd' or 'h') acts on one of
  // its items and needs no walk through the menu bar.
  menuState.menuIndex = 4;
  menuState.setupMenuItem = 0;
}

std::vector<uint8_t> stored() {
  return std::vector<uint8_t>(colorScheme, colorScheme + 10);
}

// The script was used up and no buffer of the setup screens is still held.
void expectNoSetupBuffers(const std::string& what) {
  // A leftover item would mean that the screens ended sooner than the script expects, so a later
  // scriptCall with its checks might never have run.
  EXPECT_EQ(scriptItemsLeft(), 0) << what;
  for (int16_t n = 60; n <= 63; ++n) EXPECT_FALSE(bufferOwned(n)) << what << ": buffer " << n;
}

// ---------------------------------------------------------------------------------------------
// Communication port

TEST(SetupScreens, OneSerialPortAlwaysEndsInCom1) {
  start();
  // Starting on the second port makes the final 0 meaningful, because the program itself has to
  // change the value.
  comPort = 1;
  std::vector<std::string> lines;
  // Set to the value that fails, so the test cannot pass if the script call below does not run.
  bool portBox = true;
  press(charKey('c'));
  // Keys and calls are queued here and used up in order while runMenuMode runs. This one therefore
  // sees the screen after 'c' and before Enter, and what it captures by reference must live until
  // runMenuMode returns.
  scriptCall([&] {
    for (int row = 9; row <= 12; ++row) lines.push_back(trimmed(screenText(21, row, 38)));
    portBox = screenContains("Setup Communication Port");
  });
  press(K_ENTER);
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(lines, (std::vector<std::string>{"Error !!", "There is no COM2 port.", "COM1 port now selected.",
                                             "Press any key."}));
  EXPECT_FALSE(portBox);
  EXPECT_EQ(comPort, 0);
}

TEST(SetupScreens, PortBoxWithTwoSerialPorts) {
  // The port numbers count from 0, so the digit 2 gives 1. The digit cases have no Enter because
  // the digit both chooses and confirms. In the Esc case Right has already moved the bar, which
  // shows that moving it alone stores nothing.
  struct Case {
    const char* what;
    uint8_t before;
    std::vector<PcKey> keys;
    uint8_t after;
  } cases[] = {
      {"Right and Enter", 0, {K_RIGHT, K_ENTER}, 1},  {"Space and Enter", 1, {K_SPACE, K_ENTER}, 0},
      {"the digit 2", 0, {charKey('2')}, 1},          {"the digit 1", 1, {charKey('1')}, 0},
      {"Esc keeps the port", 0, {K_RIGHT, K_ESC}, 0},
  };
  for (const Case& c : cases) {
    start();
    // The box appears when there are two serial ports; with one, the same key 'c' leads to the
    // error message of the test above.
    setEquipment(false, 2, 1);
    comPort = c.before;
    press(charKey('c'));
    for (const PcKey& k : c.keys) press(k);
    runMenuMode();
    EXPECT_EQ(comPort, c.after) << c.what;
    EXPECT_EQ(lastKey, KEY_ESC) << c.what;  // a choice and Esc alike return to the main screen
    EXPECT_EQ(scriptItemsLeft(), 0) << c.what;
    expectNoSetupBuffers(c.what);
  }
}

TEST(SetupScreens, F10MovesTheBarToCom1WithoutLeaving) {
  start();
  setEquipment(false, 2, 1);
  comPort = 1;
  bool barOnCom2 = false, barOnCom1 = false, stillOpen = false;
  press(charKey('c'));
  // Column 50 lies in the COM2 button and column 38 in COM1. The text "[ COM1 ]" with its four
  // blanks is 12 wide, and 38 + 12 = 50.
  scriptCall([&] { barOnCom2 = screenAttr(50, 8) == roleAttr[FEATURE_HIGHLIGHT]; });
  press(functionKey(10));
  scriptCall([&] {
    barOnCom1 =
        screenAttr(38, 8) == roleAttr[FEATURE_HIGHLIGHT] && screenAttr(50, 8) != roleAttr[FEATURE_HIGHLIGHT];
    stillOpen = screenContains("Setup Communication Port") && screenContains("[ COM1 ]    [ COM2 ]");
  });
  // F10 has put the bar on COM1 but confirmed nothing, so comPort must still be 1 after Alt.
  pressAlt();  // leave: not confirmed
  press(K_ESC);
  runMenuMode();
  EXPECT_TRUE(barOnCom2);
  EXPECT_TRUE(barOnCom1);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(comPort, 1);
}

// ---------------------------------------------------------------------------------------------
// Display colour

TEST(SetupScreens, ColorRepaintsEverythingInTheColourDefaultsAndIsSaved) {
  start();
  std::vector<uint8_t> seen;
  std::string blueName, brownName;
  press(charKey('d'));
  press(charKey('c'));
  // The attributes are read while the editor is open, since the boxes and the hint line are gone
  // once runMenuMode returns. The order of the reads must match the expected list below.
  scriptCall([&] {
    seen = {screenAttr(2, 20),  screenAttr(5, 0),  screenAttr(40, 2),  screenAttr(31, 3), screenAttr(21, 6),
            screenAttr(26, 10), screenAttr(27, 7), screenAttr(30, 24), screenAttr(55, 7), screenAttr(55, 8)};
    // The name shown is that of the background: 0x1F has background 1, Blue, and 0x6F has
    // background 6, Brown. Nine columns hold the longest name, Lightgray, and shorter ones are
    // filled with blanks.
    blueName = screenText(55, 7, 9);
    brownName = screenText(55, 8, 9);
  });
  press(K_ESC);
  runMenuMode();
  // main screen, menu bar, Setup menu, its bar on "Display color", mode box, editor box, editor
  // bar, hint line, and the colour names in their own attributes
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x1F, 0x2F, 0x3F, 0x5F, 0x7F, 0x7F, 0x5F, 0x2F, 0x1F, 0x6F}));
  EXPECT_EQ(blueName, "Blue     ");
  EXPECT_EQ(brownName, "Brown    ");
  EXPECT_EQ(blackWhiteMode, 0);
  EXPECT_EQ(errorAttr, 0x4E);
  EXPECT_EQ(lastKey, KEY_ESC);
  // The main screen picture kept for the main loop has the new colours too.
  EXPECT_EQ(screenAttr(2, 20), 0x1F);
  EXPECT_EQ(screenAttr(40, 0), 0x2F);
  expectNoSetupBuffers("color");

  saveSettings();
  const std::string file = readFileBytes("ZEP71R.BK");
  // This must stop the test on failure, because the checks after it index into the string. The
  // first ten bytes are the scheme and byte 10 is the Black & White flag, 0 for colour.
  ASSERT_EQ(file.size(), 80u);
  EXPECT_EQ(file[10], 0);
  // The length is given explicitly because the array has no terminating zero for the string
  // constructor to stop at.
  EXPECT_EQ(file.substr(0, 10), std::string(reinterpret_cast<const char*>(COLOR_DEFAULTS), 10));
}

// One key on one line of the colour editor: the byte it changes and the result.
TEST(SetupScreens, ColourEditorArithmetic) {
  enum Key { SPACE, SHIFT_SPACE, TAB, SHIFT_TAB, ALT_F7, ALT_F8, ALT_F9, ALT_F10 };
  // Space and Shift+Space step the background modulo 8: 0xCE has background 12, which becomes 4
  // without the blink bit, then 5, giving 0x5E. Tab steps the foreground modulo 16 and leaves the
  // high bits alone. Alt+F7 and Alt+F9 step the low half of bytes 8 and 9, so 0x0F becomes 0x00
  // and not 0x10. Alt+F8 and Alt+F10 add 0x10 to the byte: 0xFE + 0x10 = 0x10E, kept as 0x0E.
  struct Case {
    char line;  // hot letter of the line, 0 for none
    // Bytes 0 to 7 have a line each in the editor, reached by its letter. Bytes 8 and 9 have none
    // and are changed by the Alt keys from wherever the bar stands.
    int byte;
    uint8_t before;
    Key key;
    uint8_t after;
  } cases[] = {
      {'w', 6, 0x7F, SPACE, 0x0F},  // Lightgray background wraps to Black, foreground kept
      {'d', 0, 0x1F, TAB, 0x10},    // foreground 15 wraps to 0
      {'d', 0, 0x10, SHIFT_TAB, 0x1F},   {'d', 0, 0x1F, SHIFT_SPACE, 0x0F},
      {'i', 1, 0x0F, SHIFT_SPACE, 0x7F},  // Black back to Lightgray
      {'g', 5, 0xCE, SPACE, 0x5E},        // the blink bit is cleared
      {'h', 7, 0x9F, TAB, 0x90},          // the background with its blink bit is kept
      {'m', 4, 0x3F, SPACE, 0x4F},       {0, 8, 0xFE, ALT_F8, 0x0E},  // 8-bit wrap
      {0, 8, 0x0F, ALT_F7, 0x00},        {0, 9, 0x0F, ALT_F9, 0x00},
      {0, 9, 0xF1, ALT_F10, 0x01},
  };
  for (const Case& c : cases) {
    start();
    // This has to follow start(), which stores the defaults. The value comes into use when 'c'
    // chooses colour.
    colorScheme[c.byte] = c.before;
    const std::string what = std::string(1, c.line ? c.line : '-') + " byte " + std::to_string(c.byte);
    press(charKey('d'));
    press(charKey('c'));
    if (c.line) press(charKey(c.line));
    switch (c.key) {
      case SPACE:
        press(K_SPACE);
        break;
      case SHIFT_SPACE:
        pressWithShift(K_SPACE);
        break;
      case TAB:
        press(K_TAB);
        break;
      case SHIFT_TAB:
        // The PC keyboard reports Shift+Tab as scan code 0x0F without a character, unlike plain
        // Tab, so the key is spelled out here.
        pressWithShift(PcKey{0x0F, 0});
        break;
      case ALT_F7:
        pressWithAlt(altFunctionKey(7));
        break;
      case ALT_F8:
        pressWithAlt(altFunctionKey(8));
        break;
      case ALT_F9:
        pressWithAlt(altFunctionKey(9));
        break;
      case ALT_F10:
        pressWithAlt(altFunctionKey(10));
        break;
    }
    uint8_t shownBack = 0, shownName = 0;
    scriptCall([&] {
      shownBack = screenAttr(2, 20);
      // The line of byte n is on screen row 7 + n. For bytes 8 and 9 there is no such row, so 0 is
      // kept and the check below is skipped.
      shownName = c.byte < 8 ? screenAttr(55, static_cast<int>(7 + c.byte)) : 0;
    });
    press(K_ESC);
    runMenuMode();
    EXPECT_EQ(colorScheme[c.byte], c.after) << what;
    EXPECT_EQ(roleAttr[c.byte], c.after) << what;  // the working set follows at once
    // Compared with byte 0 rather than with the result, because most cases change another byte.
    // The main screen behind the editor must show the current scheme in each case.
    EXPECT_EQ(shownBack, colorScheme[DISPLAY_BACK]) << what;
    if (c.byte < 8) {
      EXPECT_EQ(shownName, c.after) << what;
    }
    // The other nine bytes must still be the defaults, which catches a key that acts on the wrong
    // line.
    for (int i = 0; i < 10; ++i) {
      if (i != c.byte) {
        EXPECT_EQ(colorScheme[i], COLOR_DEFAULTS[i]) << what << " byte " << i;
      }
    }
    EXPECT_EQ(scriptItemsLeft(), 0) << what;
  }
}

TEST(SetupScreens, EditorLinesWrapAndF10RestoresTheDefaults) {
  start();
  // Two bytes are moved off their defaults so that F10 has something to restore.
  colorScheme[0] = 0x24;
  colorScheme[5] = 0x1C;
  std::vector<int> bars;
  auto recordBar = [&] {
    scriptCall([&] {
      // A line counts as marked when both its label and its colour name are highlighted. Two
      // marked lines would add two entries and so fail the comparison.
      for (int i = 0; i < 8; ++i) {
        if (screenAttr(27, 7 + i) == roleAttr[FEATURE_HIGHLIGHT] &&
            screenAttr(51, 7 + i) == roleAttr[FEATURE_HIGHLIGHT])
          bars.push_back(i);
      }
    });
  };
  press(charKey('d'));
  press(charKey('c'));
  recordBar();
  press(K_UP);
  recordBar();
  press(K_DOWN);
  press(K_ENTER);
  recordBar();
  press(charKey('s'));
  recordBar();
  press(functionKey(10));
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(bars, (std::vector<int>{0, 7, 1, 3}));
  EXPECT_EQ(stored(), std::vector<uint8_t>(COLOR_DEFAULTS, COLOR_DEFAULTS + 10));
  // Error boxes and warnings now share byte 5.
  EXPECT_EQ(errorAttr, 0x4E);
  EXPECT_EQ(roleAttr[GENERAL_MESSAGE], 0x4E);
}

TEST(SetupScreens, BlackAndWhiteAndBackKeepsTheStoredScheme) {
  start();
  // A value other than the default 0x1F, so a return to colour that loads the defaults instead of
  // the stored scheme is noticed.
  colorScheme[DISPLAY_BACK] = 0x2A;
  blackWhiteMode = 0;
  // Start-up leaves Black & White on. Colour is put in place first so that 'b' makes a real
  // change.
  applyStoredScheme();
  press(charKey('d'));
  press(charKey('b'));
  runMenuMode();
  EXPECT_EQ(blackWhiteMode, 1);
  EXPECT_EQ(std::vector<uint8_t>(roleAttr, roleAttr + 10),
            std::vector<uint8_t>(MONOCHROME_SET, MONOCHROME_SET + 10));
  EXPECT_EQ(colorScheme[DISPLAY_BACK], 0x2A);
  EXPECT_EQ(screenAttr(2, 20), 0x0F);  // the main screen in the monochrome set
  EXPECT_EQ(screenAttr(40, 0), 0x70);

  // There is no new start() here: the second run has to find 0x2A in what the first one left
  // behind.
  press(charKey('d'));
  press(charKey('c'));
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(blackWhiteMode, 0);
  EXPECT_EQ(roleAttr[DISPLAY_BACK], 0x2A);
  EXPECT_EQ(screenAttr(2, 20), 0x2A);
}

TEST(SetupScreens, AltInTheEditorGoesBackToTheModeBox) {
  start();
  bool modeBox = false;
  int16_t topic = 0;
  press(charKey('d'));
  press(K_LEFT);  // Color
  // The topic is read before Enter, while the mode box still has the keys and its Color choice is
  // marked.
  scriptCall([&] { topic = helpTopic; });
  press(K_ENTER);
  pressAlt();
  // The mode box stays visible behind the editor, so its title alone proves nothing; the editor's
  // title must be gone as well.
  scriptCall(
      [&] { modeBox = screenContains("Display Color Mode") && !screenContains("Setup Display Color"); });
  press(K_ESC);  // Esc in the mode box returns to the main screen
  runMenuMode();
  EXPECT_EQ(topic, 1000);
  EXPECT_TRUE(modeBox);
  // Leaving the editor with Alt does not undo the choice of colour made before it.
  EXPECT_EQ(blackWhiteMode, 0);
  expectNoSetupBuffers("alt");
}

TEST(SetupScreens, MonochromeAdapterRefusesColour) {
  start();
  setEquipment(true, 1, 1);
  // Detection works from the equipment, so it has to come after setEquipment.
  detectMonochrome();
  // Set last, so that the 1 expected at the end comes from the refusal and not from the detection.
  blackWhiteMode = 0;
  std::vector<std::string> lines;
  int beeps = -1;
  press(charKey('d'));
  scriptCall([&] {
    beeps = headlessBeeps();
    for (int row : {9, 11, 12, 13}) lines.push_back(trimmed(screenText(21, row, 38)));
  });
  press(K_ENTER);
  runMenuMode();
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(lines, (std::vector<std::string>{"Error !", "Can not setup color.",
                                             "This display is monochrome CRT.", "Press any key."}));
  EXPECT_EQ(blackWhiteMode, 1);
  EXPECT_EQ(lastKey, KEY_ESC);
  expectNoSetupBuffers("monochrome");
}

// ---------------------------------------------------------------------------------------------
// Help path

TEST(SetupScreens, HelpPathNeedsTheHelpFile) {
  start();
  const std::string c = driveHostDirectory('C');
  fs::create_directories(c + "/Help");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // menu looks for it.
  std::ofstream(c + "/Help/zep71r.hlp") << "help";
  fs::create_directories(c + "/EMPTY");
  std::vector<std::string> messages;
  press(charKey('h'));
  typePath("C:\\EMPTY");
  scriptCall([&] { messages.push_back(trimmed(screenText(21, 11, 38))); });
  // Enter only takes the message away. The path entry is still open, so the next path follows
  // without another 'h'.
  press(K_ENTER);
  typePath("Q:\\");
  scriptCall([&] { messages.push_back(trimmed(screenText(21, 12, 38))); });
  press(K_ENTER);
  // Checked inside the script because the accepted path overwrites the value later. Neither
  // refused path may have changed it.
  scriptCall([&] { EXPECT_STREQ(helpDirectory, "A:\\ZEP71R"); });
  // The host directory is "Help" and the file name is in lower case, so the lookup must ignore
  // case. The closing backslash is not stored.
  typePath("C:\\HELP\\");
  runMenuMode();
  EXPECT_EQ(messages,
            (std::vector<std::string>{"File not found. Press any key.", "Drive or Path not found."}));
  EXPECT_STREQ(helpDirectory, "C:\\HELP");
  EXPECT_EQ(lastKey, KEY_ESC);
  EXPECT_EQ(scriptItemsLeft(), 0);
  expectNoSetupBuffers("help path");
}

}  // namespace
