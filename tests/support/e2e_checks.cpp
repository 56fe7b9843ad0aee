/*
 * Keeps one failure count for the whole process, which failed checks raise and the closing call
 * turns into an exit status.
 */
#include "e2e_checks.h"

#include <cstdio>

namespace {

struct E2eChecks {
  int failures = 0;
};

E2eChecks checks;

}  // namespace

bool e2eCheck(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  if (!ok) ++checks.failures;
  return ok;
}

int e2eFailures() {
  return checks.failures;
}

int e2eChecksEnd() {
  std::printf("%d failed\n", checks.failures);
  return checks.failures == 0 ? 0 : 1;
}
