// What the benchmarks start as processes of their own: a radio simulator on a new pseudo-terminal,
// and the built program with its output thrown away.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// The built program and the radio simulator a benchmark runs when it is given no paths: those the
// build names for its target, else the names on PATH.
#ifndef ZEP_PROGRAM
#define ZEP_PROGRAM "zep71r"
#endif
#ifndef ZEP_RADIOSIM
#define ZEP_RADIOSIM "zep71r-radiosim"
#endif

struct BenchRadio {
  pid_t pid = -1;
  std::string device;  // the pseudo-terminal it serves, as it printed it
};

// zep71r-radiosim with these options; false when it did not start or printed no device.
bool benchStartRadio(const std::string& radiosim, const std::vector<std::string>& options, BenchRadio* radio);
void benchStopRadio(BenchRadio* radio);  // SIGTERM and waited for; nothing when it never started

// The program with these arguments, its standard output and error on /dev/null: the seconds it
// took, or -1 when it failed; cpuMillis (when given) gets the user and system time of it and of the
// children it waited for.
double benchRunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       double* cpuMillis = nullptr);
