#pragma once
// A thrown item whose object exists while the character holds it primed:
// the object is made when the preparation starts and withdrawn when the item
// leaves the hands or is reset with it primed; its removal from the battle
// sends the character back to its slot item. A release during the
// preparation throws at once. Main thread only.

#include "character/core/DespawnSubscription.h"
#include "character/items/ItemActionController.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "ecs/PackedId.h"

namespace kestrel::battle {
class BattleContext;
}

namespace kestrel::character {

class PrimedThrowableController : public ItemActionController {
 public:
  /// The scene-object kind of the primed object.
  static constexpr int32_t kObjectKind = 17;
  /// The sound events of the preparation and the release, on the held model.
  static constexpr const char* kPrepareSound = "primed_prepare";
  static constexpr const char* kReleaseSound = "primed_release";

  /// Hears the battle's despawns for the primed object's going.
  PrimedThrowableController(LocalCharacterAgent& owner, Equipment& item);
  void Release() override;
  /// The item when it is an armed thrown item, else null (no failure).
  ArmedThrownItem* GetPrimedItem() const;
  /// Prepare (column 12), hold (column 13), throw (column 8) and ready (column 2), then the base's.
  void SetupStates() override;
  void SetupTransitions() override;
  /// Flag 1 set and flag 2 clear (the base's prepare condition).
  bool IsReady() const { return IsPrepareWanted(); }
  ecs::PackedId GetPrimedObjectId() const { return primedId_; }
  void SetPrimedObjectId(ecs::PackedId id) { primedId_ = id; }
  /// The base preparation (armed, action 36), then the object made at the origin and the prepare sound.
  void RequestPrepare() override;
  /// A new object id of kind 17, the scene object at the pose filed with the battle, then message 175.
  void CreatePrimedObject(const engine::Vector3& position, const engine::Quaternion& rotation);
  /// At the launch pose: an object made when none is primed, launched (message 179 reports it), no
  /// object primed afterwards, then the release sound.
  void OnRelease() override;
  /// Message 185 for the primed object; no object primed afterwards.
  void WithdrawPrimed() override;
  /// The flags cleared, then a primed object withdrawn.
  void ResetFlags() override;
  /// The base step, then a primed object withdrawn.
  void OnDeactivated() override;
  /// The primed object left the battle: the stowed state and the slot item. Another id changes nothing.
  void OnPrimedObjectGone(ecs::PackedId id);

 private:
  void PostOnHeldModel(const char* event) const;
  ecs::PackedId primedId_;
  DespawnSubscription despawns_;
};

/// The weapons' name of the same controller.
using DeployedObjectController = PrimedThrowableController;

}  // namespace kestrel::character
