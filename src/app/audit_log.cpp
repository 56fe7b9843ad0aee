// The audit log's lines: one radio's outcome as a JSON object, appended to --log FILE with one
// write on a descriptor opened with O_APPEND.
#include "app/audit_log.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string auditTimeNow() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[40];
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  return text;
}

// A JSON string: quotes, backslashes and control characters escaped.
static std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
  return out;
}

std::string auditLogLine(const AuditEntry& entry) {
  std::string line = "{\"time\":" + quoted(entry.time) + ",\"verb\":" + quoted(entry.verb) +
                     ",\"port\":" + quoted(entry.port) + ",\"model\":" + quoted(entry.model) +
                     ",\"result\":" + quoted(entry.result) + ",\"exit\":" + std::to_string(entry.exitCode) +
                     ",\"bytes\":" + std::to_string(entry.bytes) +
                     ",\"blocks\":" + std::to_string(entry.blocks) + ",\"sha256\":" + quoted(entry.sha256) +
                     ",\"file\":" + quoted(entry.file) + ",\"backup\":" + quoted(entry.backup) +
                     ",\"reason\":" + quoted(entry.reason) + "}\n";
  return line;
}

int16_t auditLogAppend(int fd, const AuditEntry& entry) {
  if (fd < 0) return 1;
  const std::string line = auditLogLine(entry);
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
