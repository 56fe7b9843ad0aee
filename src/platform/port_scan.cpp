// The host's serial ports found without opening any: sysfs, /dev and /proc read for each one's
// names, driver, USB identity, access and holders.
#include "platform/port_scan.h"

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The names in a directory, without "." and ".."; empty when it cannot be read.
static std::vector<std::string> directoryEntries(const std::string& dir, bool* readable = nullptr) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (readable != nullptr) *readable = d != nullptr;
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  }
  closedir(d);
  return names;
}

// The first line of a small file, without its line end; "" when it cannot be read.
static std::string firstLine(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "re");
  if (f == nullptr) return "";
  char buffer[256] = "";
  if (std::fgets(buffer, sizeof buffer, f) == nullptr) buffer[0] = '\0';
  std::fclose(f);
  std::string line(buffer);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

static std::string linkTarget(const std::string& path) {
  char target[PATH_MAX];
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  if (n <= 0) return "";
  target[n] = '\0';
  return target;
}

static std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

static bool allDigits(const std::string& s) {
  return !s.empty() && s.size() < 10 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Names in the order a person counts them: the same letters, then the number (ttyS2 before ttyS10).
static bool portNameBefore(const std::string& a, const std::string& b) {
  auto split = [](const std::string& s) {
    size_t k = s.size();
    while (k > 0 && std::isdigit(static_cast<unsigned char>(s[k - 1]))) --k;
    return std::make_pair(s.substr(0, k), k < s.size() ? std::strtol(s.c_str() + k, nullptr, 10) : -1L);
  };
  return split(a) < split(b);
}

static bool holdsGroup(const std::vector<gid_t>& groups, gid_t group) {
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

int16_t portAccessFor(uint32_t mode, uid_t owner, gid_t group, const PortUser& user) {
  constexpr uint32_t OWNER_RW = S_IRUSR | S_IWUSR, GROUP_RW = S_IRGRP | S_IWGRP, OTHER_RW = S_IROTH | S_IWOTH;
  if (user.uid == 0) return PORT_ACCESS_YES;
  // The kernel takes the first class that fits: the owner's bits, else the group's, else the others'.
  if (user.uid == owner) return (mode & OWNER_RW) == OWNER_RW ? PORT_ACCESS_YES : PORT_ACCESS_NO;
  if (holdsGroup(user.groups, group)) return (mode & GROUP_RW) == GROUP_RW ? PORT_ACCESS_YES : PORT_ACCESS_NO;
  if ((mode & OTHER_RW) == OTHER_RW) return PORT_ACCESS_YES;
  if ((mode & GROUP_RW) != GROUP_RW) return PORT_ACCESS_NO;
  return holdsGroup(user.listedGroups, group) ? PORT_ACCESS_NEW_LOGIN : PORT_ACCESS_JOIN_GROUP;
}

PortUser portCurrentUser() {
  PortUser user;
  user.uid = getuid();
  user.askHost = true;
  const int count = getgroups(0, nullptr);
  user.groups.resize(count > 0 ? static_cast<size_t>(count) : 0);
  if (count > 0 && getgroups(count, user.groups.data()) < 0) user.groups.clear();
  user.groups.push_back(getgid());
  user.listedGroups = user.groups;
  if (const passwd* pw = getpwuid(user.uid)) {
    user.name = pw->pw_name;
    int listed = 64;
    std::vector<gid_t> groups(static_cast<size_t>(listed));
    if (getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &listed) < 0 && listed > 64) {
      groups.resize(static_cast<size_t>(listed));
      getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &listed);
    }
    if (listed > 0)
      user.listedGroups.assign(groups.begin(), groups.begin() + std::min<int>(listed, groups.size()));
  }
  return user;
}

static std::string userName(uid_t uid) {
  if (const passwd* pw = getpwuid(uid)) return pw->pw_name;
  return std::to_string(uid);
}

static std::string groupName(gid_t gid) {
  if (const group* gr = getgrgid(gid)) return gr->gr_name;
  return std::to_string(gid);
}

// The directories from a sysfs device up to the root of the tree, the device first.
static std::vector<std::string> deviceAndParents(const std::string& sysRoot, const std::string& deviceLink) {
  std::vector<std::string> dirs;
  char resolved[PATH_MAX];
  if (realpath(deviceLink.c_str(), resolved) == nullptr) return dirs;
  char rootResolved[PATH_MAX];
  const std::string root = realpath(sysRoot.c_str(), rootResolved) != nullptr ? rootResolved : sysRoot;
  for (std::string dir = resolved; dir.size() > root.size() && dir.compare(0, root.size(), root) == 0;
       dir = dir.substr(0, dir.rfind('/')))
    dirs.push_back(dir);
  return dirs;
}

// The driver of a port: that of its device, or of the first parent with one, passing over the
// generic port and controller drivers of the kernel's serial-base bus.
static std::string portDriver(const std::vector<std::string>& dirs) {
  for (const std::string& dir : dirs) {
    const std::string target = linkTarget(dir + "/driver");
    if (!target.empty() && target.find("/serial-base/") == std::string::npos) return baseName(target);
  }
  return "";
}

