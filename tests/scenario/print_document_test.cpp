// The print command on the headless console: File -> Print and F5 with their question, the
// "Printer not ready." retry, the notices, which document F5 prints where, and help opened inside
// the print dialog.
#include <gtest/gtest.h>

#include <string>

#include "core/program_state.h"
#include "help_fixture.h"
#include "menu/menus.h"
#include "platform/host_devices.h"
#include "platform/printer.h"
#include "print_help/printout.h"
#include "printer_capture.h"
#include "program_fixture.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/help_topics.h"
#include "screen/hot_keys.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/screen_modes.h"
#include "screen_fixture.h"

namespace {

void startPrinting() {
  startHeadlessProgramWithScreen();
  installPrinterCapture();
  menuState.menuIndex = menuState.fileMenuItem = 0;
}

// The File menu is open with Print(=F5) under the bar.
void expectFileMenuOpen() {
  scriptCall([] { EXPECT_TRUE(screenContains("\xB3 Print(=F5) \xB3")) << screenRow(8); });
}

TEST(PrintDocument, FilePrintAsksPrintsAndKeepsTheMenuOpen) {
  startPrinting();
  press(charKey('p'));
  scriptCall([] {
    EXPECT_TRUE(screenContains("Edit data print out."));
    EXPECT_TRUE(screenContains("[ Ok ]    [ Cancel ]"));
  });
  press(K_ENTER);  // Ok is preselected for File -> Print
  scriptCall([] {
    EXPECT_TRUE(screenContains("Print out complete."));
    EXPECT_TRUE(screenContains("Press any key."));
    EXPECT_EQ(printerJobsEnded, 1);
  });
  press(K_SPACE);
  expectFileMenuOpen();
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(scriptItemsLeft(), 0);
  EXPECT_NE(printedBytes.find("<< HALVERN RV-4410 Radio Programming Information >>"), std::string::npos);
  EXPECT_EQ(printedFormFeeds(), 1u);
  EXPECT_EQ(headlessBeeps(), 1);  // the warning's beep
  EXPECT_FALSE(screenContains("Print out complete."));
}

TEST(PrintDocument, PrinterNotReadyAsksAgainUntilItIsReadyOrGivenUp) {
  const struct {
    const char* what;
    int offLine;       // status requests that find the printer not ready
    const char* keys;  // answers to "Printer not ready.": o(k) or c(ancel)
    bool printed;
    int beeps;
  } cases[] = {
      {"ready at the second try", 1, "o", true, 2 + 1},
      {"ready at the third try", 2, "oo", true, 2 + 2 + 1},
      {"given up", 5, "c", false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startPrinting();
    printerOffLineChecks = c.offLine;
    press(charKey('p'));
    press(K_ENTER);
    for (const char* k = c.keys; *k; ++k) {
      scriptCall([] {
        EXPECT_TRUE(screenContains("Error !!"));
        EXPECT_TRUE(screenContains("Printer not ready."));
      });
      press(charKey(*k));
    }
    if (c.printed) press(K_SPACE);
    expectFileMenuOpen();
    press(K_ESC);
    runMenuMode();
    EXPECT_EQ(scriptItemsLeft(), 0);
    EXPECT_EQ(!printedBytes.empty(), c.printed);
    EXPECT_EQ(headlessBeeps(), c.beeps);
  }
}

// "Printer not ready." names the target and the host's reason on a row of its own under the
// question; Ok takes the row away with the question, and prints once the target is put right.
TEST(PrintDocument, PrinterNotReadyNamesTheTargetAndTheHostsReason) {
  const struct {
    const char* target;  // --lpt1, relative to the test's current directory
    const char* reason;  // what the row under the question says
  } cases[] = {
      {"missing/ZEP71R.PRN", " missing/ZEP71R.PRN: No such file or directory "},
      {".", " .: Is a directory "},
      {"|zep71r-no-such-printer -d Office",
       " |zep71r-no-such-printer -d Office: zep71r-no-such-printer: command not found "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    startPrinting();
    resetHostPrinter();
    printerOps = hostPrinterOps;
    printerTarget = c.target;
    press(charKey('p'));
    press(K_ENTER);
    scriptCall([&c] {
      EXPECT_TRUE(screenContains("Printer not ready."));
      EXPECT_NE(screenRow(DIALOG_REASON_ROW).find(c.reason), std::string::npos)
          << screenRow(DIALOG_REASON_ROW);
      printerTarget = "ZEP71R.PRN";  // put right before the next try
    });
    press(charKey('o'));
    scriptCall([] {
      EXPECT_TRUE(screenContains("Print out complete."));
      EXPECT_EQ(screenRow(DIALOG_REASON_ROW).find(": "), std::string::npos) << screenRow(DIALOG_REASON_ROW);
    });
    press(K_SPACE);
    expectFileMenuOpen();
    press(K_ESC);
    runMenuMode();
    EXPECT_EQ(scriptItemsLeft(), 0);
    EXPECT_NE(readFileBytes("ZEP71R.PRN").find("Radio Programming Information"), std::string::npos);
  }
  // Given up: the row goes with the question.
  startPrinting();
  resetHostPrinter();
  printerOps = hostPrinterOps;
  printerTarget = "missing/ZEP71R.PRN";
  press(charKey('p'));
  press(K_ENTER);
  press(charKey('c'));
  expectFileMenuOpen();
  scriptCall([] { EXPECT_EQ(screenRow(DIALOG_REASON_ROW).find("missing"), std::string::npos); });
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(scriptItemsLeft(), 0);
}

TEST(PrintDocument, EscInTheQuestionPrintsNothingAndReturnsToTheMainScreen) {
  startPrinting();
  press(charKey('p'));
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(lastKey, KEY_ESC);
  EXPECT_EQ(scriptItemsLeft(), 0);
  EXPECT_TRUE(printedBytes.empty());
  EXPECT_EQ(printerStatusChecks, 0);
}

TEST(PrintDocument, F5PrintsTheTuningDataOnlyOnATestModeScreen) {
  const struct {
    int16_t mode, topic;
    const char* question;
    const char* body;  // a line only that document has
  } cases[] = {
      {MODE_TEST_MODE, HELP_TEST_CHANNEL, "Tuning data print out.", "      Tuning Mode"},
      {MODE_TEST_MODE, HELP_TUNE_RF_POWER, "Tuning data print out.", "      Tuning Mode"},
      {MODE_TEST_MODE, HELP_INDEX, "Edit data print out.", "    Test Frequency"},
      {MODE_CHANNEL_TABLE, HELP_FREQUENCY, "Edit data print out.", "    Test Frequency"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    startPrinting();
    screenMode = c.mode;
    helpTopic = c.topic;
    press(functionKey(5));
    scriptCall([&c] {
      EXPECT_TRUE(screenContains(c.question));
      EXPECT_EQ(activeHotKey, HOT_KEY_PRINT);
    });
    press(K_ENTER);
    press(K_SPACE);
    getKey();
    EXPECT_EQ(lastKey, KEY_HANDLED);
    EXPECT_EQ(screenMode, c.mode);
    EXPECT_EQ(helpTopic, c.topic);
    EXPECT_NE(printedBytes.find(std::string(c.body) + "\n\r"), std::string::npos);
    EXPECT_NE(printedBytes.find(" File Name        : ZEP71R.DAT\n\r"), std::string::npos);
  }
  // What the test mode's Print Tuning Data and F5 there reach through the hot-key table.
  startPrinting();
  screenMode = MODE_TEST_MODE;
  helpTopic = HELP_PRINT_TUNING_DATA;
  press(K_ENTER);
  press(K_SPACE);
  hotKeyActions.printData(PRINT_BUFFER, PRINT_KIND_TUNING_DATA);
  EXPECT_NE(printedBytes.find("      Tuning Mode\n\r"), std::string::npos);
}

TEST(PrintDocument, HelpInsideThePrintQuestionLeavesThePrintAsItWas) {
  startPrinting();
  installSampleHelpFile({});
  press(charKey('p'));
  press(functionKey(1));
  scriptCall([] { EXPECT_TRUE(screenContains("< Print >")); });
  pressAlt();  // back in the question
  scriptCall([] {
    EXPECT_TRUE(screenContains("Edit data print out."));
    EXPECT_EQ(activeHotKey, HOT_KEY_PRINT);
  });
  press(K_ENTER);
  press(K_SPACE);
  expectFileMenuOpen();  // the print still ends as File -> Print does
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(scriptItemsLeft(), 0);
  EXPECT_EQ(printedFormFeeds(), 1u);
}

}  // namespace
