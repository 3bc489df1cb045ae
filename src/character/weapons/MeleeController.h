#pragma once
// The melee item's controller: a timed swing with one hit test at a fixed
// moment of it, decided on the client by the melee query and reported to the
// server with its geometry. The swing runs on the battle clock. It begins on
// the flag its held panel button sets when let go (the timed use binding),
// then the hands go back to the item they held. Beside it,
// a held-item controller usable only in some motion states and two plain
// states. Main thread only.

#include <cstdint>
#include <functional>

#include "character/core/ActionState.h"
#include "character/core/ConfirmedOnRelease.h"
#include "character/items/ControllerSupport.h"
#include "character/weapons/WeaponStates.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "net/battle/messages/data.gen.h"

namespace kestrel::character {

class AltWeaponItem;
class BattleTimer;
class Character;

class MeleeController : public EquipmentController, public IConfirmedOnRelease {
 public:
  /// The controller row's column of the attack state.
  static constexpr int kAttackColumn = 11;
  using EquipmentController::EquipmentController;
  /// The item as a melee item: std::bad_cast for another kind.
  AltWeaponItem* GetMeleeItem() const;
  /// Ready, equip, draw, the stowed state, the attack and the follow state.
  void SetupStates() override;
  void SetupTransitions() override;
  ActionState* GetAttackState() const { return attackState_; }
  ActionState* GetFollowState() const { return followState_; }

 private:
  ActionState* attackState_ = nullptr;
  ActionState* followState_ = nullptr;
};

/// The swing: the hit test after the item's column 13, the end after columns 13 + 14.
class MeleeAttackState : public ActionState {
 public:
  /// What the melee query found.
  struct QueryResult {
    int result = 0;  ///< 0 nothing, 1 and 2 two kinds of hit
    const net::NetShotHit* target = nullptr;
    engine::Vector3 point;
    engine::Quaternion rotation = engine::Quaternion::identity();
    int32_t part = 0;
  };
  /// (the attacker, the origin, the aim rotation, the reach) -> what the query found.
  using Query = std::function<QueryResult(const Character&, engine::Vector3, engine::Quaternion, float)>;
  /// Replaces the melee query (none: the melee sweep of the item's melee row).
  static void SetQuery(Query query);

  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  /// The hit test and the melee request; no request when the character's held item is no melee item.
  /// A result outside 0 to 2 raises std::runtime_error.
  bool TestHit();

 private:
  void HitStep();
  void EndStep();
  float FirstPhase() const;
  float SecondPhase() const;

  BattleTimer* hitTimer_ = nullptr;
  BattleTimer* endTimer_ = nullptr;
};

/// A state that allows item use whatever its row says.
class UseAllowingState final : public ActionState {
 public:
  bool CanUseItem() const override { return true; }
};

}  // namespace kestrel::character
