// Crash safety of the saves: the built program on a terminal of its own is killed (SIGKILL) at a
// random moment of 200 saves, 50 of each kind: F4 over the data file, Save As over another data
// file, the settings written at the exit, and F4 over a writable data file in a directory that
// takes no new file (written in place; run as nobody when this test runs as root, since file modes
// do not stop root). Each time the file must be the old one or the new one, byte for byte.
//
// The moment is a system call: from the key that starts the save the program is stepped from one
// system call to the next (ptrace), and killed at a stop chosen at random among those the save
// takes (found by one save that is let run to the end) and a quarter more, so a kill falls before,
// inside and after the writing, at every call of it alike. Where this host refuses ptrace the
// kill comes after a random delay instead. Counts of where the kills fell are printed.
// Usage: e2e_crash_safety ABSOLUTE-PATH-OF-zep71r
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "program_fixture.h"
#include "pty_program.h"

namespace fs = std::filesystem;

namespace {

constexpr int NOBODY = 65534;
constexpr int SAVES_PER_KIND = 50;

int failures = 0;
void check(bool ok, const std::string& what) {
  if (!ok) {
    std::printf("FAIL: %s\n", what.c_str());
    ++failures;
  }
}

// The data file the save goes over: a data file's header (as the program's import writes it) and
// a pattern unlike any data set, so that any part of a new file written over it would show.
std::string oldDataFile(const std::string& program) {
  char dir[] = "/tmp/zep71r-crash-XXXXXX";
  if (!mkdtemp(dir)) return "";
  const std::string csv = std::string(dir) + "/one.csv", out = std::string(dir) + "/old.DAT";
  writeBytes(csv, "Location,Frequency\n1,150.125000\n");
  const std::string command = "'" + program + "' import '" + csv + "' -o '" + out + "' --model RV-4410";
  std::string bytes = std::system(command.c_str()) == 0 ? readFileBytes(out) : "";
  fs::remove_all(dir);
  for (size_t i = 50; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

// The settings the program starts with: the defaults, and bytes after the two directories that
// the program writes as zeros, so the file it writes at the exit differs from the old one.
std::string oldSettingsFile() {
  std::string record = std::string("\x1F\x6F\x5F\x2F\x3F\x4E\x7F\x7F\x0E\x01\x00\x00", 12);
  std::string dataDir = "A:\\ZEP71R\\DATA", helpDir = "A:\\ZEP71R";
  dataDir.resize(28, '\0');
  helpDir.resize(28, '\0');
  record += dataDir + helpDir;
  record.resize(80, '\xAA');
  return record;
}

enum SaveKind { SAVE_F4, SAVE_AS_OVER, SETTINGS_AT_EXIT, IN_PLACE, SAVE_KINDS };
const char* const KIND_NAMES[SAVE_KINDS] = {"F4 over the data file", "Save As over another file",
                                            "the settings at the exit",
                                            "F4 over a writable file in a read-only directory"};

struct Kind {
  SaveKind kind;
  std::string target;  // the file under test, relative to the program's directory
  std::string old;     // its bytes before the save
  int userId;          // the user the program runs as; -1 this one
};

// The program's data directory (A:\ZEP71R\DATA) in the home it runs in.
std::string programDataDir(const std::string& root) {
  return root + "/zep71r/ZEP71R/DATA";
}

// A program directory holding the old file, owned by the program's user.
bool prepareDirectory(const Kind& k, PtyProgram* p) {
  char made[] = "/tmp/zep71r-crash-XXXXXX";
  if (!mkdtemp(made)) return false;
  p->dir = made;
  p->userId = k.userId;
  fs::create_directories(programDataDir(p->dir));
  writeBytes(p->dir + "/" + k.target, k.old);
  if (k.kind == IN_PLACE) chmod((p->dir + "/" + k.target).c_str(), 0644);
  if (k.userId >= 0) {
    for (const auto& entry : fs::recursive_directory_iterator(p->dir))
      if (lchown(entry.path().c_str(), NOBODY, NOBODY) != 0) return false;
    if (chown(p->dir.c_str(), NOBODY, NOBODY) != 0) return false;
  }
  if (k.kind == IN_PLACE) chmod(programDataDir(p->dir).c_str(), 0555);
  return true;
}

void removeDirectory(const std::string& dir) {
  if (dir.empty()) return;
  chmod(programDataDir(dir).c_str(), 0755);
  fs::remove_all(dir);
}

// Starts the program and brings it to the key that starts the save; that key is returned.
bool bringToSave(const std::string& program, const Kind& k, PtyProgram* p, std::string* lastKey) {
  if (!prepareDirectory(k, p) || !startPtyProgram(p, program.c_str(), "xterm", "/bin/true")) return false;
  if (!answerTerminalQuery(p, TERMINAL_XTERM, 10) || !waitForOutput(p, "Press any key to start.", 10))
    return false;
  sendInput(p, "\r");
  if (!waitForOutput(p, "Receive", 10)) return false;
  switch (k.kind) {
    case SAVE_F4:
    case IN_PLACE:
      sendInput(p, "\x1bOS");  // F4
      *lastKey = "o";          // Ok in "Warning over write !!"
      return waitForOutput(p, "Warning over write !!", 10);
    case SAVE_AS_OVER:
      sendInput(p, "\x1b[24~");  // F12: the menus, File first
      if (!waitForOutput(p, "Enter:Select", 10)) return false;
      sendInput(p, "a");  // save As: the path box
      if (!waitForOutput(p, "A:\\ZEP71R\\DATA", 10)) return false;
      sendInput(p, "\r");
      if (!waitForOutput(p, "Save file name :", 10)) return false;
      sendInput(p, "OTHER\r");
      *lastKey = "o";
      return waitForOutput(p, "Warning over write !!", 10);
    default:
      sendInput(p, "\x1bOR");  // F3
      *lastKey = "\r";         // Ok in "Return to Dos !"
      return waitForOutput(p, "Return to Dos !", 10);
  }
}

// The name of a system call, for the counts of where kills fell.
std::string callName(long number) {
  static const std::map<long, const char*> names = {
      {SYS_read, "read"},
      {SYS_write, "write"},
      {SYS_close, "close"},
      {SYS_openat, "openat"},
      {SYS_fsync, "fsync"},
      {SYS_renameat2, "rename"},
      {SYS_getdents64, "getdents64"},
      {SYS_newfstatat, "stat"},
      {SYS_fchmod, "fchmod"},
      {SYS_pread64, "pread"},
      {SYS_pwrite64, "pwrite"},
      {SYS_fallocate, "fallocate"},
      {SYS_ftruncate, "ftruncate"},
      {SYS_unlinkat, "unlink"},
      {SYS_exit_group, "exit"},
#ifdef SYS_rename
      {SYS_rename, "rename"},
      {SYS_unlink, "unlink"},
      {SYS_poll, "poll"},
      {SYS_stat, "stat"},
      {SYS_lstat, "stat"},
      {SYS_fstat, "stat"},
#endif
      {SYS_ppoll, "poll"},
      {SYS_ioctl, "ioctl"},
      {SYS_statx, "stat"},
  };
  auto found = names.find(number);
  return found == names.end() ? "other" : found->second;
}

long stoppedCall(pid_t pid) {
#if defined(__x86_64__)
  user_regs_struct regs;
  if (ptrace(PTRACE_GETREGS, pid, nullptr, &regs) != 0) return -1;
  return static_cast<long>(regs.orig_rax);
#else
  (void)pid;
  return -1;
#endif
}

// The program's open files name the target or a temporary file beside it: it is writing.
bool writingNow(pid_t pid, const std::string& target) {
  const std::string dir = target.substr(0, target.rfind('/') + 1);
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code linkError;
    const std::string to = fs::read_symlink(entry.path(), linkError).string();
    if (to == target || (to.rfind(dir + ".zep71r-", 0) == 0)) return true;
  }
  return false;
}

bool temporaryFileLeft(const std::string& target) {
  const std::string dir = target.substr(0, target.rfind('/'));
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(".zep71r-", 0) == 0) return true;
  return false;
}

struct Stepping {
  long stops = 0;        // system-call stops passed
  bool ended = false;    // the program ended (exit or kill)
  bool writing = false;  // at the kill it held the target or a temporary file open
  std::string call;      // the call it was stopped at when killed
  long changedAt = -1;   // the stop at which the target first held other bytes than the old ones
  long writingAt = -1;   // the first stop at which the target or a temporary file was open
};

// Steps the stopped, traced program from one system call to the next until it ends, it is killed
// at stop killAt (0: never), or, with untilChanged, the target changed and a few more stops passed.
Stepping step(PtyProgram* p, const Kind& k, long killAt, bool untilChanged) {
  Stepping s;
  const std::string target = p->dir + "/" + k.target;
  long lastStop = -1;
  ptrace(PTRACE_SYSCALL, p->pid, nullptr, nullptr);
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!s.ended && std::chrono::steady_clock::now() < giveUp) {
    int status = 0;
    pid_t r = waitpid(p->pid, &status, __WALL | WNOHANG);
    if (r == 0) {
      pollfd out{p->master, POLLIN, 0};
      if (poll(&out, 1, 1) > 0) takeOutput(p);
      continue;
    }
    if (r != p->pid || WIFEXITED(status) || WIFSIGNALED(status)) {
      s.ended = true;
      if (r == p->pid) p->pid = -1;  // reaped
      break;
    }
    int deliver = 0;
    if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
      ++s.stops;
      if (untilChanged && s.writingAt < 0 && writingNow(p->pid, target)) s.writingAt = s.stops;
      if (untilChanged && s.changedAt < 0 && readFileBytes(target) != k.old) s.changedAt = s.stops;
      if (untilChanged && s.changedAt >= 0 && s.stops > s.changedAt + 8) lastStop = s.stops;
      if (s.stops == killAt) {
        s.call = callName(stoppedCall(p->pid));
        s.writing = writingNow(p->pid, target);
        kill(p->pid, SIGKILL);
        ptrace(PTRACE_CONT, p->pid, nullptr, nullptr);
        continue;
      }
      if (lastStop >= 0) {
        ptrace(PTRACE_DETACH, p->pid, nullptr, nullptr);
        break;
      }
    } else if (status >> 16 == 0 && WSTOPSIG(status) != SIGTRAP && WSTOPSIG(status) != SIGSTOP) {
      deliver = WSTOPSIG(status);  // a signal for the program: it gets it
    }
    ptrace(PTRACE_SYSCALL, p->pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
  }
  return s;
}

