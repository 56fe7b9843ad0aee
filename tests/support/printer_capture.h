// A printer for the tests: every byte printed is kept, and the printer can be off line.
#pragma once
#include <string>

extern std::string printedBytes;  // every byte printed since installPrinterCapture
extern int printerOffLineChecks;  // status requests still answered "not ready"
extern int printerStatusChecks;   // status requests so far
extern int printerJobsEnded;      // print-outs ended

void installPrinterCapture();           // printerOps := the capture; ready, nothing printed
std::string printedLine(size_t index);  // line `index` (0-based) of printedBytes: text before its LF CR
size_t printedFormFeeds();              // form feeds in printedBytes
