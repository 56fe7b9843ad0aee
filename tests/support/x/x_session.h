// An X display of its own for the end-to-end tests and benchmarks: Xvfb started on a free display
// number, programs started on it in a private directory, keys sent with xdotool, the screen read
// back as pixels, a window asked to close as a window manager asks.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

struct XSession {
  pid_t server = -1;
  std::string display;         // ":N"
  void* connection = nullptr;  // the Xlib connection the screen is read through
  std::string dir;             // home, data and working directory of the programs started
};

std::string missingTools(std::initializer_list<const char*> tools);  // those not on PATH, space-separated
// A test that cannot run here says why and skips (exit status 77), or fails where
// ZEP_E2E_NO_SKIP is set (CI, which installs everything): the status to return.
int skipXTest(const std::string& why);
// Start Xvfb with a screen of width x height; false (why says why) when it does not come up.
bool startXSession(XSession* x, int width, int height, std::string* why);
// The opening of an end-to-end test on X: a test of --window skips (skipXTest) where the program
// was built without it, one whose tools are not all on PATH skips naming the packages to install;
// then a display of its own of width x height (one that does not start fails the test). -1 when
// the test goes on, else the status it ends with.
int beginXTest(XSession* x, int width, int height, std::initializer_list<const char*> tools,
               bool needsWindow);
void stopXSession(XSession* x);  // stop the server and remove the directory
void stopXServer(XSession* x);   // stop the server alone (the programs on it lose their display)
unsigned long xRootWindow(XSession* x);
// Start argv in the session's directory with DISPLAY, HOME, XDG_DATA_HOME and XDG_CONFIG_HOME
// (DIR/config) set and standard input from /dev/null, as a desktop starts a program; -1 on failure.
pid_t startXProgram(XSession* x, const std::vector<std::string>& argv);
bool waitProgramExit(pid_t pid, int seconds, int* status);  // false when it still runs after that
int runXdotool(XSession* x, const std::string& args);       // xdotool's exit status
std::string shellOutput(const std::string& command);  // what a shell command prints; "" when it cannot run
bool waitUntil(const std::function<bool()>& done, int seconds);  // polls every 50 ms
// A top-level window whose name begins with `name`.
bool findXWindow(XSession* x, const std::string& name, unsigned long* window);
std::string xWindowTitle(XSession* x, unsigned long window);  // its UTF-8 name (_NET_WM_NAME); "" none
bool xWindowGeometry(XSession* x, unsigned long window, int* left, int* top, int* width, int* height);
// The pixels of a part of the screen, row by row, as 0xRRGGBB.
bool readXPixels(XSession* x, int left, int top, int width, int height, std::vector<uint32_t>* rgb);
void askXWindowToClose(XSession* x, unsigned long window);  // WM_DELETE_WINDOW
bool xKeyboardGrabbedElsewhere(XSession* x);  // another client holds the keyboard (our grab is refused)