// Takes the program that waits on the save's last key under ptrace, stopped, and types the key.
bool traceFromKey(PtyProgram* p, const std::string& key) {
  if (ptrace(PTRACE_SEIZE, p->pid, nullptr,
             reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)) != 0)
    return false;
  ptrace(PTRACE_INTERRUPT, p->pid, nullptr, nullptr);
  int status = 0;
  if (waitpid(p->pid, &status, __WALL) != p->pid || !WIFSTOPPED(status)) return false;
  sendInput(p, key);
  return true;
}

void endProgram(PtyProgram* p) {
  if (p->pid > 0) {
    kill(p->pid, SIGKILL);
    waitpid(p->pid, nullptr, __WALL);
    p->pid = -1;
  }
  const std::string dir = p->dir;
  p->dir.clear();
  stopPtyProgram(p);
  removeDirectory(dir);
}

struct Counts {
  int old = 0, fresh = 0, torn = 0, writing = 0, temporaryLeft = 0;
  std::map<std::string, int> calls;
};

// The stops to kill at: from a few before the writing begins to half its length after the file
// changed, so most kills fall inside the writing, at each of its calls alike.
struct Window {
  long from = 0, to = 0;  // without ptrace: microseconds after the key, 0 to `to`
  long changed = 0;       // the stop at which the file changed in the save let run
};

