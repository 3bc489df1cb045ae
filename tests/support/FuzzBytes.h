#pragma once
// Reading a fuzz input step by step: fixed-size values that stop at the end
// (a short tail reads as zero and consumes the rest), and the harness's check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kestrel::testing {

inline void FuzzCheck(bool ok) {
  if (!ok) std::abort();
}

template <class T>
T FuzzRead(const uint8_t*& p, const uint8_t* end) {
  T v{};
  if (end - p >= static_cast<std::ptrdiff_t>(sizeof(T))) {
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
  } else {
    p = end;
  }
  return v;
}

}  // namespace kestrel::testing
