#pragma once
// The byte sink of a battle send. Bytes go into pooled chunks of 4096 bytes in
// write order, so a message of any length is written without growing or
// copying a buffer; Flush hands the chunks one by one to the socket layer,
// which owns each until its send completes. Writers, chunks and their arrays
// come from pools that any thread may use; a writer itself is used by one
// thread at a time.
//
// Fixed-width values are little-endian. Varints use the protocol's prefix
// code: the number of leading one-bits of the first byte says how many bytes
// follow, and the payload (the rest of the first byte, then the following
// bytes) is big-endian.

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/RingBuffer.h"

namespace kestrel::net {

class NetWriterChunk;

/// Gives a chunk back to its pool (its bytes zeroed first).
struct NetWriterChunkReleaser {
  void operator()(NetWriterChunk* chunk) const;
};
using NetWriterChunkPtr = std::unique_ptr<NetWriterChunk, NetWriterChunkReleaser>;

/// One pooled array of at least NetWriter::ChunkSize bytes.
class NetWriterChunk {
 public:
  /// A chunk from the pool with an array of at least `size` bytes.
  static NetWriterChunkPtr Create(int size);
  /// Zeroes the whole array and returns chunk and array to their pools.
  static void Release(NetWriterChunkPtr chunk) { chunk.reset(); }

  std::vector<uint8_t> Bytes;
};

/// Receives a chunk and the number of its bytes to send, and becomes its owner.
using SendChunkCallback = std::function<void(NetWriterChunkPtr chunk, int count)>;

class NetWriter {
 public:
  static constexpr int ChunkSize = 4096;

  NetWriter() = default;
  ~NetWriter() { Reset(); }
  NetWriter(const NetWriter&) = delete;
  NetWriter& operator=(const NetWriter&) = delete;

  /// A writer from the shared pool, empty.
  static std::unique_ptr<NetWriter> Get();
  /// Resets the writer and gives it back to the pool.
  static void Release(std::unique_ptr<NetWriter> writer);

  /// The one operation that stores bytes; a chunk fills up to its end and the
  /// next byte opens a new one.
  void WriteBytes(const uint8_t* bytes, size_t count) {
    if (count <= static_cast<size_t>(ChunkSize - position_)) {
      if (count > 0) std::memcpy(tail_ + position_, bytes, count);
      position_ += static_cast<int>(count);
    } else {
      WriteAcrossChunks(bytes, count);
    }
  }
  void WriteBytes(std::span<const uint8_t> bytes) { WriteBytes(bytes.data(), bytes.size()); }

  void WriteBool(bool value) { WriteU8(value ? 1 : 0); }
  void WriteU8(uint8_t value) {
    if (position_ < ChunkSize) {
      tail_[position_++] = value;
    } else {
      WriteAcrossChunks(&value, 1);
    }
  }
  void WriteS8(int8_t value) { WriteU8(static_cast<uint8_t>(value)); }
  void WriteU16(uint16_t value) { WriteLittle(value); }
  void WriteS16(int16_t value) { WriteLittle(static_cast<uint16_t>(value)); }
  void WriteU32(uint32_t value) { WriteLittle(value); }
  void WriteS32(int32_t value) { WriteLittle(static_cast<uint32_t>(value)); }
  void WriteU64(uint64_t value) { WriteLittle(value); }
  void WriteS64(int64_t value) { WriteLittle(static_cast<uint64_t>(value)); }
  void WriteF32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteLittle(bits);
  }
  void WriteF64(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    WriteLittle(bits);
  }
  /// The shortest form: one byte below 2^7, two below 2^14 ... nine (0xFF and eight bytes) from 2^56.
  void WriteVarUInt(uint64_t value);
  /// By range: one byte for -63..63, two for -2^13..2^13-1 ... nine beyond 56 bits.
  void WriteVarInt(int64_t value);
  /// The UTF-8 byte count as a varint, then the bytes; empty text is the count 0. A
  /// text that is not valid UTF-8 is sent with each ill-formed part as U+FFFD.
  void WriteString(std::string_view text);

  /// Hands every chunk to the callback in write order (all but the last with
  /// ChunkSize bytes). Without chunks nothing happens; without a callback the
  /// chunks are released unsent and the dropped byte count is logged.
  void Flush(const SendChunkCallback& callback);
  /// Releases every chunk; the writer is empty again.
  void Reset();

  /// Bytes written since the last Flush or Reset.
  size_t Size() const;
  int ChunkCount() const { return chunks_.GetCount(); }
  /// Copies the written bytes out (tests and tools).
  std::vector<uint8_t> CopyBytes() const;

 private:
  template <class U>
  void WriteLittle(U value) {
    uint8_t bytes[sizeof(U)];
    for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    WriteBytes(bytes, sizeof(U));
  }
  void WriteAcrossChunks(const uint8_t* bytes, size_t count);

  RingBuffer<NetWriterChunkPtr> chunks_;
  uint8_t* tail_ = nullptr;   // the array of the last chunk
  int position_ = ChunkSize;  // bytes used in the last chunk; ChunkSize: none or full
};

/// The prefix form of an unsigned value into `out` (at least 9 bytes); returns its length.
int EncodeVarUInt(uint64_t value, uint8_t* out);
/// The prefix form of a signed value into `out` (at least 9 bytes); returns its length.
int EncodeVarInt(int64_t value, uint8_t* out);
/// The number of bytes of the varint whose first byte this is (1 to 9).
inline int VarIntLength(uint8_t first) {
  int k = 0;
  while (k < 8 && (first & (0x80u >> k)) != 0) ++k;
  return k + 1;
}
/// Decodes a whole varint of `length` bytes: the payload, unsigned.
uint64_t DecodeVarUIntPayload(const uint8_t* bytes, int length);
/// The same payload sign-extended from its top bit.
int64_t DecodeVarIntPayload(const uint8_t* bytes, int length);

/// Decodes one unsigned prefix varint from the front of bytes. Returns the
/// bytes it takes, or 0 when more bytes are needed.
int ReadVarUInt(std::span<const uint8_t> bytes, uint64_t& value);

}  // namespace kestrel::net
