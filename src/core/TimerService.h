#pragma once
// One-shot delayed callbacks on the main thread, for the start-up update flow
// and the battle systems. Each update adds the frame time (the engine's scaled
// frame time, clamped like every frame's) to every pending call; a call whose
// waited time is strictly greater than its delay runs once and is dropped.
// Calls run in the order they were scheduled; one scheduled while calls run
// waits for the next update. A callback that throws is logged.

#include <cstdint>
#include <functional>

#include "core/RecordService.h"

namespace kestrel {

struct TimerRecord {
  float Delay = 0;
  std::function<void()> Callback;
  float Elapsed = 0;
};

class TimerService final : public AutoIdRecordService<TimerService, TimerRecord> {
 public:
  /// Runs `action` once after `delay` seconds (0 or less: the next update with
  /// time passing). The id Cancel takes; 0 (nothing scheduled) for no action.
  int32_t Schedule(float delay, std::function<void()> action);
  /// Drops a pending call; nothing when it already ran or was cancelled.
  void Cancel(int32_t id) { Remove(id); }
  int PendingCount() const { return Count(); }

  void Visit(Entry& entry) override;

 private:
  friend class Singleton<TimerService>;
  TimerService() = default;
};

}  // namespace kestrel
