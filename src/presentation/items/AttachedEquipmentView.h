#pragma once
// Two intermediate item views. The attached view sits exactly on its
// character view's attach point (every refresh snaps it back) and can be
// detached into the world when the item is thrown or dropped. The
// launch-point view names the transform thrown objects and weapon logic
// start from.

#include "character/core/Equipment.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "presentation/items/EquipmentView.h"

namespace kestrel::presentation {

class AttachedEquipmentView : public EquipmentView {
 public:
  /// Back under the attach parent with a zero local pose and the parent's layer.
  void Reattach();
  void Refresh() override;
  /// Into the world at the pose.
  void DetachAt(engine::Vector3 position, engine::Quaternion rotation);
  /// Half a turn about the vertical axis.
  virtual void TurnAround();
  /// Into the world where it stands (nothing once the transform is gone).
  void DetachInPlace();
};

class LaunchPointEquipmentView : public EquipmentView, public character::ILaunchPointView {
 public:
  /// The point the item launches from (designer value).
  engine::Ref<engine::Transform> LaunchPoint;

  engine::Ref<engine::Transform> GetLaunchPoint() const override { return LaunchPoint; }
  /// Launching items hold with the shared profile 8.
  character::HandProfile& GetFirstHandProfile() const override { return character::HandProfiles::Default(8); }
  void OnBound() override {}
};

}  // namespace kestrel::presentation
