// Measures Read from radio and Write to radio against the emulated radio paced at 9600 baud and
// reports each as a ratio to the time its bytes need on the wire (11 bits a byte): the
// identification (11 bytes) and 128 block reads of 18 bytes, or 123 block writes of 13 bytes.
// Target: at most 1.10 for both, on the in-process line where both directions take their wire
// time. The clock runs from the first byte of the identification to the last byte of the last
// frame; the whole command (question answered to the "Done" box, with the port's opening ticks
// and the beep) is shown beside it, and as a ratio to its floor: the wire time and the timer
// ticks the command must wait, which no faster code can save (the port's preparation waits for
// the next tick, its opening one more; the beep before the "Done" box waits for the next tick
// after the last frame and two more). The floor is worked out for each run from the moment the
// question was answered, on the program's own tick boundaries (target: at most 1.02).
//
// A second pair of figures runs the same commands through the host driver on a pseudo-terminal
// with the radio served by a child process, paced both ways as on a cable.
//
// A third set reads the same pseudo-terminal through ser2net on 127.0.0.1 (when ser2net is
// installed): rfc2217:// with ser2net's default small wait after each character and without it,
// and tcp://, each as a ratio to the read on the pseudo-terminal directly (goal: at most 1.05).
// Every figure is the median of READ_RUNS reads.
//
// With --program, only the built program is measured, end to end: zep71r on a pseudo-terminal of
// its own (xterm-256color) reads and writes the emulated radio served on another, paced at 9600
// baud both ways (the PC's bytes reach the radio after their wire time too). The time runs from the
// key that answers the question to the "Done" box arriving on the terminal, and is set beside the
// wire time of the frames and beside the floor the design allows: the two timer ticks the port's
// opening waits, the frames, and the three ticks of the beep before "Done" (each first wait ending
// at the next tick boundary, so the floor is computed from the tick phase of the key). Goal: within
// 2% of the floor. The program's peak resident memory (VmHWM) after the transfers is given too.
//
// Usage: bench_radio_transfer
//        bench_radio_transfer --program ABSOLUTE-PATH-OF-zep71r
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "bench_figures.h"
#include "bench_measures.h"
#include "core/radio_image.h"
#include "platform/bios_keyboard.h"
#include "platform/console.h"
#include "platform/host_devices.h"
#include "platform/pc_clock.h"
#include "platform/serial_device.h"
#include "pty_program.h"
#include "radio/radio_link.h"
#include "radio/transfer.h"
#include "realtime_console.h"
#include "sim/demo_radio.h"
#include "sim/emulated_radio.h"
#include "sim/sim_server.h"
#include "sim_serial.h"

// The link the radio commands run on, as the menu hands them theirs.
static RadioLink radioLink;

static constexpr int IDENTIFICATION_BYTES = 1 + 8 + 1 + 1;
static constexpr int READ_BYTES = IDENTIFICATION_BYTES + 128 * (4 + 4 + 8 + 1 + 1);
static constexpr int WRITE_BYTES = IDENTIFICATION_BYTES + 123 * (12 + 1);

// The time `bytes` take on the wire at the emulated radio's rate.
static double wireSeconds(int bytes) {
  return bytes * SIM_BYTE_MICROS / 1e6;
}

// --- the line, timed: first byte sent, last byte taken ---

static SerialDeviceOps line;
static int64_t firstSend = 0, lastTaken = 0;

static int16_t timedWrite(const uint8_t* bytes, int16_t count) {
  int16_t r = line.write(bytes, count);
  if (r > 0 && firstSend == 0) firstSend = realTimeMicros();
  return r;
}

static int16_t timedRead(uint8_t* buffer, int16_t max) {
  int16_t n = line.read(buffer, max);
  if (n > 0) lastTaken = realTimeMicros();
  return n;
}

static void timeTheLine() {
  line = serialDeviceOps;
  serialDeviceOps.write = timedWrite;
  serialDeviceOps.read = timedRead;
}

struct Figures {
  double frames;  // seconds from the first byte to the last
  double whole;   // seconds from the answered question to the "Done" box
  double floor;   // the least the whole command can take: wire time and the ticks it must wait
};

// The clock time (microseconds) at which the first tick after `micros` begins. Ticks are counted as
// the program counts them: whole milliseconds of the monotonic clock at 18.2065 Hz.
static int64_t nextTickMicros(int64_t micros) {
  return static_cast<int64_t>(tickStartMillis(tickIndexAt(static_cast<uint64_t>(micros / 1000)) + 1)) * 1000;
}

