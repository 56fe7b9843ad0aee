/*
 * Wraps open, write and fsync for hostFileOps. The wrappers read the shared fault record at the
 * moment of the call, so a test can change a fault between two calls without installing again;
 * where no fault applies, the real system call is made on the real file.
 */
#include "injected_file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_files.h"

InjectedFileFaults injectedFileFaults;
std::string injectedLastCreated;

static int openFile(const char* path, int flags, mode_t mode) {
  if (flags & O_CREAT) injectedLastCreated = path;
  if (injectedFileFaults.openErrno != 0) {
    errno = injectedFileFaults.openErrno;
    return -1;
  }
  if ((flags & O_CREAT) && injectedFileFaults.createErrno != 0) {
    errno = injectedFileFaults.createErrno;
    return -1;
  }
  return ::open(path, flags, mode);
}

static ssize_t writeSome(int fd, const void* data, size_t size) {
  const size_t limit = injectedFileFaults.writeLimit;
  return ::write(fd, data, limit != 0 && size > limit ? limit : size);
}

static ssize_t writeFile(int fd, const void* data, size_t size) {
  // With writesBeforeFailure 2 and writeErrno set, two writes go through, counting down to 0, and
  // later ones fail until the record is changed.
  if (injectedFileFaults.writesBeforeFailure > 0) {
    --injectedFileFaults.writesBeforeFailure;
    return writeSome(fd, data, size);
  }
  if (injectedFileFaults.writeErrno == -1) return 0;  // a device that takes nothing more
  if (injectedFileFaults.writeErrno != 0) {
    errno = injectedFileFaults.writeErrno;
    return -1;
  }
  return writeSome(fd, data, size);
}

static int syncFile(int fd) {
  if (injectedFileFaults.syncErrno != 0) {
    errno = injectedFileFaults.syncErrno;
    return -1;
  }
  return ::fsync(fd);
}

void injectFileFaults(const InjectedFileFaults& faults) {
  injectedFileFaults = faults;
  injectedLastCreated.clear();
  hostFileOps = {openFile, writeFile, syncFile};
}
