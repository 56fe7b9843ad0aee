// zep71r ports: the host's serial ports found without opening them, and what a user needs to know
// of each, as text.
#include "app/verb_ports.h"

#include <sys/stat.h>

#include <cstdio>

#include "app/exit_codes.h"
#include "app/json_lines.h"
#include "app/verb_files.h"

// "crw-rw----" of a device node's mode.
static std::string modeText(uint32_t mode) {
  // Kinds other than character device, block device and directory all show as "-". The mask starts
  // at the owner's read bit and moves down one bit per letter, so 020660 gives "crw-rw----". Bits
  // above 0400, such as setuid, have no letter here.
  std::string text = S_ISCHR(mode) ? "c" : S_ISBLK(mode) ? "b" : S_ISDIR(mode) ? "d" : "-";
  const char* letters = "rwxrwxrwx";
  for (int bit = 0; bit < 9; ++bit) text += (mode & (0400u >> bit)) ? letters[bit] : '-';
  return text;
}

// Joins the processes as "name (pid 812), ? (pid 907)". The question mark stands for a process
// whose command is empty, so its pid is still reported.
static std::string processList(const std::vector<PortProcess>& processes) {
  std::string text;
  for (const PortProcess& p : processes) {
    if (!text.empty()) text += ", ";
    text += (p.command.empty() ? std::string("?") : p.command) + " (pid " + std::to_string(p.pid) + ")";
  }
  return text;
}

// One process gives "pid 812", two give "pids 812, 907". An empty list would give the bare word
// "pids", so the callers test for an empty list first.
static std::string pidList(const std::vector<PortProcess>& processes) {
  std::string text = processes.size() == 1 ? "pid" : "pids";
  for (size_t k = 0; k < processes.size(); ++k)
    text += (k == 0 ? " " : ", ") + std::to_string(processes[k].pid);
  return text;
}

// Appends the access line of one port, and a second line with the remedy in the two cases the user
// can settle: joining the group, or logging in again.
static void formatAccess(const SerialPortInfo& port, std::string* out) {
  const std::string g = port.groupName;
  // This has to come before the mode, owner and group are used, since without a device node there
  // is nothing they could describe.
  if (port.access == PORT_ACCESS_NO_DEVICE) {
    *out += "    access  no device node " + port.devicePath + "\n";
    return;
  }
  *out += "    access  " + modeText(port.mode) + " " + port.ownerName + " " + g + ": ";
  // The line begun above has no newline yet. Each case, the default included, must end it, or the
  // next line of the report would run into it.
  switch (port.access) {
    case PORT_ACCESS_YES:
      *out += "you may open it\n";
      break;
    case PORT_ACCESS_JOIN_GROUP:
      *out += "you may not open it (not in the group " + g + ")\n";
      *out += "            fix: sudo usermod -aG " + g + " $USER   then log out and in again\n";
      break;
    case PORT_ACCESS_NEW_LOGIN:
      *out += "not yet (added to the group " + g + " after this login began)\n";
      *out += "            fix: log out and in again (or start a shell with: newgrp " + g + ")\n";
      break;
    default:
      *out += "you may not open it, and no group would let you (ask the administrator)\n";
      break;
  }
}

// The adapter's latency timer, where its driver has one. This program lowers it while it holds the
// port where the driver takes its request; otherwise, or where a process of this program holds the
// port and the timer stays high, every answer of the radio waits for it: a warning and the fix.
static void formatLatency(const SerialPortInfo& port, std::string* out) {
  // A negative value means there is no latency timer to tell of, and the port gets no latency
  // line.
  if (port.latencyTimerMillis < 0) return;
  *out += "    latency " + std::to_string(port.latencyTimerMillis) + " ms, the adapter's timer";
  // At 1 ms or less there is nothing to gain, so the line ends without advice.
  if (port.latencyTimerMillis <= 1) {
    *out += "\n";
    return;
  }
  // A holder counts as this program by its command name alone. The timer is known to be above 1 ms
  // here, so such a holder shows that the lowering had no effect. With 16 ms, latencyLoweredAtOpen
  // set and no such holder, the short note is printed; with one, the warning and the fix.
  bool heldByUs = false;
  for (const PortProcess& p : port.holders) heldByUs = heldByUs || p.command == PORT_PROGRAM_NAME;
  if (port.latencyLoweredAtOpen && !heldByUs) {
    *out += " (1 ms while zep71r holds the port)\n";
    return;
  }
  *out += ", which zep71r could not lower:\n";
  *out += "            every answer of the radio waits for it (reads take over twice as long)\n";
  *out += "            fix: echo 1 | sudo tee " + port.latencyTimerPath + "\n";
  *out += "                 until the adapter is plugged in again\n";
}

