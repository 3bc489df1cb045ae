#pragma once
// The remote item modules: per item of another player's character, what
// turns the server's notices about that item into what the local side's
// controllers would have shown (actions and their parameters, pose blends,
// item visibility, counts and linked objects). A module acts only through the
// command facade, the commander and its agent's shared item timer, so the
// death replay replays it. The agent owns the modules and files each under
// its item's slot (the first module made for a slot keeps it).
//
// Modules whose classes existed only to give each item class its own module
// share one class here (the plain module, the hide-when-hidden module, the
// throw family, the active-check module). The handlers without arguments run
// on these notifications: hide handlers on OnHidden, the notify handler on
// OnShown, the throw family's submit handler on OnBroadcast.
// Main thread only.

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "battle/DelayedCall.h"
#include "battle/commands/CommandRecords.h"
#include "character/core/EquipmentController.h"
#include "character/core/ItemView.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::character {

class Character;
class CharacterCommander;
class RemoteCharacterAgent;
class WeaponItem;
class LinkedWeaponItem;

/// What the item kinds' tool-config assets give the remote modules (each
/// asset class answers what it has; the rest stays 0).
class IRemoteToolConfig {
 public:
  virtual ~IRemoteToolConfig() = default;
  /// Throws: the throw action's first parameter, the share of the throw at
  /// which the item leaves the hand, the use action's first parameter and the
  /// box whose centre (in the character's frame) and size place the marker.
  virtual float GetThrowTime() const { return 0; }
  virtual float GetReleaseFraction() const { return 0; }
  virtual float GetUseTime() const { return 0; }
  virtual engine::Vector3 GetBoxCenter() const { return {}; }
  virtual engine::Vector3 GetBoxSize() const { return {1, 1, 1}; }
  /// Seconds from action 28 to hiding the item.
  virtual float GetHideDelay() const { return 0; }
  /// Placements: the action parameter by kind (0 and 1, then 2) and the operate pose's times.
  virtual float GetPlacementTimeA() const { return 0; }
  virtual float GetPlacementTimeB() const { return 0; }
  virtual float GetOperateBlend() const { return 0; }
  virtual float GetOperateTotal() const { return 0; }
  virtual float GetOperateHold() const { return 0; }
};

/// An item whose use aims at a placement target: the target's placement kind (0 to 2).
class IPlacementTargetItem {
 public:
  virtual ~IPlacementTargetItem() = default;
  virtual int32_t GetPlacementKind() const = 0;
};

/// Where and with what a reported scene object was placed: a position, a
/// rotation, two objects and the record's list (empty without one).
struct ScenePlacementRecord {
  ScenePlacementRecord(const engine::Vector3& position, const engine::Quaternion& rotation, std::any a, std::any b)
      : Position(position), Rotation(rotation), ObjectA(std::move(a)), ObjectB(std::move(b)) {}
  engine::Vector3 Position;
  engine::Quaternion Rotation;
  std::any ObjectA;
  std::any ObjectB;
  std::vector<std::any> List;
};

class RemoteEquipmentModule : public EquipmentLogic {
 public:
  /// Files itself under the item's slot unless the slot has a module; the
  /// module of the selected item becomes the owner's active module.
  RemoteEquipmentModule(RemoteCharacterAgent& owner, Equipment& item);
  ~RemoteEquipmentModule() override = default;

  /// The module of the item's class (the remote maker its stem registers),
  /// kept by the owner. Null when the class has none (logged) and, without a
  /// log, when the module made is not a T (it stays the owner's).
  template <class T>
  static T* Create(RemoteCharacterAgent& owner, Equipment& item) {
    return dynamic_cast<T*>(CreateByClass(owner, item));
  }
  static RemoteEquipmentModule* CreateByClass(RemoteCharacterAgent& owner, Equipment& item);

  RemoteCharacterAgent* GetOwner() const;
  Character* GetCharacter() const;
  CharacterCommander* GetCommander() const;
  /// Whether the owner's table holds this module (false for a module made for a taken slot).
  bool IsRegistered() const { return registered_; }

  // ---- called directly ----
  /// Stops the item timer; action 51 (alternate) or 3 with the times.
  void PlayDraw(bool alternate, const battle::FloatPair& times);
  /// Stops the item timer; action 52 or 4 with the holster times unless their
  /// product is about 0; `done` runs after that product on the item timer
  /// (from `start`, else now).
  void PlayHolster(std::function<void()> done, bool alternate, Equipment* next, std::optional<float> start);
  void PlayAction53();
  /// Also fades the hold weight out over half the time.
  void PlayAction54();
  void PlayAction55();
  /// Clears the action and shows the item.
  void ShowItem();
  void OnRefresh() {}

