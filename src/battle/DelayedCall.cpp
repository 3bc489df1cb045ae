#include "battle/DelayedCall.h"

#include <map>
#include <utility>

#include "core/Log.h"
#include "engine/Time.h"

namespace kestrel::battle {

namespace {
// Keyed by (due time, order scheduled).
std::map<std::pair<double, long long>, DelayedCall::Callback>& Queue() {
  static std::map<std::pair<double, long long>, DelayedCall::Callback> queue;
  return queue;
}
long long nextOrder = 0;
}  // namespace

void DelayedCall::Run(Callback callback, float seconds) {
  if (!callback) {
    Log::Error("delayed call without a callback");
    return;
  }
  if (seconds <= 0.0f) {
    callback();
    return;
  }
  Queue().emplace(std::make_pair(engine::Time::timeAsDouble() + seconds, nextOrder++), std::move(callback));
}

void DelayedCall::Tick() {
  const double now = engine::Time::timeAsDouble();
  // One at a time: a callback may schedule or clear others.
  while (!Queue().empty() && Queue().begin()->first.first <= now) {
    Callback callback = std::move(Queue().begin()->second);
    Queue().erase(Queue().begin());
    callback();
  }
}

size_t DelayedCall::Pending() { return Queue().size(); }
void DelayedCall::Clear() { Queue().clear(); }

}  // namespace kestrel::battle
