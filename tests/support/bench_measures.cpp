/*
 * Reads process figures afresh from /proc and works out elapsed times and medians.
 */
#include "bench_measures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

double benchCpuMillis(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  // Stays 0 when the process is gone and the file can't be read.
  unsigned long long runNanos = 0;
  in >> runNanos;
  return static_cast<double>(runNanos) / 1e6;
}

long benchStatusNumber(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  // Matching the colon too keeps a field from matching a longer name that starts with it.
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, field.size() + 1, field + ":") == 0)
      return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

double benchMillisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double benchMedian(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // An even count gives the upper middle: 1, 2, 3, 4 gives 3.
  return values.empty() ? -1 : values[values.size() / 2];
}
