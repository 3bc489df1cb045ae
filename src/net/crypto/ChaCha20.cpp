/*
 * Wraps one shared keystream state in four classes that differ in where the output goes. Each
 * constructor loads key, counter and nonce into the state, and every later call takes bytes from
 * it in order, so mixing Process, FillKeystream and the other calls on one object continues a
 * single stream. Apply works directly on the caller's data, while Fill writes bare keystream into
 * a scratch or a new array.
 */
#include "net/crypto/ChaCha20.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kestrel::net::crypto {

using detail::WordLoad;

ChaCha20Array::ChaCha20Array(std::span<const uint8_t> key, int32_t counter, std::span<const uint8_t> nonce) {
  s_.Init(key, counter, nonce, WordLoad::ByteByByte);
}

void ChaCha20Array::Process(std::span<uint8_t> data) { s_.Apply(data.data(), data.size()); }

void ChaCha20Array::Process(std::span<uint8_t> data, int count) {
  if (count <= 0) return;
  // Checked up front so a bad count leaves data and keystream as they were.
  if (static_cast<size_t>(count) > data.size()) {
    throw std::out_of_range("ChaCha20 count " + std::to_string(count) + " exceeds the array length " +
                            std::to_string(data.size()));
  }
  // A count of 2500 is handled as chunks of 1024, 1024 and 452 bytes.
  for (int offset = 0; offset < count; offset += ChunkSize) {
    ProcessChunk(data, offset, std::min(ChunkSize, count - offset));
  }
}

void ChaCha20Array::ProcessChunk(std::span<uint8_t> data, int offset, int count) {
  // The offset is compared with the size before the subtraction, which would otherwise wrap
  // around. For 10 bytes, offset 8 and count 3, only 2 bytes remain, so the call throws.
  if (offset < 0 || count < 0 || count > ChunkSize || static_cast<size_t>(offset) > data.size() ||
      static_cast<size_t>(count) > data.size() - static_cast<size_t>(offset)) {
    throw std::out_of_range("ChaCha20 chunk outside the array");
  }
  // Overwrites the scratch from index 0, whatever the offset into the data; bytes past count stay
  // from earlier fills.
  FillKeystream(count);
  detail::XorInto(data.data() + offset, scratch_.data(), static_cast<size_t>(count));
}

void ChaCha20Array::FillKeystream(int count) {
  if (count < 0 || count > ChunkSize) throw std::out_of_range("ChaCha20 keystream count outside the scratch");
  s_.Fill(scratch_.data(), static_cast<size_t>(count));
}

uint32_t ChaCha20Array::ReadUInt32LE(std::span<const uint8_t> bytes, int offset) {
  // The sign is tested before the cast to an unsigned type. In a 6-byte array the last valid
  // offset is 2, as 3 + 4 exceeds 6.
  if (offset < 0 || static_cast<size_t>(offset) + 4 > bytes.size()) {
    throw std::out_of_range("ReadUInt32LE outside the array");
  }
  const uint8_t* p = bytes.data() + offset;
  // The first byte is the lowest, so 01 02 03 04 reads as 0x04030201 on any machine.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

ChaCha20Unsafe::ChaCha20Unsafe(std::span<const uint8_t> key, int32_t counter, std::span<const uint8_t> nonce)
    : scratch_(ScratchSize) {
  s_.Init(key, counter, nonce, WordLoad::InPlace);
}

// The keystream goes straight into the data: the same bytes as through the
// scratch, without writing and reading them twice.
void ChaCha20Unsafe::Process(uint8_t* data, size_t length) { s_.Apply(data, length); }

void ChaCha20Unsafe::FillKeystream(int count) {
  if (count < 0 || count > ScratchSize) throw std::out_of_range("ChaCha20 keystream count outside the scratch");
  s_.Fill(scratch_.data(), static_cast<size_t>(count));
}

void ChaCha20Unsafe::CopyWords(const uint32_t* source, int sourceIndex, uint32_t* destination, int destinationIndex,
                               int count) {
  // Tested before the count is looked at, so a negative index throws even when there is nothing to
  // copy.
  if (sourceIndex < 0 || destinationIndex < 0 || count < 0) throw std::invalid_argument("");
  // Indices and count are in words, hence the factor 4 for the byte length. memmove keeps the
  // result right when the two ranges overlap.
  if (count > 0) std::memmove(destination + destinationIndex, source + sourceIndex, static_cast<size_t>(count) * 4);
}

void ChaCha20Unsafe::CopyBytes(const uint8_t* source, int sourceIndex, uint8_t* destination, int destinationIndex,
                               int count) {
  if (sourceIndex < 0 || destinationIndex < 0 || count < 0) throw std::invalid_argument("");
  if (count > 0) std::memmove(destination + destinationIndex, source + sourceIndex, static_cast<size_t>(count));
}

uint32_t ChaCha20Unsafe::ReadUInt32LE(const uint8_t* bytes, int offset) {
  const uint8_t* p = bytes + offset;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

ChaCha20Struct::ChaCha20Struct(std::span<const uint8_t> key, int32_t counter, std::span<const uint8_t> nonce) {
  s_.Init(key, counter, nonce, WordLoad::InPlace);
  // The array has no initializer in the class, so without this Scratch would expose indeterminate
  // bytes before the first FillKeystream.
  std::memset(scratch_, 0, sizeof scratch_);
}

void ChaCha20Struct::Process(uint8_t* data, size_t length) { s_.Apply(data, length); }

void ChaCha20Struct::FillKeystream(int count) {
  if (count < 0 || count > ScratchSize) throw std::out_of_range("ChaCha20 keystream count outside the scratch");
  s_.Fill(scratch_, static_cast<size_t>(count));
}

ChaCha20Cipher::ChaCha20Cipher(std::span<const uint8_t> key, int32_t counter, std::span<const uint8_t> nonce) {
  s_.Init(key, counter, nonce, WordLoad::ByteByByte);
}

std::vector<uint8_t> ChaCha20Cipher::Process(std::span<const uint8_t> data) {
  // The keystream is applied to this copy, which is how the input stays unchanged.
  std::vector<uint8_t> out(data.begin(), data.end());
  if (!out.empty()) s_.Apply(out.data(), out.size());
  return out;
}

uint8_t ChaCha20Cipher::NextByte() {
  // A position at BlockSize means the current block is used up, so a new one is made before the
  // read.
  if (s_.position >= detail::ChaChaState::BlockSize) s_.NextBlock();
  return s_.block[s_.position++];
}

// The bytes handed out are spent: a following Process starts with the keystream byte after them.
std::vector<uint8_t> ChaCha20Cipher::GetKeystream(int count) {
  if (count < 0) throw std::invalid_argument("ChaCha20 keystream count must not be negative");
  std::vector<uint8_t> out(static_cast<size_t>(count));
  if (count > 0) s_.Fill(out.data(), out.size());
  return out;
}

}  // namespace kestrel::net::crypto