  // ---- overridable, in slot order ----
  /// Fades the hold weight in (raised) or out.
  virtual void SetRaised(bool raised);
  virtual void OnUseStage(int32_t stage) { (void)stage; }
  virtual void OnUseStageAt(int32_t stage, const std::optional<engine::Vector3>& position,
                            const std::optional<engine::Vector3>& euler) {
    (void)stage, (void)position, (void)euler;
  }
  virtual void OnTarget(const std::any& target) { (void)target; }
  virtual void OnSignal(int32_t value) { (void)value; }
  /// Answers an object: the module itself (as RemoteEquipmentModule*).
  virtual std::any OnQuery(int32_t value) {
    (void)value;
    return this;
  }
  virtual void OnEvent(int32_t code) { (void)code; }
  virtual void OnWeaponEvent(int32_t kind, int32_t phase) { (void)kind, (void)phase; }
  virtual void OnBroadcast() {}
  virtual void OnHidden() {}
  virtual void OnShown() {}
  /// Action 16: the hold weight fades out when the item in use has a weapon
  /// module; action 36 on a stage module: the item's use flag is set.
  virtual void ApplyCurrentAction();
  /// A reported placement of the item's scene object, an object of the item and a value for it.
  virtual void OnPlacement(const ScenePlacementRecord& placement) { (void)placement; }
  virtual void OnItemObject(const std::any& object) { (void)object; }
  virtual void OnItemObjectValue(const std::any& value) { (void)value; }
  /// The agent's report raising the item's object.
  virtual void Raise() {}
  /// A linked device's report (its target and type), for the module filed as the agent's linked device.
  virtual void Report(int32_t target, int32_t type) { (void)target, (void)type; }
  /// The agent applied a full state snapshot.
  virtual void OnSnapshot() {}

 protected:
  void SetItemActive(bool active);
  void PlayActionWith(uint8_t actionId, float first, float second);
  /// The item's tool-config asset as the modules read it; null without one.
  const IRemoteToolConfig* GetToolConfig() const;
  /// The item's rate (column 2 of its fifth row); 1 without the row.
  float GetRate() const;
  /// A stage outside 1 to 4, logged; true when it is one.
  bool CheckStage(int32_t stage, const char* who) const;

 private:
  bool registered_ = false;
};

/// Thrown items: a marker at the release point shows from the start of the
/// throw action (22 or 12) to the release, and the item hides 0.1 s after
/// the throw. A new throw action cancels the pending hides first.
class RemoteThrowModule : public RemoteEquipmentModule {
 public:
  using RemoteEquipmentModule::RemoteEquipmentModule;
  ~RemoteThrowModule() override;

  virtual float GetReleaseDelay() const = 0;
  virtual battle::FloatPair GetThrowTimes() const = 0;
  virtual battle::FloatPair GetUseTimes() const = 0;
  /// Base: the character's position and scale (1, 1, 1).
  virtual void GetReleasePose(engine::Vector3& position, engine::Vector3& scale) const;

  void ApplyCurrentAction() override;
  /// Code 10 with a remote projectile: the use action and the projectile's use notice.
  void OnSignal(int32_t code) override;
  /// The submit handler: a pending throw during the throw action sends the thrown-item command.
  void OnBroadcast() override;

  engine::Ref<engine::GameObject> GetMarker() const { return marker_; }
  bool HasPendingRelease() const { return releaseHandle_ != nullptr; }
  bool HasPendingFinish() const { return finishHandle_ != nullptr; }

 protected:
  void ShowMarker();
  void HideMarker();

 private:
  engine::Ref<engine::GameObject> marker_;
  battle::DelayedCall::Handle releaseHandle_;
  battle::DelayedCall::Handle finishHandle_;
};

/// The throw family's items. The variants differ in where their times and
/// their release pose come from; the linked ones also make a plain module
/// for the item's linked item and hide the item on action 23 or 13.
class RemoteThrowItemModule final : public RemoteThrowModule {
 public:
  enum Variant { kQuick, kAimed, kLinked, kLauncher, kLinkedB, kPack, kTool };
  RemoteThrowItemModule(RemoteCharacterAgent& owner, Equipment& item, Variant variant);

  Variant GetVariant() const { return variant_; }
  float GetReleaseDelay() const override;
  battle::FloatPair GetThrowTimes() const override;
  battle::FloatPair GetUseTimes() const override;
  void GetReleasePose(engine::Vector3& position, engine::Vector3& scale) const override;
  void ApplyCurrentAction() override;

 private:
  bool IsInstant() const { return variant_ == kQuick || variant_ == kPack; }
  bool UsesBox() const { return variant_ == kAimed || variant_ == kLauncher || variant_ == kTool; }
  bool IsLinked() const { return variant_ == kLinked || variant_ == kLinkedB; }
  Variant variant_;
};

/// Hides its item when the agent hides it.
class RemoteHiddenItemModule : public RemoteEquipmentModule {
 public:
  using RemoteEquipmentModule::RemoteEquipmentModule;
  void OnHidden() override { SetItemActive(false); }
};

/// Action 23 hides the item and shows it again 0.3 s later; action 28 hides it 0.3 s later.
class RemoteDelayedHideModule : public RemoteEquipmentModule {
 public:
  using RemoteEquipmentModule::RemoteEquipmentModule;
  ~RemoteDelayedHideModule() override;
  static constexpr float kDelay = 0.3f;
  void ApplyCurrentAction() override;

