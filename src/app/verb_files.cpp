// The verbs' files by host path: data files and texts read whole and judged, written through the
// replacing write, and new 8.3 names taken without replacing anything.
#include "app/verb_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/exit_codes.h"
#include "files/config_text.h"
#include "files/data_file.h"
#include "platform/host_files.h"

static constexpr int LETTERS = 26;
static constexpr int ONE_LETTER_NAMES = 1 + LETTERS;
static constexpr int NAME_ATTEMPTS = ONE_LETTER_NAMES + LETTERS * LETTERS;
static constexpr size_t NOTES_SAID = 40;  // the refusals of a configuration text said at most

static int fileError(std::string* reason, const std::string& path, const std::string& why) {
  *reason = path + ": " + why;
  return EXIT_FILE;
}

int verbFileFailure(const char* verb, const std::string& reason) {
  std::fprintf(stderr, "zep71r %s: %s\n", verb, reason.c_str());
  return EXIT_FILE;
}

// What became of the text verbPrint wrote: whether any was written, and the error of the first
// write that failed (0 none).
struct VerbPrintState {
  bool printed;
  int error;
};

static VerbPrintState printState = {false, 0};

int verbPrint(const std::string& text) {
  printState.printed = true;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
    return EXIT_DONE;
  if (printState.error == 0) printState.error = errno != 0 ? errno : EIO;
  return EXIT_FILE;
}

int verbFinishStandardOutput(const char* verb, int code, const char* lost) {
  if (!printState.printed) return code;
  // A file system that reports a failed write only when the file is closed: close a copy of the
  // descriptor, which leaves standard output itself open for whatever still runs.
  if (printState.error == 0) {
    const int copy = dup(STDOUT_FILENO);
    if (copy >= 0 && close(copy) != 0 && errno != EINTR) printState.error = errno;
  }
  if (printState.error == 0) return code;
  std::fprintf(stderr, "zep71r %s: %s: %s%s\n", verb, VERB_STANDARD_OUTPUT, std::strerror(printState.error),
               lost);
  return EXIT_FILE;
}

