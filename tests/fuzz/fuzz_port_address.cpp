// Fuzz target for the address of a network port: the input is what a user gives as --com1 or
// --port. A path without a scheme is no network port; one with a scheme is either refused with a
// reason or gives rfc2217 or tcp, a host of the allowed characters (an IPv6 address only in
// brackets) shorter than NET_HOST_SIZE and a port from 1 to 65535; and the address written out
// again parses to the same address. Nothing is looked up or connected.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/net_serial.h"

static void check(bool condition, const char* what, const std::string& path) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_port_address: %s: %s\n", what, path.c_str());
  std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  const char* text = path.c_str();  // as the command line gives it: up to the first NUL
  NetPortAddress address;
  std::memset(&address, 0x5A, sizeof address);
  const char* error = nullptr;
  const int16_t kind = netPortParse(text, &address, &error);
  check(kind >= NET_PORT_BAD && kind <= NET_PORT_TCP, "a kind the parser has not", path);
  check((kind == NET_PORT_NONE) == !netPortIsNetwork(text), "a scheme and no network port, or the other way",
        path);
  if (kind == NET_PORT_BAD) {
    check(error != nullptr && error[0] != '\0', "a refusal without its reason", path);
    return 0;
  }
  if (kind == NET_PORT_NONE) return 0;
  const size_t hostLength = strnlen(address.host, NET_HOST_SIZE);
  check(hostLength > 0 && hostLength < NET_HOST_SIZE, "a host that is empty or has no end", path);
  check(address.port >= 1, "port 0", path);
  check(address.kind == kind, "the address of another kind", path);
  for (size_t i = 0; i < hostLength; ++i) {
    const char c = address.host[i];
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    check(plain || (address.numericHost && (c == ':' || c == '%')), "a host character that is not allowed",
          path);
  }
  // Written out again, the address parses to itself.
  const std::string again = std::string(kind == NET_PORT_RFC2217 ? "rfc2217" : "tcp") + "://" +
                            (address.numericHost ? "[" : "") + address.host +
                            (address.numericHost ? "]" : "") + ":" + std::to_string(address.port);
  NetPortAddress reparsed;
  check(netPortParse(again.c_str(), &reparsed, &error) == kind, "the address written out is refused", again);
  check(std::strcmp(reparsed.host, address.host) == 0 && reparsed.port == address.port &&
            reparsed.numericHost == address.numericHost,
        "the address written out parses to another", again);
  return 0;
}
