#pragma once
// The battle features that live exactly as long as one battle: made when the
// battle begins, ticked once a frame after the entity systems, dropped when it
// ends. The route guide follows what the battle camera follows; the arbiter's choices go
// to the local character's request channels; the zone screen effect sits on
// the battle manager. Main thread only.

#include <memory>

#include "battle/BattleContext.h"
#include "ecs/PackedId.h"

namespace kestrel::settings {

class RouteGuide;

class BattleFeatures {
 public:
  /// Null outside a battle.
  static RouteGuide* GetRouteGuide();

  static void Begin();
  static void Tick();
  static void End();
  /// What the route guide follows: the object the battle context's camera record names (a
  /// character view's character, a device's or prop's id), 0 for none.
  static ecs::PackedId GetFollowedId();
};

class BattleFeatureLifecycle final : public battle::IBattleLifecycle {
 public:
  void OnBattleBegin() override;
  void OnBattleTick() override;
  void OnBattleEnd() override;
};

}  // namespace kestrel::settings
