// The help file as a format: read as text into the help buffer and split into numbered pages, with
// its revision line.
#include "print_help/help_file.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/program_state.h"
#include "platform/dos_files.h"

HelpText helpText = {nullptr, 0, {}, 0, 0};

// An existing buffer is kept and only emptied, so a second call does not leak it; the extra byte
// is for the closing NUL.
bool reserveHelpBuffer() {
  if (helpText.buffer == nullptr) helpText.buffer = new (std::nothrow) uint8_t[HELP_BUFFER_SIZE + 1];
  if (helpText.buffer != nullptr) helpText.buffer[0] = 0;
  helpText.size = 0;
  helpText.pageCount = 0;
  helpText.loaded = 0;
  return helpText.buffer != nullptr;
}

void releaseHelpBuffer() {
  delete[] helpText.buffer;
  helpText.buffer = nullptr;
  helpText.size = 0;
  helpText.pageCount = 0;
  helpText.loaded = 0;
}

int32_t readHelpTextChunk(const uint8_t* raw, size_t rawSize, bool rawIsLast, uint8_t* out, int32_t limit,
                          size_t* rawUsed, bool* ended) {
  int32_t written = 0;
  size_t i = 0;
  *ended = false;
  while (i < rawSize) {
    if (written >= limit) {
      *ended = true;
      break;
    }
    uint8_t c = raw[i];
    if (c == HELP_END_OF_DATA) {
      *ended = true;
      break;
    }
    // A CR with no LF after it is stored as an ordinary byte. If raw is "ab\r" and more may
    // follow, two bytes are taken and the CR is left for the next call.
    if (c == '\r') {
      if (i + 1 == rawSize && !rawIsLast) break;  // its LF may be in the next chunk
      if (i + 1 < rawSize && raw[i + 1] == '\n') {
        out[written++] = '\n';
        i += 2;
        continue;
      }
    }
    out[written++] = c;
    ++i;
  }
  if (written >= limit) *ended = true;
  *rawUsed = i;
  return written;
}

// The end of the title line that starts at `from`: its LF, a NUL, or the end of the data.
static int32_t titleEnd(const uint8_t* text, int32_t size, int32_t from) {
  int32_t i = from;
  while (i < size && text[i] != '\n' && text[i] != '\0') ++i;
  return i;
}

// A separator is counted just before the text line that follows it: the 21st line takes the count
// from 20 to 21 for the separator and to 22 for itself, while 20 lines stay at 20.
static int32_t countLines(const uint8_t* text, int32_t from, int32_t to, bool separators) {
  int32_t count = 0;
  for (int32_t i = from; i < to; ++i) {
    if (text[i] != '\n') continue;
    if (separators && count % LONG_PAGE_SCREEN == LONG_PAGE_SCREEN - 1) ++count;
    ++count;
  }
  return count;
}

int16_t splitHelpPages(const uint8_t* text, int32_t size, HelpPage* pages) {
  int16_t count = 0;
  int32_t at = 0;
  while (at < size && text[at] != '\0') ++at;  // bytes before the first NUL belong to no page
  while (at < size && count < MAX_HELP_PAGES) {
    HelpPage& page = pages[count];
    // title is one byte longer than the most that is copied, so clearing it first guarantees its
    // closing NUL.
    std::memset(page.title, 0, sizeof page.title);
    const int32_t titleStart = at + 1;
    const int32_t end = titleEnd(text, size, titleStart);
    const int32_t titleLength = end - titleStart;
    std::memcpy(page.title, text + titleStart,
                static_cast<size_t>(titleLength < HELP_TITLE_LENGTH ? titleLength : HELP_TITLE_LENGTH));
    int32_t start = end;
    if (end < size && text[end] == '\n') {
      start = end + 1;
      if (start < size && text[start] != '\0') ++start;  // the byte after the title's LF
    }
    int32_t stop = start;
    while (stop < size && text[stop] != '\0') ++stop;
    page.textStart = start;
    page.textEnd = stop;
    page.lineCount = countLines(text, start, stop, count < LONG_PAGE_COUNT);
    ++count;
    // stop is at the next page's NUL or at size, and at least one byte past the old position, so
    // every round moves on; two NULs in a row give an empty page.
    at = stop;
  }
  return count;
}

