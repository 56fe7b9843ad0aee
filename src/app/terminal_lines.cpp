// Lines at the bottom of a terminal, redrawn in place: its size, writing, cutting and drawing.
#include "app/terminal_lines.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

static constexpr int FALLBACK_COLUMNS = 80;  // a terminal that does not tell its size
static constexpr int FALLBACK_ROWS = 24;

ProgressTerminal terminalLinesSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
    return {FALLBACK_COLUMNS, FALLBACK_ROWS};
  return {size.ws_col, size.ws_row};
}

TerminalLines terminalLinesOn(int fd, ProgressTerminal (*size)(int fd)) {
  TerminalLines lines;
  lines.fd = fd;
  lines.size = size != nullptr ? size : terminalLinesSize;
  return lines;
}

void terminalLinesWrite(const TerminalLines& lines, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(lines.fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

size_t terminalLinesFit(const std::string& text, int columns) {
  const size_t width = columns > 1 ? static_cast<size_t>(columns - 1) : 1;
  if (text.size() <= width) return text.size();
  size_t end = width;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

std::string terminalLinesPort(const std::string& port, int width) {
  std::string shown = static_cast<int>(port.size()) > width && width > 3
                          ? "..." + port.substr(port.size() - static_cast<size_t>(width - 3))
                          : port;
  if (static_cast<int>(shown.size()) < width) shown.resize(static_cast<size_t>(width), ' ');
  return shown;
}

// Up over the rows drawn, to the start of the first, and everything below it erased.
static std::string upOverDrawn(const TerminalLines& lines) {
  return "\x1b[" + std::to_string(lines.drawnRows) + "A\r\x1b[J";
}

void terminalLinesDraw(TerminalLines& lines, const std::vector<std::string>& texts) {
  if (lines.drawnRows > 0 && texts == lines.shown) return;
  std::string out;
  if (lines.drawnRows > 0) out += upOverDrawn(lines);
  for (const std::string& text : texts) out += "\r\x1b[K" + text + "\n";
  lines.drawnRows = static_cast<int>(texts.size());
  lines.shown = texts;
  terminalLinesWrite(lines, out);
}

void terminalLinesHide(TerminalLines& lines) {
  if (lines.drawnRows == 0) return;
  terminalLinesWrite(lines, upOverDrawn(lines));
  lines.drawnRows = 0;
  lines.shown.clear();
}
