#include "app/verb_options.h"

#include <glob.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/command_line.h"
#include "app/verb_exit_codes.h"
#include "platform/net_serial.h"

// The names, in VerbKind order.
static const char* const VERB_NAMES[] = {"", "read", "write", "verify", "info", "diff"};
static constexpr int16_t VERB_COUNT = 6;

// Which options a verb takes.
struct VerbShape {
  int16_t files;  // data files it names
  bool ports;     // --port (at least one)
  bool output;    // -o
  bool backup;    // --backup, --verify
  bool force;     // --force
  bool logs;      // --trace, --log
};

static const VerbShape VERB_SHAPES[VERB_COUNT] = {
    {0, false, false, false, false, false},  // none
    {0, true, true, false, false, true},     // read
    {1, true, false, true, true, true},      // write
    {1, true, false, false, true, true},     // verify
    {1, false, false, false, false, false},  // info
    {2, false, false, false, false, false},  // diff
};

int16_t verbFromName(const char* name) {
  for (int16_t v = 1; v < VERB_COUNT; ++v)
    if (name != nullptr && std::strcmp(name, VERB_NAMES[v]) == 0) return v;
  return VERB_NONE;
}

const char* verbName(int16_t verb) {
  return verb > 0 && verb < VERB_COUNT ? VERB_NAMES[verb] : "";
}

const char* verbUsage() {
  return "Batch work, without the screen:\n"
         "  zep71r read   --port DEV [--port DEV ...] -o FILE.DAT|DIR [--trace FILE] [--log FILE]\n"
         "  zep71r write  FILE.DAT --port DEV [--port DEV ...] [--backup DIR] [--verify] [--force]\n"
         "                [--trace FILE] [--log FILE]\n"
         "  zep71r verify FILE.DAT --port DEV [--port DEV ...] [--force] [--trace FILE] [--log FILE]\n"
         "  zep71r info   FILE.DAT\n"
         "  zep71r diff   A.DAT B.DAT\n"
         "\n"
         "  --port DEV      a serial device, rfc2217://HOST:PORT or tcp://HOST:PORT; repeat it, or give a\n"
         "                  quoted glob such as '/dev/serial/by-id/*', to work on several radios at once\n"
         "  -o FILE.DAT     read: the data file to write; a directory takes a new 8.3 name per radio\n"
         "  --backup DIR    write: read the radio first and keep its image in DIR under a new 8.3 name\n"
         "  --verify        write: read back 0x000..0x3D7 and compare it with the file\n"
         "  --force         write to (or verify) a radio of another model or band\n"
         "  --trace FILE    a timestamped trace of the serial line (FILE.PORT for each of several ports)\n"
         "  --log FILE      append one JSON line per radio to the audit log FILE\n"
         "\n"
         "Exit codes:\n"
         "  0  done; for diff and verify: equal\n"
         "  1  the images differ (diff, verify, write --verify)\n"
         "  2  usage: an unknown option, a missing argument, the same port twice, a trace or log\n"
         "     file that cannot be opened\n"
         "  3  link failure: the port is missing, busy, refused, or the radio did not answer\n"
         "  4  wrong model: the radio is not the file's model (a refused write or verify), or a\n"
         "     radio this program does not read\n"
         "  5  file error: not a data file, truncated, unreadable, or the output cannot be written\n"
         "  6  a fleet where some radios failed and others were done (each line says which)\n"
         "  Stopped by Ctrl+C (SIGINT) or SIGTERM, the program gives every port back and ends by that\n"
         "  signal (the shell shows 130 or 143).\n";
}

static int16_t usageError(VerbOptions* out, const std::string& why) {
  out->error = why;
  return 1;
}

// An option with a value at argv[*i]: its name as written in the list, and the value.
static bool takeVerbValue(int argc, char** argv, int* i, std::string* name, std::string* value) {
  static const char* const NAMES[] = {"--port", "--output", "-o", "--backup", "--trace", "--log"};
  for (const char* n : NAMES) {
    if (takeOptionValue(argc, argv, i, n, value)) {
      *name = n;
      return true;
    }
  }
  return false;
}