int16_t readHelpFile(const char* dosPath) {
  if (helpText.buffer == nullptr) return HELP_FILE_UNRESERVED;
  criticalError = 0;
  FILE* file = dosOpenRead(dosPath);
  if (criticalError != 0) {
    if (file != nullptr) std::fclose(file);
    return HELP_FILE_DISK_ERROR;
  }
  if (file == nullptr) return HELP_FILE_NOT_FOUND;

  // Read into a second buffer, so that a failed read leaves the text in memory as it was.
  uint8_t* text = new (std::nothrow) uint8_t[HELP_BUFFER_SIZE + 1];
  if (text == nullptr) {
    std::fclose(file);
    return HELP_FILE_UNRESERVED;
  }
  int32_t size = 0;
  uint8_t raw[4096];
  size_t kept = 0;  // raw bytes carried over to the next chunk (a CR whose LF may follow)
  bool ended = false;
  while (!ended) {
    size_t got = std::fread(raw + kept, 1, sizeof raw - kept, file);
    size_t rawSize = kept + got;
    if (rawSize == 0) break;
    // A read of nothing marks the last pass, in which a CR carried over is stored by itself.
    const bool last = got == 0;
    size_t used;
    size += readHelpTextChunk(raw, rawSize, last, text + size, HELP_BUFFER_SIZE - size, &used, &ended);
    kept = rawSize - used;
    std::memmove(raw, raw + used, kept);
    if (last) break;
  }
  std::fclose(file);
  if (size == 0) {
    delete[] text;
    return HELP_FILE_EMPTY;
  }
  text[size] = 0;
  std::memcpy(helpText.buffer, text, static_cast<size_t>(size) + 1);
  delete[] text;
  helpText.size = size;
  helpText.pageCount = splitHelpPages(helpText.buffer, size, helpText.pages);
  return HELP_FILE_READ;
}

static const HelpPage* pageOf(int16_t page) {
  if (helpText.buffer == nullptr || page < 0 || page >= helpText.pageCount) return nullptr;
  return &helpText.pages[page];
}

const char* helpPageTitle(int16_t page) {
  const HelpPage* p = pageOf(page);
  return p ? p->title : "";
}

int32_t helpPageLines(int16_t page) {
  const HelpPage* p = pageOf(page);
  return p ? p->lineCount : 0;
}

int32_t helpPageTextLines(int16_t page) {
  const int32_t count = helpPageLines(page);
  // For example, 43 rows hold 43 / 21 = 2 separators, which leaves 41 text lines.
  return page >= 0 && page < LONG_PAGE_COUNT ? count - count / LONG_PAGE_SCREEN : count;
}

// Scans from the page start, so the cost grows with the line number. The result points into the
// help buffer: the line ends at an LF, not a NUL, and the pointer must not be used after the
// buffer is released.
const char* helpPageLine(int16_t page, int32_t line) {
  const HelpPage* p = pageOf(page);
  if (p == nullptr || line < 0) return "";
  int32_t at = p->textStart;
  for (int32_t k = 0; k < line; ++k) {
    while (at < p->textEnd && helpText.buffer[at] != '\n') ++at;
    if (at >= p->textEnd) return "";
    ++at;
  }
  // A line runs to its LF; the text after a page's last LF is not a line.
  int32_t end = at;
  while (end < p->textEnd && helpText.buffer[end] != '\n') ++end;
  if (end >= p->textEnd) return "";
  return reinterpret_cast<const char*>(helpText.buffer + at);
}

int32_t helpFileRevision(const uint8_t* bytes, size_t size) {
  static const char PREFIX[] = "ZEP71R.HLP revision ";
  const size_t prefixLength = sizeof PREFIX - 1;
  if (size < prefixLength || std::memcmp(bytes, PREFIX, prefixLength) != 0) return -1;
  int32_t revision = 0;
  size_t i = prefixLength;
  if (i >= size || bytes[i] < '0' || bytes[i] > '9') return -1;
  for (; i < size && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
    // Tested before the multiplication: the largest value that can result is 100000000 * 10 + 9,
    // which fits an int32_t.
    if (revision > 100000000) return -1;
    revision = revision * 10 + (bytes[i] - '0');
  }
  // The digits must end the line or the data: "12" followed by a CR gives 12, "12b" gives -1.
  if (i < size && bytes[i] != '\n' && bytes[i] != '\r') return -1;
  return revision;
}
