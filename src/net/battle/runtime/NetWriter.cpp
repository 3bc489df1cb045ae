/*
 * Encodes prefix varints and strings and gathers the bytes in a list of pooled chunks, which Flush
 * hands to a callback in order. Every chunk before the last is full, and position_ counts the
 * bytes used in the last one. Flush and Reset leave position_ at ChunkSize with no chunk, so the
 * next write through WriteAcrossChunks starts a new one.
 */
#include "net/battle/runtime/NetWriter.h"

#include <algorithm>

#include "core/ConcurrentArrayPool.h"
#include "core/ConcurrentPool.h"
#include "core/Log.h"
#include "core/StreamReadUtil.h"
#include "net/battle/runtime/NetTypes.h"

namespace kestrel::net {

namespace {

constexpr size_t kStringScratchMinimum = 2048;

// Payload bits of the form with k following bytes.
int PayloadBits(int k) { return k >= 8 ? 64 : 7 * (k + 1); }

// The first byte holds k one bits, a zero while k is below 8, and the top payload bits; the rest
// follow, highest byte first. For 300 with k = 1 the prefix is 0x80 and the top bits are 1, giving
// 81 2C.
int EncodeForm(uint64_t payload, int k, uint8_t* out) {
  if (k == 8) {
    out[0] = 0xFF;
  } else {
    const uint8_t prefix = static_cast<uint8_t>(0xFF00u >> k);
    const uint8_t top = k == 7 ? 0 : static_cast<uint8_t>((payload >> (8 * k)) & (0x7Fu >> k));
    out[0] = static_cast<uint8_t>(prefix | top);
  }
  for (int i = 0; i < k; ++i) out[1 + i] = static_cast<uint8_t>(payload >> (8 * (k - 1 - i)));
  return k + 1;
}

}  // namespace

// Picks the shortest form: 127 takes one byte, 128 two. Testing k < 8 first avoids a shift by 64,
// and `out` needs room for nine bytes.
int EncodeVarUInt(uint64_t value, uint8_t* out) {
  int k = 0;
  while (k < 8 && value >= (uint64_t{1} << PayloadBits(k))) ++k;
  return EncodeForm(value, k, out);
}

int EncodeVarInt(int64_t value, uint8_t* out) {
  int k;
  // The one-byte form stops at -63 although seven bits could hold -64, so -64 is written in two
  // bytes as BF C0.
  if (value >= -63 && value <= 63) {
    k = 0;
  } else {
    k = 1;
    while (k < 8) {
      const int64_t half = int64_t{1} << (PayloadBits(k) - 1);
      if (value >= -half && value < half) break;
      ++k;
    }
  }
  const auto bits = static_cast<uint64_t>(value);
  // The longest form takes all 64 bits unmasked, as a shift by 64 would be undefined.
  const uint64_t payload = k == 8 ? bits : bits & ((uint64_t{1} << PayloadBits(k)) - 1);
  return EncodeForm(payload, k, out);
}

uint64_t DecodeVarUIntPayload(const uint8_t* bytes, int length) {
  const int k = length - 1;
  // With seven or eight following bytes the first byte carries no payload. Longer forms than
  // needed decode too: 80 05 gives 5.
  uint64_t v = k >= 7 ? 0 : (bytes[0] & (0x7Fu >> k));
  for (int i = 1; i <= k; ++i) v = (v << 8) | bytes[i];
  return v;
}

int64_t DecodeVarIntPayload(const uint8_t* bytes, int length) {
  const uint64_t v = DecodeVarUIntPayload(bytes, length);
  const int bits = PayloadBits(length - 1);
  if (bits == 64) return static_cast<int64_t>(v);
  const uint64_t sign = uint64_t{1} << (bits - 1);
  // Extends the sign from the payload's top bit: the byte 7F gives v = 127 and sign = 64, so 63 -
  // 64 = -1.
  return static_cast<int64_t>((v ^ sign) - sign);
}

// Returns the bytes taken, or 0 with `value` untouched when the varint is empty or incomplete.
int ReadVarUInt(std::span<const uint8_t> bytes, uint64_t& value) {
  if (bytes.empty()) return 0;
  const int n = VarIntLength(bytes[0]);
  if (bytes.size() < static_cast<size_t>(n)) return 0;
  value = DecodeVarUIntPayload(bytes.data(), n);
  return n;
}

void NetWriterChunkReleaser::operator()(NetWriterChunk* chunk) const {
  if (!chunk) return;
  // Zeroed before the array is returned, so its next user finds none of these bytes. Array and
  // chunk object go back to separate pools.
  std::fill(chunk->Bytes.begin(), chunk->Bytes.end(), uint8_t{0});
  ConcurrentArrayPool::Return(std::move(chunk->Bytes));
  chunk->Bytes = {};
  ConcurrentPool<NetWriterChunk>::Release(std::unique_ptr<NetWriterChunk>(chunk));
}

NetWriterChunkPtr NetWriterChunk::Create(int size) {
  NetWriterChunkPtr chunk(ConcurrentPool<NetWriterChunk>::Get().release());
  chunk->Bytes = ConcurrentArrayPool::Rent<uint8_t>(size);
  return chunk;
}

std::unique_ptr<NetWriter> NetWriter::Get() { return ConcurrentPool<NetWriter>::Get(); }

void NetWriter::Release(std::unique_ptr<NetWriter> writer) {
  if (!writer) return;
  // Reset comes before pooling, so the next user gets no leftover chunks.
  writer->Reset();
  ConcurrentPool<NetWriter>::Release(std::move(writer));
}

void NetWriter::WriteAcrossChunks(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    // A chunk is added only when a byte is waiting for it, so writing nothing allocates nothing.
    // With 3 bytes of room and 10 to write, 3 fill this chunk and 7 go on to the next.
    if (position_ == ChunkSize) {
      chunks_.PushBack(NetWriterChunk::Create(ChunkSize));
      tail_ = chunks_.PeekBack()->Bytes.data();
      position_ = 0;
    }
    const size_t room = static_cast<size_t>(ChunkSize - position_);
    const size_t n = std::min(room, count);
    std::memcpy(tail_ + position_, bytes, n);
    position_ += static_cast<int>(n);
    bytes += n;
    count -= n;
  }
}

