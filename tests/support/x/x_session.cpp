/*
 * Runs a private X server for a test and gives it the means to start, drive and watch programs
 * there. startXSession makes the directory, forks Xvfb, learns the display number through a pipe
 * and opens the Xlib connection that the window and pixel functions share. Those functions need
 * that connection open, while startXProgram and runXdotool use the display name. stopXSession
 * undoes it all, and also cleans up after a start that failed half way.
 */
#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "e2e_checks.h"

// A window that went away between finding it and asking about it makes the request fail; the
// caller sees the failure, the test goes on.
static int ignoreXError(Display*, XErrorEvent*) {
  // Returning is enough: Xlib's default handler would end the test process.
  return 0;
}

static Display* connectionOf(XSession* x) {
  return static_cast<Display*>(x->connection);
}

std::string missingTools(std::initializer_list<const char*> tools) {
  std::string missing;
  for (const char* tool : tools) {
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) missing += (missing.empty() ? "" : " ") + std::string(tool);
  }
  return missing;
}

int beginXTest(XSession* x, int width, int height, std::initializer_list<const char*> tools,
               bool needsWindow) {
  if (needsWindow && !ZEP_HAVE_WINDOW)
    return skipXTest("this zep71r was built without SDL2 (libsdl2-dev), so it has no --window");
  const std::string missing = missingTools(tools);
  if (!missing.empty()) {
    std::string packages;
    // The package names are taken to be the tool names in lower case, Xvfb giving xvfb. Every tool
    // asked for is listed, not just the missing ones.
    for (const char* tool : tools) {
      std::string name = tool;
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      packages += (packages.empty() ? "" : " ") + name;
    }
    return skipXTest(missing + " not installed (apt-get install " + packages + ")");
  }
  std::string why;
  return e2eCheck(startXSession(x, width, height, &why), "an X display of its own starts " + why) ? -1 : 1;
}

int skipXTest(const std::string& why) {
  // Being set is what counts; an empty value also turns the skip into a failure.
  if (std::getenv("ZEP_E2E_NO_SKIP") != nullptr) {
    std::printf("FAIL: %s, and ZEP_E2E_NO_SKIP is set\n", why.c_str());
    return 1;
  }
  std::printf("skipped: %s\n", why.c_str());
  return 77;
}