// Up to size bytes from fd: 0 with *got, or the errno of a failed read.
static int readUpTo(int fd, uint8_t* bytes, size_t size, size_t* got) {
  *got = 0;
  // A pipe may deliver its data in pieces, so one read is not enough; the loop ends at a full
  // buffer or at end of file.
  while (*got < size) {
    const ssize_t n = read(fd, bytes + *got, size - *got);
    // A signal that interrupts the read is no failure: the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return 0;
}

// Up to size bytes of the file at path: a regular file, or a pipe (a shell's <(...)); a directory
// or a device is refused before it is opened, so nothing blocks on a serial line.
static int readHostFile(const std::string& path, uint8_t* bytes, size_t size, size_t* got,
                        std::string* reason) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return fileError(reason, path, std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fileError(reason, path, std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return fileError(reason, path, "not a file");
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fileError(reason, path, std::strerror(errno));
  const int failure = readUpTo(fd, bytes, size, got);
  close(fd);
  // The errno was kept as a return value, so close cannot overwrite it before it is put into
  // words.
  if (failure != 0) return fileError(reason, path, std::strerror(failure));
  return EXIT_DONE;
}

// The first `got` bytes of the file at path judged as a data file: EXIT_DONE with *content, or
// EXIT_FILE with *reason.
static int judgeDataFile(const std::string& path, const uint8_t* bytes, size_t got, DataFileContent* content,
                         std::string* reason) {
  const size_t signature = got < DATA_FILE_SIGNATURE_SIZE ? got : DATA_FILE_SIGNATURE_SIZE;
  if (got == 0 || std::memcmp(bytes, DATA_FILE_SIGNATURE, signature) != 0)
    return fileError(reason, path, "not a data file (it does not begin with \"ZEP71R\")");
  if (got < static_cast<size_t>(DATA_FILE_SIZE)) {
    char why[80];
    std::snprintf(why, sizeof why, "truncated: %zu of %d bytes", got, DATA_FILE_SIZE);
    return fileError(reason, path, why);
  }
  if (parseDataFile(bytes, got, &content->image) == DATA_FILE_REFUSED_MODEL)
    return fileError(reason, path, "a model this program does not load (code 4052P on band F7 or F8)");
  std::memcpy(content->header.bytes, bytes, DATA_FILE_HEADER_SIZE);
  return EXIT_DONE;
}

// "zep71r VERB: NAME:LINE:COLUMN: what" on stderr ("zep71r:" alone without a verb).
static void sayNote(const char* verb, const std::string& name, const ConfigTextNote& note, const char* kind) {
  const std::string who = verb != nullptr ? std::string(" ") + verb : "";
  if (note.line > 0)
    std::fprintf(stderr, "zep71r%s: %s:%d:%d: %s%s\n", who.c_str(), name.c_str(), static_cast<int>(note.line),
                 static_cast<int>(note.column), kind, note.text.c_str());
  else
    std::fprintf(stderr, "zep71r%s: %s: %s%s\n", who.c_str(), name.c_str(), kind, note.text.c_str());
}

int verbTakeConfigText(const char* verb, const std::string& name, std::string_view text,
                       const DataFileContent* base, DataFileContent* out, std::string* reason) {
  std::vector<ConfigTextNote> refusals, warnings;
  DataFileContent content;
  if (base != nullptr) content = *base;
  const int16_t result = readConfigText(text, &content, base != nullptr, &refusals, &warnings);
  if (result == CONFIG_TEXT_PARTIAL) {
    const bool takesBase =
        verb != nullptr && (std::strcmp(verb, "build") == 0 || std::strcmp(verb, "diff") == 0);
    return fileError(reason, name,
                     refusals.front().text + ": a whole one is needed here" +
                         (takesBase ? " (or --base BASE.DAT to apply it to)" : ""));
  }
  if (result != CONFIG_TEXT_TAKEN) {
    for (size_t k = 0; k < refusals.size() && k < NOTES_SAID; ++k) sayNote(verb, name, refusals[k], "");
    if (refusals.size() > NOTES_SAID)
      sayNote(verb, name, {0, 0, "and " + std::to_string(refusals.size() - NOTES_SAID) + " more"}, "");
    return fileError(reason, name,
                     "not taken (" + std::to_string(refusals.size()) +
                         (refusals.size() == 1 ? " problem)" : " problems)"));
  }
  for (const ConfigTextNote& warning : warnings) sayNote(verb, name, warning, "warning: ");
  *out = content;
  return EXIT_DONE;
}

// The bytes of a verb's input, "-" standard input, else a host file: as many as *bytes holds
// at most, *got of them. EXIT_DONE, or EXIT_FILE with *reason.
static int readVerbInput(const std::string& path, std::vector<uint8_t>* bytes, size_t* got,
                         std::string* reason) {
  if (path != "-") return readHostFile(path, bytes->data(), bytes->size(), got, reason);
  if (const int failure = readUpTo(STDIN_FILENO, bytes->data(), bytes->size(), got); failure != 0)
    return fileError(reason, VERB_STANDARD_INPUT, std::strerror(failure));
  return EXIT_DONE;
}

int verbReadConfiguration(const char* verb, const std::string& path, const DataFileContent* base,
                          DataFileContent* out, std::string* reason) {
  std::vector<uint8_t> bytes(CONFIG_TEXT_MAX_SIZE + 1);
  size_t got = 0;
  const std::string name = path == "-" ? VERB_STANDARD_INPUT : path;
  if (readVerbInput(path, &bytes, &got, reason) != EXIT_DONE) return EXIT_FILE;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), got);
  const bool signature = got >= DATA_FILE_SIGNATURE_SIZE &&
                         std::memcmp(bytes.data(), DATA_FILE_SIGNATURE, DATA_FILE_SIGNATURE_SIZE) == 0;
  if (signature || !isConfigText(text)) return judgeDataFile(name, bytes.data(), got, out, reason);
  if (got > CONFIG_TEXT_MAX_SIZE) {
    char why[80];
    std::snprintf(why, sizeof why, "too large for a configuration text: more than %zu bytes",
                  CONFIG_TEXT_MAX_SIZE);
    return fileError(reason, name, why);
  }
  return verbTakeConfigText(verb, name, text, base, out, reason);
}

int verbReadDataFile(const std::string& path, RadioImage* image, std::string* reason) {
  DataFileContent content;
  if (verbReadConfiguration(nullptr, path, nullptr, &content, reason) != EXIT_DONE) return EXIT_FILE;
  *image = content.image;
  return EXIT_DONE;
}

int verbReadTextFile(const std::string& path, size_t maxSize, std::string* text, std::string* reason) {
  text->clear();
  std::vector<uint8_t> bytes(maxSize + 1);
  size_t got = 0;
  if (readVerbInput(path, &bytes, &got, reason) != EXIT_DONE) return EXIT_FILE;
  if (got > maxSize) {
    char why[80];
    std::snprintf(why, sizeof why, "too large: more than %zu bytes", maxSize);
    return fileError(reason, path == "-" ? VERB_STANDARD_INPUT : path, why);
  }
  text->assign(reinterpret_cast<const char*>(bytes.data()), got);
  return EXIT_DONE;
}

// The words for a REPLACE_* result.
static std::string replaceFailure(int16_t result) {
  switch (result) {
    case REPLACE_DISK_FULL:
      return "no space left on the disk (the old file, if any, is unchanged)";
    case REPLACE_CANNOT_CREATE:
      return "cannot be created (no access, the directory is missing, or a read-only file is there)";
    default:
      return "input/output error (the old file, if any, is unchanged)";
  }
}

int verbCheckReplaceable(const std::string& path, std::string* reason) {
  if (path == "-") return EXIT_DONE;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return EXIT_DONE;  // nothing there yet (or the write says why)
  if (S_ISREG(st.st_mode)) return EXIT_DONE;
  if (S_ISDIR(st.st_mode)) return fileError(reason, path, std::strerror(EISDIR));
  return fileError(reason, path, "not a regular file (a device, a FIFO or a socket is never replaced)");
}

