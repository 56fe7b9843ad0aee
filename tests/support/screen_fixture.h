// The headless screen in scenario tests: its text without the padding, the menu mode run over the
// main screen as the main loop runs it, and a path typed into a path box.
#pragma once
#include <string>

std::string trimmed(const std::string& s);  // s without leading and trailing blanks
void runMenuMode();                         // runMenus with buffer 0 saved before and restored after
// Scripts typing text into a path box: it overwrites the old text, Del removes what is left of it
// (28 presses), then Enter.
void typePath(const std::string& text);
