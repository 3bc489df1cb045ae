/*
 * Passes each posted record, within the call itself, to callbacks identified by handle.
 */
#include "battle/systems/FeedbackEvents.h"

#include <algorithm>

namespace kestrel::battle {

void FeedbackEvents::Post(int32_t id, int32_t value, float duration) {
  const FeedbackEvent event{id, value, duration};
  // A copy: a listener may remove itself.
  const auto listeners = GetInstance().listeners_;
  // A listener removed during this loop still gets the current record; one added waits for the
  // next.
  for (const auto& [handle, listener] : listeners)
    if (listener) listener(event);
}

int FeedbackEvents::AddListener(Listener listener) {
  // Incrementing first makes 1 the first handle; Clear does not restart the count.
  listeners_.emplace_back(++next_, std::move(listener));
  return next_;
}

void FeedbackEvents::RemoveListener(int handle) {
  std::erase_if(listeners_, [handle](const auto& entry) { return entry.first == handle; });
}

}  // namespace kestrel::battle
