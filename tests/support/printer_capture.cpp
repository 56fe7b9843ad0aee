/*
 * Takes the printer's place by filling printerOps with functions that keep bytes and counts in
 * globals. Install the capture first, then set printerOffLineChecks, since installing resets it.
 */
#include "printer_capture.h"

#include <algorithm>

#include "platform/printer.h"

std::string printedBytes;
int printerOffLineChecks = 0;
int printerStatusChecks = 0;
int printerJobsEnded = 0;

static uint8_t captureStatus() {
  ++printerStatusChecks;
  // Set to 2, two requests answer off line and the third answers ready.
  if (printerOffLineChecks > 0) {
    --printerOffLineChecks;
    return PRINTER_STATUS_OFF_LINE;
  }
  return PRINTER_STATUS_READY;
}

static uint8_t capturePrint(uint8_t ch) {
  printedBytes.push_back(static_cast<char>(ch));
  return PRINTER_STATUS_READY;
}

static void captureEndJob() {
  ++printerJobsEnded;
}

void installPrinterCapture() {
  printerOps = PrinterOps{captureStatus, capturePrint, captureEndJob};
  printedBytes.clear();
  printerOffLineChecks = 0;
  printerStatusChecks = 0;
  printerJobsEnded = 0;
}

std::string printedLine(size_t index) {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    size_t end = printedBytes.find("\n\r", start);
    // The marker tells a missing line from an empty one.
    if (end == std::string::npos) return "<no line " + std::to_string(index) + ">";
    start = end + 2;
  }
  size_t end = printedBytes.find("\n\r", start);
  // Text after the last LF CR is a line as well: "a\n\rb" gives "b" for index 1.
  return printedBytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

size_t printedFormFeeds() {
  return static_cast<size_t>(std::count(printedBytes.begin(), printedBytes.end(), '\f'));
}
