// COMMAND.COM on the host: run the user's command interpreter ($SHELL, else /bin/sh) on the
// terminal and wait for it. The console is given back to the terminal while it runs. In bash and
// a POSIX sh, EXIT in capitals ends it as exit does (as on DOS), by a start-up file of the
// program's own that is read after the user's and removed when the shell ends.
#pragma once

int runCommandInterpreter();  // 0 when the interpreter ran and ended; non-zero when it could not run
extern int (*commandInterpreterHook)();  // the runner in use (the headless console installs a stub)
