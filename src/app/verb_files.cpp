#include "app/verb_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/verb_exit_codes.h"
#include "files/data_file.h"
#include "platform/dos_files.h"

static int fileFailure(const char* verb, const std::string& path, const char* reason) {
  std::fprintf(stderr, "zep71r %s: %s: %s\n", verb, path.c_str(), reason);
  return VERB_EXIT_FILE;
}

// The reason a path cannot be read as a file, or nullptr when it is a regular file.
static const char* unreadableReason(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a file";
  return nullptr;
}

int verbReadDataFile(const char* verb, const std::string& path, RadioImage* image) {
  if (const char* why = unreadableReason(path)) return fileFailure(verb, path, why);
  std::vector<uint8_t> bytes(DATA_FILE_SIZE);
  size_t got = 0;
  errno = 0;
  if (hostReadFile(path, bytes.data(), bytes.size(), &got) != HOST_READ_DONE)
    return fileFailure(verb, path, errno != 0 ? std::strerror(errno) : "cannot be read");
  RadioImage candidate;
  const int16_t result = parseDataFile(bytes.data(), got, &candidate);
  if (result == DATA_FILE_NOT_OURS) return fileFailure(verb, path, "not a data file of this program");
  if (result == DATA_FILE_REFUSED_MODEL)
    return fileFailure(verb, path, "refused: This file is other data file.");
  if (got < static_cast<size_t>(DATA_FILE_SIZE)) {
    char reason[96];
    std::snprintf(reason, sizeof reason, "truncated: %zu of %d bytes", got, DATA_FILE_SIZE);
    return fileFailure(verb, path, reason);
  }
  *image = candidate;
  return VERB_EXIT_DONE;
}

// The words for a REPLACE_* result.
static const char* replaceReason(int16_t result) {
  switch (result) {
    case REPLACE_DISK_FULL:
      return "the disk is full (the old file, if any, is unchanged)";
    case REPLACE_CANNOT_CREATE:
      return "cannot be written (no such directory, or not allowed)";
    default:
      return "a disk error while writing (the old file, if any, is unchanged)";
  }
}

int verbWriteDataFile(const char* verb, const std::string& path, const RadioImage& image) {
  uint8_t bytes[DATA_FILE_SIZE];
  buildDataFileBytes(image, bytes);
  const int16_t result = writeFileReplacing(path, bytes, sizeof bytes);
  if (result != REPLACE_DONE) return fileFailure(verb, path, replaceReason(result));
  return VERB_EXIT_DONE;
}

int verbReadTextFile(const char* verb, const std::string& path, size_t maxSize, std::string* text) {
  text->clear();
  if (path == "-") {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
      text->append(chunk, n);
      if (text->size() > maxSize)
        return fileFailure(verb, "(standard input)", "too large for a channel list");
    }
    if (std::ferror(stdin)) return fileFailure(verb, "(standard input)", "cannot be read");
    return VERB_EXIT_DONE;
  }
  if (const char* why = unreadableReason(path)) return fileFailure(verb, path, why);
  std::vector<uint8_t> bytes(maxSize + 1);
  size_t got = 0;
  errno = 0;
  if (hostReadFile(path, bytes.data(), bytes.size(), &got) != HOST_READ_DONE)
    return fileFailure(verb, path, errno != 0 ? std::strerror(errno) : "cannot be read");
  if (got > maxSize) return fileFailure(verb, path, "too large for a channel list");
  text->assign(reinterpret_cast<const char*>(bytes.data()), got);
  return VERB_EXIT_DONE;
}

int verbWriteTextFile(const char* verb, const std::string& path, const std::string& text) {
  if (path.empty() || path == "-") {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
      return fileFailure(verb, "(standard output)", std::strerror(errno));
    return VERB_EXIT_DONE;
  }
  const int16_t result = writeFileReplacing(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (result != REPLACE_DONE) return fileFailure(verb, path, replaceReason(result));
  return VERB_EXIT_DONE;
}
