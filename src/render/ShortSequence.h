#pragma once
// A 16-bit counter: Next gives the value after the current one (wrapping
// after 65535 to 0) and keeps it.

#include <cstdint>

namespace kestrel::render {

class ShortSequence {
 public:
  explicit ShortSequence(int start = 0) : value_(static_cast<uint16_t>(start)) {}
  uint16_t Next() { return ++value_; }
  /// The next value is `value` + 1 (taken to 16 bits).
  void Set(int value) { value_ = static_cast<uint16_t>(value); }
  uint16_t Value() const { return value_; }

 private:
  uint16_t value_;
};

}  // namespace kestrel::render
