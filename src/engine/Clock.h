#pragma once
// Time sources for the frame loop: the steady clock for the host, a manual
// clock that tests move by exact amounts.

#include <chrono>
#include <cstdint>

namespace kestrel::engine {

class IClock {
 public:
  virtual ~IClock() = default;
  /// Monotonic time since an arbitrary origin.
  virtual std::chrono::nanoseconds Now() const = 0;
};

class SteadyClock final : public IClock {
 public:
  std::chrono::nanoseconds Now() const override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
  }
};

class ManualClock final : public IClock {
 public:
  std::chrono::nanoseconds Now() const override { return now_; }
  void Advance(std::chrono::nanoseconds d) { now_ += d; }
  /// Seconds, rounded to the nearest nanosecond.
  void AdvanceSeconds(double seconds) {
    now_ += std::chrono::nanoseconds(static_cast<int64_t>(seconds * 1e9 + (seconds >= 0 ? 0.5 : -0.5)));
  }
  void Set(std::chrono::nanoseconds t) { now_ = t; }

 private:
  std::chrono::nanoseconds now_{0};
};

}  // namespace kestrel::engine
