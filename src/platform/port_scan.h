// The serial ports of the host, found without opening any: the tty devices that sysfs lists with
// a device behind them, their names under /dev/serial/by-id, driver, USB identity and product,
// and a USB adapter's latency timer where its driver has one (and whether this program lowers it);
// whether the user may open each (the device node's owner, group and mode against the user's
// groups); who holds it open (the /proc/PID/fd links the user may read); and whether
// ModemManager or brltty, which take serial adapters, is running. The roots of sysfs, /dev and
// /proc are parameters, so tests scan a tree of their own.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// Where the host's trees are.
struct PortScanRoots {
  std::string sys = "/sys";
  std::string dev = "/dev";
  std::string proc = "/proc";
};

// Who asks.
struct PortUser {
  uid_t uid;
  std::string name;                 // the login name, for the fix
  std::vector<gid_t> groups;        // the groups of this login (the process's)
  std::vector<gid_t> listedGroups;  // the groups the user database lists (a new one counts after a new login)
  bool askHost;                     // also ask the host (access(2): ACLs, a seat's devices)
};

// Whether the user may open a port for reading and writing.
enum PortAccess : int16_t {
  PORT_ACCESS_YES = 0,         // may open it
  PORT_ACCESS_JOIN_GROUP = 1,  // the device's group may; the user is not in it
  PORT_ACCESS_NEW_LOGIN = 2,   // the user was added to the group, but this login began before
  PORT_ACCESS_NO = 3,          // refused, and no group would help
  PORT_ACCESS_NO_DEVICE = 4,   // sysfs lists it, but there is no device node
};

// A process that has a port open, or one of the services.
struct PortProcess {
  int pid;
  std::string command;  // its name (/proc/PID/comm)
};

// One serial port.
struct SerialPortInfo {
  std::string name;                    // "ttyUSB0"
  std::string devicePath;              // "/dev/ttyUSB0" (under the dev root)
  std::vector<std::string> byIdPaths;  // "/dev/serial/by-id/usb-...", sorted
  std::string driver;                  // "ch341-uart", "ftdi_sio", "cdc_acm", "serial", ... ("" unknown)
  std::string usbId;                   // "1a86:7523", "" when not on USB
  std::string manufacturer;            // the USB strings, "" when absent
  std::string product;
  std::string serial;
  uint32_t mode;  // the device node's st_mode (0 when absent)
  uid_t owner;
  gid_t group;
  std::string ownerName;  // names of the owner and the group (the number when unknown)
  std::string groupName;
  int16_t access;                    // PortAccess
  std::vector<PortProcess> holders;  // processes that have it open
  // The adapter's latency timer: how long it holds received bytes before it hands them on (sysfs
  // latency_timer); -1 where the driver has none.
  int latencyTimerMillis;
  std::string latencyTimerPath;  // the attribute, for the fix (under the sysfs root)
  // The driver answers this program's request for low latency at open with its shortest timer.
  bool latencyLoweredAtOpen;
};

constexpr char PORT_PROGRAM_NAME[] = "zep71r";  // the name a process of this program has in /proc

struct PortScan {
  std::vector<SerialPortInfo> ports;       // in name order (ttyS2 before ttyS10)
  std::vector<PortProcess> modemManagers;  // running ModemManager processes
  std::vector<PortProcess> brlttys;        // running brltty processes
  int hiddenProcesses;                     // processes whose open files the user may not read
};

// The access a mode, owner and group give a user (the device node's bits, as the kernel checks them).
int16_t portAccessFor(uint32_t mode, uid_t owner, gid_t group, const PortUser& user);
PortUser portCurrentUser();  // the user running the program
void portScan(const PortScanRoots& roots, const PortUser& user, PortScan* out);
