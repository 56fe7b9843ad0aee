#include "app/command_line.h"

#include <cctype>
#include <cstring>

const char* commandLineUsage() {
  return "Usage: zep71r [options] [tolvik]\n"
         "       zep71r read|write|verify|info|diff ARGUMENTS (batch work without the screen, below)\n"
         "ZEP-71R radio programming software for the RV-4410/4470/4410(A)/4460Z/8810/8870/8810(A)/8860Z "
         "series.\n"
         "\n"
         "  --com1 DEV      serial device of COM1 (default /dev/ttyS0), or a port on another\n"
         "                  machine: rfc2217://HOST:PORT (Telnet COM port) or tcp://HOST:PORT (raw)\n"
         "  --com2 DEV      serial device of COM2 (default /dev/ttyS1), the same forms\n"
         "  --trace FILE    append a timestamped trace of the serial line to FILE\n"
         "  --lpt1 TARGET   printer: a file appended to, or |command (default ZEP71R.PRN)\n"
         "  --drive L=DIR   map drive letter L: to the directory DIR (repeatable)\n"
         "                  defaults: A: = the per-user data directory, C: = $HOME\n"
         "  --mono          behave as on a monochrome display adapter\n"
         "  --demo          COM1 is an emulated RV-4470 radio (no cable needed)\n"
         "  --settings FILE keep the settings in FILE instead of ZEP71R.BK in the current\n"
         "                  directory\n"
         "  --quiet         never ring the terminal bell\n"
         "  --window        run in a window of its own (80x25, needs a desktop) instead of the\n"
         "                  terminal: the keyboard works exactly as on a PC\n"
         "  --help          show this text\n"
         "  --version       show the version\n"
         "\n"
         "Verbs (zep71r VERB --help for each):\n"
         "  zep71r export FILE.DAT [-o FILE.csv]     the channels as CSV\n"
         "  zep71r import FILE.csv -o OUT.DAT (--base BASE.DAT | --model NAME)\n"
         "                                           a data file with the channels of a CSV\n"
         "  zep71r ports                             the serial ports, who may open and who holds them\n"
         "\n"
         "Keys: Alt pressed and released alone opens the menus. A terminal that cannot report Alt\n"
         "alone (xterm, tmux, GNOME Terminal, ...) takes F12 for it, and the title screen says\n"
         "\"F12 = Alt\"; terminals with the kitty keyboard protocol, the Linux console and --window\n"
         "need no substitute.\n";
}

bool takeOptionValue(int argc, char** argv, int* i, const char* name, std::string* value) {
  const char* arg = argv[*i];
  size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0) return false;
  if (arg[n] == '=') {
    *value = arg + n + 1;
    return true;
  }
  if (arg[n] != '\0') return false;
  if (*i + 1 >= argc) {
    *value = OPTION_VALUE_MISSING;
    return true;
  }
  *value = argv[++*i];
  return true;
}

int parseCommandLine(int argc, char** argv, CommandLine* out) {
  bool firstPlain = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    std::string value;
    if (std::strcmp(arg, "--mono") == 0) {
      out->mono = true;
    } else if (std::strcmp(arg, "--demo") == 0) {
      out->demo = true;
    } else if (std::strcmp(arg, "--quiet") == 0) {
      out->quiet = true;
    } else if (std::strcmp(arg, "--window") == 0) {
      out->window = true;
    } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      out->help = true;
    } else if (std::strcmp(arg, "--version") == 0) {
      out->version = true;
    } else if (takeOptionValue(argc, argv, &i, "--com1", &value) ||
               takeOptionValue(argc, argv, &i, "--com2", &value) ||
               takeOptionValue(argc, argv, &i, "--lpt1", &value) ||
               takeOptionValue(argc, argv, &i, "--drive", &value) ||
               takeOptionValue(argc, argv, &i, "--trace", &value) ||
               takeOptionValue(argc, argv, &i, "--settings", &value)) {
      if (value == OPTION_VALUE_MISSING || value.empty()) {
        out->error = std::string("option ") + arg + " needs a value";
        return 1;
      }
      if (std::strncmp(arg, "--com1", 6) == 0) {
        out->com[0] = value;
      } else if (std::strncmp(arg, "--com2", 6) == 0) {
        out->com[1] = value;
      } else if (std::strncmp(arg, "--lpt1", 6) == 0) {
        out->lpt1 = value;
      } else if (std::strncmp(arg, "--trace", 7) == 0) {
        out->trace = value;
      } else if (std::strncmp(arg, "--settings", 10) == 0) {
        out->settings = value;
      } else {
        if (value.size() < 3 || !std::isalpha(static_cast<unsigned char>(value[0])) || value[1] != '=') {
          out->error = "--drive needs L=DIR, for example --drive B=/media/floppy";
          return 1;
        }
        out->drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))),
                                 value.substr(2));
      }
    } else if (arg[0] == '-' && arg[1] != '\0') {
      out->error = std::string("unknown option ") + arg;
      return 1;
    } else {
      if (firstPlain) out->tolvik = std::strcmp(arg, "tolvik") == 0;
      firstPlain = false;
    }
  }
  return 0;
}