int16_t parseVerbOptions(int argc, char** argv, VerbOptions* out) {
  out->verb = verbFromName(argv[0]);
  if (out->verb == VERB_NONE) return usageError(out, std::string("unknown verb ") + argv[0]);
  const VerbShape& shape = VERB_SHAPES[out->verb];
  const std::string verb = argv[0];
  std::vector<std::string> given;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    std::string name, value;
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      out->help = true;
    } else if (std::strcmp(arg, "--verify") == 0 && shape.backup) {
      out->verify = true;
    } else if (std::strcmp(arg, "--force") == 0 && shape.force) {
      out->force = true;
    } else if (takeVerbValue(argc, argv, &i, &name, &value)) {
      if (value == OPTION_VALUE_MISSING || value.empty())
        return usageError(out, "option " + name + " needs a value");
      bool allowed = name == "--port"                     ? shape.ports
                     : name == "-o" || name == "--output" ? shape.output
                     : name == "--backup"                 ? shape.backup
                                                          : shape.logs;
      if (!allowed) return usageError(out, verb + " takes no " + name);
      if (name == "--port") {
        given.push_back(value);
      } else if (name == "-o" || name == "--output") {
        if (!out->output.empty()) return usageError(out, "-o is given twice");
        out->output = value;
      } else if (name == "--backup") {
        out->backupDirectory = value;
      } else if (name == "--trace") {
        out->trace = value;
      } else {
        out->log = value;
      }
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return usageError(out, verb + " takes no option " + arg);
    } else {
      out->files.push_back(arg);
    }
  }
  if (out->help) return 0;
  if (static_cast<int16_t>(out->files.size()) != shape.files) {
    if (shape.files == 0) return usageError(out, verb + " names no data file (" + out->files[0] + ")");
    return usageError(out, verb + (shape.files == 1 ? " needs one data file" : " needs two data files"));
  }
  if (shape.ports && given.empty()) return usageError(out, verb + " needs --port DEV");
  if (shape.output && out->output.empty()) return usageError(out, "read needs -o FILE.DAT");
  if (expandPorts(given, &out->ports, &out->error) != 0) return 1;
  return 0;
}

static bool hasPattern(const std::string& path) {
  return path.find_first_of("*?[") != std::string::npos;
}

std::string portIdentity(const std::string& port) {
  NetPortAddress address;
  if (netPortParse(port.c_str(), &address, nullptr) > NET_PORT_NONE) {
    std::string host = address.host;
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "net " + std::to_string(address.kind) + " " + host + " " + std::to_string(address.port);
  }
  struct stat st {};
  if (stat(port.c_str(), &st) == 0) {
    if (S_ISCHR(st.st_mode)) return "device " + std::to_string(st.st_rdev);
    return "file " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
  }
  return "path " + port;
}

int16_t expandPorts(const std::vector<std::string>& given, std::vector<std::string>* ports,
                    std::string* error) {
  std::vector<std::string> expanded, givenAs;
  for (const std::string& port : given) {
    if (netPortIsNetwork(port.c_str())) {
      const char* why = nullptr;
      if (netPortParse(port.c_str(), nullptr, &why) == NET_PORT_BAD) {
        *error = "--port " + port + ": " + why;
        return 1;
      }
      expanded.push_back(port);
      givenAs.push_back(port);
    } else if (hasPattern(port)) {
      glob_t matches{};
      if (glob(port.c_str(), GLOB_NOCHECK, nullptr, &matches) == 0) {
        for (size_t i = 0; i < matches.gl_pathc; ++i) {
          expanded.push_back(matches.gl_pathv[i]);
          givenAs.push_back(port);
        }
      } else {
        expanded.push_back(port);
        givenAs.push_back(port);
      }
      globfree(&matches);
    } else {
      expanded.push_back(port);
      givenAs.push_back(port);
    }
  }
  std::vector<std::string> identities;
  for (size_t i = 0; i < expanded.size(); ++i) {
    std::string identity = portIdentity(expanded[i]);
    for (size_t j = 0; j < identities.size(); ++j) {
      if (identities[j] == identity) {
        const std::string first =
            givenAs[j] == expanded[j] ? expanded[j] : expanded[j] + " (" + givenAs[j] + ")";
        const std::string second =
            givenAs[i] == expanded[i] ? expanded[i] : expanded[i] + " (" + givenAs[i] + ")";
        *error = "the same port is given twice: " + first + " and " + second;
        return 1;
      }
    }
    identities.push_back(identity);
  }
  *ports = expanded;
  return 0;
}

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
