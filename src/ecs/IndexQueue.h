#pragma once
// First-in first-out queue of 32-bit numbers on a ring buffer: once it has
// grown to its working size it never allocates again (free slot and free index
// lists are refilled every frame).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrel::ecs {

class IndexQueue {
 public:
  bool Empty() const { return count_ == 0; }
  size_t Size() const { return count_; }
  void Clear() {
    head_ = 0;
    count_ = 0;
  }
  void Push(int32_t v) {
    if (count_ == ring_.size()) Grow();
    ring_[(head_ + count_) & (ring_.size() - 1)] = v;
    ++count_;
  }
  int32_t Front() const { return ring_[head_]; }
  int32_t Pop() {
    int32_t v = ring_[head_];
    head_ = (head_ + 1) & (ring_.size() - 1);
    --count_;
    return v;
  }
  /// Element i from the front.
  int32_t At(size_t i) const { return ring_[(head_ + i) & (ring_.size() - 1)]; }

 private:
  void Grow() {
    std::vector<int32_t> next(ring_.empty() ? 16 : ring_.size() * 2);
    for (size_t i = 0; i < count_; ++i) next[i] = At(i);
    ring_.swap(next);
    head_ = 0;
  }

  std::vector<int32_t> ring_;  // size is zero or a power of two
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace kestrel::ecs
