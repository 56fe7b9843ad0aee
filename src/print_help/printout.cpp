// The print-outs on LPT1: the edit data, the tuning data, a help page and Print Screen, line by
// line through the BIOS printer service, with their dialogs.
#include "print_help/printout.h"

#include <cstdio>
#include <cstring>

#include "core/channel_text.h"
#include "core/frequency.h"
#include "core/model_table.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "core/tuning_values.h"
#include "platform/host_devices.h"
#include "platform/printer.h"
#include "platform/video.h"
#include "print_help/help_file.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/screen_modes.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

// The month names of the page header: "Jan." .. "Dec." ("May " ends in a space).
static const char* const MONTH_NAMES[12] = {"Jan.", "Feb.", "Mar.", "Apr.", "May ", "Jun.",
                                            "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};

// Both rules are printed at fixed indents, LONG_RULE at 1 and SHORT_RULE at 4, so a change of
// length shifts where they end on paper.
static const char* const LONG_RULE = "----------------------------------------------------------------------";
static const char* const SHORT_RULE = "-----------------------------------------------------------";

// Comparing with the whole mask asks for each of its bits; a plain non-zero test would also accept
// a printer that shows just one of them.
bool printerReady() {
  return (biosPrinterStatus() & PRINTER_STATUS_READY) == PRINTER_STATUS_READY;
}

// The cast sends characters above 0x7F as 128 to 255 instead of as negative numbers where char is
// signed.
static void printChar(char c) {
  biosPrintChar(static_cast<uint8_t>(c));  // the status after each byte is not looked at
}

void printNewLine() {
  printChar('\n');
  printChar('\r');
}

void printFormFeed() {
  printChar('\f');
}

// The returned pointer lets a caller walk a text of several lines: "ab\ncd" prints "ab" and
// returns "cd", and the next call returns the closing NUL. At the NUL it does not move on, so a
// further call prints an empty line instead of running past the text. The LF itself is not sent;
// newLine alone decides the line end.
const char* printLine(int16_t newLine, int16_t indent, const char* text) {
  for (int16_t i = 0; i < indent; ++i) printChar(' ');
  while (*text != '\0' && *text != '\n') printChar(*text++);
  if (newLine == 1) printNewLine();
  return *text == '\0' ? text : text + 1;
}

// The size is written as 40 because out is a pointer and sizeof would measure only that, so each
// caller must bring at least 40 bytes.
void formatPrintDate(const DosDateTime& when, char* out) {
  // A month outside 1 to 12 gives an empty name instead of an index outside the table.
  const char* month = when.month >= 1 && when.month <= 12 ? MONTH_NAMES[when.month - 1] : "";
  int hour = when.hour;
  // Taken before the hour is reduced: 15 gives "PM" and then 3, while 12 stays 12 with "PM".
  const char* half = hour < 12 ? "AM" : "PM";
  if (hour > 12) hour -= 12;
  std::snprintf(out, 40, "%s %d %d\t %2d:%02d %s", month, when.day, when.year, hour, when.minute, half);
}

void printDateLine() {
  DosDateTime now;
  getDosDateTime(&now);
  char text[40];
  formatPrintDate(now, text);
  printLine(1, 50, text);
}

// The header lines; the file-name line only where asked.
static void printHeader(int16_t page, const char* title, bool withFileName) {
  char line[96];
  std::snprintf(line, sizeof line, "<< HALVERN %s Radio Programming Information >>", title);
  printLine(1, 13, line);
  std::snprintf(line, sizeof line, "  Page %d", page);
  printLine(1, 63, line);
  printDateLine();
  if (withFileName) {
    // The label is sent without a line end, so the file name follows on the same line.
    printLine(0, 1, "File Name        :");
    printLine(1, 1, dataFileName);
  }
}

// The help viewer's screen mode leaves out the file name. printHelpPage doesn't come through here:
// it passes false to printHeader itself, because its line count relies on a header of fixed
// height.
void printPageHeader(int16_t page, const char* title) {
  printHeader(page, title, screenMode != MODE_HELP_MENU);
}

void printSectionTitle(const char* title) {
  printLine(1, 1, LONG_RULE);
  printLine(1, 4, title);
  printLine(1, 4, SHORT_RULE);
}

// A labelled value: the label with its indent, then the value after `gap` spaces.
static void printField(int16_t indent, const char* label, int16_t gap, const char* value) {
  // No line end after the label, so gap counts the spaces between the label's last character and
  // the value.
  printLine(0, indent, label);
  printLine(1, gap, value);
}

// A row of the channel or test frequency table: its number "%2d" after 4 spaces, 3 spaces, the row.
static void printNumberedRow(int number, const char* row) {
  // The width of 2 right-aligns the number, so rows 1 to 99 keep their columns under the headings.
  char text[8];
  std::snprintf(text, sizeof text, "%2d", number);
  printLine(0, 4, text);
  printLine(1, 3, row);
}

// Reads editImage alone and uses one text buffer for every value, so each value must be printed
// before the next format call overwrites it. The printer test and the dialogs are left to
// printDocument.
void printEditData() {
  char model[MODEL_NAME_SIZE], band[BAND_LABEL_SIZE], text[80];
  modelName(editImage, model);
  bandLabel(editImage, band);

  printPageHeader(1, model);
  printNewLine();

  printSectionTitle("Model Type");
  printField(4, "Model Type                   :", 4, model);
  printField(4, "Radio Band                   :", 4, band);
  printNewLine();

  printSectionTitle("Key Assignment");
  formatMoniKey(editImage, text);
  printField(4, "Moni Key                     :", 4, text);
  printNewLine();

  printSectionTitle("Optional Feature");
  for (int16_t field = 0; field < OPTION_FIELD_COUNT; ++field) {
    formatOptionField(editImage, narrowMode, field, text);
    printField(4, optionFieldLabels[field], 4, text);
  }
  printNewLine();

  // The model decides how many rows the table has, and the same number decides below whether a
  // second page is needed.
  const int16_t channels = channelCapacity(editImage);
  printSectionTitle("Channel");
  printLine(1, 4, "Ch       Frequency           SG/DSG");
  printLine(1, 4, "No   Receive   Transmit    Dec    Enc   Bsy  Shft");
  for (int16_t c = 0; c < channels; ++c) {
    formatChannelRow(editImage, c, text);
    printNumberedRow(c + 1, text);
  }
  printNewLine();

  // A full table of CHANNEL_COUNT rows ends page 1 here and repeats the header as page 2; with a
  // shorter one the test frequencies follow on the same page.
  if (channels == CHANNEL_COUNT) {
    printFormFeed();
    printPageHeader(2, model);
    printNewLine();
  }

  printSectionTitle("Test Frequency");
  printLine(1, 4, "         Frequency");
  printLine(1, 4, "No   Receive   Transmit");
  // Runs over CHANNEL_COUNT, not over the model's own capacity, so this table has the same length
  // for each model.
  for (int16_t t = 0; t < CHANNEL_COUNT; ++t) {
    formatTestFrequencyRow(editImage, t, text);
    printNumberedRow(t + 1, text);
  }
  printNewLine();

  printLine(1, 1, LONG_RULE);
  // Ejects the last sheet, so whatever is printed next starts at the top of a new one.
  printFormFeed();
}

void printTuningData() {
  char model[MODEL_NAME_SIZE], band[BAND_LABEL_SIZE];
  modelName(editImage, model);
  bandLabel(editImage, band);

  printPageHeader(1, model);
  printField(1, "Model Name       :", 1, model);
  printField(1, "Radio Band       :", 1, band);

  // Written out instead of calling printSectionTitle, because this title stands at indent 6 and
  // not 4.
  printLine(1, 1, LONG_RULE);
  printLine(1, 6, "Tuning Mode");
  printLine(1, 4, SHORT_RULE);
  for (int16_t item = 0; item < TUNING_ITEM_COUNT; ++item) {
    char label[40], value[8];
    // Padding the title to 28 characters lines up the colons: 6 of indent, 28 of title, the colon
    // and a gap of 7 put each value after column 42.
    std::snprintf(label, sizeof label, "%-28s:", tuningValues[item].title);
    std::snprintf(value, sizeof value, "%3d", shownTuningValue(editImage, item));
    printField(6, label, 7, value);
  }

  printLine(1, 1, LONG_RULE);
  printFormFeed();
}

// i counts printed lines including headers, nextLine only the text lines taken from the page. Each
// header adds its 5 lines to the total, so the loop ends just after the last text line. With 60
// text lines, sheet 1 holds the header and 50 lines (i 0 to 54), and sheet 2 the header and 10
// lines (i 55 to 69). A page without text prints nothing, not even a form feed.
void printHelpPage(int16_t page) {
  int32_t lines = helpPageTextLines(page);
  int32_t i = 0;
  int32_t nextLine = 0;
  int16_t printedPage = 1;
  while (i < lines) {
    if (i % HELP_PRINT_PAGE_LINES == 0) {
      // printHeader gives 3 lines here, the title and the blank line make 5; a line added to this
      // block must also be added to both counts below.
      printHeader(printedPage, "ZEP-71R", false);
      printLine(1, 8, helpPageTitle(page));
      printNewLine();
      // Only 4, because the increment at the end of the loop counts the fifth header line.
      i += 4;
      lines += 5;
      ++printedPage;
    } else {
      printLine(1, 0, helpPageLine(page, nextLine++));
    }
    // Comes after the 50th text line of a sheet. With exactly 50 lines the loop ends here at i 55,
    // so no sheet with only a header follows.
    if (i % HELP_PRINT_PAGE_LINES == HELP_PRINT_PAGE_LINES - 1) printFormFeed();
    ++i;
  }
  // The last page ends with a form feed, unless its last line already gave one.
  if (i > 0 && (i - 1) % HELP_PRINT_PAGE_LINES != HELP_PRINT_PAGE_LINES - 1) printFormFeed();
}

// Both tables are indexed by PrintKind, so their entries must keep the order of its values and
// stay in step with each other.
static const char* const PRINT_TITLES[] = {"Help file print out.", "Edit data print out.",
                                           "Tuning data print out."};
static const char* const PRINT_NOTICES[] = {"the help file.", "the edit data.", "the tuning data."};

// "Printer not ready." with two beeps, the target and the host's reason on a line of their own
// under the question (through question and question + 1, the picture without the reason kept in
// keep); Ok takes them away with the question, for the next try. 1 Ok (retry), else Cancel.
static int16_t askPrinterNotReady(int16_t question, int16_t keep) {
  beep(2);
  showDialogReason(keep, question, printerTarget,
                   hostPrinter.error.empty() ? "the printer is not ready" : hostPrinter.error);
  const int16_t retry = askChoice(question, errorAttr, "Error !!", "Printer not ready.", 1);
  endDialogReason(keep, retry == 1);
  return retry;
}

// Buffer n keeps the screen from before the command, n + 1 and n + 2 serve the questions and the
// notice, and n + 3 the picture that askPrinterNotReady needs. A caller must have all four free.
void printDocument(int16_t buffer, PrintKind kind, int16_t page) {
  const int16_t n = buffer;
  const int16_t question = static_cast<int16_t>(n + 1);
  saveScreen(n);
  if (askChoice(question, roleAttr[WINDOWS], PRINT_TITLES[kind], "", 1) == 1) {
    for (;;) {
      // The status is read again on each turn, so Ok in the question below retries only once the
      // printer answers ready; Cancel leaves the loop with nothing printed.
      if (printerReady()) {
        saveScreen(question);
        showNotice("Please wait for printing", PRINT_NOTICES[kind]);
        if (kind == PRINT_KIND_HELP_PAGE)
          printHelpPage(page);
        else if (kind == PRINT_KIND_EDIT_DATA)
          printEditData();
        else
          printTuningData();
        printerEndJob();
        // Tells the caller how the print was started: KEY_HANDLED for the hot key, KEY_ESC
        // otherwise. The other kinds leave lastKey alone here.
        if (kind == PRINT_KIND_EDIT_DATA) lastKey = activeHotKey == HOT_KEY_PRINT ? KEY_HANDLED : KEY_ESC;
        showWarning("Print out complete.", "Press any key.");
        restoreScreen(question);
        break;
      }
      if (askPrinterNotReady(question, static_cast<int16_t>(n + 3)) != 1) break;
    }
  }
  // Cancelled and finished prints both end here. KEY_ESC drops the saved screen without showing
  // it; with another key it is put back.
  if (lastKey == KEY_ESC)
    discardScreen(n);
  else
    restoreScreen(n);
}

void printScreenText(const uint8_t* page) {
  for (int16_t row = 0; row < VIDEO_ROWS; ++row) {
    char line[VIDEO_COLUMNS + 1];
    int16_t length = 0;
    for (int16_t column = 0; column < VIDEO_COLUMNS; ++column) {
      // A video page holds two bytes for each cell, the character first and its attribute second,
      // hence the factor 2.
      const uint8_t ch = page[2 * (row * VIDEO_COLUMNS + column)];
      line[column] = static_cast<char>(ch == 0 ? ' ' : ch);
      // Ends up one past the last non-blank column. NUL has already become a blank, so it counts
      // as trailing space too; an empty row has length 0 and prints just its line end.
      if (line[column] != ' ') length = static_cast<int16_t>(column + 1);
    }
    // Sent by count and not through printLine, which would stop at a screen character with the
    // code of LF.
    for (int16_t i = 0; i < length; ++i) printChar(line[i]);
    printNewLine();
  }
}

void printScreenCommand() {
  uint8_t page[VIDEO_PAGE_BYTES];
  std::memcpy(page, videoPage, sizeof page);  // the screen as it was when the key was pressed
  for (;;) {
    if (printerReady()) {
      printScreenText(page);
      printerEndJob();
      return;
    }
    // The question draws over the screen, so a retry has to print the copy taken at the start. It
    // uses PRINT_SCREEN_BUFFER and the next two buffers; Cancel returns with nothing printed.
    if (askPrinterNotReady(PRINT_SCREEN_BUFFER, static_cast<int16_t>(PRINT_SCREEN_BUFFER + 2)) != 1) return;
  }
}
