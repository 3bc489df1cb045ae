#pragma once
// Pooled byte arrays for lobby packets, lent in seven size classes. Renting
// hands out a zeroed buffer with length 0; the renter sets the length. Owning
// handles make "returned exactly once" a matter of the type: a buffer that was
// given back cannot be used or returned again.
//
// Rent and return are safe from any thread: the socket threads rent a buffer
// per received frame, the main thread per built or unpacked packet.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "net/lobby/LockedQueue.h"

namespace kestrel::net {

class PacketBuffer {
 public:
  /// A zeroed array of size bytes with length = size.
  explicit PacketBuffer(int size);

  uint8_t* Data() { return data_.data(); }
  const uint8_t* Data() const { return data_.data(); }
  int Capacity() const { return static_cast<int>(data_.size()); }
  int Length() const { return length_; }
  /// Raises std::out_of_range outside 0..Capacity().
  void SetLength(int length);
  /// The bytes in use.
  std::span<uint8_t> Bytes() { return {data_.data(), static_cast<size_t>(length_)}; }
  std::span<const uint8_t> Bytes() const { return {data_.data(), static_cast<size_t>(length_)}; }
  /// The whole capacity.
  std::span<uint8_t> Span() { return {data_.data(), data_.size()}; }

  /// Length 0 and every byte zero.
  void Reset();
  /// Reset, then the array is dropped (capacity 0).
  void Release();

 private:
  std::vector<uint8_t> data_;
  int length_;
};

using PacketBufferPtr = std::unique_ptr<PacketBuffer>;

class PacketBufferPool {
 public:
  static constexpr int ClassCount = 7;
  static constexpr int MaxBufferSize = 65535;
  static constexpr std::array<int, ClassCount> ClassSizes = {512, 1024, 1536, 2560, 5120, 65533, 65535};
  static constexpr std::array<int, ClassCount> PreallocationCounts = {200, 100, 50, 50, 10, 4, 2};

  /// Fills every class with its preallocation count plus one buffer.
  static void Init();
  static void Preallocate();
  /// The smallest class that holds n bytes; sizes up to 512 (0 and negative
  /// included) are class 0. Raises std::length_error naming n above 65,535.
  static int GetSizeClass(int n);
  static PacketBufferPtr NewBuffer(int sizeClass);
  /// A zeroed buffer of the class that holds n, length 0. Raises like GetSizeClass.
  static PacketBufferPtr RentBuffer(int n);
  /// Back into its class queue (not cleared here: renting clears). Null is ignored;
  /// a buffer whose capacity is not a class size is dropped with an error.
  static void ReturnBuffer(PacketBufferPtr buffer);
  /// Drops every idle buffer; renting still works afterwards.
  static void Clear();
  /// Idle buffers held by a class (for tests and diagnostics).
  static int IdleCount(int sizeClass);

 private:
  static std::array<LockedQueue<PacketBufferPtr>, ClassCount>& Queues();
};

inline PacketBufferPtr RentBuffer(int n) { return PacketBufferPool::RentBuffer(n); }
inline void ReturnBuffer(PacketBufferPtr buffer) { PacketBufferPool::ReturnBuffer(std::move(buffer)); }

}  // namespace kestrel::net
