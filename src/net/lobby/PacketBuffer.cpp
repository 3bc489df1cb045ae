/*
 * Implements the pooled packet arrays and their size-class queues. A rent picks the smallest
 * fitting class, takes an idle buffer or allocates one, and zeroes it; a return finds the queue
 * again from the buffer's capacity alone.
 */
#include "net/lobby/PacketBuffer.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "core/Log.h"

namespace kestrel::net {

// The length is read from the finished array, so data_ must stay declared before length_. A
// negative size gives an empty buffer.
PacketBuffer::PacketBuffer(int size) : data_(static_cast<size_t>(size < 0 ? 0 : size)), length_(Capacity()) {}

void PacketBuffer::SetLength(int length) {
  if (length < 0 || length > Capacity()) {
    throw std::out_of_range("packet buffer length " + std::to_string(length) + " outside a capacity of " +
                            std::to_string(Capacity()));
  }
  length_ = length;
}

void PacketBuffer::Reset() {
  length_ = 0;
  if (!data_.empty()) std::memset(data_.data(), 0, data_.size());
}

void PacketBuffer::Release() {
  Reset();
  std::vector<uint8_t>().swap(data_);
}

std::array<LockedQueue<PacketBufferPtr>, PacketBufferPool::ClassCount>& PacketBufferPool::Queues() {
  // Never destroyed: socket threads may return buffers while the process ends.
  static auto* queues = new std::array<LockedQueue<PacketBufferPtr>, ClassCount>();
  return *queues;
}

void PacketBufferPool::Init() { Preallocate(); }

// The inclusive bound adds the extra buffer: class 0 gets 201. Each call adds to what the queues
// already hold.
void PacketBufferPool::Preallocate() {
  for (int k = 0; k < ClassCount; ++k) {
    for (int i = 0; i <= PreallocationCounts[k]; ++i) Queues()[k].Enqueue(NewBuffer(k));
  }
}

// Relies on ClassSizes ascending: 513 bytes land in class 1 (1024), 5121 already in class 5
// (65533).
int PacketBufferPool::GetSizeClass(int n) {
  for (int k = 0; k < ClassCount; ++k) {
    if (n <= ClassSizes[k]) return k;
  }
  throw std::length_error("a packet buffer of " + std::to_string(n) + " bytes exceeds the largest size of " +
                          std::to_string(MaxBufferSize));
}

PacketBufferPtr PacketBufferPool::NewBuffer(int sizeClass) { return std::make_unique<PacketBuffer>(ClassSizes.at(sizeClass)); }

PacketBufferPtr PacketBufferPool::RentBuffer(int n) {
  const int k = GetSizeClass(n);
  PacketBufferPtr buffer;
  // An empty queue is no error: the pool grows by a new buffer, which joins the queue when
  // returned.
  if (!Queues()[k].TryDequeue(buffer)) buffer = NewBuffer(k);
  // Clears the full capacity, not just n bytes, so no earlier packet's data shows through.
  buffer->Reset();
  return buffer;
}

void PacketBufferPool::ReturnBuffer(PacketBufferPtr buffer) {
  if (!buffer) return;
  const int capacity = buffer->Capacity();
  for (int k = 0; k < ClassCount; ++k) {
    if (capacity == ClassSizes[k]) {
      Queues()[k].Enqueue(std::move(buffer));
      return;
    }
  }
  // A released buffer (capacity 0) or one made elsewhere must not serve a rent.
  Log::ErrorFormat("A packet buffer of capacity {0} is not of the pool; dropped", capacity);
}

// Queues are emptied one after another, so a concurrent return may refill one already cleared.
void PacketBufferPool::Clear() {
  for (auto& q : Queues()) q.Clear();
}

int PacketBufferPool::IdleCount(int sizeClass) { return Queues().at(sizeClass).Count(); }

}  // namespace kestrel::net
