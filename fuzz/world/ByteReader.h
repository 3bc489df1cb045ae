#pragma once
// Reads little-endian bytes, ints and raw floats from a fuzz input; past the
// end it reads zeros.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/Vector.h"

namespace kestrel::fuzz {

struct ByteReader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(v);
  }
  float Float() {
    const int32_t bits = Int();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  engine::Vector3 Vec() {
    const float x = Float(), y = Float(), z = Float();
    return {x, y, z};
  }
};

}  // namespace kestrel::fuzz
