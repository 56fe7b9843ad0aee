// The audit log: lines of several processes appended at once stay whole, one JSON object each,
// after the lines already there.
#include "app/audit_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "program_fixture.h"

// Eight children share one descriptor inherited through fork and append 50 long lines each. Each
// child fills its reason with its own letter, so a mixed line shows as broken JSON or as uneven
// text.
TEST(AuditLog, LinesOfProcessesWritingAtOnceNeverMix) {
  const std::string path = makeTestDrives().root + "/audit.log";
  std::string reason;
  // The temporary stream closes at the end of the statement, so the older line is in the file
  // before the log is opened.
  std::ofstream(path) << "an older line\n";
  int fd = auditLogOpen(path, &reason);
  ASSERT_GE(fd, 0) << reason;
  std::vector<pid_t> children;
  for (int child = 0; child < 8; ++child) {
    pid_t pid = fork();
    if (pid == 0) {
      RadioReport report{};
      report.verb = "write";
      report.port = "/dev/ttyUSB" + std::to_string(child);
      report.reason = std::string(2000, static_cast<char>('a' + child));
      for (int i = 0; i < 50; ++i) auditLogAppend(fd, report);
      _exit(0);
    }
    children.push_back(pid);
  }
  // All writers must have ended before the lines are counted.
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  close(fd);
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "an older line");
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    // With false as the last argument a bad line gives a discarded value instead of an exception.
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(object.is_discarded()) << line.substr(0, 80);
    const std::string text = object["reason"];
    EXPECT_EQ(text, std::string(2000, text[0]));
  }
  EXPECT_EQ(lines, 8 * 50);
  EXPECT_LT(auditLogOpen("/nonexistent-dir/audit.log", &reason), 0);
  EXPECT_EQ(reason, "No such file or directory");
  const std::string now = auditTimeNow();
  // Date 10, T 1, time 8 and offset 5 make 24.
  EXPECT_EQ(now.size(), 24u) << now;  // 2026-12-22T10:00:00+0100
  EXPECT_EQ(now[10], 'T');
}
