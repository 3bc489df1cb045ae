/*
 * Awake caches the body and the squared threshold that Tick reads, and counter_ carries the
 * resting streak from one tick to the next.
 */
#include "engine-helpers/RigidbodySleeper.h"

#include "engine/GameObject.h"

namespace kestrel {

void RigidbodySleeper::Awake() {
  body_ = GetComponent<engine::Rigidbody>();
  // Computed here only, so a later change to speedThreshold has no effect until Awake runs again.
  thresholdSquared_ = speedThreshold * speedThreshold;
}

void RigidbodySleeper::Tick() {
  engine::Rigidbody* body = body_.get();
  if (!body || body->IsSleeping()) return;
  if (body->velocity().sqrMagnitude() > thresholdSquared_) {
    counter_ = 0;
    return;
  }
  if (++counter_ >= framesRequired) {
    counter_ = 0;
    body->Sleep();
  }
}

}  // namespace kestrel
