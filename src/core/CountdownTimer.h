#pragma once
// A countdown to a fixed moment that asks its display to refresh at most once
// a second (strictly more than one second apart), and once more when it
// notices the end. Moments are tick counts (100 ns), as the server sends dates.

#include <chrono>
#include <cstdint>
#include <limits>

namespace kestrel {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

class CountdownTimer {
 public:
  explicit CountdownTimer(Ticks end) : end_(end) {}

  /// Time left; zero once the end has passed, never negative.
  Ticks Remaining(Ticks now) const { return end_ > now ? end_ - now : Ticks::zero(); }

  bool ShouldRefresh(Ticks now) {
    if (expired_) return false;
    if (now >= end_) expired_ = true;
    // lastTick_ starts at the minimum date; saturate so the first call cannot overflow
    Ticks sinceLast = lastTick_ == Ticks::min() ? Ticks::max() : now - lastTick_;
    if (sinceLast > std::chrono::seconds(1)) {
      lastTick_ = now;
      return true;
    }
    return false;
  }

  bool expired() const { return expired_; }
  Ticks end() const { return end_; }

 private:
  Ticks end_;
  Ticks lastTick_ = Ticks::min();
  bool expired_ = false;
};

}  // namespace kestrel
