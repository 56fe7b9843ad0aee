// zep71r-radiosim: the emulated radio served on a pseudo-terminal. It prints the device path to give
// the program as its serial port (--com1 PATH), or makes a link of a fixed name to it (--link), and
// serves until SIGTERM or SIGINT, saving the memory. SIGUSR1 takes the radio off the line and
// SIGUSR2 puts a new one on it, as a cable is moved from radio to radio.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/version.h"
#include "sim/demo_radio.h"
#include "sim/emulated_radio.h"
#include "sim/sim_server.h"

static const char USAGE[] =
    "Usage: zep71r-radiosim [options]\n"
    "Serves an emulated radio on a new pseudo-terminal and prints its device path\n"
    "(one line). Pass that path to the program: zep71r --com1 PATH. Ends on SIGTERM\n"
    "or SIGINT (Ctrl+C).\n"
    "\n"
    "The radio can come and go, as on a bench where one cable goes from radio to\n"
    "radio: SIGUSR1 unplugs it (it hears nothing and answers nothing, as if the\n"
    "cable were pulled; its memory is saved), SIGUSR2 plugs a new radio, with the\n"
    "memory and the faults it had at the start.\n"
    "  --unplugged            start with no radio on the line (until SIGUSR2)\n"
    "\n"
    "  --link PATH            also make PATH a symbolic link to the device, so the\n"
    "                         program can be given the same --com1 every time;\n"
    "                         removed at exit. A link left by a simulator that was\n"
    "                         killed is replaced; anything else is refused\n"
    "\n"
    "Memory:\n"
    "  --memory FILE          load the memory from FILE: a raw 1,024-byte image or a\n"
    "                         data file (1,074 bytes, \"ZEP71R\" header); a missing\n"
    "                         FILE is created. Changes are saved back to it when the\n"
    "                         line has been quiet for 500 ms and at exit\n"
    "  --save FILE            save to FILE instead (raw, or a data file when FILE\n"
    "                         ends in .DAT)\n"
    "  --format raw|dat       the form of the saved file\n"
    "  --model-preset NAME    set the model block to a model: RV-4410, RV-4470,\n"
    "                         RV-4410(A), RV-4460Z, RV-8810, RV-8870, RV-8810(A),\n"
    "                         RV-8860Z (default memory: a sample RV-4470)\n"
    "  --erased               start from erased memory (0xFF) holding only the model\n"
    "                         block\n"
    "  --dump                 print the memory in hex at exit\n"
    "\n"
    "Faults:\n"
    "  --silent               never answer\n"
    "  --needs-program        answer the identification only after \"PROGRAM\"\n"
    "  --stop-after N         go silent after N answered frames\n"
    "  --wrong-echo           answer block reads with a wrong address byte\n"
    "  --drop-write ADDR      acknowledge a write of the block at ADDR (0x000..0x3F8,\n"
    "                         a multiple of 8) but keep the old bytes: a radio that\n"
    "                         silently loses one block\n"
    "  --write-delay MS       acknowledge each block write MS milliseconds late (a\n"
    "                         slow memory)\n"
    "  --model ID             report the 5-character model ID (e.g. P1504); band and\n"
    "                         suffixes from memory\n"
    "  --identification HEX16 report these 8 bytes (16 hex digits) as the\n"
    "                         identification\n"
    "  --generic              report the generic ID \"P2607\" (the memory keeps its own\n"
    "                         model block)\n"
    "  --flood                send a continuous stream of junk bytes instead of\n"
    "                         replies\n"
    "  --bad-level-reply      answer battery and squelch values with a wrong first\n"
    "                         byte\n"
    "\n"
    "Timing:\n"
    "  --paced                replies at the 9600-baud wire rate (default)\n"
    "  --unpaced              replies at once\n"
    "  --paced-pc             the program's bytes heard one byte time (1.146 ms)\n"
    "                         after the one before, as on a cable (default)\n"
    "  --unpaced-pc           the program's bytes heard as soon as they arrive\n"
    "  --adapter-latency MS   a USB adapter whose latency timer is MS milliseconds\n"
    "                         (1 to 255): the radio's bytes reach the program only\n"
    "                         once MS have passed after the last of them (an FTDI\n"
    "                         adapter's default is 16; 1 with low latency)\n"
    "\n"
    "  --verbose              after the device path, one line on standard output for\n"
    "                         every frame heard, e.g.\n"
    "                         \"K 0x11 0x01  [transmitter on, channel 1]\"\n"
    "  --help                 this text\n"
    "  --version              the version\n";

