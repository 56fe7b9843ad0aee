// The program's command line read into its options, and the option reader that every option with
// a value goes through, the verbs' too.
#include "app/command_line.h"

#include <cctype>
#include <cstring>

#include "platform/window_desktop.h"

// Turns the words of the command line into the fields of a CommandLine and holds the help text.
// parseCommandLine walks argv once, matching the plain switches itself and handing each other word
// to takeOptionValue, which recognises a listed option, fetches its value and moves the shared
// index past a value given as a separate word. Values that need a form, the scale and the drive
// mapping, are checked before they are stored. The first error ends the walk with a message in the
// error field.
const char* commandLineUsage() {
  return "Usage: zep71r [options]\n"
         "       zep71r VERB ARGUMENTS    one job without the screen (the verbs below)\n"
         "ZEP-71R radio programming software for the RV-4410/4470/4410(A)/4460Z and\n"
         "RV-8810/8870/8810(A)/8860Z series.\n"
         "\n"
         "  --com1 DEV      serial device of COM1 (default /dev/ttyS0), or a port on\n"
         "                  another machine: rfc2217://HOST:PORT (Telnet COM port) or\n"
         "                  tcp://HOST:PORT (raw)\n"
         "  --com2 DEV      serial device of COM2 (default /dev/ttyS1), the same forms\n"
         "  --trace FILE    append a timestamped trace of the serial line to FILE\n"
         "  --lpt1 TARGET   printer: a file appended to, or |command (default ZEP71R.PRN)\n"
         "  --drive L=DIR   map drive letter L: to the directory DIR (repeatable);\n"
         "                  defaults: A: = $XDG_DATA_HOME/zep71r (usually\n"
         "                  ~/.local/share/zep71r), holding ZEP71R\\DATA (the data\n"
         "                  files) and the help file; C: = $HOME\n"
         "  --mono          behave as on a monochrome display adapter\n"
         "  --demo          COM1 is an emulated RV-4470 radio (no cable needed); its\n"
         "                  memory is kept in DEMO-RADIO.DAT in A:'s directory (delete\n"
         "                  it to start afresh)\n"
         "  --settings FILE keep the settings in FILE instead of ZEP71R.BK in the\n"
         "                  current directory\n"
         "  --quiet         never ring the terminal bell\n"
         "  --window        run in a window of its own (80x25, needs a desktop) instead\n"
         "                  of the terminal: the keyboard works exactly as on a PC\n"
         "  --scale N       with --window: the window N times 640x400 (1 to 8);\n"
         "                  Ctrl+Plus and Ctrl+Minus change it, and the last change is\n"
         "                  kept for the next start\n"
         "  --help          show this text\n"
         "  --version       show the version\n"
         "\n"
         "Keys: F1 help, F3 exit, F4 save, F5 print. Alt pressed and released alone\n"
         "opens the menus and aborts. A terminal that cannot report Alt alone (xterm,\n"
         "tmux, GNOME Terminal, ...) takes F12 for it, and the title screen says\n"
         "\"F12 = Alt\"; terminals with the kitty keyboard protocol, the Linux console\n"
         "and --window need no substitute.\n"
         "The settings (ZEP71R.BK) are kept in the current directory unless --settings\n"
         "names a file.\n";
}

// The caller's loop still does its own ++i, so *i is left on the last word used, not after it.
// *name is written only on a match.
int16_t takeOptionValue(int argc, char** argv, int* i, std::span<const char* const> names, const char** name,
                        std::string* value) {
  const char* arg = argv[*i];
  for (const char* candidate : names) {
    const size_t n = std::strlen(candidate);
    // An equal prefix is not enough: for the candidate --com1, the word --com10 has '0' at arg[n]
    // and is passed over. Equality over n characters also guarantees that arg[n] can be read, at
    // worst as the terminator.
    if (std::strncmp(arg, candidate, n) != 0 || (arg[n] != '=' && arg[n] != '\0')) continue;
    *name = candidate;
    if (arg[n] == '=') {
      *value = arg + n + 1;
    } else if (*i + 1 < argc) {
      *value = argv[*i + 1];
      // An empty next word is not consumed, since the result is then OPTION_MISSING. Any other
      // word is taken as the value, even one that begins with '-'.
      if (!value->empty()) ++*i;
    } else {
      value->clear();
    }
    return value->empty() ? OPTION_MISSING : OPTION_TAKEN;
  }
  return OPTION_OTHER;
}

// The options of the interactive program that take a value.
static const char* const VALUE_OPTIONS[] = {"--com1",  "--com2",     "--lpt1", "--drive",
                                            "--trace", "--settings", "--scale"};

// Fields set before an error keep their values. A repeated option overwrites the earlier one,
// except --drive, which adds an entry each time.
int parseCommandLine(int argc, char** argv, CommandLine* out) {
  bool firstPlain = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* name = nullptr;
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
      // The walk goes on after this, so a wrong option later on still makes the result 1.
      out->help = true;
    } else if (std::strcmp(arg, "--version") == 0) {
      out->version = true;
    } else if (const int16_t taken = takeOptionValue(argc, argv, &i, VALUE_OPTIONS, &name, &value);
               taken != OPTION_OTHER) {
      if (taken == OPTION_MISSING) {
        out->error = std::string("option ") + name + " needs a value";
        return 1;
      }
      const std::string option = name;
      if (option == "--com1") {
        out->com[0] = value;
      } else if (option == "--com2") {
        out->com[1] = value;
      } else if (option == "--lpt1") {
        out->lpt1 = value;
      } else if (option == "--trace") {
        out->trace = value;
      } else if (option == "--settings") {
        out->settings = value;
      } else if (option == "--scale") {
        // value[0] exists because an empty value came back as OPTION_MISSING. At most two digits
        // reach std::stoi, so it can neither throw nor overflow; "100" or "2x" becomes 0 and fails
        // the range check below.
        const bool digits = value.size() <= 2 && std::isdigit(static_cast<unsigned char>(value[0])) &&
                            (value.size() == 1 || std::isdigit(static_cast<unsigned char>(value[1])));
        const int scale = digits ? std::stoi(value) : 0;
        if (scale < 1 || scale > WINDOW_SCALE_MAX) {
          out->error = "--scale needs a whole number from 1 to " + std::to_string(WINDOW_SCALE_MAX);
          return 1;
        }
        out->scale = scale;
      } else {
        // The shortest accepted form has three characters, so "B=" without a directory is refused.
        if (value.size() < 3 || !std::isalpha(static_cast<unsigned char>(value[0])) || value[1] != '=') {
          out->error = "--drive needs L=DIR, for example --drive B=/media/floppy";
          return 1;
        }
        // The letter is stored in upper case: "b=/media/floppy" gives 'B' and "/media/floppy".
        out->drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))),
                                 value.substr(2));
      }
    } else if (arg[0] == '-' && arg[1] != '\0') {
      // A lone "-" does not come here; it counts as a plain argument.
      out->error = std::string("unknown option ") + arg;
      return 1;
    } else {
      // Only the first plain argument decides; later ones are accepted and ignored.
      if (firstPlain) out->tolvik = std::strcmp(arg, "tolvik") == 0;
      firstPlain = false;
    }
  }
  return 0;
}
