// zep71r: prepares the host (drives, devices, the terminal) and runs the program.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/program.h"
#include "app/settings_load_save.h"
#include "app/verb_options.h"
#include "app/verbs.h"
#include "core/version.h"
#include "platform/dos_files.h"
#include "platform/drive_map.h"
#include "platform/equipment.h"
#include "platform/fatal_signal.h"
#include "platform/host_devices.h"
#include "platform/net_serial.h"
#include "platform/serial_trace.h"
#include "platform/speaker.h"
#include "platform/terminal_backend.h"
#include "platform/terminal_display.h"
#include "platform/window_loader.h"
#include "sim/demo_radio.h"

#ifndef ZEP_HELP_SOURCE
#define ZEP_HELP_SOURCE "help"
#endif

// Where the help file comes from on first run: beside the installed program, else the source tree.
static std::string helpSource() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = '\0';
    std::string dir(self);
    dir = dir.substr(0, dir.rfind('/'));
    std::string beside = dir + "/help/ZEP71R.HLP";
    if (access(beside.c_str(), R_OK) == 0) return beside;
    std::string shared = dir + "/../share/zep71r/ZEP71R.HLP";
    if (access(shared.c_str(), R_OK) == 0) return shared;
  }
  return ZEP_HELP_SOURCE;
}

// The settings file that --settings names, made absolute (a shell run from the program may move
// the current directory); "" with the reason in *why when its directory does not exist.
static std::string settingsPathOf(const std::string& given, std::string* why) {
  std::string path = given;
  if (path[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) path = std::string(cwd) + "/" + path;
  }
  const std::string dir = path.substr(0, path.rfind('/') + 1);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *why = "the directory " + dir + " does not exist";
    return "";
  }
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    *why = "a directory, not a file";
    return "";
  }
  return path;
}

// What a user who cannot have the full-screen program here may use instead.
static const char OTHER_WAYS[] =
    "Use --window for a window of its own on a desktop; the verbs (zep71r VERB ..., listed\n"
    "by zep71r --help) read, write and convert data files without a screen.\n";

// Why the program cannot run on this terminal, or "" when it can: standard input and output must
// be a terminal, and TERM must name one that can show the page.
static std::string terminalRefusal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return "standard input and output must be a terminal";
  const char* term = std::getenv("TERM");
  if (!terminalTypeShowsPage(term))
    return std::string("this terminal (TERM=") + (term != nullptr ? term : "") +
           ") cannot show the 80x25 screen";
  return "";
}

// The command line judged before anything is prepared: GO_ON, or the code to end with at once
// (--help and --version done, a wrong option value, a trace file that cannot be opened, a
// terminal that cannot show the page).
static constexpr int GO_ON = -1;
static int judgeCommandLine(int argc, char** argv, CommandLine* options) {
  if (parseCommandLine(argc, argv, options) != 0) {
    std::fprintf(stderr, "zep71r: %s\n%s", options->error.c_str(), commandLineUsage());
    return EXIT_USAGE;
  }
  if (options->help) {
    std::fputs(commandLineUsage(), stdout);
    std::fputs("\n", stdout);
    std::fputs(verbsSummary().c_str(), stdout);
    return EXIT_DONE;
  }
  if (options->version) {
    std::printf("zep71r (ZEP-71R) %s\n%s\n%s\n", versionText, MAKER_NOTICE[0], MAKER_NOTICE[1]);
    return EXIT_DONE;
  }
  for (int i = 0; i < 2; ++i) {
    const char* why = nullptr;
    if (netPortParse(options->com[i].c_str(), nullptr, &why) == NET_PORT_BAD) {
      std::fprintf(stderr, "zep71r: --com%d %s: %s\n%s", i + 1, options->com[i].c_str(), why,
                   commandLineUsage());
      return EXIT_USAGE;
    }
  }
  if (!options->settings.empty()) {
    std::string why;
    settingsFilePath = settingsPathOf(options->settings, &why);
    if (settingsFilePath.empty()) {
      std::fprintf(stderr, "zep71r: --settings %s: %s\n", options->settings.c_str(), why.c_str());
      return EXIT_USAGE;
    }
  }
  if (!options->trace.empty()) {
    char reason[256];
    if (serialTraceOpen(options->trace.c_str(), reason, sizeof reason) != 0) {
      std::fprintf(stderr, "zep71r: cannot open the trace file %s: %s\n", options->trace.c_str(), reason);
      return EXIT_USAGE;
    }
  }
  if (!options->window) {
    const std::string refusal = terminalRefusal();
    if (!refusal.empty()) {
      std::fprintf(stderr, "zep71r: %s.\n%s", refusal.c_str(), OTHER_WAYS);
      return EXIT_CANNOT_START;
    }
  }
  return GO_ON;
}

