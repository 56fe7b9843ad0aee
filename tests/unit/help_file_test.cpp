// The help file ZEP71R.HLP as the build made it, read by the program's help reader, and the
// builder's refusals of faulty sources (the builder runs as the build runs it, as a process).
#include "print_help/help_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "help_fixture.h"
#include "program_fixture.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;  // the lines of a help source

// A page as the help reader took it: the title, the byte it skipped, the text lines.
struct ReadPage {
  std::string title;
  char skipped = 0;
  std::vector<std::string> lines;
};

// Reads the file's bytes with the program's help reader (text reading, the 64,000-byte buffer,
// the page split); *preamble is what comes before the first page, *revision its revision.
std::vector<ReadPage> readHelpBytes(const std::string& bytes, std::string* preamble, int32_t* revision) {
  std::vector<ReadPage> pages;
  *preamble = bytes.substr(0, bytes.find('\0'));
  *revision = helpFileRevision(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (!reserveHelpBuffer()) return pages;
  size_t used;
  bool ended;
  helpText.size = readHelpTextChunk(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true,
                                    helpText.buffer, HELP_BUFFER_SIZE, &used, &ended);
  helpText.buffer[helpText.size] = 0;
  helpText.pageCount = splitHelpPages(helpText.buffer, helpText.size, helpText.pages);
  for (int16_t p = 0; p < helpText.pageCount; ++p) {
    ReadPage read;
    read.title = helpPageTitle(p);
    const int32_t start = helpText.pages[p].textStart;
    read.skipped = start > 0 ? static_cast<char>(helpText.buffer[start - 1]) : 0;
    for (int32_t k = 0; k < helpPageTextLines(p); ++k) {
      const std::string line = helpPageLine(p, k);
      read.lines.push_back(line.substr(0, line.find('\n')));
    }
    pages.push_back(read);
  }
  return pages;
}

TEST(BuiltHelpFile, HoldsTheVersionLineAndPages0To51WithTheTitlesOfThePageTable) {
  const std::string bytes = readFileBytes(ZEP_HELP_FILE);
  ASSERT_FALSE(bytes.empty()) << ZEP_HELP_FILE;
  std::string preamble;
  int32_t revision = 0;
  const std::vector<ReadPage> pages = readHelpBytes(bytes, &preamble, &revision);

  // The version line carries the revision the source names.
  const std::string source = readFileBytes(ZEP_HELP_TEXT);
  const size_t at = source.find("\n@revision ");
  ASSERT_NE(at, std::string::npos);
  const std::string number = source.substr(at + 11, source.find('\n', at + 1) - at - 11);
  EXPECT_EQ(preamble, "ZEP71R.HLP revision " + number + "\n");
  EXPECT_EQ(revision, std::stoi(number));
  EXPECT_GE(revision, 1);

  ASSERT_EQ(pages.size(), static_cast<size_t>(HELP_PAGE_COUNT));
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].title, helpPageTitles[i]) << "page " << i;
    EXPECT_EQ(pages[i].skipped, '\n') << "page " << i;
  }
  EXPECT_EQ(bytes.back(), '\n') << "the last text line ends with LF";
}

TEST(BuiltHelpFile, FitsTheHelpBufferAndTheViewerWindows) {
  const std::string bytes = readFileBytes(ZEP_HELP_FILE);
  EXPECT_LE(bytes.size(), static_cast<size_t>(HELP_BUFFER_SIZE));
  std::string preamble;
  int32_t revision = 0;
  const std::vector<ReadPage> pages = readHelpBytes(bytes, &preamble, &revision);
  ASSERT_EQ(pages.size(), static_cast<size_t>(HELP_PAGE_COUNT));
  for (size_t i = 0; i < pages.size(); ++i) {
    const size_t width = i < 2 ? 76 : 69;  // the long viewer's text area, the topic window
    EXPECT_LE(pages[i].title.size(), 40u) << "page " << i;
    // The long pages are documents of several screens; every topic says something.
    EXPECT_GE(pages[i].lines.size(), i < 2 ? 100u : 3u) << "page " << i;
    for (size_t k = 0; k < pages[i].lines.size(); ++k) {
      const std::string& line = pages[i].lines[k];
      EXPECT_LE(line.size(), width) << "page " << i << ", line " << k + 1 << ": " << line;
      for (unsigned char c : line) {
        // No byte the reader or a printer takes as a control: CR, Ctrl-Z, TAB, ESC ...
        EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "page " << i << ", line " << k + 1 << ": byte " << int(c);
      }
    }
  }
}

