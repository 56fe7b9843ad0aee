// The audit log: one JSON object per line with every field, the texts escaped, lines appended
// whole by several processes at once.
#include "app/audit_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "program_fixture.h"

// The port and reason texts carry quotes, a backslash, a newline, a tab and a control byte, so one
// entry exercises each of these escapes.
static AuditEntry sampleEntry() {
  AuditEntry e;
  e.time = "2026-12-22T10:00:00+0100";
  e.verb = "write";
  e.port = "/dev/serial/by-id/usb-\"radio\"\\1";
  e.model = "RV-4470";
  e.result = "link failure";
  e.exitCode = 3;
  e.bytes = 480;
  e.blocks = 60;
  e.sha256 = "";
  e.file = "F.DAT";
  e.backup = "bk/12221000.DAT";
  e.reason = "line one\nline\ttwo \x01";
  return e;
}

TEST(AuditLog, ALineIsOneJsonObjectWithItsTextsEscaped) {
  EXPECT_EQ(
      auditLogLine(sampleEntry()),
      "{\"time\":\"2026-12-22T10:00:00+0100\",\"verb\":\"write\","
      "\"port\":\"/dev/serial/by-id/usb-\\\"radio\\\"\\\\1\",\"model\":\"RV-4470\","
      "\"result\":\"link failure\",\"exit\":3,\"bytes\":480,\"blocks\":60,\"sha256\":\"\","
      "\"file\":\"F.DAT\",\"backup\":\"bk/12221000.DAT\",\"reason\":\"line one\\nline\\ttwo \\u0001\"}\n");
  const std::string now = auditTimeNow();
  // Ten characters of date, the T, eight of time and five of zone offset make 24.
  EXPECT_EQ(now.size(), 24u) << now;  // 2026-12-22T10:00:00+0100
  EXPECT_EQ(now[10], 'T');
}

TEST(AuditLog, LinesOfProcessesWritingAtOnceNeverMix) {
  const std::string path = makeTestDrives().root + "/audit.log";
  std::string reason;
  // The temporary stream closes at the end of this statement, so the line is in the file before
  // the log is opened; it must survive as the first line.
  std::ofstream(path) << "an older line\n";
  // Opened once before the forks, so the children share one open file description.
  int fd = auditLogOpen(path, &reason);
  ASSERT_GE(fd, 0) << reason;
  std::vector<pid_t> children;
  for (int child = 0; child < 8; ++child) {
    pid_t pid = fork();
    if (pid == 0) {
      AuditEntry e = sampleEntry();
      // Each child repeats its own letter, a to h, so a foreign letter inside a run shows a mixed
      // line.
      e.reason = std::string(2000, static_cast<char>('a' + child));
      for (int i = 0; i < 50; ++i) auditLogAppend(fd, e);
      // _exit keeps the child from running the parent's exit handlers or flushing its inherited
      // stdio buffers.
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  close(fd);
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "an older line");
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    ASSERT_EQ(line.front(), '{');
    ASSERT_EQ(line.back(), '}');
    // Ten is the length of the searched key with its quotes and colon.
    const size_t at = line.find("\"reason\":\"") + 10;
    EXPECT_EQ(line.substr(at, 2000), std::string(2000, line[at]));
  }
  EXPECT_EQ(lines, 8 * 50);
  EXPECT_LT(auditLogOpen("/nonexistent-dir/audit.log", &reason), 0);
  EXPECT_EQ(reason, "No such file or directory");
}
