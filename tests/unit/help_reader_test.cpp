// The help reader on faulty and odd help files, read from a DOS path as the viewer reads them:
// text reading (CR LF, Ctrl-Z, the 64,000-byte limit), the pages, titles, skipped bytes and line
// counts, the long pages' separator rows and the rows the full-screen viewer shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program_state.h"
#include "files_fixture.h"
#include "platform/drive_map.h"
#include "print_help/help_file.h"
#include "print_help/help_viewer.h"
#include "program_fixture.h"

namespace {

std::string nul() {
  return std::string(1, '\0');
}

// The help file A:\ZEP71R\ZEP71R.HLP holding bytes, read into the help buffer.
int16_t readBytes(const std::string& bytes) {
  static const bool started = (startHeadlessProgram(), true);
  (void)started;
  writeBytes(driveHostDirectory('A') + "/ZEP71R/ZEP71R.HLP", bytes);
  if (helpText.buffer == nullptr) reserveHelpBuffer();
  return readHelpFile("A:\\ZEP71R\\ZEP71R.HLP");
}

// A text line as the viewer shows it: up to its LF.
std::string lineText(int16_t page, int32_t line) {
  std::string text = helpPageLine(page, line);
  return text.substr(0, text.find('\n'));
}

std::string pageLines(int16_t page) {
  std::string out;
  for (int32_t k = 0; k < helpPageLines(page); ++k) out += lineText(page, k) + "|";
  return out;
}

std::string pages(int count, const std::string& text) {
  std::string out;
  for (int i = 0; i < count; ++i) out += nul() + "P" + std::to_string(i) + "\n\n" + text;
  return out;
}

TEST(HelpReader, SplitsOddFilesAsTheFormatSays) {
  const struct Case {
    const char* what;
    std::string bytes;
    int16_t pageCount;
    std::vector<std::string> titles;  // of the first pages
    std::string page2Lines;           // the lines of page 2 (cut to 20), "|" after each
  } cases[] = {
      {"no NUL at all", "General Help\n\nlines\n", 0, {}, ""},
      {"bytes before the first NUL belong to no page",
       "ZEP71R.HLP revision 3\n" + pages(3, "a\nb\n"),
       3,
       {"P0", "P1", "P2"},
       "a|b|"},
      {"CR LF in the text",
       nul() + "A\n\n" + nul() + "B\n\n" + nul() + "C\r\n\r\none\r\ntwo\r\n",
       3,
       {"A", "B", "C"},
       "one|two|"},
      {"a bare CR stays a character", pages(3, "ab\rcd\n"), 3, {"P0", "P1", "P2"}, "ab\rcd|"},
      {"Ctrl-Z ends the data", pages(3, "x\n") + "\x1A" + pages(5, "y\n"), 3, {"P0", "P1", "P2"}, "x|"},
      {"Ctrl-Z in the middle of a line",
       pages(2, "") + nul() + "P2\n\nkept\nlo\x1Ast\n",
       3,
       {"P0", "P1", "P2"},
       "kept|"},
      {"the byte after the title is skipped, whatever it is",
       pages(2, "") + nul() + "P2\nXline\n",
       3,
       {"P0", "P1", "P2"},
       "line|"},
      {"a title of 100 characters is cut to 40",
       pages(2, "") + nul() + std::string(100, 'T') + "\n\nz\n",
       3,
       {"P0", "P1", std::string(40, 'T')},
       "z|"},
      {"a title cut short by the next page's NUL",
       nul() + "P0" + nul() + "P1\n\n" + nul() + "P2\n\nz\n",
       3,
       {"P0", "P1", "P2"},
       "z|"},
      {"a skipped byte never swallows the next page",
       nul() + "P0\n" + nul() + "P1\n\n" + nul() + "P2\n\nz\n",
       3,
       {"P0", "P1", "P2"},
       "z|"},
      {"text after the last LF is no line", pages(3, "one\ntwo"), 3, {"P0", "P1", "P2"}, "one|"},
      {"an empty title and an empty page", nul() + "\n\n" + nul() + nul() + "P2\n\n", 3, {"", "", "P2"}, ""},
      {"200 pages: the first 120 are taken", pages(200, "t\n"), 120, {"P0", "P1", "P2"}, "t|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(readBytes(c.bytes), HELP_FILE_READ);
    EXPECT_EQ(helpText.pageCount, c.pageCount);
    for (size_t i = 0; i < c.titles.size(); ++i)
      EXPECT_EQ(helpPageTitle(static_cast<int16_t>(i)), c.titles[i]);
    EXPECT_EQ(pageLines(2), c.page2Lines);
    // Past the pages there is an empty page: no title, no lines.
    EXPECT_STREQ(helpPageTitle(c.pageCount), "");
    EXPECT_EQ(helpPageLines(c.pageCount), 0);
    EXPECT_STREQ(helpPageLine(c.pageCount, 0), "");
  }
  EXPECT_STREQ(helpPageTitle(119), "P119");
}

TEST(HelpReader, TakesAtMost64000BytesOfText) {
  const struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"70,000 bytes", pages(1, std::string(69990, 'x') + "\n")},
      {"64,000 LFs written as CR LF (128,000 bytes)", pages(2, "") + nul() + "T\n\n" +
                                                          [] {
                                                            std::string s;
                                                            for (int i = 0; i < 64000; ++i) s += "\r\n";
                                                            return s;
                                                          }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(readBytes(c.bytes), HELP_FILE_READ);
    EXPECT_EQ(helpText.size, HELP_BUFFER_SIZE);
    EXPECT_EQ(helpText.buffer[HELP_BUFFER_SIZE], 0);
    EXPECT_EQ(helpText.pages[helpText.pageCount - 1].textEnd, HELP_BUFFER_SIZE);
  }
  // A page of LFs only: every byte after its title and skipped byte is a line.
  EXPECT_EQ(helpPageLines(2), HELP_BUFFER_SIZE - helpText.pages[2].textStart);
  // Line counts beyond 16 bits: a long page of 40,000 lines has 1,999 separator rows.
  ASSERT_EQ(readBytes(nul() + "T\n\n" + std::string(40000, '\n')), HELP_FILE_READ);
  EXPECT_EQ(helpPageLines(0), 41999);
  // A CR at the end of one read and its LF at the start of the next still make one LF.
  std::string crossing = nul() + "T\n\n" + std::string(4096 - 5, 'a') + "\r\nb\n";
  ASSERT_EQ(readBytes(crossing), HELP_FILE_READ);
  EXPECT_EQ(helpText.size, static_cast<int32_t>(crossing.size() - 1));
  EXPECT_EQ(helpPageLines(0), 2);
}

TEST(HelpReader, MissingEmptyAndUnreadableFilesAreNotRead) {
  ASSERT_EQ(readBytes(pages(3, "kept\n")), HELP_FILE_READ);
  const struct Case {
    const char* what;
    std::string bytes;
    int16_t result;
  } cases[] = {{"an empty file", "", HELP_FILE_EMPTY},
               {"only Ctrl-Z", "\x1A" + pages(3, "x\n"), HELP_FILE_EMPTY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readBytes(c.bytes), c.result);
    EXPECT_EQ(pageLines(2), "kept|") << "a failed read keeps the text read before";
  }
  EXPECT_EQ(readHelpFile("A:\\ZEP71R\\NOSUCH.HLP"), HELP_FILE_NOT_FOUND);
  EXPECT_EQ(readHelpFile("A:\\ZEP71R\\DATA"), HELP_FILE_NOT_FOUND);  // a directory
  EXPECT_EQ(readHelpFile("B:\\ZEP71R.HLP"), HELP_FILE_DISK_ERROR);   // a drive without a disk
  criticalError = 0;
  releaseHelpBuffer();
  EXPECT_EQ(readHelpFile("A:\\ZEP71R\\ZEP71R.HLP"), HELP_FILE_UNRESERVED);
}

TEST(HelpReader, LongPagesCountASeparatorRowAfterEveryTwentyTextRows) {
  const struct Case {
    int lines;
    int32_t page0Rows, page2Rows, lastStart;
  } cases[] = {{45, 47, 45, 42}, {20, 20, 20, 0},  {21, 22, 21, 21},
               {40, 41, 40, 21}, {41, 43, 41, 42}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::string text;
    for (int i = 0; i < c.lines; ++i) text += "text " + std::to_string(i) + "\n";
    ASSERT_EQ(readBytes(pages(3, text)), HELP_FILE_READ);
    EXPECT_EQ(helpPageLines(0), c.page0Rows);
    EXPECT_EQ(helpPageLines(1), c.page0Rows);
    EXPECT_EQ(helpPageLines(2), c.page2Rows) << "a topic page has no separator rows";
    EXPECT_EQ(helpPageTextLines(0), c.lines);
    EXPECT_EQ(longPageLastStart(0), c.lastStart);
  }
}

TEST(HelpReader, LongViewerRowsOfAPageOf45Lines) {
  std::string text;
  for (int i = 0; i < 45; ++i) text += "text " + std::to_string(i) + "\n";
  ASSERT_EQ(readBytes(pages(2, text)), HELP_FILE_READ);
  const struct Case {
    int32_t row;
    std::string shown;
  } cases[] = {
      {0, "text 0"},
      {19, "text 19"},
      {20, "----------------------------------< 1 >--------------------------------------"},
      {21, "text 20"},
      {41, "----------------------------------< 2 >--------------------------------------"},
      {42, "text 40"},  // the first row of the last screen
      {46, "text 44"},
      {47, ""},  // past the row count
      {62, "----------------------------------< 3 >--------------------------------------"},
  };
  for (const Case& c : cases) {
    char out[LONG_PAGE_ROW_SIZE];
    std::string row = longPageRow(0, c.row, out);
    EXPECT_EQ(row.substr(0, row.find('\n')), c.shown) << "row " << c.row;
  }
}

}  // namespace