// The builder run on a source of our own, in a directory of its own.
class HelpFileBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zep71r-helpfile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    sourcePath = dir + "/help.txt";
    outputPath = dir + "/ZEP71R.HLP";
  }
  void TearDown() override { fs::remove_all(dir); }

  // A source every rule accepts: every page with a line as wide as its window allows.
  static Lines goodSource() {
    Lines lines = {"# a help file", "@revision 7", ""};
    for (size_t i = 0; i < static_cast<size_t>(HELP_PAGE_COUNT); ++i) {
      lines.push_back("@page " + std::to_string(i) + " " + helpPageTitles[i]);
      lines.push_back("Text of page " + std::to_string(i) + ", \xC3\xA9t\xC3\xA9 \xE2\x95\x90 \xC2\xB5s.");
      lines.push_back(std::string(i < 2 ? 76 : 69, i < 2 ? 'L' : 'T'));
      lines.push_back("");
    }
    return lines;
  }

  // Runs the builder on the lines; returns its exit status, its messages in *output.
  int build(const Lines& lines, std::string* output) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    writeBytes(sourcePath, text);
    std::string command =
        std::string("'") + ZEP_HELP_BUILDER + "' '" + sourcePath + "' '" + outputPath + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char chunk[512];
    size_t got;
    output->clear();
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) output->append(chunk, got);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Index of the "@page N" line in a source made by goodSource.
  static size_t pageLine(const Lines& lines, int page) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("@page " + std::to_string(page) + " ", 0) == 0) return i;
    }
    return lines.size();
  }

  std::string dir, sourcePath, outputPath;
};

TEST_F(HelpFileBuilder, BuildsAGoodSourceInTheReadersFormat) {
  std::string messages;
  ASSERT_EQ(build(goodSource(), &messages), 0) << messages;
  const std::string bytes = readFileBytes(outputPath);
  std::string preamble;
  int32_t revision = 0;
  const std::vector<ReadPage> pages = readHelpBytes(bytes, &preamble, &revision);
  EXPECT_EQ(preamble, "ZEP71R.HLP revision 7\n");
  EXPECT_EQ(revision, 7);
  ASSERT_EQ(pages.size(), static_cast<size_t>(HELP_PAGE_COUNT));
  // UTF-8 became code page 437; trailing blank lines of a page were dropped.
  EXPECT_EQ(pages[3].lines.size(), 2u);
  EXPECT_EQ(pages[3].lines[0], "Text of page 3, \x82t\x82 \xCD \xE6s.");
  std::string page3(1, '\0');
  page3 += "New\n\nText of page 3, \x82t\x82 \xCD \xE6s.\n" + std::string(69, 'T') + "\n";
  EXPECT_NE(bytes.find(page3), std::string::npos);
  EXPECT_NE(messages.find("52 pages"), std::string::npos) << messages;
}

