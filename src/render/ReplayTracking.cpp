/*
 * Keeps the replay tracker's clock and shows or hides the marker's object.
 */
#include "render/ReplayTracking.h"

#include "engine/GameObject.h"

namespace kestrel::render {

void ReplayTracker::Start(float time, float first, float second, bool flag) {
  running_ = true;
  startTime_ = time;
  elapsed_ = 0.0f;
  first_ = first;
  second_ = second;
  flag_ = flag;
}

void ReplayTracker::Advance(float time) {
  // Started at 12, a time of 15.5 gives 3.5; after Stop the last value stays.
  if (running_) elapsed_ = time - startTime_;
}

void ReplayMarker::Set(float first, float second) {
  first_ = first;
  second_ = second;
  finished_ = false;
  gameObject()->SetActive(true);
}

void ReplayMarker::Finish() {
  finished_ = true;
  gameObject()->SetActive(false);
}

}  // namespace kestrel::render