static int writeStandardOutput(const uint8_t* bytes, size_t size, std::string* reason) {
  if (std::fwrite(bytes, 1, size, stdout) != size || std::fflush(stdout) != 0)
    return fileError(reason, VERB_STANDARD_OUTPUT, std::strerror(errno));
  return EXIT_DONE;
}

// The replacing write of a file the verbs make; "-" is standard output.
static int writeVerbFile(const std::string& path, const uint8_t* bytes, size_t size, std::string* reason) {
  if (path == "-") return writeStandardOutput(bytes, size, reason);
  if (verbCheckReplaceable(path, reason) != EXIT_DONE) return EXIT_FILE;
  const int16_t result = writeFileReplacing(path, bytes, size);
  if (result != REPLACE_DONE) return fileError(reason, path, replaceFailure(result));
  return EXIT_DONE;
}

int verbWriteDataFile(const std::string& path, const RadioImage& image, std::string* reason,
                      const DataFileHeader* header) {
  uint8_t bytes[DATA_FILE_SIZE];
  buildDataFileBytes(image, bytes);
  if (header != nullptr) std::memcpy(bytes, header->bytes, DATA_FILE_HEADER_SIZE);
  return writeVerbFile(path, bytes, sizeof bytes, reason);
}

int verbWriteTextFile(const std::string& path, const std::string& text, std::string* reason) {
  return writeVerbFile(path.empty() ? "-" : path, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                       reason);
}

// For 5 March, 12:34, attempt 0 gives 03051234.DAT, attempt 1 0305123A.DAT, attempt 26
// 0305123Z.DAT, attempt 27 030512AA.DAT and attempt 702 030512ZZ.DAT. The letters overwrite minute
// digits, so names with one letter are shared by ten minutes and those with two by the whole hour.
bool newDataFileName(const DosDateTime& when, int attempt, char out[DATA_FILE_NAME_SIZE]) {
  if (attempt < 0 || attempt >= NAME_ATTEMPTS) return false;
  char base[16];
  // The remainder keeps each field at two digits, so the name is always 8 characters long whatever
  // the clock gives.
  const auto two = [](int16_t value) { return static_cast<unsigned>(value) % 100u; };
  std::snprintf(base, sizeof base, "%02u%02u%02u%02u", two(when.month), two(when.day), two(when.hour),
                two(when.minute));
  if (attempt >= ONE_LETTER_NAMES) {
    // The pair counts in base 26: attempt 53 gives pair 26, which is 1 and 0, or BA.
    const int pair = attempt - ONE_LETTER_NAMES;
    base[6] = static_cast<char>('A' + pair / LETTERS);
    base[7] = static_cast<char>('A' + pair % LETTERS);
  } else if (attempt > 0) {
    base[7] = static_cast<char>('A' + attempt - 1);
  }
  std::memcpy(out, base, 8);
  // The fifth byte is the terminating NUL.
  std::memcpy(out + 8, ".DAT", 5);
  return true;
}

bool isHostDirectoryPath(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int verbCheckDirectory(const std::string& directory, std::string* reason) {
  struct stat st {};
  if (stat(directory.c_str(), &st) != 0) return fileError(reason, directory, std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return fileError(reason, directory, "not a directory");
  // Making an entry in a directory takes both write and search permission.
  if (access(directory.c_str(), W_OK | X_OK) != 0) return fileError(reason, directory, std::strerror(errno));
  return EXIT_DONE;
}

// Give `from` the name `to` unless a file already has it: 0 done, EEXIST taken, or another errno.
static int renameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only these two codes mean that the call or its flag is not supported; another, EEXIST
  // included, is the answer itself.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace rename: a hard link fails just as atomically when taken.
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  // Both names now lead to the same file; removing the old one completes the move.
  unlink(from.c_str());
  return 0;
}

int verbKeepNewDataFile(const std::string& directory, const RadioImage& image, const DosDateTime& when,
                        std::string* path, std::string* reason) {
  const std::string dir = directory.empty() || directory.back() == '/' ? directory : directory + "/";
  // Written whole under a name of this process first, then given its own name in one step.
  char temporaryName[64];
  std::snprintf(temporaryName, sizeof temporaryName, ".zep71r-%ld.new", static_cast<long>(getpid()));
  const std::string temporary = dir + temporaryName;
  char name[DATA_FILE_NAME_SIZE];
  if (verbWriteDataFile(temporary, image, reason) != EXIT_DONE) {
    // Said of the file it was to become: the temporary name means nothing to the user.
    newDataFileName(when, 0, name);
    if (reason->compare(0, temporary.size(), temporary) == 0)
      *reason = dir + name + reason->substr(temporary.size());
    unlink(temporary.c_str());
    return EXIT_FILE;
  }
  for (int attempt = 0; newDataFileName(when, attempt, name); ++attempt) {
    const std::string candidate = dir + name;
    int result = renameNoReplace(temporary, candidate);
    if (result == EEXIST) continue;
    if (result != 0) {
      unlink(temporary.c_str());
      return fileError(reason, candidate, std::strerror(result));
    }
    *path = candidate;
    return EXIT_DONE;
  }
  unlink(temporary.c_str());
  return fileError(reason, directory, "every name for this minute is taken");
}
