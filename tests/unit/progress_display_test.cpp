// The progress of a verb's radios on a terminal: each line cut to the terminal's width, one line of
// counts when the radios outnumber its rows, the picture moved up over only the rows it took, and
// taken away for a summary line.
#include "app/progress_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/radio_session.h"

static ProgressTerminal terminal = {80, 25};
static ProgressTerminal fakeSize(int) {
  return terminal;
}

// What the display wrote since the last call.
struct Capture {
  int ends[2];
  Capture() { EXPECT_EQ(pipe2(ends, O_NONBLOCK), 0); }
  ~Capture() {
    close(ends[0]);
    close(ends[1]);
  }
  std::string take() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<size_t>(n));
    return text;
  }
};

// The lines drawn: the text between each "\r\x1b[K" and its newline.
static std::vector<std::string> drawnLines(const std::string& out) {
  std::vector<std::string> lines;
  for (size_t at = 0; (at = out.find("\r\x1b[K", at)) != std::string::npos;) {
    at += 4;
    const size_t end = out.find('\n', at);
    lines.push_back(out.substr(at, end - at));
    at = end;
  }
  return lines;
}

static std::vector<std::string> ports(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    names.push_back("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10" + std::to_string(i) + "-if00-port0");
  return names;
}

TEST(ProgressDisplay, ALineNeverWrapsOnANarrowTerminal) {
  Capture capture;
  terminal = {50, 25};
  progressBegin(ports(3), capture.ends[1], true, fakeSize);
  progressShow(1, STAGE_WRITE, 480, 984);
  const std::string out = capture.take();
  const std::vector<std::string> lines = drawnLines(out);
  ASSERT_EQ(lines.size(), 3u + 3u) << out;  // the first picture, then again with radio 2 writing
  for (const std::string& line : lines) EXPECT_LT(line.size(), 50u) << line;
  EXPECT_NE(lines[4].find("write"), std::string::npos) << lines[4];
  // The picture is moved up over the three rows it took, no more.
  EXPECT_NE(out.find("\x1b[3A"), std::string::npos);
  progressEnd();
}

TEST(ProgressDisplay, MoreRadiosThanRowsAreOneLineOfCounts) {
  Capture capture;
  terminal = {80, 10};
  progressBegin(ports(11), capture.ends[1], true, fakeSize);
  for (int radio = 0; radio < 4; ++radio) progressShow(radio, STAGE_WRITE, 8, 984);
  progressResult(4, "done");
  progressResult(5, "link failure");
  const std::string out = capture.take();
  const std::vector<std::string> lines = drawnLines(out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "11 radios: 5 identify, 4 write, 1 done, 1 link failure");
  // Each picture is one row, so each redraw goes up one row only.
  EXPECT_EQ(out.find("\x1b[2A"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[11A"), std::string::npos);
  progressEnd();
}

TEST(ProgressDisplay, HidingTakesThePictureAwayAndTheNextChangeDrawsItAgain) {
  Capture capture;
  terminal = {80, 25};
  progressBegin(ports(2), capture.ends[1], true, fakeSize);
  capture.take();
  progressHide();
  EXPECT_EQ(capture.take(), "\x1b[2A\r\x1b[J");
  progressHide();  // nothing drawn: nothing to take away
  EXPECT_EQ(capture.take(), "");
  progressResult(0, "done");
  const std::string again = capture.take();
  EXPECT_EQ(again.find("\x1b[2A"), std::string::npos) << "drawn below what was printed, not over it";
  EXPECT_EQ(drawnLines(again).size(), 2u);
  progressEnd();
}

TEST(ProgressDisplay, APortNameCannotMoveTheCursor) {
  Capture capture;
  progressBegin({"/dev/radio\x1b[2J"}, capture.ends[1], false, fakeSize);
  progressShow(0, STAGE_READ, 0, 1024);
  EXPECT_EQ(capture.take(), "zep71r: /dev/radio\\x1B[2J: read (128 blocks)\n");
  progressEnd();
}