TEST_F(HelpFileBuilder, RefusesEverySourceThatBreaksARuleAndLeavesNoFile) {
  struct Case {
    const char* what;
    std::function<void(Lines&)> change;
    const char* message;  // part of the builder's complaint
  };
  const Case cases[] = {
      {"a title of 41 characters", [](Lines& l) { l[pageLine(l, 3)] = "@page 3 " + std::string(41, 'N'); },
       "help.txt:16: page 3: the title has 41 characters; at most 40"},
      {"a title that is not the page table's", [](Lines& l) { l[pageLine(l, 6)] = "@page 6 Save as"; },
       "page 6: the title \"Save as\" is not the page table's \"Save As\""},
      {"a topic line of 70 columns", [](Lines& l) { l[pageLine(l, 12) + 2] = std::string(70, 'T'); },
       "page 12, line 2: 70 columns; a topic page shows at most 69"},
      {"a line of 77 columns on page 1", [](Lines& l) { l[pageLine(l, 1) + 1] = std::string(77, 'L'); },
       "page 1, line 1: 77 columns; pages 0 and 1 show at most 76"},
      {"two pages swapped", [](Lines& l) { std::swap(l[pageLine(l, 7)], l[pageLine(l, 8)]); },
       "page 8 where page 7 must come"},
      {"the last page missing", [](Lines& l) { l.resize(pageLine(l, 51)); }, "the pages end at page 50"},
      {"a page beyond the table",
       [](Lines& l) {
         l.insert(l.end(), {"@page 52 More", "text"});
       },
       "page 52: the page table ends at page 51"},
      {"a page without text",
       [](Lines& l) { l.erase(l.begin() + pageLine(l, 9) + 1, l.begin() + pageLine(l, 10)); },
       "page 9 has no text"},
      {"a character code page 437 lacks", [](Lines& l) { l[pageLine(l, 20) + 1] = "costs 5 \xE2\x82\xAC"; },
       "page 20, column 9: '\xE2\x82\xAC' (U+20AC) is not in code page 437"},
      {"an arrow, which is Ctrl-Z in code page 437",
       [](Lines& l) { l[pageLine(l, 21) + 1] = "File \xE2\x86\x92 Load"; },
       "(U+2192) would be the control byte 26"},
      {"a TAB", [](Lines& l) { l[pageLine(l, 22) + 1] = "a\tb"; }, "page 22, column 2: a TAB"},
      {"CR LF line ends", [](Lines& l) { l[pageLine(l, 23) + 1] += "\r"; }, "a CR"},
      {"text that is not UTF-8", [](Lines& l) { l[pageLine(l, 24) + 1] = "caf\xE9"; }, "not UTF-8"},
      {"no revision", [](Lines& l) { l[1] = "# no revision"; }, "no \"@revision N\""},
      {"an unknown directive", [](Lines& l) { l[pageLine(l, 30) + 1] = "@pgae 31 RF Power"; },
       "unknown directive"},
  };
  for (const Case& c : cases) {
    Lines lines = goodSource();
    c.change(lines);
    writeBytes(outputPath, "an old help file");
    std::string messages;
    EXPECT_EQ(build(lines, &messages), 1) << c.what;
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.what << ":\n" << messages;
    EXPECT_FALSE(fs::exists(outputPath)) << c.what << ": a refused build leaves no help file";
  }
}

TEST_F(HelpFileBuilder, TakesExactly64000BytesAndRefusesOneMore) {
  std::string messages;
  Lines good = goodSource();
  ASSERT_EQ(build(good, &messages), 0) << messages;
  const size_t base = fs::file_size(outputPath);
  ASSERT_LT(base + 100, static_cast<size_t>(HELP_BUFFER_SIZE));

  // Lines added to page 0 after its first line: n characters cost n + 1 bytes.
  auto padded = [&](size_t extra) {
    Lines lines = good;
    Lines padding(extra / 76, std::string(75, 'x'));
    if (extra % 76 != 0) padding.push_back(std::string(extra % 76 - 1, 'y'));
    lines.insert(lines.begin() + pageLine(lines, 0) + 2, padding.begin(), padding.end());
    return lines;
  };
  ASSERT_EQ(build(padded(static_cast<size_t>(HELP_BUFFER_SIZE) - base), &messages), 0) << messages;
  EXPECT_EQ(fs::file_size(outputPath), static_cast<size_t>(HELP_BUFFER_SIZE));
  EXPECT_EQ(build(padded(static_cast<size_t>(HELP_BUFFER_SIZE) - base + 1), &messages), 1);
  EXPECT_NE(messages.find("the help file would be 64,001 bytes; the reader takes at most 64,000"),
            std::string::npos)
      << messages;
  EXPECT_FALSE(fs::exists(outputPath));
}

}  // namespace
