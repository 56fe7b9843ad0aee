// The verbs' progress on stderr: a line per radio with its stage and bar redrawn in place on a
// terminal (cut to its width; one line of counts when the radios outnumber its rows), one line per
// step anywhere else.
#include "app/progress_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/printable_text.h"
#include "app/radio_session.h"

static constexpr int PORT_COLUMNS = 32;  // the port column on a terminal, a longer port keeps its end
static constexpr int BAR_CELLS = 24;
static constexpr int FALLBACK_COLUMNS = 80;  // a terminal that does not tell its size
static constexpr int FALLBACK_ROWS = 24;

// One radio's line.
struct ProgressLine {
  std::string port;  // as it may be printed
  int16_t stage;
  int16_t done;
  int16_t total;
  std::string result;  // "" while it works
};

// The display: its lines, where they go, and how.
struct ProgressDisplay {
  std::vector<ProgressLine> lines;
  int fd;
  bool terminal;
  ProgressTerminal (*size)(int fd);
  int drawnRows;                   // the rows the last picture took on the terminal (the cursor below them)
  std::vector<std::string> shown;  // the texts last drawn
  int portWidth;                   // the width of the port column
};

static ProgressDisplay display = {{}, -1, false, nullptr, 0, {}, 0};

static ProgressTerminal terminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
    return {FALLBACK_COLUMNS, FALLBACK_ROWS};
  return {size.ws_col, size.ws_row};
}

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

// The radios counted by their stage, in the order of the stages, then by their result once they
// ended: "11 radios: 4 write, 6 done, 1 link failure".
static std::string countsText() {
  std::vector<std::pair<std::string, int>> counts;
  const auto add = [&counts](const std::string& word) {
    for (auto& [shown, count] : counts)
      if (shown == word) {
        ++count;
        return;
      }
    counts.emplace_back(word, 1);
  };
  for (int16_t stage = STAGE_CHECK; stage < STAGE_END; ++stage)
    for (const ProgressLine& line : display.lines)
      if (line.result.empty() && line.stage == stage) add(radioStageName(stage));
  for (const ProgressLine& line : display.lines)
    if (!line.result.empty()) add(line.result);
  std::string text = std::to_string(display.lines.size()) + " radios:";
  for (size_t i = 0; i < counts.size(); ++i)
    text += (i == 0 ? " " : ", ") + std::to_string(counts[i].second) + " " + counts[i].first;
  return text;
}

// A line cut to the terminal's width, so that it never wraps (which would throw the count of rows
// to move up off); the last column stays free, where some terminals wrap at once.
static std::string cutToWidth(const std::string& text, int columns) {
  const size_t width = columns > 1 ? static_cast<size_t>(columns - 1) : 1;
  if (text.size() <= width) return text;
  size_t end = width;  // never inside a character of several bytes
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// The picture again, from its first row, when it changed: a line per radio, or the counts when the
// lines would not fit the terminal's rows.
static void redraw() {
  const ProgressTerminal size = display.size(display.fd);
  std::vector<std::string> texts;
  if (static_cast<int>(display.lines.size()) < size.rows) {
    for (const ProgressLine& line : display.lines) texts.push_back(cutToWidth(lineText(line), size.columns));
  } else {
    texts.push_back(cutToWidth(countsText(), size.columns));
  }
  if (display.drawnRows > 0 && texts == display.shown) return;
  std::string out;
  if (display.drawnRows > 0) out += "\x1b[" + std::to_string(display.drawnRows) + "A\r\x1b[J";
  for (const std::string& text : texts) out += "\r\x1b[K" + text + "\n";
  display.drawnRows = static_cast<int>(texts.size());
  display.shown = texts;
  writeAll(out);
}

void progressBegin(const std::vector<std::string>& ports, int fd, bool terminal,
                   ProgressTerminal (*size)(int fd)) {
  display = ProgressDisplay{{}, fd, terminal, size != nullptr ? size : terminalSize, 0, {}, 0};
  for (const std::string& port : ports) {
    const std::string shown = printableText(port);
    display.lines.push_back(ProgressLine{shown, STAGE_CHECK, 0, 0, ""});
    if (static_cast<int>(shown.size()) > display.portWidth)
      display.portWidth = static_cast<int>(shown.size());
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

void progressHide() {
  if (!display.terminal || display.drawnRows == 0) return;
  writeAll("\x1b[" + std::to_string(display.drawnRows) + "A\r\x1b[J");
  display.drawnRows = 0;
  display.shown.clear();
}

void progressEnd() {
  display.lines.clear();
  display.drawnRows = 0;
  display.shown.clear();
}