// The moment a command would end if the program added nothing to what it must wait for, from the
// key that answers its question: the port's preparation waits for the next tick and its opening
// for one more; then the frames take their wire time; the beep waits for the next tick and two
// more before the "Done" box is drawn.
static int64_t floorEndMicros(int64_t answered, int bytes) {
  int64_t opened = nextTickMicros(nextTickMicros(answered));
  int64_t framesDone = opened + bytes * SIM_BYTE_MICROS;
  return nextTickMicros(nextTickMicros(nextTickMicros(framesDone)));
}

static Figures runCommand(int16_t kind, int bytes) {
  firstSend = lastTaken = 0;
  realTimeConsole.keyWaitCount = 0;
  if (readWriteCommand(radioLink, kind) != 0 || realTimeConsole.keyWaitCount < 2) {
    std::fprintf(stderr, "bench_radio_transfer: the %s failed\n", kind == TRANSFER_READ ? "read" : "write");
    std::exit(1);
  }
  const int64_t answered = realTimeConsole.keyWaitMicros[0];
  return Figures{(lastTaken - firstSend) / 1e6, (realTimeConsole.keyWaitMicros[1] - answered) / 1e6,
                 (floorEndMicros(answered, bytes) - answered) / 1e6};
}

static constexpr int COMMAND_RUNS = 5;

// The median run of COMMAND_RUNS by the whole command's ratio to its floor.
static Figures medianCommand(int16_t kind, int bytes) {
  std::vector<Figures> runs;
  for (int i = 0; i < COMMAND_RUNS; ++i) runs.push_back(runCommand(kind, bytes));
  std::sort(runs.begin(), runs.end(),
            [](const Figures& a, const Figures& b) { return a.whole / a.floor < b.whole / b.floor; });
  return runs[COMMAND_RUNS / 2];
}

// The floor is shown where the program's bytes take their wire time too (in process), with the
// figures FIGURE_frames_seconds, _seconds (the whole command), _floor_seconds and _wire_seconds.
static void report(const char* what, int bytes, const Figures& f, const char* figure) {
  double wire = wireSeconds(bytes);
  std::printf("  %-6s %4d bytes, wire %.3f s: frames %.3f s, ratio %.3f   (whole command %.3f s, %.3f", what,
              bytes, wire, f.frames, f.frames / wire, f.whole, f.whole / wire);
  if (figure) std::printf("; floor %.3f s, ratio %.3f", f.floor, f.whole / f.floor);
  std::printf(")\n");
  if (!figure) return;
  printFigure((std::string(figure) + "_frames_seconds").c_str(), f.frames);
  printFigure((std::string(figure) + "_seconds").c_str(), f.whole);
  printFigure((std::string(figure) + "_floor_seconds").c_str(), f.floor);
  printFigure((std::string(figure) + "_wire_seconds").c_str(), wire);
}

static void benchInProcess() {
  static EmulatedRadio radio;
  uint8_t memory[SIM_MEMORY_SIZE];
  simBuildDemoMemory(memory);
  simInitRadioWithMemory(&radio, memory);
  radio.paced = 1;
  installSimSerial(&radio);
  simLine.wirePaced = 1;
  timeTheLine();
  std::printf(
      "in process, both directions paced at 9600 baud, median of %d (targets: frames at most 1.10 of the\n"
      "wire time, the whole command at most 1.02 of its floor):\n",
      COMMAND_RUNS);
  report("read", READ_BYTES, medianCommand(TRANSFER_READ, READ_BYTES), "inprocess_read");
  report("write", WRITE_BYTES, medianCommand(TRANSFER_WRITE, WRITE_BYTES), "inprocess_write");
}

static constexpr int READ_RUNS = 5;

// The median of READ_RUNS reads.
static Figures medianRead() {
  std::vector<double> frames, whole;
  for (int i = 0; i < READ_RUNS; ++i) {
    Figures f = runCommand(TRANSFER_READ, READ_BYTES);
    frames.push_back(f.frames);
    whole.push_back(f.whole);
  }
  return Figures{benchMedian(frames), benchMedian(whole), 0};
}

// --- ser2net serving the pseudo-terminal on 127.0.0.1 ---

static std::string findSer2net() {
  const char* path = getenv("PATH");
  std::string dirs = std::string(path ? path : "") + ":/usr/sbin:/usr/local/sbin";
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(at, end - at) + "/ser2net";
    if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return "";
}

// A port on 127.0.0.1 that nobody uses just now.
static uint16_t freeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

// The kernel's table of TCP sockets lists the port as listening (state 0A).
static bool listening(uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  for (std::string line; std::getline(table, line);) {
    unsigned local = 0, state = 0;
    if (std::sscanf(line.c_str(), " %*d: %*x:%x %*x:%*x %x", &local, &state) == 2 && local == port &&
        state == 0x0A)
      return true;
  }
  return false;
}

struct Ser2net {
  pid_t pid = -1;
  uint16_t port = 0;
  std::string dir;
};

