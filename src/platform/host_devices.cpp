#include "platform/host_devices.h"

#include <sys/stat.h>

#include "platform/net_serial.h"

std::string comDevicePath[2] = {"/dev/ttyS0", "/dev/ttyS1"};
std::string printerTarget = "ZEP71R.PRN";

// A port on another machine cannot be looked at without connecting: a well-formed one counts as there.
bool hostDeviceExists(const std::string& path) {
  if (netPortIsNetwork(path.c_str())) return netPortParse(path.c_str(), nullptr, nullptr) > NET_PORT_NONE;
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0;
}