void runKind(const std::string& program, const Kind& k, unsigned seed) {
  std::mt19937 random(seed);
  // One save let run to the end: the new bytes, and the stops it takes.
  PtyProgram first;
  std::string key;
  if (!bringToSave(program, k, &first, &key)) {
    check(false, std::string(KIND_NAMES[k.kind]) + ": the program reaches the save");
    endProgram(&first);
    return;
  }
  Window window;
  bool traced = traceFromKey(&first, key);
  const std::string target = first.dir + "/" + k.target;
  if (traced) {
    const Stepping s = step(&first, k, 0, true);
    const long writing = s.writingAt > 0 ? s.writingAt : s.changedAt;
    window.from = writing > 12 ? writing - 12 : 1;
    window.to = s.changedAt + (s.changedAt - writing) / 2 + 2;
    window.changed = s.changedAt;
    check(s.changedAt > 0, std::string(KIND_NAMES[k.kind]) + ": the save's system calls were seen");
  } else {
    // Without ptrace the moments are times: up to half as long again as the save took.
    sendInput(&first, key);
    const auto sent = std::chrono::steady_clock::now();
    for (int i = 0; i < 20000 && readFileBytes(target) == k.old; ++i) {
      takeOutput(&first);
      usleep(100);
    }
    const auto took = std::chrono::steady_clock::now() - sent;
    window.to = std::chrono::duration_cast<std::chrono::microseconds>(took).count() * 3 / 2;
  }
  const std::string fresh = readFileBytes(target);
  endProgram(&first);
  check(fresh != k.old && !fresh.empty(),
        std::string(KIND_NAMES[k.kind]) + ": an undisturbed save writes the file");
  if (fresh == k.old || fresh.empty()) return;

  Counts counts;
  for (int n = 0; n < SAVES_PER_KIND; ++n) {
    PtyProgram p;
    if (!bringToSave(program, k, &p, &key)) {
      check(false,
            std::string(KIND_NAMES[k.kind]) + ": the program reaches the save, run " + std::to_string(n));
      endProgram(&p);
      continue;
    }
    const std::string path = p.dir + "/" + k.target;
    Stepping s;
    if (traced && traceFromKey(&p, key)) {
      const long killAt = window.from + static_cast<long>(random() % (window.to - window.from + 1));
      s = step(&p, k, killAt, false);
    } else {
      sendInput(&p, key);
      usleep(static_cast<useconds_t>(random() % (window.to + 1)));
      kill(p.pid, SIGKILL);
      s.call = "after a delay";
    }
    if (p.pid > 0) waitpid(p.pid, nullptr, __WALL);
    p.pid = -1;
    const std::string bytes = readFileBytes(path);
    if (bytes == k.old) {
      ++counts.old;
    } else if (bytes == fresh) {
      ++counts.fresh;
    } else {
      ++counts.torn;
      check(false, std::string(KIND_NAMES[k.kind]) + ": a torn file (" + std::to_string(bytes.size()) +
                       " bytes) after a kill at " + s.call);
    }
    if (s.writing) ++counts.writing;
    if (temporaryFileLeft(path)) ++counts.temporaryLeft;
    counts.calls[s.call]++;
    endProgram(&p);
  }
  std::printf(
      "%s%s: %d kills: %d old, %d new, %d torn; %d with the file or a temporary file open, "
      "%d left a temporary file\n",
      KIND_NAMES[k.kind], k.userId >= 0 ? " (as nobody)" : "", SAVES_PER_KIND, counts.old, counts.fresh,
      counts.torn, counts.writing, counts.temporaryLeft);
  if (traced)
    std::printf("  at system-call stops %ld-%ld of the save (the file changed at %ld):", window.from,
                window.to, window.changed);
  else
    std::printf("  (ptrace refused here: each kill came after a random delay of up to %ld us)", window.to);
  for (const auto& [call, count] : counts.calls) std::printf(" %s %d", call.c_str(), count);
  std::printf("\n");
}

