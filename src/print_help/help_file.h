// The help file ZEP71R.HLP as a format: the text read into the 64,000-byte help buffer and split
// into numbered pages. No dialogs here: print_help/help_viewer loads it with its messages.
//
// The file is read as text: each CR LF pair becomes one LF, a Ctrl-Z byte ends the data, and at
// most HELP_BUFFER_SIZE bytes are taken. Bytes before the first NUL belong to no page (the help
// file keeps its revision line there). Each page starts with a NUL; the bytes after it up to the
// next LF are its title (the first 40 characters kept); the byte right after the title's LF is
// skipped; the text runs from there to the next NUL or the end, and every LF ends a text line. At
// most MAX_HELP_PAGES pages are taken. A title cut short by a NUL, or a skipped byte that would be
// the next page's NUL, leaves the page without text and the next page where it is.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t HELP_BUFFER_SIZE = 64000;  // bytes of help text held
constexpr int16_t HELP_TITLE_LENGTH = 40;    // characters of a title kept
constexpr int16_t MAX_HELP_PAGES = 120;      // pages taken from the file
constexpr int16_t LONG_PAGE_COUNT = 2;       // pages 0 and 1 are the long documents
constexpr int16_t LONG_PAGE_SCREEN = 21;     // rows of a long page's screen: 20 text rows and a separator
constexpr uint8_t HELP_END_OF_DATA = 0x1A;   // Ctrl-Z

// One page of the help file.
struct HelpPage {
  char title[HELP_TITLE_LENGTH + 1];  // NUL-padded
  int32_t textStart;                  // offset of the first text byte in the buffer
  int32_t textEnd;                    // offset just past the page text (its NUL, or the end of the data)
  int32_t lineCount;  // text lines; pages 0 and 1 also count one separator row after every 20 text rows
};

// The help text held in memory, and its pages.
struct HelpText {
  uint8_t* buffer;  // HELP_BUFFER_SIZE + 1 bytes (the text, then a NUL), null when not reserved
  int32_t size;     // bytes of text in the buffer
  HelpPage pages[MAX_HELP_PAGES];
  int16_t pageCount;  // pages found
  uint8_t loaded;     // helpTextLoaded: the file was read in this run
};

extern HelpText helpText;

bool reserveHelpBuffer();  // start-up: the 64,000-byte buffer; false when it could not be had
void releaseHelpBuffer();  // shutdown

// Text reading of raw file bytes into out (at most limit bytes): CR LF -> LF, Ctrl-Z ends. A CR
// that ends `raw` while more may follow is left unread. Returns the bytes written; *rawUsed the raw
// bytes taken; *ended true when Ctrl-Z was met or out is full.
int32_t readHelpTextChunk(const uint8_t* raw, size_t rawSize, bool rawIsLast, uint8_t* out, int32_t limit,
                          size_t* rawUsed, bool* ended);
// Splits text[0..size) (text[size] must be a NUL) into pages; returns the page count.
int16_t splitHelpPages(const uint8_t* text, int32_t size, HelpPage* pages);

// Results of readHelpFile.
constexpr int16_t HELP_FILE_READ = 0;
constexpr int16_t HELP_FILE_UNRESERVED = 1;  // the help buffer was never reserved
constexpr int16_t HELP_FILE_DISK_ERROR = 2;  // criticalError holds the code
constexpr int16_t HELP_FILE_NOT_FOUND = 3;   // the file cannot be opened
constexpr int16_t HELP_FILE_EMPTY = 4;       // nothing read

// Reads the help file at a DOS path into helpText and splits it (on success only: a failed read
// leaves the pages of an earlier read as they were).
int16_t readHelpFile(const char* dosPath);

// The pages as the viewer and the print-out show them; a page the file does not hold has an
// empty title and no lines.
const char* helpPageTitle(int16_t page);
int32_t helpPageLines(int16_t page);                   // lineCount
int32_t helpPageTextLines(int16_t page);               // text lines without the separator rows
const char* helpPageLine(int16_t page, int32_t line);  // text line `line` (0-based), "" past the end

// The revision line "ZEP71R.HLP revision N" the help file holds before its first page: N, or -1
// when the bytes before the first NUL hold no such line.
int32_t helpFileRevision(const uint8_t* bytes, size_t size);
