// Feeds arbitrary bytes to the help reader as a help file: text reading into the 64,000-byte
// buffer, the page split, every page's title and lines, and the long viewer's rows must stay
// inside the buffer and agree with each other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "print_help/help_file.h"
#include "print_help/help_viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (helpText.buffer == nullptr && !reserveHelpBuffer()) return 0;
  // The input arrives in two reads split where its first byte says, as a file read in chunks.
  const size_t split = size > 0 ? data[0] % (size + 1) : 0;
  size_t used = 0;
  bool ended = false;
  int32_t got =
      readHelpTextChunk(data, split, split == size, helpText.buffer, HELP_BUFFER_SIZE, &used, &ended);
  if (!ended) {
    size_t more = 0;
    got += readHelpTextChunk(data + used, size - used, true, helpText.buffer + got, HELP_BUFFER_SIZE - got,
                             &more, &ended);
  }
  if (got < 0 || got > HELP_BUFFER_SIZE) std::abort();
  helpText.buffer[got] = 0;
  helpText.size = got;
  helpText.pageCount = splitHelpPages(helpText.buffer, got, helpText.pages);
  if (helpText.pageCount < 0 || helpText.pageCount > MAX_HELP_PAGES) std::abort();
  for (int16_t p = 0; p <= helpText.pageCount; ++p) {
    if (std::strlen(helpPageTitle(p)) > static_cast<size_t>(HELP_TITLE_LENGTH)) std::abort();
    const int32_t rows = helpPageLines(p);
    const int32_t lines = helpPageTextLines(p);
    if (lines > rows || lines < 0) std::abort();
    for (int32_t k = 0; k < lines && k < 200; ++k) {
      // A line is text of the buffer, or the empty text past the page's end.
      const uint8_t* line = reinterpret_cast<const uint8_t*>(helpPageLine(p, k));
      if (*line != 0 && (line < helpText.buffer || line >= helpText.buffer + got)) std::abort();
    }
    char row[LONG_PAGE_ROW_SIZE];
    for (int32_t r = 0; r < rows && r < 100; ++r) longPageRow(p, r, row);
  }
  return 0;
}