// Where the program's files live on the host.
struct HostTree {
  std::string dataRoot;     // the directory of drive A:
  std::string programHelp;  // the help file a first run copies into it
};

// The host prepared as the PC the program expects: the drives, the devices of COM1, COM2 and
// LPT1 (the demo radio's on COM1 with --demo), the speaker and the equipment word. False when the
// demo radio could not be started.
static bool prepareHost(const CommandLine& options, HostTree* tree) {
  tree->dataRoot = defaultUserDataDirectory();
  tree->programHelp = helpSource();
  if (createDefaultDriveTree(tree->dataRoot, tree->programHelp) == 1)
    std::fprintf(stderr, "zep71r: cannot create the data directory %s\n", tree->dataRoot.c_str());
  setDriveDirectory('A', tree->dataRoot);
  setDriveDirectory('C', homeDirectory());
  for (const auto& [letter, dir] : options.drives) setDriveDirectory(letter, dir);

  for (int i = 0; i < 2; ++i)
    if (!options.com[i].empty()) comDevicePath[i] = options.com[i];
  if (!options.lpt1.empty()) printerTarget = options.lpt1;
  speakerSilenced = options.quiet;

  if (options.demo) {
    std::string device;
    if (startDemoRadio(tree->dataRoot + "/DEMO-RADIO.DAT", &device) != 0) {
      std::fprintf(stderr, "zep71r: the demo radio could not be started\n");
      return false;
    }
    comDevicePath[0] = device;
  }

  int diskettes = (isDriveMapped('A') ? 1 : 0) + (isDriveMapped('B') ? 1 : 0);
  setEquipment(options.mono, hostDeviceExists(comDevicePath[1]) ? 2 : 1, diskettes);
  return true;
}

// The program on its console (the window with --window, else the terminal), then everything given
// back: the console, the demo radio, the trace. An exit code.
static int runOnConsole(const CommandLine& options, const HostTree& tree) {
  if (options.window && installWindowBackend(options.scale) != 0) {
    std::fprintf(stderr, "zep71r: %s\n", windowBackendError());
    if (options.demo) stopDemoRadio();
    return EXIT_CANNOT_START;
  }
  if (!options.window && installTerminalBackend(STDIN_FILENO, STDOUT_FILENO) != 0) {
    std::fprintf(stderr, "zep71r: the terminal cannot be taken over.\n%s", OTHER_WAYS);
    if (options.demo) stopDemoRadio();
    return EXIT_CANNOT_START;
  }
  runProgram(options.tolvik, tree.dataRoot, tree.programHelp);
  if (options.window) {
    windowBackendShutdown();
  } else {
    terminalBackendShutdown();
  }
  if (options.demo) stopDemoRadio();
  serialTraceClose();
  serviceFatalSignal();  // one that came after the last wait still ends the program by itself
  return EXIT_DONE;
}

int main(int argc, char** argv) {
  // A first word that names a verb: that one job, without the screen.
  if (argc > 1 && isVerb(argv[1])) return runVerb(argc - 1, argv + 1);
  // A first word a letter or two from a verb's name is a verb mistyped, not a wish for the screen.
  if (argc > 1) {
    const int16_t meant = verbMisspelled(argv[1]);
    if (meant != VERB_NONE)
      return verbUsageError(
          VERB_NONE, std::string("unknown verb '") + argv[1] + "' (did you mean '" + verbName(meant) + "'?)");
  }
  CommandLine options;
  const int judged = judgeCommandLine(argc, argv, &options);
  if (judged != GO_ON) return judged;
  HostTree tree;
  if (!prepareHost(options, &tree)) return EXIT_CANNOT_START;
  return runOnConsole(options, tree);
}
