// The headless screen in scenario tests: its text without the padding, and the menu mode run over
// the main screen as the main loop runs it.
#pragma once
#include <string>

std::string trimmed(const std::string& s);  // s without leading and trailing blanks
void runMenuMode();                         // runMenus with buffer 0 saved before and restored after
