#pragma once
// Reading a fuzz input step by step: fixed-size values that stop at the end
// (a short tail reads as zero and consumes the rest), and the harness's check.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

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

/// Splits a fuzz input into records of a selector byte, a length byte and up
/// to that many bytes (cut at the end), and calls `f(selector, bytes)` on a
/// writable copy of each.
template <class F>
void ForEachFuzzRecord(const uint8_t* data, size_t size, F&& f) {
  std::vector<uint8_t> copy(data, data + size);
  size_t at = 0;
  while (at + 2 <= copy.size()) {
    const uint8_t selector = copy[at];
    const size_t length = std::min<size_t>(copy[at + 1], copy.size() - at - 2);
    std::span<uint8_t> bytes(copy.data() + at + 2, length);
    at += 2 + length;
    f(selector, bytes);
  }
}

}  // namespace kestrel::testing
