// zep71r-helpfile: builds the help file ZEP71R.HLP from its readable source, help/ZEP71R.txt.
//
//   zep71r-helpfile SOURCE OUTPUT        build OUTPUT, or refuse with a message per fault
//   zep71r-helpfile --preview N SOURCE   show page N as the help viewer cuts it (UTF-8)
//
// The source is UTF-8 text. Before the first page: comment lines beginning with '#', blank lines and
// one "@revision N". Then the pages in order, each introduced by "@page N Title"; every line up to
// the next "@page" is a text line of the page (trailing blanks and trailing empty lines dropped).
//
// The help file: the line "ZEP71R.HLP revision N" and LF (the reader ignores everything before the
// first NUL), then per page a NUL, the title, LF, LF (the byte after the title that the reader
// skips), and the text lines in code page 437, each ending with LF.
//
// The file is refused (nothing written, an old OUTPUT removed) when it would exceed the reader's
// 64,000 bytes, when a title is longer than 40 characters or differs from the page table, when a
// line is wider than the viewer shows it (69 columns on a topic page, 76 on pages 0 and 1), when
// the pages are not exactly 0 to 51 in order or one has no text, and when a character has no code
// page 437 form or would reach the reader as a control byte (TAB, CR, Ctrl-Z, the arrows ...).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "print_help/help_pages.h"

static const int HELP_FILE_LIMIT = 64000;  // the reader's buffer
static const int HELP_TITLE_LIMIT = 40;    // characters of a title the reader keeps
static const int TOPIC_WIDTH = 69;         // columns of the topic window
static const int LONG_PAGE_WIDTH = 76;     // columns of the full-screen viewer (pages 0 and 1)
static const int LONG_PAGE_COUNT = 2;      // pages 0 and 1 are the long documents
static const int LONG_PAGE_SCREEN = 20;    // text rows between two separator rows of a long page
static const int MAX_ERRORS = 30;          // faults listed before the builder gives up counting

// One text line of a page: its code page 437 bytes, its UTF-8 source and where it stands.
struct HelpLine {
  std::string bytes;
  std::string text;
  int sourceLine;
};

struct HelpPage {
  int number;
  std::string title;  // code page 437
  int sourceLine;     // of its "@page" line
  std::vector<HelpLine> lines;
};

struct HelpSource {
  std::string path;
  int revision = 0;  // 0 = not given
  std::vector<HelpPage> pages;
  std::vector<std::string> errors;
};

static void addError(HelpSource* source, int line, const std::string& message) {
  if (static_cast<int>(source->errors.size()) == MAX_ERRORS) {
    source->errors.push_back(source->path + ": further faults not listed");
  }
  if (static_cast<int>(source->errors.size()) > MAX_ERRORS) return;
  std::string where = source->path;
  if (line > 0) where += ":" + std::to_string(line);
  source->errors.push_back(where + ": " + message);
}

static std::string hexCodePoint(uint32_t codePoint) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

// The code page 437 form of a UTF-8 text, or false with the reason for the first character that
// has none. Bytes below 0x20 and 0x7F are refused: the reader and the printers take them as
// controls (LF ends a line, Ctrl-Z the data, TAB jumps), whichever character they stand for.
static bool toCp437(const std::string& utf8, std::string* out, std::string* reason) {
  out->clear();
  size_t i = 0;
  int column = 1;
  while (i < utf8.size()) {
    uint8_t lead = static_cast<uint8_t>(utf8[i]);
    uint32_t codePoint = lead;
    size_t length = 1;
    if (lead >= 0xF0 && lead < 0xF8) {
      length = 4, codePoint = lead & 0x07;
    } else if (lead >= 0xE0) {
      length = 3, codePoint = lead & 0x0F;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2, codePoint = lead & 0x1F;
    } else if (lead >= 0x80) {
      length = 0;
    }
    if (length == 0 || i + length > utf8.size()) {
      *reason = "column " + std::to_string(column) + ": not UTF-8 text";
      return false;
    }
    for (size_t k = 1; k < length; ++k) {
      uint8_t next = static_cast<uint8_t>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) {
        *reason = "column " + std::to_string(column) + ": not UTF-8 text";
        return false;
      }
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    std::string shown = utf8.substr(i, length);
    if (codePoint == '\t') {
      *reason = "column " + std::to_string(column) + ": a TAB; use spaces, so that columns stay plain";
      return false;
    }
    if (codePoint == '\r') {
      *reason = "column " + std::to_string(column) + ": a CR; save the source with LF line ends";
      return false;
    }
    int byte = unicodeToCp437(codePoint);
    if (byte < 0) {
      *reason = "column " + std::to_string(column) + ": '" + shown + "' (" + hexCodePoint(codePoint) +
                ") is not in code page 437";
      return false;
    }
    if (byte < 0x20 || byte == 0x7F) {
      *reason = "column " + std::to_string(column) + ": " +
                (codePoint < 0x20 ? std::string("a control character") : "'" + shown + "'") + " (" +
                hexCodePoint(codePoint) + ") would be the control byte " + std::to_string(byte) +
                " in the help file";
      return false;
    }
    out->push_back(static_cast<char>(byte));
    i += length;
    column += 1;
  }
  return true;
}

