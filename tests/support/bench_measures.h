// What the benchmarks take their figures with: a process's CPU time and the numbers of its
// /proc/PID/status, the time since a moment, and the median of a set of figures.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

double benchCpuMillis(pid_t pid);  // CPU time in milliseconds, from the scheduler's nanosecond account
// A number of /proc/PID/status ("voluntary_ctxt_switches", "VmHWM" in kB); -1 when missing.
long benchStatusNumber(pid_t pid, const std::string& field);
double benchMillisSince(std::chrono::steady_clock::time_point start);
double benchMedian(std::vector<double> values);  // the middle one once sorted; -1 for none
