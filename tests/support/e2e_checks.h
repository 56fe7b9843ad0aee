// The checks of an end-to-end program: each printed as "ok: WHAT" or "FAIL: WHAT" and the
// failures counted; at the end the count is printed and gives the program's exit status.
#pragma once
#include <string>

bool e2eCheck(bool ok, const std::string& what);  // prints the line; ok as it was given
int e2eFailures();                                // the checks failed so far
int e2eChecksEnd();                               // prints "N failed"; 0 when none failed, else 1