static std::string withoutTrailingBlanks(const std::string& line) {
  size_t end = line.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

// A decimal number filling the whole text, or -1.
static long wholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return -1;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

static void parsePageLine(HelpSource* source, const std::string& rest, int lineNumber) {
  size_t space = rest.find(' ');
  long number = wholeNumber(rest.substr(0, space));
  std::string title = space == std::string::npos ? std::string() : rest.substr(space + 1);
  if (number < 0 || title.empty()) {
    addError(source, lineNumber, "a page begins with \"@page N Title\"");
    return;
  }
  HelpPage page;
  page.number = static_cast<int>(number);
  page.sourceLine = lineNumber;
  std::string reason;
  if (!toCp437(title, &page.title, &reason)) addError(source, lineNumber, "title, " + reason);
  source->pages.push_back(page);
}

// Splits the source into the revision and the pages; character faults are recorded on the way.
static void parseHelpSource(const std::string& text, HelpSource* source) {
  std::istringstream in(text);
  std::string raw;
  int lineNumber = 0;
  while (std::getline(in, raw)) {
    ++lineNumber;
    std::string line = withoutTrailingBlanks(raw);
    if (line.rfind("@page ", 0) == 0 || line == "@page") {
      parsePageLine(source, line.size() > 6 ? line.substr(6) : std::string(), lineNumber);
      continue;
    }
    if (source->pages.empty()) {
      if (line.empty() || line[0] == '#') continue;
      if (line.rfind("@revision ", 0) == 0) {
        long revision = wholeNumber(line.substr(10));
        if (source->revision != 0) {
          addError(source, lineNumber, "a second @revision");
        } else if (revision < 1) {
          addError(source, lineNumber, "the revision is a whole number from 1");
        } else {
          source->revision = static_cast<int>(revision);
        }
        continue;
      }
      addError(source, lineNumber, "before the first page only comments (#) and @revision N");
      continue;
    }
    if (!line.empty() && line[0] == '@') {
      addError(source, lineNumber, "unknown directive \"" + line + "\" (only @page inside the pages)");
      continue;
    }
    HelpLine helpLine;
    helpLine.text = line;
    helpLine.sourceLine = lineNumber;
    std::string reason;
    if (!toCp437(line, &helpLine.bytes, &reason)) {
      addError(source, lineNumber, "page " + std::to_string(source->pages.back().number) + ", " + reason);
    }
    source->pages.back().lines.push_back(helpLine);
  }
  for (HelpPage& page : source->pages) {
    while (!page.lines.empty() && page.lines.back().text.empty()) page.lines.pop_back();
  }
  if (source->revision == 0) addError(source, 0, "no \"@revision N\" before the first page");
}

// The rules of the page table and of the viewer.
static void checkHelpPages(HelpSource* source) {
  int expected = 0;
  for (const HelpPage& page : source->pages) {
    const std::string pageName = "page " + std::to_string(page.number);
    if (page.number != expected) {
      addError(source, page.sourceLine,
               pageName + " where page " + std::to_string(expected) + " must come (pages 0 to " +
                   std::to_string(HELP_PAGE_COUNT - 1) + " in order)");
    }
    expected = page.number + 1;
    if (static_cast<int>(page.title.size()) > HELP_TITLE_LIMIT) {
      addError(source, page.sourceLine,
               pageName + ": the title has " + std::to_string(page.title.size()) + " characters; at most " +
                   std::to_string(HELP_TITLE_LIMIT));
    } else if (page.number < HELP_PAGE_COUNT && page.title != helpPageTitles[page.number]) {
      addError(source, page.sourceLine,
               pageName + ": the title \"" + page.title + "\" is not the page table's \"" +
                   helpPageTitles[page.number] + "\"");
    }
    if (page.number >= HELP_PAGE_COUNT) {
      addError(source, page.sourceLine,
               pageName + ": the page table ends at page " + std::to_string(HELP_PAGE_COUNT - 1));
    }
    if (page.lines.empty()) addError(source, page.sourceLine, pageName + " has no text");
    const int width = page.number < LONG_PAGE_COUNT ? LONG_PAGE_WIDTH : TOPIC_WIDTH;
    for (size_t i = 0; i < page.lines.size(); ++i) {
      const HelpLine& line = page.lines[i];
      if (static_cast<int>(line.bytes.size()) > width) {
        addError(source, line.sourceLine,
                 pageName + ", line " + std::to_string(i + 1) + ": " + std::to_string(line.bytes.size()) +
                     " columns; " +
                     (page.number < LONG_PAGE_COUNT ? "pages 0 and 1 show" : "a topic page shows") +
                     " at most " + std::to_string(width));
      }
    }
  }
  if (!source->pages.empty() && source->pages.back().number < HELP_PAGE_COUNT - 1) {
    addError(source, 0,
             "the pages end at page " + std::to_string(source->pages.back().number) +
                 "; the page table has 0 to " + std::to_string(HELP_PAGE_COUNT - 1));
  }
  if (source->pages.empty()) addError(source, 0, "no pages (\"@page 0 General Help\" and on)");
}

static std::string helpFileBytes(const HelpSource& source) {
  std::string out = "ZEP71R.HLP revision " + std::to_string(source.revision) + "\n";
  for (const HelpPage& page : source.pages) {
    out += '\0';
    out += page.title + "\n\n";
    for (const HelpLine& line : page.lines) out += line.bytes + "\n";
  }
  return out;
}

static bool readWholeFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  *text = content.str();
  return true;
}

