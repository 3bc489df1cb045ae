/*
 * Sorts address text into ready IPv4 addresses and host names that still need resolving.
 */
#include "app/boot/EndpointPair.h"

namespace kestrel::app {

bool EndpointPair::IsIpv4(std::string_view text) {
  int parts = 0;
  size_t i = 0;
  while (true) {
    size_t start = i;
    int value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i] - '0');
      // A fourth digit ends the scan, so value stays at or below 9999 and cannot overflow.
      if (++i - start > 3) return false;
    }
    // No digits here means empty text, a doubled dot or a trailing dot, as in "1.2.3.".
    if (i == start || value > 255) return false;
    ++parts;
    if (i == text.size()) break;
    if (text[i] != '.' || parts == 4) return false;
    ++i;
  }
  return parts == 4;
}

bool EndpointPair::Set(Endpoint& e, std::string_view address) {
  if (IsIpv4(address)) {
    e.ip = std::string(address);
    return true;
  }
  e.host = std::string(address);
  e.needsResolve = true;
  return false;
}

}  // namespace kestrel::app
