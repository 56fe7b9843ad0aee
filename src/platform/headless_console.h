// The headless console: the console backend of the tests. Keys and modifier events come from a
// script, the page is read back by position, beeps are counted, and the clock is virtual: it
// moves only when the program waits. When the program waits for a key and the script is empty
// for ten virtual minutes, the test is stopped with a message instead of hanging.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/bios_keyboard.h"

void installHeadlessConsole();  // virtual clock at 2026-12-22 10:00:00, empty script, no beeps

void scriptEvents(const std::vector<InputEvent>& events);  // one scripted item: events typed together
void scriptCall(std::function<void()> action);             // run action when the program next waits for a key
void scriptWaitTicks(int ticks);  // let the program wait that many ticks with no input
int scriptItemsLeft();            // items not yet delivered

int headlessBeeps();                      // terminal bells so far
int headlessPresents();                   // pages shown so far
int headlessShellRuns();                  // times the command interpreter was run
void setHeadlessShellResult(int result);  // what the stub command interpreter returns (default 0)
int headlessRunShell();                   // the stub: counts the run and returns the set result

std::string screenText(int column, int row, int length);  // characters of the page, NUL shown as blank
std::string screenRow(int row);                           // all 80 characters of one row
uint8_t screenAttr(int column, int row);                  // attribute of one cell
bool screenContains(const std::string& text);             // text appears on one row of the page