// Written beside the target and renamed over it, so a half-written file never looks up to date.
static bool writeWholeFile(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  written = std::fclose(file) == 0 && written;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

static std::string withThousands(size_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

static int buildCommand(const std::string& sourcePath, const std::string& outputPath) {
  std::remove(outputPath.c_str());
  HelpSource source;
  source.path = sourcePath;
  std::string text;
  if (!readWholeFile(sourcePath, &text)) {
    std::fprintf(stderr, "zep71r-helpfile: cannot read %s\n", sourcePath.c_str());
    return 1;
  }
  parseHelpSource(text, &source);
  checkHelpPages(&source);
  std::string bytes;
  if (source.errors.empty()) {
    bytes = helpFileBytes(source);
    if (static_cast<int>(bytes.size()) > HELP_FILE_LIMIT) {
      addError(&source, 0,
               "the help file would be " + withThousands(bytes.size()) + " bytes; the reader takes at most " +
                   withThousands(HELP_FILE_LIMIT));
    }
  }
  if (!source.errors.empty()) {
    for (const std::string& error : source.errors) std::fprintf(stderr, "%s\n", error.c_str());
    std::fprintf(stderr, "zep71r-helpfile: %s not built\n", outputPath.c_str());
    return 1;
  }
  if (!writeWholeFile(outputPath, bytes)) {
    std::fprintf(stderr, "zep71r-helpfile: cannot write %s\n", outputPath.c_str());
    return 1;
  }
  size_t lines = 0;
  for (const HelpPage& page : source.pages) lines += page.lines.size();
  std::printf("ZEP71R.HLP revision %d: %zu pages, %zu text lines, %s of %s bytes\n", source.revision,
              source.pages.size(), lines, withThousands(bytes.size()).c_str(),
              withThousands(HELP_FILE_LIMIT).c_str());
  return 0;
}

// A page as the viewer shows it: long pages cut into screens of 20 rows with the separator row.
static int previewCommand(const std::string& pageText, const std::string& sourcePath) {
  HelpSource source;
  source.path = sourcePath;
  std::string text;
  long number = wholeNumber(pageText);
  if (!readWholeFile(sourcePath, &text)) {
    std::fprintf(stderr, "zep71r-helpfile: cannot read %s\n", sourcePath.c_str());
    return 1;
  }
  parseHelpSource(text, &source);
  for (const HelpPage& page : source.pages) {
    if (page.number != number) continue;
    std::printf("< %s >\n", page.title.c_str());
    for (size_t i = 0; i < page.lines.size(); ++i) {
      if (page.number < LONG_PAGE_COUNT && i > 0 && i % LONG_PAGE_SCREEN == 0) {
        std::printf("----------------------------------< %zu >----------------------------------\n",
                    i / LONG_PAGE_SCREEN);
      }
      std::printf("%s\n", page.lines[i].text.c_str());
    }
    return 0;
  }
  std::fprintf(stderr, "zep71r-helpfile: %s has no page %s\n", sourcePath.c_str(), pageText.c_str());
  return 1;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--preview") return previewCommand(argv[2], argv[3]);
  if (argc == 3 && argv[1][0] != '-') return buildCommand(argv[1], argv[2]);
  std::fprintf(stderr,
               "Usage: zep71r-helpfile SOURCE OUTPUT         build the help file\n"
               "       zep71r-helpfile --preview N SOURCE    show page N as the help viewer cuts it\n");
  return 2;
}
