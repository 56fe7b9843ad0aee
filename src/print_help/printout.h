// The print-outs on LPT1: the edit data (the configuration in editImage), the tuning data (the
// tuning block the test mode works on) and a help page, as plain text sent byte by byte through
// the BIOS printer service. A line is its indent as spaces, its text, then LF and CR; a page ends
// with a form feed. printDocument runs the dialogs around a print-out.
#pragma once
#include <cstdint>

#include "platform/pc_clock.h"
#include "screen/hot_keys.h"

constexpr int16_t HELP_PRINT_PAGE_LINES = 55;  // lines of a printed help page: 5 of header, 50 of text

// The print command: asks first, tests the printer (with "Printer not ready." and a retry, the
// target and the host's reason under it), shows "Please wait for printing", prints and says
// "Print out complete.". Uses buffers n to n + 3.
void printDocument(int16_t buffer, PrintKind kind, int16_t page);
bool printerReady();  // the status byte has "not busy" and "selected"

const char* printLine(
    int16_t newLine, int16_t indent,
    const char* text);  // indent, text to NUL/LF, LF CR when newLine; returns after the terminator
void printNewLine();    // LF, CR
void printFormFeed();   // FF

void printPageHeader(int16_t page, const char* title);  // 3 lines, and the file name outside the help viewer
void printDateLine();                                   // the DOS date and time, hours with AM/PM
void formatPrintDate(const DosDateTime& when, char* out);  // "Dec. 22 2026\t 10:05 AM"; out >= 40 bytes
void printSectionTitle(const char* title);
void printEditData();
void printTuningData();
void printHelpPage(int16_t page);  // in printed pages of 55 lines
// The Print Screen key: the screen's text as a PC prints it, the 25 rows each with its line end
// (trailing blanks left out, NUL printed as a blank), no form feed. The printer is tested first,
// with "Printer not ready." and a retry as the print command has it; nothing else is shown.
void printScreenCommand();
void printScreenText(const uint8_t* page);  // the rows of a video page, printed
