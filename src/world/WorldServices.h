#pragma once
// World-side services of the main game module that interface code calls: the
// mark action (a position and direction handed to a sender) with its
// cooldown. Times are game seconds (engine::Time::time). Main thread only.

#include <functional>

#include "engine/Vector.h"

namespace kestrel::world {

class WorldServices {
 public:
  static constexpr float kDefaultMarkCooldown = 5.0f;
  using MarkSender = std::function<void(engine::Vector3 position, engine::Vector3 direction)>;

  /// 1 right after a mark, falling linearly to 0 over the cooldown; 0 after it (and before any mark).
  float GetMarkCooldownFraction() const;
  /// Places a mark unless the cooldown runs; true when it was placed.
  bool Mark(engine::Vector3 position, engine::Vector3 direction);

  float GetMarkCooldown() const { return markCooldown_; }
  /// Not below 0.
  void SetMarkCooldown(float seconds) { markCooldown_ = seconds > 0 ? seconds : 0; }
  /// Where placed marks go (the battle connection); none keeps them local.
  void SetMarkSender(MarkSender sender) { sender_ = std::move(sender); }
  int MarkCount() const { return markCount_; }
  engine::Vector3 GetLastMarkPosition() const { return lastPosition_; }
  engine::Vector3 GetLastMarkDirection() const { return lastDirection_; }

 private:
  float markCooldown_ = kDefaultMarkCooldown;
  float lastMarkTime_ = 0;
  bool marked_ = false;
  int markCount_ = 0;
  engine::Vector3 lastPosition_;
  engine::Vector3 lastDirection_;
  MarkSender sender_;
};

}  // namespace kestrel::world
