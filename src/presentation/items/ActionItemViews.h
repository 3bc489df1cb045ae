#pragma once
// Small item views driven by the character's current action: the action id
// goes into the item's animator (some enter the new state in the same call),
// some views turn their model over, stretch it, switch hand profiles or show
// the item's toggle state. Each leaves out the step whose animator, object or
// item interface is missing.

#include "character/core/ItemToggle.h"
#include "engine/ParticleSystem.h"
#include "presentation/items/AttachedEquipmentView.h"
#include "presentation/items/StowingEquipmentView.h"

namespace kestrel::character {
class WeaponItem;
}

namespace kestrel::presentation {

/// An item whose presentation needs nothing beyond the base.
class BasicEquipmentView : public EquipmentView {};

/// Hidden while the character's action is 13 or 23 (the base rule, which also answers yes without a character).
class ActionHidingAttachedView : public AttachedEquipmentView {};

/// Pushes the character's action id into the item's animator on every action change.
class ActionIdAttachedView : public AttachedEquipmentView {
 public:
  static constexpr const char* kItemActionName = "ItemAction";
  static int ItemAction();
  void OnActionChanged() override;

 protected:
  /// The base, then the action id into an active and enabled animator; false when nothing was written.
  bool PushAction();
};

/// The action push entering the new state at once; turning over rolls it half a turn.
class FlippedActionView : public ActionIdAttachedView {
 public:
  /// Designer value: the transform stretched along x (may be empty).
  engine::Ref<engine::Transform> StretchTransform;
  void OnActionChanged() override;
  void TurnAround() override;
  /// The stretch transform's x scale (y and z kept); nothing without one.
  void SetStretch(float x);
};

/// As the flipped view, holding with hand profiles 4 and 5.
class FlippedProfileActionView : public AttachedEquipmentView {
 public:
  void OnActionChanged() override;
  void TurnAround() override;
  character::HandProfile& GetFirstHandProfile() const override { return character::HandProfiles::Default(4); }
  character::HandProfile& GetSecondHandProfile() const override { return character::HandProfiles::Default(5); }
};

/// Holds with hand profile 5.
class HandProfileAttachedView : public AttachedEquipmentView {
 public:
  character::HandProfile& GetFirstHandProfile() const override { return character::HandProfiles::Default(5); }
  /// The bound item as a weapon: null without one; another kind raises std::bad_cast.
  character::WeaponItem* GetTypedItem() const;
};

/// Shows the item's toggle state on an object and in its animator.
class ToggleStateView : public LaunchPointEquipmentView, public character::ItemToggleListener {
 public:
  static constexpr const char* kStateActionName = "StateAction";
  static constexpr const char* kToggleOnName = "ToggleOn";
  static int StateAction();
  static int ToggleOn();

  /// Designer value: the object shown while the toggle is on (may be empty).
  engine::Ref<engine::GameObject> ToggleObject;

  void Bind(character::Equipment* item) override;
  void SetToggle(bool on) override;
  void OnActionChanged() override;
  /// The action id and the toggle state into an active and enabled animator (nothing for an item without a toggle).
  void ApplyParameters();
};

/// A stowed item whose use (action 16, while it is the item in use and live) plays its particles,
/// its linked weapon row's effect at the anchor and the action's sounds.
class ActionEffectView : public StowingEquipmentView {
 public:
  static constexpr int kEffectAction = 16;
  /// Designer values: the particle system (may be empty) and where the effect spawns.
  engine::Ref<engine::ParticleSystem> Particles;
  engine::Ref<engine::Transform> EffectAnchor;

  void OnActionChanged() override;
};

}  // namespace kestrel::presentation
