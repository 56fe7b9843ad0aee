/*
 * Counts system calls of child processes through ptrace. tallySyscalls runs two functions in a
 * forked child and counts reads, writes and polls on the one descriptor setup returned;
 * tallyProgramCalls runs a program and counts the calls of each of its processes. In both, the
 * child asks to be traced and stops itself, the parent sets the trace options during that stop,
 * and PTRACE_SYSCALL then runs it on to its next call entry, call exit or other stop.
 */
#include "syscall_tally.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

static constexpr int TRACE_REFUSED = 111;  // the child's exit status when it cannot be traced

// Memory of the traced child, copied; false when it cannot be read.
static bool readChild(pid_t child, uint64_t address, void* into, size_t size) {
  iovec local{into, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  // A partial copy counts as a failure too, so callers see either the whole object or false.
  return process_vm_readv(child, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// Does a poll of these arguments watch fd, and with a zero time-out?
static void tallyPoll(pid_t child, const __ptrace_syscall_info& info, int fd, SyscallTally* tally) {
  const uint64_t count = info.entry.args[1];
  // The count comes from the child's register, so it is bounded before it sizes a vector; larger
  // polls are left out of the tally.
  if (count == 0 || count > 64) return;
  std::vector<pollfd> fds(count);
  if (!readChild(child, info.entry.args[0], fds.data(), count * sizeof(pollfd))) return;
  bool watched = false;
  for (const pollfd& p : fds) watched = watched || p.fd == fd;
  if (!watched) return;
  ++tally->polls;
  bool zero = false;
#ifdef SYS_poll
  if (info.entry.nr == SYS_poll) zero = static_cast<int>(info.entry.args[2]) == 0;
#endif
  // A null timespec makes ppoll wait without limit, so it is not a zero time-out.
  if (info.entry.nr == SYS_ppoll && info.entry.args[2] != 0) {
    timespec timeout{};
    zero = readChild(child, info.entry.args[2], &timeout, sizeof timeout) && timeout.tv_sec == 0 &&
           timeout.tv_nsec == 0;
  }
  if (zero) ++tally->zeroPolls;
}

bool tallySyscalls(int (*setup)(), int (*work)(), SyscallTally* tally) {
  *tally = SyscallTally{0, 0, 0, 0, 0, 0, -1};
  // After fork the two processes have separate memory; a shared page lets the parent learn the
  // descriptor setup got in the child.
  void* page = mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return false;
  volatile int* watchedFd = static_cast<volatile int*>(page);
  *watchedFd = -1;
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(TRACE_REFUSED);
    *watchedFd = setup();
    raise(SIGSTOP);  // the tracer starts counting here
    _exit(work());
  }
  int status = 0;
  // A child that could not be traced has exited instead of stopping, which makes this false.
  bool traced = waitpid(child, &status, 0) == child && WIFSTOPPED(status);
  const int fd = *watchedFd;
  munmap(page, sizeof(int));
  if (!traced) return false;
  // TRACESYSGOOD adds 80h to the signal number of system call stops, which tells them from a real
  // SIGTRAP. EXITKILL ends the child should the tracer end first.
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  // The exit record does not name its call, so the entry leaves a mark here for the exit that
  // follows.
  bool inWrite = false, inRead = false;
  int signal = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, child, nullptr, signal) != 0) return false;
    signal = 0;
    if (waitpid(child, &status, 0) != child) return false;
    if (WIFEXITED(status)) {
      tally->exitCode = WEXITSTATUS(status);
      return true;
    }
    // Death by a signal still counts as a finished run; exitCode then stays -1.
    if (WIFSIGNALED(status)) return true;
    if (!WIFSTOPPED(status)) continue;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      signal = WSTOPSIG(status);  // the child's own signals go on to it
      continue;
    }
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) continue;
    if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
      if (inWrite && info.exit.rval > 0) tally->bytesWritten += info.exit.rval;
      // The tracer sees the kernel's raw result, a negative error number, rather than -1 with
      // errno.
      if (inRead && info.exit.rval == -EAGAIN) ++tally->emptyReads;
      inWrite = inRead = false;
      continue;
    }
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
    const bool onFd = static_cast<int>(info.entry.args[0]) == fd;
    if (info.entry.nr == SYS_read && onFd) {
      ++tally->reads;
      inRead = true;
    }
    if (info.entry.nr == SYS_write && onFd) {
      ++tally->writes;
      inWrite = true;
    }
#ifdef SYS_poll
    if (info.entry.nr == SYS_poll) tallyPoll(child, info, fd, tally);
#endif
    if (info.entry.nr == SYS_ppoll) tallyPoll(child, info, fd, tally);
  }
}

// One process of the traced program: where its calls are counted.
static ProcessCalls& processOf(std::vector<ProcessCalls>* processes, int pid, bool* isNew) {
  for (ProcessCalls& p : *processes)
    if (p.pid == pid) {
      *isNew = false;
      return p;
    }
  // Growing the vector can move its entries, so a returned reference holds only until the next
  // call of processOf.
  processes->push_back(ProcessCalls{pid, 0});
  *isNew = true;
  return processes->back();
}

bool tallyProgramCalls(const std::vector<std::string>& argv, std::vector<ProcessCalls>* processes,
                       int* exitCode) {
  processes->clear();
  *exitCode = -1;
  std::vector<char*> words;
  for (const std::string& w : argv) words.push_back(const_cast<char*>(w.c_str()));
  words.push_back(nullptr);
  pid_t program = fork();
  if (program < 0) return false;
  if (program == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(TRACE_REFUSED);
    raise(SIGSTOP);
    execv(words[0], words.data());
    // Reached only if execv failed; the caller then gets true with exit code 127.
    _exit(127);
  }
  int status = 0;
  if (waitpid(program, &status, 0) != program || !WIFSTOPPED(status)) return false;
  bool isNew;
  processOf(processes, program, &isNew);
  ptrace(PTRACE_SETOPTIONS, program, nullptr,
         PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE |
             PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
  if (ptrace(PTRACE_SYSCALL, program, nullptr, 0) != 0) return false;
  int running = 1;
  while (running > 0) {
    // Takes a stop or end of any child, so the calling process should have no other children
    // meanwhile: their end would lower running too. __WALL includes children made by clone.
    const pid_t pid = waitpid(-1, &status, __WALL);
    if (pid < 0) return false;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      --running;
      if (pid == program) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      continue;
    }
    if (!WIFSTOPPED(status)) continue;
    ProcessCalls& process = processOf(processes, pid, &isNew);
    // A new process is counted at its own first stop, whether or not its parent's fork event has
    // been seen yet.
    if (isNew) ++running;
    int signal = 0;
    const int stop = WSTOPSIG(status);
    if (stop == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info info{};
      // Each call stops twice, at entry and at exit; counting entries alone gives one per call.
      if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) > 0 &&
          info.op == PTRACE_SYSCALL_INFO_ENTRY)
        ++process.calls;
    } else if (stop != SIGTRAP && !(isNew && stop == SIGSTOP)) {
      signal = stop;  // the program's own signals go on; a new process's first stop and events do not
    }
    ptrace(PTRACE_SYSCALL, pid, nullptr, signal);
  }
  return true;
}
