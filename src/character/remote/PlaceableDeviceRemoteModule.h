#pragma once
// Another player's placeable devices (the items that implement
// IPlaceableDevice): the remote side of setting one down, aiming it and
// calling it back. The shared base keeps the placement pose the player is
// aiming at (its preview follows it every frame), the placed object the
// device works on and the stop flag that a later step raises so a delayed
// effect of the deploy is skipped. This is not the remote module of the
// devices that drive an object of their own (RemoteDeviceModule).
// Main thread only.

#include <optional>

#include "battle/DelayedCall.h"
#include "character/core/RemoteModules.h"
#include "world/queries/PoseRecord.h"

namespace kestrel::character {

class IPlaceableDevice;
class IPlacedObject;

class PlaceableRemoteModule : public RemoteEquipmentModule {
 public:
  using RemoteEquipmentModule::RemoteEquipmentModule;

  /// The item as a placeable device; null (logged) for another class.
  IPlaceableDevice* GetDevice() const;
  const std::optional<world::PoseRecord>& GetPlacementPose() const { return placement_; }
  /// The pose the player aims the device at; cleared when they stop aiming.
  void SetPlacementPose(const world::PoseRecord& pose) { placement_ = pose; }
  void ClearPlacementPose() { placement_.reset(); }
  IPlacedObject* GetAttached() const { return attached_; }
  bool IsStopped() const { return stopped_; }
  void SetStopped(bool stopped) { stopped_ = stopped; }

  // ---- the shared steps ----
  /// The stop flag cleared; the aim preview is over (pose forgotten, preview hidden).
  virtual void OnDeploy(const world::PoseRecord& pose);
  /// Keeps the object as the one the device works on.
  virtual void OnAttach(IPlacedObject* object) { attached_ = object; }
  /// The stop flag raised; the object forgotten when it is the attached one.
  virtual void OnRecall(IPlacedObject* object);
  /// Per frame: the preview at the placement pose while there is one, else hidden.
  virtual void OnFrame(float time);
  /// OnFrame with the engine time.
  void UpdateStates() override;
  /// The stop flag raised, the preview hidden, pose and object forgotten.
  void Release() override;

 protected:
  /// Shows the preview at the pose (none: hides it).
  void ShowPreviewAt(const world::PoseRecord* pose) const;

 private:
  std::optional<world::PoseRecord> placement_;
  IPlacedObject* attached_ = nullptr;
  bool stopped_ = false;
};

/// Plays the deploy (28) and recall (23) actions with the config's times,
/// turns the device's model with the aimed pose and hides the model the
/// config's share of the recall time after the recall starts.
class PlaceableDeviceRemoteModule final : public PlaceableRemoteModule {
 public:
  static constexpr uint8_t kDeployAction = 28, kRecallAction = 23;
  using PlaceableRemoteModule::PlaceableRemoteModule;
  ~PlaceableDeviceRemoteModule() override;

  void OnDeploy(const world::PoseRecord& pose) override;
  void OnFrame(float time) override;
  /// Hides the item, plays the recall and hides the model later (at once for a share of 0 or less).
  void OnRecall(IPlacedObject* object) override;
  /// A pending hide is dropped with the module (it would reach a model that may be gone).
  void Release() override;

 private:
  battle::DelayedCall::Handle hideHandle_;
};

}  // namespace kestrel::character
