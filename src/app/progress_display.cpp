// The verbs' progress on stderr: a line per radio with its stage and bar redrawn in place on a
// terminal, one line per step anywhere else.
#include "app/progress_display.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/radio_session.h"

static constexpr int PORT_COLUMNS = 32;  // the port column on a terminal, a longer port keeps its end
static constexpr int BAR_CELLS = 24;

// One radio's line.
struct ProgressLine {
  std::string port;
  int16_t stage;
  int16_t done;
  int16_t total;
  std::string result;  // "" while it works
  std::string shown;   // the text last drawn
};

// The display: its lines, where they go, and how.
struct ProgressDisplay {
  std::vector<ProgressLine> lines;
  int fd;
  bool terminal;
  bool drawn;     // the lines stand on the terminal (the cursor is below them)
  int portWidth;  // the width of the port column
};

static ProgressDisplay display = {{}, -1, false, false, 0};

static void writeAll(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(display.fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

static std::string portColumn(const std::string& port) {
  std::string shown = static_cast<int>(port.size()) > display.portWidth
                          ? "..." + port.substr(port.size() - static_cast<size_t>(display.portWidth - 3))
                          : port;
  shown.resize(static_cast<size_t>(display.portWidth), ' ');
  return shown;
}

static std::string lineText(const ProgressLine& line) {
  std::string text = portColumn(line.port) + "  ";
  if (!line.result.empty()) return text + line.result;
  char stage[12];
  std::snprintf(stage, sizeof stage, "%-8s", radioStageName(line.stage));
  text += stage;
  if (line.total <= 0) return text;
  int cells = line.done * BAR_CELLS / line.total;
  int percent = line.done * 100 / line.total;
  char tail[48];
  std::snprintf(tail, sizeof tail, " [%s%s] %3d%%", std::string(static_cast<size_t>(cells), '#').c_str(),
                std::string(static_cast<size_t>(BAR_CELLS - cells), '.').c_str(), percent);
  return text + tail;
}

// Every line again, from the first, when one of them changed.
static void redraw() {
  bool changed = !display.drawn;
  for (ProgressLine& line : display.lines) {
    std::string text = lineText(line);
    if (text != line.shown) changed = true;
    line.shown = text;
  }
  if (!changed) return;
  std::string out;
  if (display.drawn) out += "\x1b[" + std::to_string(display.lines.size()) + "A";
  for (const ProgressLine& line : display.lines) out += "\r\x1b[K" + line.shown + "\n";
  display.drawn = true;
  writeAll(out);
}

void progressBegin(const std::vector<std::string>& ports, int fd, bool terminal) {
  display = ProgressDisplay{{}, fd, terminal, false, 0};
  for (const std::string& port : ports) {
    display.lines.push_back(ProgressLine{port, STAGE_CHECK, 0, 0, "", ""});
    if (static_cast<int>(port.size()) > display.portWidth) display.portWidth = static_cast<int>(port.size());
  }
  if (display.portWidth > PORT_COLUMNS) display.portWidth = PORT_COLUMNS;
  if (display.terminal) redraw();
}

void progressShow(int radio, int16_t stage, int16_t done, int16_t total) {
  if (radio < 0 || radio >= static_cast<int>(display.lines.size())) return;
  ProgressLine& line = display.lines[static_cast<size_t>(radio)];
  line.stage = stage;
  line.done = done;
  line.total = total;
  if (display.terminal) {
    redraw();
  } else if (done == 0) {  // a stage begins
    std::string text = "zep71r: " + line.port + ": " + radioStageName(stage);
    if (total > 0) text += " (" + std::to_string(total / 8) + " blocks)";
    writeAll(text + "\n");
  }
}

void progressResult(int radio, const char* word) {
  if (radio < 0 || radio >= static_cast<int>(display.lines.size())) return;
  display.lines[static_cast<size_t>(radio)].result = word;
  if (display.terminal) redraw();
}

void progressEnd() {
  display.lines.clear();
  display.drawn = false;
}
