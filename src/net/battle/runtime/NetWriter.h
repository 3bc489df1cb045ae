#pragma once
// The byte sink of a battle send: raw little-endian values and the protocol's
// prefix varints (the count of leading one-bits of the first byte says how
// many bytes follow; the payload is big-endian).

#include <cstdint>
#include <span>
#include <vector>

namespace kestrel::net {

class NetWriter {
 public:
  void WriteByte(uint8_t value) { bytes_.push_back(value); }
  void WriteBytes(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  /// The shortest form: one byte below 2^7, two below 2^14, ... nine (0xFF and 8 bytes) at the top.
  void WriteVarUInt(uint64_t value);

  std::span<const uint8_t> Bytes() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }
  /// Drops what was written; keeps the storage.
  void Reset() { bytes_.clear(); }

 private:
  std::vector<uint8_t> bytes_;
};

/// Decodes one unsigned prefix varint from the front of bytes. Returns the
/// bytes it takes, or 0 when more bytes are needed.
int ReadVarUInt(std::span<const uint8_t> bytes, uint64_t& value);

}  // namespace kestrel::net