void NetWriter::WriteVarUInt(uint64_t value) {
  uint8_t bytes[9];
  WriteBytes(bytes, static_cast<size_t>(EncodeVarUInt(value, bytes)));
}

void NetWriter::WriteVarInt(int64_t value) {
  uint8_t bytes[9];
  WriteBytes(bytes, static_cast<size_t>(EncodeVarInt(value, bytes)));
}

void NetWriter::WriteString(std::string_view text) {
  if (text.empty()) {
    WriteU8(0);
    return;
  }
  if (detail::IsValidUtf8(text)) {
    WriteVarUInt(text.size());
    WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return;
  }
  // Rare: repaired in a pooled scratch so the peer never sees ill-formed text.
  std::unique_ptr<std::string> scratch = ConcurrentPool<std::string>::Get();
  scratch->clear();
  // One ill-formed byte can grow to the three bytes of U+FFFD, hence the factor; the count written
  // below is that of the repaired text.
  scratch->reserve(std::max<size_t>(text.size() * 3, kStringScratchMinimum));
  StreamReadUtil::DecodeUtf8(text, *scratch);
  WriteVarUInt(scratch->size());
  WriteBytes(reinterpret_cast<const uint8_t*>(scratch->data()), scratch->size());
  ConcurrentPool<std::string>::Release(std::move(scratch));
}

void NetWriter::Flush(const SendChunkCallback& callback) {
  if (chunks_.Empty()) return;
  if (!callback) {
    Log::ErrorFormat("Battle send without a socket: {0} bytes dropped", Size());
    Reset();
    return;
  }
  while (!chunks_.Empty()) {
    NetWriterChunkPtr chunk = chunks_.PopFront();
    // Must follow the pop: an empty list now means this chunk was the last, which holds position_
    // bytes instead of ChunkSize.
    const int count = chunks_.Empty() ? position_ : ChunkSize;
    callback(std::move(chunk), count);
  }
  // The callback has taken the chunks, so tail_ must not keep pointing into one.
  tail_ = nullptr;
  position_ = ChunkSize;
}

void NetWriter::Reset() {
  chunks_.Clear();
  tail_ = nullptr;
  position_ = ChunkSize;
}

size_t NetWriter::Size() const {
  const int n = chunks_.GetCount();
  return n == 0 ? 0 : static_cast<size_t>(n - 1) * ChunkSize + static_cast<size_t>(position_);
}

// Leaves the chunks in place, so the same bytes can still be flushed afterwards.
std::vector<uint8_t> NetWriter::CopyBytes() const {
  std::vector<uint8_t> out;
  out.reserve(Size());
  const int n = chunks_.GetCount();
  for (int i = 0; i < n; ++i) {
    const auto& bytes = chunks_.GetItem(i)->Bytes;
    const int used = i == n - 1 ? position_ : ChunkSize;
    out.insert(out.end(), bytes.begin(), bytes.begin() + used);
  }
  return out;
}

}  // namespace kestrel::net
