// The verbs' progress on stderr: a line per radio with its stage and bar redrawn in place on a
// terminal (cut to its width; one line of counts when the radios outnumber its rows), one line per
// step anywhere else.
#include "app/progress_display.h"

#include <cstdio>

#include "app/printable_text.h"
#include "app/radio_session.h"

static constexpr int PORT_COLUMNS = 32;  // the port column on a terminal, a longer port keeps its end
static constexpr int BAR_CELLS = 24;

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
  bool terminal;
  TerminalLines drawn;  // on the terminal, the lines as they were drawn
  int portWidth;        // the width of the port column
};

static ProgressDisplay display = {{}, false, {}, 0};

static std::string lineText(const ProgressLine& line) {
  std::string text = terminalLinesPort(line.port, display.portWidth) + "  ";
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

// A line cut to the terminal's width, so that it never wraps.
static std::string cutToWidth(const std::string& text, int columns) {
  return text.substr(0, terminalLinesFit(text, columns));
}

// The picture again, from its first row, when it changed: a line per radio, or the counts when the
// lines would not fit the terminal's rows.
static void redraw() {
  const ProgressTerminal size = display.drawn.size(display.drawn.fd);
  std::vector<std::string> texts;
  if (static_cast<int>(display.lines.size()) < size.rows) {
    for (const ProgressLine& line : display.lines) texts.push_back(cutToWidth(lineText(line), size.columns));
  } else {
    texts.push_back(cutToWidth(countsText(), size.columns));
  }
  terminalLinesDraw(display.drawn, texts);
}

void progressBegin(const std::vector<std::string>& ports, int fd, bool terminal,
                   ProgressTerminal (*size)(int fd)) {
  display = ProgressDisplay{{}, terminal, terminalLinesOn(fd, size), 0};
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
    terminalLinesWrite(display.drawn, text + "\n");
  }
}

void progressResult(int radio, const char* word) {
  if (radio < 0 || radio >= static_cast<int>(display.lines.size())) return;
  display.lines[static_cast<size_t>(radio)].result = word;
  if (display.terminal) redraw();
}

void progressHide() {
  if (display.terminal) terminalLinesHide(display.drawn);
}

void progressEnd() {
  display.lines.clear();
  display.drawn.drawnRows = 0;
  display.drawn.shown.clear();
}
