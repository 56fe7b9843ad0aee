// The window as a desktop program, the parts that need no window: its title, the screen's text
// for the clipboard, and the scale kept for the next start in the user's configuration
// directory (XDG: $XDG_CONFIG_HOME/zep71r/window.conf, else ~/.config/zep71r/window.conf).
#pragma once
#include <cstdint>
#include <string>

constexpr int WINDOW_SCALE_MAX = 8;  // the largest scale --scale and the settings file take

struct WindowTitleState {
  std::string documentName;  // the data file the program works on; "" none
  std::string closing;       // what a close waits for ("closing after the write"); "" none
  std::string notice;        // a passing notice (the clipboard not available); "" none
  bool keyboardCaptured;     // the window holds the whole keyboard
};

// "ZEP-71R — ZEP71R.DAT", then the close's wait, the notice and the keyboard's capture, each
// after a dash (an em dash; a hyphen where ascii is asked, for window systems that take only
// ASCII text).
std::string windowTitleText(const WindowTitleState& state, bool ascii = false);
// The page's 25 rows as UTF-8 text, code page 437 as the terminal shows it (box drawing
// characters), NUL as a blank, each row without its trailing blanks and ending with a newline.
std::string windowPageText(const uint8_t* page);

// The settings file's path from the two variables (nullptr when unset); "" when neither names an
// absolute directory.
std::string windowSettingsPath(const char* xdgConfigHome, const char* home);
int readWindowScale(const std::string& path);  // the scale the file keeps; 0 when none (or no file)
// Keep scale in the file: its directories made as needed, the file replaced whole. 0, or -1 with
// the host's reason in *why.
int writeWindowScale(const std::string& path, int scale, std::string* why);
