/*
 * Gates marks by a cooldown on game time; Mark relies on the fraction method alone to decide
 * whether it may run.
 */
#include "world/WorldServices.h"

#include "engine/Time.h"

namespace kestrel::world {

float WorldServices::GetMarkCooldownFraction() const {
  if (!marked_ || markCooldown_ <= 0) return 0.0f;
  const float elapsed = engine::Time::time() - lastMarkTime_;
  if (elapsed >= markCooldown_) return 0.0f;
  if (elapsed <= 0) return 1.0f;
  // With a 5 s cooldown, 2 s after a mark gives 1 - 2/5 = 0.6.
  return 1.0f - elapsed / markCooldown_;
}

bool WorldServices::Mark(engine::Vector3 position, engine::Vector3 direction) {
  if (GetMarkCooldownFraction() > 0) return false;
  marked_ = true;
  lastMarkTime_ = engine::Time::time();
  lastPosition_ = position;
  lastDirection_ = direction;
  ++markCount_;
  if (sender_) sender_(position, direction);
  return true;
}

}  // namespace kestrel::world
