// The audit log's lines: one radio's report as a JSON line, appended to --log FILE with one
// write on a descriptor opened with O_APPEND.
#include "app/audit_log.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string auditTimeNow() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[40];
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  return text;
}

int16_t auditLogAppend(int fd, const RadioReport& report) {
  if (fd < 0) return 1;
  const std::string line = radioReportJson(report);
  ssize_t written;
  do {
    written = write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  return written == static_cast<ssize_t>(line.size()) ? 0 : 1;
}

int auditLogOpen(const std::string& path, std::string* reason) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) *reason = std::strerror(errno);
  return fd;
}
