#pragma once
// A thrown item whose object exists while the character holds it primed:
// the object is made when the preparation starts and withdrawn when the item
// leaves the hands or is reset with it primed; its removal from the battle
// sends the character back to its slot item. A release during the
// preparation throws at once. Main thread only.

#include "character/items/ItemActionController.h"
#include "ecs/PackedId.h"

namespace kestrel::character {

class PrimedThrowableController : public ItemActionController {
 public:
  using ItemActionController::ItemActionController;
  /// Prepare (column 12), hold (column 13), throw (column 8) and ready (column 2), then the base's.
  void SetupStates() override;
  void SetupTransitions() override;
  /// Flag 1 set and flag 2 clear.
  bool IsPrepareWanted() const;
  bool IsReady() const { return IsPrepareWanted(); }
  ecs::PackedId GetPrimedObjectId() const { return primedId_; }
  void SetPrimedObjectId(ecs::PackedId id) { primedId_ = id; }
  /// Message 185 for the primed object; no object primed afterwards.
  void WithdrawPrimed() override;
  /// The flags cleared, then a primed object withdrawn.
  void ResetFlags() override;
  /// The base step, then a primed object withdrawn.
  void OnDeactivated() override;
  /// The primed object left the battle: the stowed state and the slot item. Another id changes nothing.
  void OnPrimedObjectGone(ecs::PackedId id);

 private:
  ecs::PackedId primedId_;
};

/// The weapons' name of the same controller.
using DeployedObjectController = PrimedThrowableController;

}  // namespace kestrel::character
