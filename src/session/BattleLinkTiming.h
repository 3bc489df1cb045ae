#pragma once
// The battle link's times as the scripts and panels see them: the wall-clock
// times of the last heartbeat sent, the last completed send and the last
// message received, and the latency (milliseconds, 1 at first). The battle
// channel and socket client store them from their own threads through hooks
// the application installs; each value is one atomic word, so any thread may
// read or write. The watchdog does not read these: it keeps monotonic times
// of its own.

#include <atomic>
#include <cstdint>

#include "core/Singleton.h"
#include "engine/DateTime.h"

namespace kestrel::session {

class BattleLinkTiming final : public Singleton<BattleLinkTiming> {
 public:
  engine::DateTime GetLastHeartbeatSent() const { return Load(lastHeartbeatSent_); }
  void SetLastHeartbeatSent(engine::DateTime time) { Store(lastHeartbeatSent_, time); }
  engine::DateTime GetLastSend() const { return Load(lastSend_); }
  void SetLastSend(engine::DateTime time) { Store(lastSend_, time); }
  engine::DateTime GetLastReceive() const { return Load(lastReceive_); }
  void SetLastReceive(engine::DateTime time) { Store(lastReceive_, time); }

  int GetLatency() const { return latency_.load(std::memory_order_relaxed); }
  /// Stores the latency and, while the process log file is open, writes it there.
  void SetLatency(int milliseconds);

 private:
  friend class Singleton<BattleLinkTiming>;
  BattleLinkTiming() = default;

  static engine::DateTime Load(const std::atomic<int64_t>& ticks) {
    return engine::DateTime(ticks.load(std::memory_order_relaxed), engine::DateTimeKind::Utc);
  }
  static void Store(std::atomic<int64_t>& ticks, engine::DateTime time) {
    ticks.store(time.Ticks(), std::memory_order_relaxed);
  }

  std::atomic<int64_t> lastHeartbeatSent_{0};
  std::atomic<int64_t> lastSend_{0};
  std::atomic<int64_t> lastReceive_{0};
  std::atomic<int> latency_{1};
};

}  // namespace kestrel::session
