/*
 * Stores delayed actions as records and, on each visit, adds the frame time and runs an action
 * whose delay has passed.
 */
#include "core/TimerService.h"

#include <exception>

#include "core/Log.h"
#include "engine/Time.h"

namespace kestrel {

int32_t TimerService::Schedule(float delay, std::function<void()> action) {
  if (!action) return 0;
  return Add(TimerRecord{delay, std::move(action), 0});
}

void TimerService::Visit(Entry& entry) {
  TimerRecord& record = entry.RecordValue;
  record.Elapsed += engine::Time::deltaTime();
  if (record.Elapsed <= record.Delay || !record.Callback) return;
  // Removing before the call keeps a callback that throws from being run again.
  Remove(entry.RecordId);  // the entry stays readable until the walk ends
  try {
    record.Callback();
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
}

}  // namespace kestrel