 private:
  battle::DelayedCall::Handle showHandle_;
  battle::DelayedCall::Handle hideHandle_;
};

/// Action 23 hides the item; action 28 hides it after the asset's hide delay on the item timer.
class RemoteTimedHideModule : public RemoteEquipmentModule {
 public:
  using RemoteEquipmentModule::RemoteEquipmentModule;
  void ApplyCurrentAction() override;
  void IncrementCount();
};

/// Action 23 shows the item for 0.3 s on the item timer; raising shows it,
/// lowering hides it (no weight fade).
class RemoteFlashHideModule : public RemoteEquipmentModule {
 public:
  static constexpr float kFlashTime = 0.3f;
  /// `linked` also makes a plain module for the item's second linked item and
  /// runs the base reaction first; `hideOnHidden` hides the item when the agent hides it.
  RemoteFlashHideModule(RemoteCharacterAgent& owner, Equipment& item, bool linked = false, bool hideOnHidden = false);
  void ApplyCurrentAction() override;
  void SetRaised(bool raised) override;
  void OnHidden() override;

 private:
  void Flash();
  bool linked_;
  bool hideOnHidden_;
};

/// Firearms: aim in and out with the weapon's times; reloads and rounds on phase 4.
class RemoteWeaponModule : public RemoteEquipmentModule {
 public:
  using RemoteEquipmentModule::RemoteEquipmentModule;
  /// The item as a firearm; null (logged) for another class.
  WeaponItem* GetWeapon() const;
  void SetRaised(bool raised) override;
  void OnWeaponEvent(int32_t kind, int32_t phase) override;
};

/// A weapon that stands for another: codes 101 and 102 switch its mode and play action 29.
class RemoteModeWeaponModule final : public RemoteWeaponModule {
 public:
  using RemoteWeaponModule::RemoteWeaponModule;
  void OnEvent(int32_t code) override;
};

/// Plays action 55 on the active module when the character hears a notice while its item is in use.
class RemoteActiveCheckModule : public RemoteEquipmentModule {
 public:
  RemoteActiveCheckModule(RemoteCharacterAgent& owner, Equipment& item);
  void Release() override;

 private:
  void OnNotice(int32_t value);
  bool subscribed_ = false;
};

/// Stage 1 shows the item and plays action 39; 2 and 3 hide it and clear the action.
class RemoteStageModule : public RemoteEquipmentModule {
 public:
  using RemoteEquipmentModule::RemoteEquipmentModule;
  void OnUseStage(int32_t stage) override;
};

/// Placements: stage 1 shows the item, stores the target's placement kind as
/// its stage, plays the placement action and (with a pose) the operate pose.
class RemotePlacementModule : public RemoteEquipmentModule {
 public:
  using RemoteEquipmentModule::RemoteEquipmentModule;
  void OnUseStageAt(int32_t stage, const std::optional<engine::Vector3>& position,
                    const std::optional<engine::Vector3>& euler) override;
};

/// The item's view hears of the item when the agent shows it.
class RemoteNotifyModule : public RemoteEquipmentModule {
 public:
  using RemoteEquipmentModule::RemoteEquipmentModule;
  void OnShown() override;
};

/// A module the battle switches on by report (the agent's ActivateItem).
class IActivatableModule {
 public:
  virtual ~IActivatableModule() = default;
  virtual void Activate() = 0;
};

/// A module that hears the two item-object reports of its item's objects.
class IItemObjectReportModule {
 public:
  virtual ~IItemObjectReportModule() = default;
  virtual void OnItemObjectA() = 0;
  virtual void OnItemObjectB() = 0;
};

/// The module of an item that an operation record names: it hears the five
/// reported item actions. This one shows none of them; the item kinds whose
/// records drive them override what they replay.
class RemoteRecordModule : public RemoteEquipmentModule {
 public:
  using RemoteEquipmentModule::RemoteEquipmentModule;
  /// An action with its seven reported values.
  virtual void PlayActionA(int32_t action, const std::array<float, 7>& values) { (void)action, (void)values; }
  /// A placement at a pose; the position is already corrected by the mount point's centre.
  virtual void PlayActionB(int32_t b, int32_t d, int32_t c, const engine::Vector3& position,
                           const engine::Quaternion& rotation) {
    (void)b, (void)d, (void)c, (void)position, (void)rotation;
  }
  virtual void PlayActionC(int32_t value) { (void)value; }
  virtual void PlayActionD(int32_t value) { (void)value; }
  virtual void PlayActionE(int32_t a, int32_t b) { (void)a, (void)b; }
};

/// Answers its item (as Equipment*) to a query.
class RemoteQueryModule : public RemoteEquipmentModule {
 public:
  using RemoteEquipmentModule::RemoteEquipmentModule;
  std::any OnQuery(int32_t value) override {
    (void)value;
    return &item_;
  }
};

}  // namespace kestrel::character
