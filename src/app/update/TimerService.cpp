/*
 * Holds pending one-shot actions and, on each update, splits off the due ones and runs them by due
 * time.
 */
#include "app/update/TimerService.h"

#include <algorithm>
#include <exception>

#include "core/Log.h"
#include "engine/Time.h"

namespace kestrel::app {

void TimerService::Schedule(float delay, std::function<void()> action) {
  if (!action) return;
  double now = engine::Time::realtimeSinceStartupAsDouble();
  timers_.push_back({now + std::max(0.0f, delay), next_++, std::move(action)});
}

void TimerService::Update() {
  if (timers_.empty()) return;
  double now = engine::Time::realtimeSinceStartupAsDouble();
  std::vector<Timer> due;
  std::vector<Timer> keep;
  // The split is finished before an action runs, so one that calls Schedule adds to timers_ and
  // not to the vector being looped over.
  for (auto& t : timers_) (t.due <= now ? due : keep).push_back(std::move(t));
  timers_ = std::move(keep);
  std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (auto& t : due) {
    try {
      t.action();
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
}

}  // namespace kestrel::app
