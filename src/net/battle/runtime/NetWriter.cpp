#include "net/battle/runtime/NetWriter.h"

namespace kestrel::net {

namespace {

// Bytes following the first byte, from its leading one-bits.
int FollowingBytes(uint8_t first) {
  int k = 0;
  while (k < 8 && (first & (0x80u >> k)) != 0) ++k;
  return k;
}

}  // namespace

void NetWriter::WriteVarUInt(uint64_t value) {
  int k = 0;  // bytes that follow the first
  while (k < 8 && value >= (uint64_t{1} << (7 * (k + 1)))) ++k;
  if (k == 8) {
    WriteByte(0xFF);
  } else {
    // k leading one-bits, a zero, then the top payload bits (none when k == 7).
    const uint8_t prefix = static_cast<uint8_t>(0xFF00u >> k);
    const uint8_t top = k == 7 ? 0 : static_cast<uint8_t>(value >> (8 * k));
    WriteByte(static_cast<uint8_t>(prefix | top));
  }
  for (int i = k - 1; i >= 0; --i) WriteByte(static_cast<uint8_t>(value >> (8 * i)));
}

int ReadVarUInt(std::span<const uint8_t> bytes, uint64_t& value) {
  if (bytes.empty()) return 0;
  const int k = FollowingBytes(bytes[0]);
  if (bytes.size() < static_cast<size_t>(k) + 1) return 0;
  uint64_t v = k >= 7 ? 0 : (bytes[0] & (0x7Fu >> k));
  for (int i = 1; i <= k; ++i) v = (v << 8) | bytes[static_cast<size_t>(i)];
  value = v;
  return k + 1;
}

}  // namespace kestrel::net
