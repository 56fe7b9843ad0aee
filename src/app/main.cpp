// zep71r: prepares the host (drives, devices, the terminal) and runs the program.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/program.h"
#include "app/verb_options.h"
#include "app/verbs.h"
#include "core/version.h"
#include "platform/dos_files.h"
#include "platform/drive_map.h"
#include "platform/equipment.h"
#include "platform/host_devices.h"
#include "platform/net_serial.h"
#include "platform/serial_trace.h"
#include "platform/speaker.h"
#include "platform/terminal_backend.h"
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

int main(int argc, char** argv) {
  if (argc > 1 && isVerb(argv[1])) return runVerb(argc - 1, argv + 1);
  CommandLine options;
  if (parseCommandLine(argc, argv, &options) != 0) {
    std::fprintf(stderr, "zep71r: %s\n%s", options.error.c_str(), commandLineUsage());
    return 2;
  }
  if (options.help) {
    std::fputs(commandLineUsage(), stdout);
    std::fputs("\n", stdout);
    std::fputs(verbUsage(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("ZEP-71R %s (%s)\n", versionText, releaseText);
    return 0;
  }

  for (int i = 0; i < 2; ++i) {
    const char* why = nullptr;
    if (netPortParse(options.com[i].c_str(), nullptr, &why) == NET_PORT_BAD) {
      std::fprintf(stderr, "zep71r: --com%d %s: %s\n%s", i + 1, options.com[i].c_str(), why,
                   commandLineUsage());
      return 2;
    }
  }
  if (!options.trace.empty()) {
    char reason[256];
    if (serialTraceOpen(options.trace.c_str(), reason, sizeof reason) != 0) {
      std::fprintf(stderr, "zep71r: cannot open the trace file %s: %s\n", options.trace.c_str(), reason);
      return 2;
    }
  }

  std::string dataRoot = defaultUserDataDirectory();
  if (createDefaultDriveTree(dataRoot, helpSource()) == 1)
    std::fprintf(stderr, "zep71r: cannot create the data directory %s\n", dataRoot.c_str());
  setDriveDirectory('A', dataRoot);
  setDriveDirectory('C', homeDirectory());
  for (const auto& [letter, dir] : options.drives) setDriveDirectory(letter, dir);

  for (int i = 0; i < 2; ++i)
    if (!options.com[i].empty()) comDevicePath[i] = options.com[i];
  if (!options.lpt1.empty()) printerTarget = options.lpt1;
  speakerSilenced = options.quiet;

  if (options.demo) {
    std::string device;
    if (startDemoRadio(dataRoot + "/DEMO-RADIO.DAT", &device) != 0) {
      std::fprintf(stderr, "zep71r: the demo radio could not be started\n");
      return 1;
    }
    comDevicePath[0] = device;
  }

  int diskettes = (isDriveMapped('A') ? 1 : 0) + (isDriveMapped('B') ? 1 : 0);
  setEquipment(options.mono, hostDeviceExists(comDevicePath[1]) ? 2 : 1, diskettes);

  if (installTerminalBackend(STDIN_FILENO, STDOUT_FILENO) != 0) {
    std::fprintf(stderr, "zep71r: standard input and output must be a terminal\n");
    if (options.demo) stopDemoRadio();
    return 1;
  }
  runProgram(options.tolvik);
  terminalBackendShutdown();
  if (options.demo) stopDemoRadio();
  serialTraceClose();
  return 0;
}
