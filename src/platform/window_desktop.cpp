// The window's title, its clipboard text and its kept scale, without a window.
#include "platform/window_desktop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/video.h"
#include "platform/window_host.h"

static const char* const SCALE_KEY = "scale=";

// An empty part drops its dash too: with only a notice set, the title is the program's name, one
// dash and the notice.
std::string windowTitleText(const WindowTitleState& state, bool ascii) {
  const std::string dash = ascii ? " - " : " \xE2\x80\x94 ";  // an em dash between blanks
  std::string title = "ZEP-71R";
  if (!state.documentName.empty()) title += dash + state.documentName;
  if (!state.closing.empty()) title += dash + state.closing;
  if (!state.notice.empty()) title += dash + state.notice;
  if (state.keyboardCaptured) title += dash + "keyboard captured (Ctrl+Alt releases it)";
  return title;
}

// Goes through windowHost, so that table must be set before the first call.
std::string windowPageText(const uint8_t* page) {
  std::string text;
  windowHost->renderPlainRows(page, VIDEO_ROWS, "\n", &text);
  return text;
}

std::string windowSettingsPath(const char* xdgConfigHome, const char* home) {
  // The XDG rule: a relative or empty XDG_CONFIG_HOME counts as unset.
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
    return std::string(xdgConfigHome) + "/zep71r/window.conf";
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/zep71r/window.conf";
  return "";
}

// 0 stands for a missing file, a missing line and a bad value alike. The last scale= line decides,
// so a bad one after a good one gives 0.
int readWindowScale(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return 0;
  int scale = 0;
  char line[128];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, SCALE_KEY, std::strlen(SCALE_KEY)) != 0) continue;
    char* end = nullptr;
    long value = std::strtol(line + std::strlen(SCALE_KEY), &end, 10);
    // The number must fill the rest of the line: "scale=3" gives 3, while "scale=" and "scale=3x"
    // give 0.
    const bool whole = end != line + std::strlen(SCALE_KEY) && (*end == '\n' || *end == '\0');
    scale = whole && value >= 1 && value <= WINDOW_SCALE_MAX ? static_cast<int>(value) : 0;
  }
  std::fclose(f);
  return scale;
}

// Make each missing directory of path's directory, private to the user as XDG asks.
static int makeParentDirectories(const std::string& path, std::string* why) {
  // The search starts after the leading slash, so the root is not tried. For
  // /home/u/.config/zep71r/window.conf it tries /home, /home/u and so on to zep71r, never the file
  // name itself.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string dir = path.substr(0, slash);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      *why = dir + ": " + std::strerror(errno);
      return -1;
    }
  }
  return 0;
}

int writeWindowScale(const std::string& path, int scale, std::string* why) {
  if (makeParentDirectories(path, why) != 0) return -1;
  // The temporary file lies in the target's own directory because rename cannot cross file
  // systems. The process number keeps two running programs from writing the same one.
  const std::string temporary = path + ".tmp-" + std::to_string(getpid());
  const std::string text = std::string(SCALE_KEY) + std::to_string(scale) + "\n";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    *why = temporary + ": " + std::strerror(errno);
    return -1;
  }
  bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // Saved at once, since close may change errno. A close error is taken only when the write
  // succeeded, so the first failure is the one reported.
  int error = errno;
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
    // Taken before unlink, which could overwrite rename's reason.
    if (written) error = errno;
    unlink(temporary.c_str());
    *why = path + ": " + std::strerror(error);
    return -1;
  }
  return 0;
}
