#include "app/verb_options.h"

#include <cstdio>
#include <cstring>

#include "app/verb_exit_codes.h"

int verbOptionValue(int argc, char** argv, int* i, const char* name, std::string* value) {
  const char* arg = argv[*i];
  const size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0) return VERB_OPTION_OTHER;
  if (arg[n] == '=') {
    *value = arg + n + 1;
    return value->empty() ? VERB_OPTION_MISSING : VERB_OPTION_TAKEN;
  }
  if (arg[n] != '\0') return VERB_OPTION_OTHER;
  if (*i + 1 >= argc || argv[*i + 1][0] == '\0') return VERB_OPTION_MISSING;
  *value = argv[++*i];
  return VERB_OPTION_TAKEN;
}

int verbUsageError(const char* verb, const std::string& what, const char* usage) {
  std::fprintf(stderr, "zep71r %s: %s\n%s", verb, what.c_str(), usage);
  return VERB_EXIT_USAGE;
}
