// A program state for scenario tests: the headless console, temporary drives and a current
// directory of their own, and start-up's settings, without the title screen.
#pragma once
#include <string>

#include "platform/headless_console.h"
#include "test_keys.h"

struct TestDrives {
  std::string root;  // a temporary directory removed at the end of the test process
  std::string a;     // host directory of A: (holds ZEP71R\DATA)
  std::string c;     // host directory of C:
};

TestDrives makeTestDrives();  // fresh temporary drives; the current directory moves into root
void startHeadlessProgram();  // headless console, drives, start-up (help buffer included), entry points
void startHeadlessProgramWithScreen();  // the same, then the main screen of a new data set (buffer 0 shown)
std::string readFileBytes(const std::string& path);  // the whole file, "" when missing