// The USB device above a port: the first of its directories with idVendor and idProduct.
static void readUsbIdentity(const std::vector<std::string>& dirs, SerialPortInfo* port) {
  for (const std::string& dir : dirs) {
    const std::string vendor = firstLine(dir + "/idVendor");
    const std::string product = firstLine(dir + "/idProduct");
    if (vendor.empty() || product.empty()) continue;
    port->usbId = vendor + ":" + product;
    port->manufacturer = firstLine(dir + "/manufacturer");
    port->product = firstLine(dir + "/product");
    port->serial = firstLine(dir + "/serial");
    return;
  }
}

// The drivers that answer a request for low latency (ASYNC_LOW_LATENCY, which this program's open
// asks for) with their shortest latency timer for as long as the port is open.
static const char* const LATENCY_LOWERING_DRIVERS[] = {"ftdi_sio"};

// A USB adapter's latency timer: the first of the port's directories that has the attribute. The
// fix names it where sysfs keeps the adapter's ports, /sys/bus/usb-serial/devices/PORT.
static void readLatencyTimer(const PortScanRoots& roots, const std::vector<std::string>& dirs,
                             SerialPortInfo* port) {
  port->latencyTimerMillis = -1;
  for (const std::string& dir : dirs) {
    const std::string value = firstLine(dir + "/latency_timer");
    if (value.empty() || !allDigits(value)) continue;
    port->latencyTimerMillis = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
    port->latencyTimerPath = roots.sys + "/bus/usb-serial/devices/" + baseName(dir) + "/latency_timer";
    break;
  }
  port->latencyLoweredAtOpen = false;
  for (const char* driver : LATENCY_LOWERING_DRIVERS)
    if (port->driver == driver) port->latencyLoweredAtOpen = true;
}

// The serial ports sysfs lists: a tty with a device behind it, except a serial port without a
// UART (type 0: the placeholders ttyS0..ttyS31 of the PC's ports that are not there).
static void findPorts(const PortScanRoots& roots, const PortUser& user, PortScan* out) {
  const std::string classDir = roots.sys + "/class/tty";
  for (const std::string& name : directoryEntries(classDir)) {
    const std::string entry = classDir + "/" + name;
    struct stat st;
    if (lstat((entry + "/device").c_str(), &st) != 0) continue;
    if (firstLine(entry + "/type") == "0") continue;
    SerialPortInfo port{};
    port.name = name;
    port.devicePath = roots.dev + "/" + name;
    const std::vector<std::string> dirs = deviceAndParents(roots.sys, entry + "/device");
    port.driver = portDriver(dirs);
    readUsbIdentity(dirs, &port);
    readLatencyTimer(roots, dirs, &port);
    if (stat(port.devicePath.c_str(), &st) == 0) {
      port.mode = st.st_mode;
      port.owner = st.st_uid;
      port.group = st.st_gid;
      port.ownerName = userName(st.st_uid);
      port.groupName = groupName(st.st_gid);
      port.access = portAccessFor(st.st_mode, st.st_uid, st.st_gid, user);
      if (user.askHost && access(port.devicePath.c_str(), R_OK | W_OK) == 0) port.access = PORT_ACCESS_YES;
    } else {
      port.access = PORT_ACCESS_NO_DEVICE;
    }
    out->ports.push_back(port);
  }
  std::sort(out->ports.begin(), out->ports.end(),
            [](const SerialPortInfo& a, const SerialPortInfo& b) { return portNameBefore(a.name, b.name); });
  const std::string byId = roots.dev + "/serial/by-id";
  std::vector<std::string> links = directoryEntries(byId);
  std::sort(links.begin(), links.end());
  for (const std::string& link : links) {
    const std::string target = baseName(linkTarget(byId + "/" + link));
    for (SerialPortInfo& port : out->ports) {
      if (port.name == target) port.byIdPaths.push_back(byId + "/" + link);
    }
  }
}

// Every process: the services by name, and the holders of each port by the links of its open
// files. A process whose files the user may not see is counted.
static void findProcesses(const PortScanRoots& roots, PortScan* out) {
  std::vector<std::string> pids = directoryEntries(roots.proc);
  std::erase_if(pids, [](const std::string& s) { return !allDigits(s); });
  std::sort(pids.begin(), pids.end(), [](const std::string& a, const std::string& b) {
    return std::strtol(a.c_str(), nullptr, 10) < std::strtol(b.c_str(), nullptr, 10);
  });
  for (const std::string& pid : pids) {
    const std::string dir = roots.proc + "/" + pid;
    const PortProcess process{static_cast<int>(std::strtol(pid.c_str(), nullptr, 10)),
                              firstLine(dir + "/comm")};
    if (process.command == "ModemManager") out->modemManagers.push_back(process);
    if (process.command == "brltty") out->brlttys.push_back(process);
    bool readable = false;
    const std::vector<std::string> fds = directoryEntries(dir + "/fd", &readable);
    if (!readable) {
      ++out->hiddenProcesses;
      continue;
    }
    for (const std::string& fd : fds) {
      const std::string target = linkTarget(dir + "/fd/" + fd);
      for (SerialPortInfo& port : out->ports) {
        if (target != port.devicePath) continue;
        const bool already = !port.holders.empty() && port.holders.back().pid == process.pid;
        if (!already) port.holders.push_back(process);
      }
    }
  }
}

void portScan(const PortScanRoots& roots, const PortUser& user, PortScan* out) {
  *out = PortScan{};
  findPorts(roots, user, out);
  findProcesses(roots, out);
}