// A model of the model table: reported identification with the first band it offers.
struct ModelPreset {
  const char* name;  // model name
  const char* id;    // reported model ID (the stored code backwards)
  uint8_t band;      // band byte: variant nibble and band code
};

// Names are matched without regard to case. Position matters too: main takes entry 1, the RV-4470,
// when --erased is given without a preset, so a new entry must not shift it.
static const ModelPreset PRESETS[] = {
    {"RV-4410", "P1504", 0x20},    {"RV-4470", "P1508", 0xF0},  {"RV-4410(A)", "P1504", 0xF0},
    {"RV-4460Z", "P1505", 0xF0},   {"RV-8810", "P2504", 0x24},  {"RV-8870", "P2508", 0xF4},
    {"RV-8810(A)", "P2504", 0xF4}, {"RV-8860Z", "P2505", 0xF4},
};

// Returns 0 to 15, or -1 for any other character, the terminating null included; 'c' gives 2 + 10
// = 12.
static int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes exactly two digits per byte with no separators or 0x prefix, the high digit first: "50"
// becomes 5 * 16 + 0 = 0x50. On a bad digit it returns false with the earlier bytes already
// written, so out may be used only after true.
static bool parseHex16(const char* text, uint8_t out[SIM_MODEL_BLOCK_SIZE]) {
  if (std::strlen(text) != 16) return false;
  for (int i = 0; i < SIM_MODEL_BLOCK_SIZE; ++i) {
    int high = hexDigit(text[2 * i]), low = hexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    out[i] = (uint8_t)(high * 16 + low);
  }
  return true;
}

// Prints 16 bytes to a row, so the memory size must be a multiple of 16. With 1,024 bytes that
// makes 64 rows, labelled 000 to 3F0.
static void dumpMemory(const EmulatedRadio* radio) {
  for (int row = 0; row < SIM_MEMORY_SIZE; row += 16) {
    std::printf("%03X:", row);
    for (int i = 0; i < 16; ++i) std::printf(" %02X", radio->memory[row + i]);
    std::printf("\n");
  }
}

// One line per frame heard: a keyword as text, any other frame as its first byte (a letter as itself)
// and the rest in hex; after a test command the radio's state, after a tuning value where it went.
static void printFrame(const EmulatedRadio* radio, uint8_t kind, const uint8_t* frame, int length,
                       bool answered, void*) {
  std::string line;
  char part[48];
  // Must be tested first: an empty frame has no frame[0] for the branches below to read.
  if (length == 0) {
    line = "ACK";
  } else if (kind == SIM_FRAME_PROGRAM || kind == SIM_FRAME_MAINTENANCE || kind == SIM_FRAME_ERASE) {
    // The length is passed along because the frame is raw bytes, with no terminating null to rely
    // on.
    line.assign((const char*)frame, (size_t)length);
  } else {
    bool letter = (frame[0] >= 'A' && frame[0] <= 'Z') || (frame[0] >= 'a' && frame[0] <= 'z');
    std::snprintf(part, sizeof part, letter ? "%c" : "0x%02X", frame[0]);
    line = part;
    for (int i = 1; i < length; ++i) {
      std::snprintf(part, sizeof part, " 0x%02X", frame[i]);
      line += part;
    }
  }
  // An unanswered frame gets no state, even if it is a test command.
  if (!answered) {
    // The range test depends on the order of the SIM_FRAME constants: the kinds from
    // SIM_FRAME_CHANNEL to SIM_FRAME_TUNING must stay together, with no unrelated kind between
    // them.
    line += "  (no answer)";
  } else if (kind >= SIM_FRAME_CHANNEL && kind <= SIM_FRAME_TUNING) {
    std::snprintf(part, sizeof part, "  [transmitter %s, channel %d", radio->transmitting ? "on" : "off",
                  radio->testChannel);
    line += part;
    if (kind == SIM_FRAME_TUNING) {
      // For a tuning frame the first byte selects the memory offset and the second is the value,
      // shown in decimal.
      std::snprintf(part, sizeof part, ", 0x%03X = %d", simTuningOffset(radio, frame[0]), frame[1]);
      line += part;
    }
    line += "]";
  }
  std::printf("%s\n", line.c_str());
  // Flushed per line, since output to a pipe or file is otherwise held back in a buffer and frames
  // would show up late.
  std::fflush(stdout);
}

