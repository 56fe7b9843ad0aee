#include "platform/host_devices.h"

#include <sys/stat.h>

std::string comDevicePath[2] = {"/dev/ttyS0", "/dev/ttyS1"};
std::string printerTarget = "ZEP71R.PRN";

bool hostDeviceExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0;
}