// The user may run the program (every directory on its path is open to it).
bool userMayRun(const std::string& program, int user) {
  pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(user)) != 0 ||
        setuid(static_cast<uid_t>(user)) != 0)
      _exit(1);
    _exit(access(program.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string program = argv[1];
  const char* seedText = std::getenv("ZEP_CRASH_SEED");
  const unsigned seed = seedText != nullptr ? static_cast<unsigned>(std::atoi(seedText)) : 7101;
  const std::string oldData = oldDataFile(program);
  check(oldData.size() == 1074, "an old data file was made");
  if (oldData.size() != 1074) return 1;
  const std::string dataFile = "zep71r/ZEP71R/DATA/ZEP71R.DAT";
  // File modes do not stop root: the in-place case runs as nobody then.
  const int inPlaceUser = geteuid() == 0 ? NOBODY : -1;
  std::vector<Kind> kinds = {
      {SAVE_F4, dataFile, oldData, -1},
      {SAVE_AS_OVER, "zep71r/ZEP71R/DATA/OTHER.DAT", oldData, -1},
      {SETTINGS_AT_EXIT, "ZEP71R.BK", oldSettingsFile(), -1},
  };
  if (inPlaceUser < 0 || userMayRun(program, inPlaceUser))
    kinds.push_back({IN_PLACE, dataFile, oldData, inPlaceUser});
  else
    std::printf("skipped: %s in place, as nobody cannot reach %s\n", KIND_NAMES[IN_PLACE], program.c_str());
  // The four kinds at once, each in a process of its own whose report is printed in order.
  std::printf("crash safety: seed %u (ZEP_CRASH_SEED)\n", seed);
  std::fflush(stdout);
  std::vector<std::pair<pid_t, int>> workers;
  for (const Kind& k : kinds) {
    int out[2];
    if (pipe(out) != 0) return 1;
    pid_t worker = fork();
    if (worker == 0) {
      close(out[0]);
      dup2(out[1], STDOUT_FILENO);
      runKind(program, k, seed + static_cast<unsigned>(k.kind));
      std::fflush(stdout);
      _exit(failures == 0 ? 0 : 1);
    }
    close(out[1]);
    workers.emplace_back(worker, out[0]);
  }
  for (const auto& [worker, out] : workers) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(out, buffer, sizeof buffer)) > 0) fwrite(buffer, 1, static_cast<size_t>(n), stdout);
    close(out);
    int status = 0;
    waitpid(worker, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
  }
  std::printf("%d failed\n", failures);
  return failures == 0 ? 0 : 1;
}