// A link a simulator left behind: a symbolic link to a pseudo-terminal that is gone.
static bool isStaleSimulatorLink(const char* path) {
  struct stat st;
  // lstat looks at the link itself. stat would follow it and fail on just the dangling link sought
  // here.
  if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  char target[PATH_MAX];
  // readlink adds no terminating null, so one byte is kept free for it.
  ssize_t n = readlink(path, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  // Both halves are needed: a dangling link to some other place is not ours to replace, and a
  // target that exists may be in use. A link to /dev/pts/7 is stale only while there is no
  // /dev/pts/7; if another terminal has taken that number, the link is refused.
  return std::strncmp(target, "/dev/pts/", 9) == 0 && access(target, F_OK) != 0;
}

// PATH becomes a link to the device; a stale link of a simulator is replaced in one step (a new
// link renamed over it), anything else at PATH is left alone and refused. 0, or an error text.
static const char* makeDeviceLink(const char* path, const std::string& device) {
  struct stat st;
  // Any lstat failure counts as "not there"; if the real cause is something else, such as a
  // missing directory, the symlink call below fails and supplies the error text.
  bool exists = lstat(path, &st) == 0;
  if (exists && !isStaleSimulatorLink(path))
    return S_ISLNK(st.st_mode) ? "is a link that is not a stale one of this simulator"
                               : "exists and is not a link";
  if (!exists) return symlink(device.c_str(), path) == 0 ? nullptr : std::strerror(errno);
  // symlink refuses an existing name, so the new link needs a name of its own first. It lies in
  // the same directory, because rename cannot cross file systems, and the process ID keeps two
  // simulators apart: "radio" becomes "radio.new-4321".
  std::string fresh = std::string(path) + ".new-" + std::to_string(getpid());
  if (symlink(device.c_str(), fresh.c_str()) != 0) return std::strerror(errno);
  if (rename(fresh.c_str(), path) != 0) {
    // The text is fetched before unlink, which may change errno.
    const char* why = std::strerror(errno);
    unlink(fresh.c_str());
    return why;
  }
  return nullptr;
}

// The link is removed at exit only while it is still ours.
static void removeDeviceLink(const char* path, const std::string& device) {
  char target[PATH_MAX];
  ssize_t n = readlink(path, target, sizeof target - 1);
  if (n <= 0) return;
  target[n] = '\0';
  // If another simulator has since pointed the link at its own device, the targets differ and the
  // link stays.
  if (device == target) unlink(path);
}

// Returns the exit status instead of exiting, so main can write "return usageError(...)". A null
// argument prints as nothing.
static int usageError(const char* message, const char* argument) {
  std::fprintf(stderr, "zep71r-radiosim: %s%s\nTry --help.\n", message, argument ? argument : "");
  return 2;
}

// What the command line asks for.
struct SimCommand {
  const char* memoryPath = nullptr;  // --memory
  const char* linkPath = nullptr;    // --link
  const char* savePath = nullptr;    // --save
  int saveFormat = -1;               // --format: a SimFileFormat; -1 by the file
  const ModelPreset* preset = nullptr;
  bool erased = false, dump = false;
  bool silent = false, needsProgram = false, wrongEcho = false, generic = false, flood = false;
  bool badLevelReply = false, verbose = false, unplugged = false;
  bool paced = true;
  bool pacedPc = true;
  long adapterLatency = 0;  // milliseconds, 0 none
  long stopAfter = -1;
  long dropWrite = -1;
  long writeDelay = 0;
  const char* modelId = nullptr;
  bool haveIdentification = false;
  uint8_t identification[SIM_MODEL_BLOCK_SIZE];
};

static constexpr int GO_ON = -1;  // the command line is read; else the exit code

// The options without a value: each sets one switch of the command.
struct SimSwitch {
  const char* option;
  bool SimCommand::*field;
  bool value;
};

static const SimSwitch SWITCHES[] = {
    {"--erased", &SimCommand::erased, true},        {"--dump", &SimCommand::dump, true},
    {"--silent", &SimCommand::silent, true},        {"--needs-program", &SimCommand::needsProgram, true},
    {"--wrong-echo", &SimCommand::wrongEcho, true}, {"--generic", &SimCommand::generic, true},
    {"--flood", &SimCommand::flood, true},          {"--bad-level-reply", &SimCommand::badLevelReply, true},
    {"--verbose", &SimCommand::verbose, true},      {"--paced", &SimCommand::paced, true},
    {"--unpaced", &SimCommand::paced, false},       {"--paced-pc", &SimCommand::pacedPc, true},
    {"--unpaced-pc", &SimCommand::pacedPc, false},  {"--unplugged", &SimCommand::unplugged, true},
};

// One option with its value (argv[i + 1]) into the command: GO_ON, or the exit code of a usage
// error; false in *known when a is no option with a value.
static int takeValueOption(const char* a, const char* value, SimCommand* c, bool* known) {
  *known = true;
  char* end;
  if (!std::strcmp(a, "--link")) {
    c->linkPath = value;
  } else if (!std::strcmp(a, "--memory")) {
    c->memoryPath = value;
  } else if (!std::strcmp(a, "--save")) {
    c->savePath = value;
  } else if (!std::strcmp(a, "--format")) {
    if (!std::strcmp(value, "raw"))
      c->saveFormat = SIM_FILE_RAW;
    else if (!std::strcmp(value, "dat"))
      c->saveFormat = SIM_FILE_DATA;
    else
      return usageError("unknown format: ", value);
  } else if (!std::strcmp(a, "--model-preset")) {
    for (const ModelPreset& p : PRESETS) {
      if (!strcasecmp(p.name, value)) c->preset = &p;
    }
    if (!c->preset) return usageError("unknown model: ", value);
  } else if (!std::strcmp(a, "--stop-after")) {
    c->stopAfter = std::strtol(value, &end, 10);
    if (*end || c->stopAfter < 0) return usageError("bad frame count: ", value);
  } else if (!std::strcmp(a, "--drop-write")) {
    c->dropWrite = std::strtol(value, &end, 0);
    if (*end || c->dropWrite < 0 || c->dropWrite > SIM_MEMORY_SIZE - SIM_BLOCK_LENGTH ||
        c->dropWrite % SIM_BLOCK_LENGTH)
      return usageError("a block address is a multiple of 8 from 0 to 0x3F8: ", value);
  } else if (!std::strcmp(a, "--write-delay")) {
    c->writeDelay = std::strtol(value, &end, 10);
    if (*end || c->writeDelay < 0 || c->writeDelay > 60000)
      return usageError("bad delay in milliseconds: ", value);
  } else if (!std::strcmp(a, "--adapter-latency")) {
    c->adapterLatency = std::strtol(value, &end, 10);
    if (*end || c->adapterLatency < 1 || c->adapterLatency > 255)
      return usageError("an adapter's latency timer is 1 to 255 milliseconds: ", value);
  } else if (!std::strcmp(a, "--model")) {
    c->modelId = value;
    if (std::strlen(c->modelId) != 5) return usageError("a model ID has 5 characters: ", c->modelId);
  } else if (!std::strcmp(a, "--identification")) {
    if (!parseHex16(value, c->identification)) return usageError("expected 16 hex digits: ", value);
    c->haveIdentification = true;
  } else {
    *known = false;
  }
  return GO_ON;
}

// The command line into c, in order: GO_ON, or the exit code (--help and --version done, a usage
// error told).
static int readCommandLine(int argc, char** argv, SimCommand* c) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "--help")) {
      std::fputs(USAGE, stdout);
      return 0;
    }
    if (!std::strcmp(a, "--version")) {
      std::printf("zep71r-radiosim (ZEP-71R) %s\n%s\n%s\n", versionText, MAKER_NOTICE[0], MAKER_NOTICE[1]);
      return 0;
    }
    bool known = false;
    for (const SimSwitch& sw : SWITCHES) {
      if (std::strcmp(a, sw.option) != 0) continue;
      c->*sw.field = sw.value;
      known = true;
    }
    if (known) continue;
    if (i + 1 < argc) {
      const int taken = takeValueOption(a, argv[i + 1], c, &known);
      if (taken != GO_ON) return taken;
      if (known) {
        ++i;
        continue;
      }
    }
    return usageError("unknown option or missing value: ", a);
  }
  return GO_ON;
}