static bool startSer2net(const std::string& program, const std::string& device, const char* accepter,
                         bool charDelay, Ser2net* server) {
  char pattern[] = "/tmp/zep71r-bench-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  server->dir = pattern;
  server->port = freeLoopbackPort();
  std::string config = server->dir + "/ser2net.yaml", pidFile = server->dir + "/ser2net.pid";
  std::ofstream(config) << "connection: &bench\n  accepter: " << accepter << ",127.0.0.1," << server->port
                        << "\n  connector: serialdev," << device << ",9600n82,local\n"
                        << "  options:\n    chardelay: " << (charDelay ? "true" : "false") << "\n";
  server->pid = fork();
  if (server->pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(program.c_str(), "ser2net", "-n", "-u", "-P", pidFile.c_str(), "-c", config.c_str(), nullptr);
    _exit(127);
  }
  for (int i = 0; i < 500; ++i) {
    if (listening(server->port)) return true;
    if (waitpid(server->pid, nullptr, WNOHANG) == server->pid) break;
    usleep(10000);
  }
  return false;
}

static void stopSer2net(Ser2net* server) {
  if (server->pid > 0) {
    kill(server->pid, SIGTERM);
    waitpid(server->pid, nullptr, 0);
  }
  std::filesystem::remove_all(server->dir);
  server->pid = -1;
}

static void benchSer2net(const std::string& device, const Figures& direct) {
  std::string program = findSer2net();
  if (program.empty()) {
    std::printf("ser2net: not installed, skipped\n");
    return;
  }
  struct Variant {
    const char* what;
    const char* figure;  // ser2net_FIGURE_ratio
    const char* scheme;
    const char* accepter;
    bool charDelay;
  };
  const Variant variants[] = {
      {"rfc2217://, ser2net's defaults", "rfc2217", "rfc2217", "telnet(rfc2217),tcp", true},
      {"rfc2217://, chardelay: false", "rfc2217_nodelay", "rfc2217", "telnet(rfc2217),tcp", false},
      {"tcp://, chardelay: false", "tcp", "tcp", "tcp", false},
  };
  std::printf(
      "ser2net on 127.0.0.1 serving the same pseudo-terminal, read (median of %d) as a ratio to the\n"
      "read on the pseudo-terminal directly, %.3f s (goal: at most 1.05):\n",
      READ_RUNS, direct.frames);
  for (const Variant& v : variants) {
    Ser2net server;
    if (!startSer2net(program, device, v.accepter, v.charDelay, &server)) {
      std::printf("  %-32s ser2net did not start, skipped\n", v.what);
      stopSer2net(&server);
      continue;
    }
    comDevicePath[0] = std::string(v.scheme) + "://127.0.0.1:" + std::to_string(server.port);
    Figures f = medianRead();
    std::printf("  %-32s frames %.3f s, ratio %.3f   (whole command %.3f s, %.3f)\n", v.what, f.frames,
                f.frames / direct.frames, f.whole, f.whole / direct.whole);
    printFigure((std::string("ser2net_") + v.figure + "_ratio").c_str(), f.frames / direct.frames);
    stopSer2net(&server);
  }
}

// The demo radio, its replies paced, served on a new pseudo-terminal by a child process.
struct ServedRadio {
  pid_t child = -1;
  int stop = -1;      // closing it stops the child
  std::string slave;  // the pseudo-terminal the radio answers on
};

// False when no pseudo-terminal or pipe could be had. pacePcBytes: the PC's bytes, too, reach the
// radio only after their wire time.
static bool serveRadio(bool pacePcBytes, ServedRadio* served) {
  static EmulatedRadio radio;
  uint8_t memory[SIM_MEMORY_SIZE];
  simBuildDemoMemory(memory);
  simInitRadioWithMemory(&radio, memory);
  radio.paced = 1;
  int master;
  int stop[2];
  if (simOpenPty(&master, &served->slave) != 0 || pipe(stop) != 0) return false;
  served->child = fork();
  if (served->child == 0) {
    close(stop[1]);
    SimServeOptions options;
    simDefaultServeOptions(&options);
    options.stopFd = stop[0];
    options.pacePcBytes = pacePcBytes ? 1 : 0;
    simServe(&radio, master, &options);
    _exit(0);
  }
  close(stop[0]);
  close(master);
  served->stop = stop[1];
  return true;
}

static void stopServedRadio(ServedRadio* served) {
  close(served->stop);
  waitpid(served->child, nullptr, 0);
}