// Replaces whatever *out held, then adds a block for each port and, after a blank line, the state
// of the two services. The services are reported even when no port was found, as they may be the
// reason for that.
void formatPortsReport(const PortScan& scan, std::string* out) {
  out->clear();
  if (scan.ports.empty()) *out += "No serial ports found.\n";
  for (const SerialPortInfo& port : scan.ports) {
    *out += port.devicePath + "\n";
    for (const std::string& link : port.byIdPaths) *out += "    by id   " + link + "\n";
    std::string driver = port.driver.empty() ? "unknown" : port.driver;
    // Manufacturer, product and serial number are shown only beside a USB id. The JSON record
    // carries them regardless.
    if (!port.usbId.empty()) {
      driver += ", USB " + port.usbId;
      // The space goes in only when both words are there, so a lone manufacturer or product gets
      // no stray blank.
      const std::string words =
          port.manufacturer + (port.manufacturer.empty() || port.product.empty() ? "" : " ") + port.product;
      if (!words.empty()) driver += ", " + words;
      if (!port.serial.empty()) driver += ", serial number " + port.serial;
    }
    *out += "    driver  " + driver + "\n";
    formatLatency(port, out);
    formatAccess(port, out);
    // An empty holder list proves the port free only if no process was hidden from the scan. With
    // hidden ones the line speaks just of the user's own processes.
    if (!port.holders.empty()) {
      *out += "    in use  by " + processList(port.holders) + "\n";
    } else if (scan.hiddenProcesses > 0) {
      *out += "    in use  not by any process of yours (sudo zep71r ports sees them all)\n";
    } else {
      *out += "    in use  no\n";
    }
  }
  *out += "\n";
  if (!scan.modemManagers.empty()) {
    *out += "ModemManager is running (" + pidList(scan.modemManagers) +
            "): it probes new serial adapters for a modem\n"
            "and holds them meanwhile. The udev rule of this program keeps it off common programming\n"
            "cables (see zep71r(1), FILES).\n";
  } else {
    *out += "ModemManager is not running.\n";
  }
  if (!scan.brlttys.empty()) {
    *out += "brltty is running (" + pidList(scan.brlttys) +
            "): it claims some USB serial adapters (CH340) for braille\n"
            "displays, and the port disappears again. Without a braille display:\n"
            "    sudo systemctl mask brltty-udev.service\n";
  } else {
    *out += "brltty is not running.\n";
  }
}

// The words of a PortAccess in the JSON lines.
static const char* accessWord(int16_t access) {
  // Scripts may compare these words, so changing one changes the output format. A value without a
  // case reads as "no", matching the default of formatAccess.
  switch (access) {
    case PORT_ACCESS_YES:
      return "yes";
    case PORT_ACCESS_JOIN_GROUP:
      return "join group";
    case PORT_ACCESS_NEW_LOGIN:
      return "new login";
    case PORT_ACCESS_NO_DEVICE:
      return "no device";
    default:
      return "no";
  }
}

// The list is made an array before the loop, so it is one even when no process is added.
static JsonObject processesJson(const std::vector<PortProcess>& processes) {
  JsonObject list = JsonObject::array();
  for (const PortProcess& p : processes) {
    JsonObject process;
    process["pid"] = p.pid;
    process["command"] = p.command;
    list.push_back(process);
  }
  return list;
}

// Each port becomes a record of its own, and the services record comes last. With no ports the
// output is that one record, without the sentence the text report has for this case.
void formatPortsJson(const PortScan& scan, std::string* out) {
  out->clear();
  for (const SerialPortInfo& port : scan.ports) {
    JsonObject line = jsonRecord("port");
    line["device"] = port.devicePath;
    line["by_id"] = port.byIdPaths;
    line["driver"] = port.driver;
    line["usb_id"] = port.usbId;
    line["manufacturer"] = port.manufacturer;
    line["product"] = port.product;
    line["serial"] = port.serial;
    // Without a node the three fields stay in the record as empty strings, so a reader finds the
    // same keys for every port. A mode of 0 would otherwise read as "----------".
    const bool node = port.access != PORT_ACCESS_NO_DEVICE;
    line["mode"] = node ? modeText(port.mode) : "";
    line["owner"] = node ? port.ownerName : "";
    line["group"] = node ? port.groupName : "";
    line["access"] = accessWord(port.access);
    line["holders"] = processesJson(port.holders);
    *out += jsonLine(line);
  }
  JsonObject services = jsonRecord("services");
  services["modemmanager"] = processesJson(scan.modemManagers);
  services["brltty"] = processesJson(scan.brlttys);
  // Above 0, this count tells the reader that an empty holders list may be incomplete.
  services["hidden_processes"] = scan.hiddenProcesses;
  *out += jsonLine(services);
}

// Scans once for the current user, builds the whole text in one of the two forms and prints it in
// one go. The exit code is that of the printing; what the scan found does not alter it.
int portsVerb(const VerbOptions& options) {
  PortScan scan;
  portScan(PortScanRoots{}, portCurrentUser(), &scan);
  std::string text;
  if (options.json)
    formatPortsJson(scan, &text);
  else
    formatPortsReport(scan, &text);
  return verbPrint(text);
}
