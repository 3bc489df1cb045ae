/*
 * Turns test literals into byte vectors: hex digits pair up across separators, and Ascii copies
 * characters as they are.
 */
#pragma once
// Hex helpers shared by the crypto tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::testing {

inline std::vector<uint8_t> Hex(std::string_view hex) {
  std::vector<uint8_t> out;
  // Pending high digit, or -1; "4f" gives 4 << 4 | 15 = 0x4f, and an odd last digit is dropped.
  int hi = -1;
  for (char c : hex) {
    int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (v < 0) continue;  // blanks and separators
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<uint8_t>(hi << 4 | v));
      hi = -1;
    }
  }
  return out;
}

inline std::vector<uint8_t> Ascii(std::string_view s) { return {s.begin(), s.end()}; }

}  // namespace kestrel::testing