static void benchPseudoTerminal() {
  ServedRadio served;
  if (!serveRadio(true, &served)) {
    std::printf("pseudo-terminal: none to be had, skipped\n");
    return;
  }
  comDevicePath[0] = served.slave;
  useHostSerialDevice();
  timeTheLine();
  std::printf("host driver on a pseudo-terminal, the radio paced both ways:\n");
  report("read", READ_BYTES, runCommand(TRANSFER_READ, READ_BYTES), nullptr);
  report("write", WRITE_BYTES, runCommand(TRANSFER_WRITE, WRITE_BYTES), nullptr);
  Figures direct = medianRead();
  benchSer2net(served.slave, direct);
  stopServedRadio(&served);
}

// --- the built program, end to end ---

static constexpr int PROGRAM_RUNS = 3;

struct ProgramRun {
  double seconds;  // from the answering key to the "Done" box on the terminal
  double floor;    // the floor for that key
};

// One Read (letter r) or Write (w) of the Program menu; false when a screen did not come.
static bool programCommand(PtyProgram* p, const char* letter, const char* question, const char* done,
                           int bytes, ProgramRun* run) {
  sendInput(p, "\x1b[24~");  // F12: the menus, on the one last opened
  if (!waitForScreen(p, "Enter:Select", 10)) return false;
  for (int moves = 0; !waitForScreen(p, "Test mode", 1); ++moves) {
    if (moves == 6) return false;
    sendInput(p, "\x1b[C");  // the next menu, until the Program menu is open
  }
  sendInput(p, letter);
  if (!waitForScreen(p, question, 10)) return false;
  takeOutput(p);
  p->seen.clear();
  const int64_t key = realTimeMicros();
  sendInput(p, "\r");
  if (!waitForOutput(p, done, 30)) return false;
  const int64_t end = realTimeMicros();
  run->seconds = (end - key) / 1e6;
  run->floor = (floorEndMicros(key, bytes) - key) / 1e6;
  sendInput(p, " ");  // closes "Done"
  return waitForScreen(p, "Alt:Menu", 10);
}

static void reportProgram(const char* what, const char* figure, int bytes, std::vector<ProgramRun> runs) {
  std::sort(runs.begin(), runs.end(), [](const ProgramRun& a, const ProgramRun& b) {
    return a.seconds / a.floor < b.seconds / b.floor;
  });
  const ProgramRun& median = runs[runs.size() / 2];
  const double wire = wireSeconds(bytes);
  std::printf(
      "  %-6s %4d bytes, wire %.3f s, floor %.3f s: %.3f s, %.3f x wire, %.4f x floor (median of %zu)\n",
      what, bytes, wire, median.floor, median.seconds, median.seconds / wire, median.seconds / median.floor,
      runs.size());
  printFigure((std::string(figure) + "_seconds").c_str(), median.seconds);
  printFigure((std::string(figure) + "_floor_seconds").c_str(), median.floor);
  printFigure((std::string(figure) + "_wire_seconds").c_str(), wire);
}

static int benchProgram(const char* zep71r) {
  ServedRadio served;
  if (!serveRadio(true, &served)) {
    std::fprintf(stderr, "bench_radio_transfer: no pseudo-terminal for the radio\n");
    return 1;
  }

  PtyProgram p;
  std::vector<ProgramRun> reads, writes;
  bool ok = startPtyProgram(&p, zep71r, "xterm-256color", "/bin/true", {"--com1", served.slave}) &&
            answerTerminalQuery(&p, TERMINAL_XTERM, 10) && waitForOutput(&p, "Press any key to start.", 10);
  if (ok) {
    sendInput(&p, "\r");
    ok = waitForOutput(&p, "Alt:Menu", 10);
  }
  for (int i = 0; ok && i < PROGRAM_RUNS; ++i) {
    ProgramRun run;
    ok = programCommand(&p, "r", "Read data from the radio.", "Done reading the radio data.", READ_BYTES,
                        &run);
    if (ok) reads.push_back(run);
    ok = ok &&
         programCommand(&p, "w", "Write data to the radio.", "Done writing the PC data.", WRITE_BYTES, &run);
    if (ok) writes.push_back(run);
  }
  const long peak = p.pid > 0 ? benchStatusNumber(p.pid, "VmHWM") : -1;
  stopPtyProgram(&p);
  stopServedRadio(&served);
  if (!ok) {
    std::fprintf(stderr, "bench_radio_transfer: the program did not read and write the radio\n");
    return 1;
  }
  std::printf(
      "the built program on a terminal, the radio paced at 9600 baud both ways (goal: within 2%% of the "
      "floor):\n");
  reportProgram("read", "program_read", READ_BYTES, reads);
  reportProgram("write", "program_write", WRITE_BYTES, writes);
  std::printf("  peak resident memory after the transfers: %ld kB (VmHWM)\n", peak);
  printFigure("transfer_peak_rss_kb", static_cast<double>(peak));
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--program") == 0) return benchProgram(argv[2]);
  startRealTimeProgram();
  benchInProcess();
  benchPseudoTerminal();
  return 0;
}