// The radio as the command asks: its memory (the sample RV-4470, erased, or loaded from
// --memory), its model and its faults. GO_ON, or the exit code of a memory that cannot be read;
// *loadedFormat is the form of the file loaded (-1 none), *modelBlockSet whether a preset's model
// block was written over the memory (a model asked for, or the erased radio's default).
static int setUpRadio(const SimCommand& c, EmulatedRadio* radio, int* loadedFormat, bool* modelBlockSet) {
  uint8_t memory[SIM_MEMORY_SIZE];
  if (c.erased) {
    std::memset(memory, 0xFF, sizeof memory);
  } else {
    simBuildDemoMemory(memory);
  }
  simInitRadioWithMemory(radio, memory);
  const ModelPreset* preset = c.erased && !c.preset ? &PRESETS[1] : c.preset;

  *loadedFormat = -1;
  *modelBlockSet = false;
  if (c.memoryPath) {
    int result = simLoadMemory(radio, c.memoryPath, loadedFormat);
    if (result == 2) return usageError("neither a memory image nor a data file: ", c.memoryPath);
    if (result == 1 && access(c.memoryPath, F_OK) == 0) return usageError("cannot read ", c.memoryPath);
  }
  if (preset) {
    uint8_t id[SIM_MODEL_BLOCK_SIZE] = {0, 0, 0, 0, 0, preset->band, 0, 0};
    std::memcpy(id, preset->id, 5);
    simSetModelBlock(radio, id);
    *modelBlockSet = true;
  }

  radio->paced = c.paced;
  radio->silent = c.silent;
  radio->needsProgram = c.needsProgram;
  radio->stopAfterFrames = (int32_t)c.stopAfter;
  radio->wrongEcho = c.wrongEcho;
  radio->dropWriteAddress = (int32_t)c.dropWrite;
  radio->writeDelayMicros = (int64_t)c.writeDelay * 1000;
  radio->flood = c.flood;
  radio->badLevelReply = c.badLevelReply;
  if (c.verbose) radio->frameObserver = printFrame;
  if (c.modelId) simSetReportedModel(radio, c.modelId);
  if (c.generic) simSetReportedModel(radio, "P2607");
  if (c.haveIdentification) simSetReportedIdentification(radio, c.identification);
  return GO_ON;
}

