// The DOS critical-error interrupt 24h on the host: the program installs its routine, and the host
// file operations raise it where DOS would, with the DOS error code
//   0  write-protect      the host file system is read-only (EROFS)
//   2  drive not ready    the drive letter A: or B: is not mapped (a diskette drive without a disk),
//                         or a mapped drive's host directory is missing (a disk not inserted)
//   12 general failure    any other hard error of the host (EIO and the like)
// A missing file, a refused access, a full disk and an unmapped letter C: to Z: (an invalid drive)
// are ordinary failures, reported by the operation's result without a critical error.
#pragma once
#include <cstdint>

// DOS critical-error codes (the low byte of DI that DOS hands to the interrupt 24h routine).
constexpr uint16_t CRITICAL_WRITE_PROTECT = 0;
constexpr uint16_t CRITICAL_DRIVE_NOT_READY = 2;
constexpr uint16_t CRITICAL_GENERAL_FAILURE = 12;

// Bits of the information byte (AH) handed to the handler; AL holds the drive number (0 = A:).
constexpr uint16_t CRITICAL_INFO_WRITE = 0x0100;    // the failed operation was a write
constexpr uint16_t CRITICAL_INFO_ACTIONS = 0x3800;  // fail, retry and ignore are allowed
constexpr uint8_t DOS_DRIVE_UNKNOWN = 0xFF;         // AL for a host file outside any drive

// How a host error looks to the program.
constexpr int16_t HOST_ERROR_NONE = 0;       // no error
constexpr int16_t HOST_ERROR_ORDINARY = 1;   // DOS return code only: not found, access denied, ...
constexpr int16_t HOST_ERROR_DISK_FULL = 2;  // no space left (ENOSPC, EDQUOT, EFBIG)
constexpr int16_t HOST_ERROR_CRITICAL = 3;   // DOS would raise interrupt 24h with `criticalCode`

struct HostErrorOutcome {
  int16_t kind;           // one of HOST_ERROR_*
  uint16_t criticalCode;  // CRITICAL_* when kind is HOST_ERROR_CRITICAL, else 0
};

void dosSetCriticalErrorHandler(int (*handler)(uint16_t info, uint16_t code));  // null = none
void dosRaiseCriticalError(uint8_t drive, bool writing, uint16_t code);         // call the handler, if any
HostErrorOutcome hostErrorOutcome(int hostErrno);                               // how DOS would see errno
// How an operation on a drive (DOS_DRIVE_UNKNOWN outside any) sees a host error: a HOST_ERROR_*
// kind, with the critical error it stands for raised.
int16_t reportHostError(int hostErrno, int drive, bool writing);