bool startXSession(XSession* x, int width, int height, std::string* why) {
  char dir[] = "/tmp/zep71r-x-XXXXXX";
  if (!mkdtemp(dir)) {
    *why = "no temporary directory";
    return false;
  }
  // Stored before anything else can fail, so that stopXSession can remove the directory.
  x->dir = dir;
  int report[2];
  if (pipe(report) != 0) {
    *why = "no pipe";
    return false;
  }
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  x->server = fork();
  if (x->server == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that dies leaves no server behind
    // The server writes the display number it found free to descriptor 3.
    dup2(report[1], 3);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", screen.c_str(),
           static_cast<char*>(nullptr));
    // _exit, because exit would flush the stdio buffers copied from the parent and print their
    // contents twice.
    _exit(127);
  }
  // With the parent's copy of the write end closed, a server that dies gives end of file at once
  // instead of a 20 second wait.
  close(report[1]);
  std::string number;
  pollfd p{report[0], POLLIN, 0};
  // The number may arrive in pieces, so only the newline ends it. The 20 seconds apply to each
  // wait, not to the whole start.
  while (number.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
    char buf[16];
    ssize_t n = read(report[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(report[0]);
  if (number.find('\n') == std::string::npos) {
    *why = "Xvfb did not start";
    return false;
  }
  x->display = ":" + number.substr(0, number.find('\n'));
  // The handler is process-wide and stays in place after the session ends.
  XSetErrorHandler(ignoreXError);
  x->connection = XOpenDisplay(x->display.c_str());
  if (x->connection == nullptr) {
    *why = "cannot connect to Xvfb on " + x->display;
    return false;
  }
  return true;
}

void stopXServer(XSession* x) {
  // The connection is closed while the server still lives; Xlib treats a lost server as a fatal
  // error and exits the process.
  if (x->connection != nullptr) XCloseDisplay(connectionOf(x));
  x->connection = nullptr;
  // The check matters: kill with pid -1 would signal every process the user may signal.
  if (x->server > 0) {
    kill(x->server, SIGTERM);
    waitpid(x->server, nullptr, 0);
  }
  // Back to the unstarted state, so stopXSession may follow a call to stopXServer.
  x->server = -1;
}

unsigned long xRootWindow(XSession* x) {
  return DefaultRootWindow(connectionOf(x));
}

void stopXSession(XSession* x) {
  stopXServer(x);
  if (!x->dir.empty()) std::filesystem::remove_all(x->dir);
  x->dir.clear();
}

pid_t startXProgram(XSession* x, const std::vector<std::string>& argv) {
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (chdir(x->dir.c_str()) != 0) _exit(126);
    setenv("DISPLAY", x->display.c_str(), 1);
    setenv("HOME", x->dir.c_str(), 1);
    setenv("XDG_DATA_HOME", (x->dir + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (x->dir + "/config").c_str(), 1);
    // Started as from a desktop's menu: no terminal to type into.
    int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, 0);
    std::vector<char*> args;
    // execvp takes non-const pointers but does not change the strings. argv must hold at least the
    // program's name, as args[0] is what gets run.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

bool waitProgramExit(pid_t pid, int seconds, int* status) {
  // WNOHANG gives 0 while the program runs. Success reaps the child, so its pid must not be waited
  // for again; after a time-out it is still running.
  return waitUntil([&] { return waitpid(pid, status, WNOHANG) == pid; }, seconds);
}

std::string shellOutput(const std::string& command) {
  std::string out;
  // pclose, run on return, waits for the command to end.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe.get())) > 0;) out.append(buf, n);
  return out;
}

int runXdotool(XSession* x, const std::string& args) {
  // args passes through a shell, so the caller must quote spaces and special characters.
  std::string command = "DISPLAY=" + x->display + " xdotool " + args + " >/dev/null 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool waitUntil(const std::function<bool()>& done, int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    // One last look, since the condition may have come true during the final sleep.
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool findXWindow(XSession* x, const std::string& name, unsigned long* window) {
  Display* d = connectionOf(x);
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return false;
  bool found = false;
  // Only direct children of the root are examined, which is where a program's window sits when no
  // window manager puts it in a frame. The first match in stacking order, from the bottom, wins.
  for (unsigned i = 0; i < count && !found; ++i) {
    char* title = nullptr;
    if (XFetchName(d, children[i], &title) && title != nullptr) {
      found = std::strncmp(title, name.c_str(), name.size()) == 0;
      if (found) *window = children[i];
      XFree(title);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool xWindowGeometry(XSession* x, unsigned long window, int* left, int* top, int* width, int* height) {
  Display* d = connectionOf(x);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, window, &attributes) || attributes.map_state != IsViewable) return false;
  Window child;
  // The attributes give a position relative to the parent, so the window's own 0,0 is translated
  // to root coordinates instead.
  if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, left, top, &child)) return false;
  *width = attributes.width;
  *height = attributes.height;
  return true;
}

bool readXPixels(XSession* x, int left, int top, int width, int height, std::vector<uint32_t>* rgb) {
  Display* d = connectionOf(x);
  // Read from the root, so the result is what the screen shows, including anything that covers the
  // window. An area reaching outside the screen is an X error and comes back as null.
  XImage* image = XGetImage(d, DefaultRootWindow(d), left, top, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  rgb->resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int px = 0; px < width; ++px)
      (*rgb)[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(px)] =
          static_cast<uint32_t>(XGetPixel(image, px, y) & 0xFFFFFF);
  XDestroyImage(image);
  return true;
}

void askXWindowToClose(XSession* x, unsigned long window) {
  Display* d = connectionOf(x);
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // Format 32 data is passed as longs, even where a long has 64 bits.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &event);
  // Xlib buffers requests; without the flush the message could wait until some later call.
  XFlush(d);
}

bool xKeyboardGrabbedElsewhere(XSession* x) {
  Display* d = connectionOf(x);
  int result = XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  // A grab that succeeds is given back at once, or the programs under test would get no keys. The
  // sync makes sure the server has handled that before the caller goes on.
  if (result == GrabSuccess) XUngrabKeyboard(d, CurrentTime);
  XSync(d, False);
  return result == AlreadyGrabbed;
}

std::string xWindowTitle(XSession* x, unsigned long window) {
  Display* d = connectionOf(x);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The length counts 32-bit units, so at most 4096 bytes of title are read.
  if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return title;
}
