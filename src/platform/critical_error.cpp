// The DOS critical-error interrupt 24h on the host: the program's handler, raised where DOS would
// raise it, and how each host error looks to DOS.
#include "platform/critical_error.h"

#include <cerrno>

static int (*criticalErrorHandler)(uint16_t info, uint16_t code) = nullptr;  // the interrupt 24h routine

void dosSetCriticalErrorHandler(int (*handler)(uint16_t info, uint16_t code)) {
  criticalErrorHandler = handler;
}

// The handler's answer (ignore, retry, abort, fail) is not acted on: the operation that met the
// error fails and reports it through its result, as a DOS call does after "ignore" or "fail".
void dosRaiseCriticalError(uint8_t drive, bool writing, uint16_t code) {
  if (criticalErrorHandler == nullptr) return;
  uint16_t info = CRITICAL_INFO_ACTIONS | (writing ? CRITICAL_INFO_WRITE : 0) | drive;
  criticalErrorHandler(info, code);
}

HostErrorOutcome hostErrorOutcome(int hostErrno) {
  switch (hostErrno) {
    case 0:
      return {HOST_ERROR_NONE, 0};
    case EROFS:
      return {HOST_ERROR_CRITICAL, CRITICAL_WRITE_PROTECT};
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return {HOST_ERROR_CRITICAL, CRITICAL_DRIVE_NOT_READY};
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return {HOST_ERROR_DISK_FULL, 0};
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case EBUSY:
    case ETXTBSY:
    case EMLINK:
    case ENOTEMPTY:
    case EAGAIN:
    case EBADF:
      return {HOST_ERROR_ORDINARY, 0};
    default:  // EIO and every other hard error of the host
      return {HOST_ERROR_CRITICAL, CRITICAL_GENERAL_FAILURE};
  }
}

int16_t reportHostError(int hostErrno, int drive, bool writing) {
  HostErrorOutcome outcome = hostErrorOutcome(hostErrno);
  if (outcome.kind == HOST_ERROR_CRITICAL) {
    dosRaiseCriticalError(static_cast<uint8_t>(drive), writing, outcome.criticalCode);
  }
  return outcome.kind;
}
