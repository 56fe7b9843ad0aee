// The window as a desktop program, without a window: its title, the screen's text for the
// clipboard, and the scale it keeps in the user's configuration directory.
#include "platform/window_desktop.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "files_fixture.h"
#include "platform/video.h"
#include "program_fixture.h"

// The title is built from parts in a fixed order, the program, the file, two texts and the
// keyboard note. An empty part is left out together with its dash, so an empty state gives the
// bare program name.
TEST(WindowDesktop, TheTitleNamesTheFileAndSaysWhatTheWindowDoes) {
  const std::string dash = " \xE2\x80\x94 ";
  struct Case {
    WindowTitleState state;
    std::string title;
  } cases[] = {
      {{"", "", "", false}, "ZEP-71R"},
      {{"ZEP71R.DAT", "", "", false}, "ZEP-71R" + dash + "ZEP71R.DAT"},
      {{"SITE4.DAT", "", "", true},
       "ZEP-71R" + dash + "SITE4.DAT" + dash + "keyboard captured (Ctrl+Alt releases it)"},
      {{"ZEP71R.DAT", "closing after the write", "the clipboard is not available", true},
       "ZEP-71R" + dash + "ZEP71R.DAT" + dash + "closing after the write" + dash +
           "the clipboard is not available" + dash + "keyboard captured (Ctrl+Alt releases it)"},
  };
  for (const Case& c : cases) EXPECT_EQ(windowTitleText(c.state), c.title);
  // With the second argument true the same parts are joined by a plain hyphen, which leaves the
  // title in ASCII.
  EXPECT_EQ(windowTitleText({"ZEP71R.DAT", "", "", true}, true),
            "ZEP-71R - ZEP71R.DAT - keyboard captured (Ctrl+Alt releases it)");
}

TEST(WindowDesktop, TheScreensTextIsUnicodeWithoutTrailingBlanks) {
  uint8_t page[VIDEO_PAGE_BYTES] = {};  // NUL everywhere: blank rows
  // The frame ends in two blanks that carry a colour. They must still be dropped, while the blank
  // between the corner and the arrow stays.
  const uint8_t frame[] = {0xC9, 0xCD, 'A', 0xBB, ' ', 0x18, ' ', ' '};
  for (size_t i = 0; i < sizeof frame; ++i) {
    // Each cell takes two bytes, the character and then its attribute, hence the factor of two.
    // The attribute must leave no trace in the text.
    page[2 * i] = frame[i];
    page[2 * i + 1] = 0x1F;
  }
  page[2 * (VIDEO_COLUMNS * 24 + 79)] = 0xB0;  // the last cell of the last row
  const std::string text = windowPageText(page);
  // The literal is split before the A because A is also a hexadecimal digit and would be read as
  // part of the escape in front of it.
  const std::string firstRow =
      "\xE2\x95\x94\xE2\x95\x90"
      "A\xE2\x95\x97 \xE2\x86\x91\n";  // ╔═A╗ ↑
  EXPECT_EQ(text.substr(0, firstRow.size()), firstRow);
  // The rows between the first and the last are empty but keep their line ends, so the text has
  // the same number of lines as the screen.
  EXPECT_EQ(text.substr(firstRow.size(), 23), std::string(23, '\n'));
  // Blanks in front of a character are kept, so the last cell stays in its column behind 79 of
  // them.
  EXPECT_EQ(text.substr(firstRow.size() + 23), std::string(79, ' ') + "\xE2\x96\x91\n");  // ░
}

TEST(WindowDesktop, TheScaleIsKeptWhereXdgSays) {
  EXPECT_EQ(windowSettingsPath("/x/conf", "/home/u"), "/x/conf/zep71r/window.conf");
  // A variable that is missing, empty or not an absolute path falls back to the home directory.
  // With neither one known the path is empty.
  EXPECT_EQ(windowSettingsPath(nullptr, "/home/u"), "/home/u/.config/zep71r/window.conf");
  EXPECT_EQ(windowSettingsPath("", "/home/u"), "/home/u/.config/zep71r/window.conf");
  EXPECT_EQ(windowSettingsPath("relative", "/home/u"), "/home/u/.config/zep71r/window.conf");
  EXPECT_EQ(windowSettingsPath(nullptr, nullptr), "");

  TestDrives drives = makeTestDrives();
  const std::string path = drives.root + "/config/zep71r/window.conf";
  // Zero means that no scale is stored, and it is also the answer for contents that cannot be
  // used, so a caller has one case to handle.
  EXPECT_EQ(readWindowScale(path), 0) << "no file yet";
  std::string why;
  ASSERT_EQ(writeWindowScale(path, 3, &why), 0) << why;
  EXPECT_EQ(readFileBytes(path), "scale=3\n");
  EXPECT_EQ(readWindowScale(path), 3);
  struct stat st;
  ASSERT_EQ(stat((drives.root + "/config/zep71r").c_str(), &st), 0);
  // The mask removes the file type and leaves the permission bits, which must give access to the
  // owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "a directory of the user's own";
  ASSERT_EQ(writeWindowScale(path, 2, &why), 0) << why;
  EXPECT_EQ(readWindowScale(path), 2) << "replaced, not appended";

  // A comment line before the setting and a missing final line end are accepted. Values out of
  // range, such as 0 and 9, a number with a letter behind it, a missing number and another key all
  // give 0.
  struct Contents {
    const char* text;
    int scale;
  } contents[] = {{"scale=5\n", 5},  {"# mine\nscale=2", 2}, {"scale=0\n", 0}, {"scale=9\n", 0},
                  {"scale=2x\n", 0}, {"scale=\n", 0},        {"size=4\n", 0},  {"", 0}};
  for (const Contents& c : contents) {
    writeBytes(path, c.text);
    EXPECT_EQ(readWindowScale(path), c.scale) << c.text;
  }

  // A file where a directory must be: the reason, nothing written.
  writeBytes(drives.root + "/blocked", "");
  // The directories cannot be created below a regular file, so the write returns -1 and the reason
  // has to name the path that stood in the way.
  EXPECT_EQ(writeWindowScale(drives.root + "/blocked/zep71r/window.conf", 2, &why), -1);
  EXPECT_NE(why.find("blocked"), std::string::npos) << why;
}