int main(int argc, char** argv) {
  SimCommand c;
  const int read = readCommandLine(argc, argv, &c);
  if (read != GO_ON) return read;
  static EmulatedRadio radio;
  int loadedFormat;
  bool presetModel;
  const int setUp = setUpRadio(c, &radio, &loadedFormat, &presetModel);
  if (setUp != GO_ON) return setUp;

  const char* savePath = c.savePath ? c.savePath : c.memoryPath;
  int saveFormat = c.saveFormat;
  bool loadedFromSaveFile =
      savePath && c.memoryPath && loadedFormat >= 0 && !std::strcmp(savePath, c.memoryPath);
  if (saveFormat < 0)
    saveFormat = loadedFromSaveFile ? loadedFormat : savePath ? simFormatForPath(savePath) : 0;
  // The save file holds the radio's memory from the start: a missing file is created at once, another
  // file or a preset's model block is written before the first frame.
  if (savePath && (!loadedFromSaveFile || presetModel) && simSaveMemory(&radio, savePath, saveFormat) != 0) {
    std::fprintf(stderr, "zep71r-radiosim: could not save the memory to %s\n", savePath);
    return 1;
  }

  int masterFd;
  std::string slavePath;
  if (simOpenPty(&masterFd, &slavePath) != 0) {
    std::perror("zep71r-radiosim: no pseudo-terminal");
    return 1;
  }
  if (c.linkPath != nullptr) {
    if (const char* why = makeDeviceLink(c.linkPath, slavePath)) {
      close(masterFd);
      std::fprintf(stderr, "zep71r-radiosim: --link %s: %s\n", c.linkPath, why);
      return 2;
    }
  }
  simCatchStopSignals();
  simCatchPlugSignals();
  std::printf("%s\n", slavePath.c_str());
  std::fflush(stdout);

  SimServeOptions options;
  simDefaultServeOptions(&options);
  options.savePath = savePath;
  options.saveFormat = saveFormat;
  options.holdSlave = 1;
  options.stopFlag = &simStopRequested;
  options.plugRequest = &simPlugRequested;
  options.startUnplugged = c.unplugged;
  options.pacePcBytes = c.pacedPc ? 1 : 0;
  options.adapterLatencyMicros = static_cast<int64_t>(c.adapterLatency) * 1000;
  int result = simServe(&radio, masterFd, &options);
  close(masterFd);
  if (c.linkPath != nullptr) removeDeviceLink(c.linkPath, slavePath);

  int status = result == SIM_SERVE_ERROR ? 1 : 0;
  if (savePath && radio.memoryChanged) {
    std::fprintf(stderr, "zep71r-radiosim: could not save the memory to %s\n", savePath);
    status = 1;
  }
  if (c.dump) dumpMemory(&radio);
  return status;
}
