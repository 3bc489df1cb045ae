#pragma once
// ChaCha20 stream ciphers (RFC 7539: 32-byte key, 32-bit block counter, 12-byte
// nonce). Enciphering and deciphering are the same XOR with the keystream. The
// four classes give the same keystream for the same key, counter and nonce and
// differ in how they hold state and hand out results. An instance only moves
// forward and is used by one thread at a time.
//
// Constructors throw std::invalid_argument for a key that is not 32 bytes
// (checked first) or a nonce that is not 12 bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/crypto/detail/ChaCha20Core.h"

namespace kestrel::net::crypto {

/// The battle stream's cipher: changes data in place; no allocation per call.
class ChaCha20Array {
 public:
  static constexpr int ChunkSize = 1024;

  ChaCha20Array(std::span<const uint8_t> key, int32_t counter, std::span<const uint8_t> nonce);

  /// The keystream XORed straight into the data (the scratch is not used).
  void Process(std::span<uint8_t> data);
  /// The forms below go through the scratch, in chunks of at most ChunkSize.
  /// The first `count` bytes of data; 0 or less does nothing. A count beyond the
  /// data throws std::out_of_range before anything is changed or consumed.
  void Process(std::span<uint8_t> data, int count);
  /// data[offset, offset + count) with count <= ChunkSize; out of range throws
  /// std::out_of_range before anything is consumed.
  void ProcessChunk(std::span<uint8_t> data, int offset, int count);
  /// The next `count` (0 to ChunkSize) keystream bytes into the scratch from index 0.
  void FillKeystream(int count);
  std::span<const uint8_t> Scratch() const { return scratch_; }
  void NextBlock() { s_.NextBlock(); }

  static void QuarterRound(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) { detail::QuarterRound(a, b, c, d); }
  /// Throws std::out_of_range unless all four bytes lie inside the array.
  static uint32_t ReadUInt32LE(std::span<const uint8_t> bytes, int offset);

 private:
  detail::ChaChaState s_;
  std::array<uint8_t, ChunkSize> scratch_{};
};

/// Raw-memory form: key and nonce reinterpreted as words, a 4096-byte scratch
/// for FillKeystream (Process XORs the keystream straight into the data).
class ChaCha20Unsafe {
 public:
  static constexpr int ScratchSize = 4096;

  ChaCha20Unsafe(std::span<const uint8_t> key, int32_t counter, std::span<const uint8_t> nonce);

  void Process(uint8_t* data, size_t length);
  void Process(std::span<uint8_t> data) { Process(data.data(), data.size()); }
  /// The next `count` (0 to ScratchSize) keystream bytes into the scratch.
  void FillKeystream(int count);
  const uint8_t* Scratch() const { return scratch_.data(); }
  void NextBlock() { s_.NextBlock(); }

  static void QuarterRound(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) { detail::QuarterRound(a, b, c, d); }
  /// Forward copies between raw buffers; std::invalid_argument for a negative
  /// index or count. The caller vouches for the buffers' sizes.
  static void CopyWords(const uint32_t* source, int sourceIndex, uint32_t* destination, int destinationIndex,
                        int count);
  static void CopyBytes(const uint8_t* source, int sourceIndex, uint8_t* destination, int destinationIndex,
                        int count);
  /// No bounds check.
  static uint32_t ReadUInt32LE(const uint8_t* bytes, int offset);

 private:
  detail::ChaChaState s_;
  std::vector<uint8_t> scratch_;
};

/// Value form: everything inline, scratch included; no heap. Copying a value
/// copies its keystream position and counter.
class ChaCha20Struct {
 public:
  static constexpr int ScratchSize = 1024;

  ChaCha20Struct(std::span<const uint8_t> key, int32_t counter, std::span<const uint8_t> nonce);

  void Process(uint8_t* data, size_t length);
  void Process(std::span<uint8_t> data) { Process(data.data(), data.size()); }
  void FillKeystream(int count);
  const uint8_t* Scratch() const { return scratch_; }
  void NextBlock() { s_.NextBlock(); }

  static void QuarterRound(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) { detail::QuarterRound(a, b, c, d); }
  static void CopyWords(const uint32_t* source, int sourceIndex, uint32_t* destination, int destinationIndex,
                        int count) {
    ChaCha20Unsafe::CopyWords(source, sourceIndex, destination, destinationIndex, count);
  }
  static void CopyBytes(const uint8_t* source, int sourceIndex, uint8_t* destination, int destinationIndex,
                        int count) {
    ChaCha20Unsafe::CopyBytes(source, sourceIndex, destination, destinationIndex, count);
  }
  static uint32_t ReadUInt32LE(const uint8_t* bytes, int offset) { return ChaCha20Unsafe::ReadUInt32LE(bytes, offset); }

 private:
  detail::ChaChaState s_;
  uint8_t scratch_[ScratchSize];
};

/// Allocating form: Process returns a new array and leaves its input alone.
class ChaCha20Cipher {
 public:
  ChaCha20Cipher(std::span<const uint8_t> key, int32_t counter, std::span<const uint8_t> nonce);

  std::vector<uint8_t> Process(std::span<const uint8_t> data);
  uint8_t NextByte();
  /// Throws std::invalid_argument for a negative count; 0 gives an empty array.
  std::vector<uint8_t> GetKeystream(int count);
  void NextBlock() { s_.NextBlock(); }

  static void QuarterRound(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) { detail::QuarterRound(a, b, c, d); }
  static uint32_t ReadUInt32LE(std::span<const uint8_t> bytes, int offset) {
    return ChaCha20Array::ReadUInt32LE(bytes, offset);
  }

 private:
  detail::ChaChaState s_;
};

}  // namespace kestrel::net::crypto
