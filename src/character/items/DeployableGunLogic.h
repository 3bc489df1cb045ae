#pragma once
// The deployable machine gun's logic: the set-up with its delayed effect, the
// take-down, and mounting, which moves the character's body, look and eye to
// the gun's mount point and back to the body height afterwards. The gun's
// controller asks it for the mount pose while aiming. Serves the local and the
// remote character alike (the commander and timers of the item's agent).
// Main thread only.

#include <functional>
#include <memory>

#include "character/core/EquipmentController.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "world/queries/PoseRecord.h"

namespace kestrel::character {

class IPlacedObject;
class DeployableGunItem;

/// The gun's view values (the item's view implements it).
class IMountedGunView {
 public:
  virtual ~IMountedGunView() = default;
  virtual float GetSetUpTime() const = 0;
  virtual float GetMountBlendTime() const = 0;
  virtual float GetTakeDownTime() const = 0;
  /// The mount point in the gun's frame; its height is not used.
  virtual engine::Vector3 GetMountOffset() const = 0;
  /// The eye point in the gun's frame.
  virtual engine::Vector3 GetEyeOffset() const = 0;
  /// Seconds from the start of the set-up to its effect.
  virtual float GetEffectDelay() const = 0;
};

/// Where the character's root goes to work the gun.
struct GunMountPose {
  engine::Vector3 position;
  engine::Quaternion rotation;
};

class DeployableGunLogic : public EquipmentLogic {
 public:
  static constexpr uint8_t kSetUpAction = 22, kTakeDownAction = 23;

  using EquipmentLogic::EquipmentLogic;
  ~DeployableGunLogic() override;

  /// The item as the gun; null (logged once) for another class.
  DeployableGunItem* GetGunItem() const;

  /// Mounts at the pose over the view's mount blend time.
  void AttachToPose(const world::PoseRecord& pose);
  /// The set-up: the effect after the view's delay (skipped once the stop flag is raised), action 22.
  void Deploy(const world::PoseRecord& pose);
  /// Keeps the object as the attached one and mounts at it over the duration.
  void Attach(IPlacedObject* object, float duration);
  /// The take-down: action 23.
  void Recall(IPlacedObject* object);
  /// Back to the body height of the motion state.
  void RestoreHeight(float duration);
  void BlendEyeHeight();
  /// Position, rotation and look to the root pose, the eye to the eye point, the aim level; `done` after the
  /// duration on a character timer.
  void BlendToMount(std::function<void()> done, float duration, engine::Vector3 rootPosition,
                    engine::Quaternion rootRotation, engine::Vector3 eyePoint);
  engine::Vector3 GetEyePoint(engine::Vector3 position, engine::Quaternion rotation) const;
  /// The root pose that puts the target pose at the mount offset (its height taken as 0) in the root's frame.
  GunMountPose GetMountRootPose(engine::Vector3 position, engine::Quaternion rotation) const;
  void Release() override;

  bool IsStopped() const { return stopped_; }
  IPlacedObject* GetAttached() const { return attached_; }

 protected:
  // The shared device steps (the same as another player's device module takes).
  /// The stop flag cleared.
  void DeployStep(const world::PoseRecord& pose);
  void AttachStep(IPlacedObject* object) { attached_ = object; }
  /// The stop flag raised; the object forgotten when it is the attached one.
  void RecallStep(IPlacedObject* object);
  void HeightStep(float duration) { (void)duration; }
  /// The stop flag raised, the object forgotten.
  void ReleaseStep();

 private:
  const IMountedGunView* View() const;
  void MountAt(engine::Vector3 position, engine::Quaternion rotation, float duration, std::function<void()> done);
  void PlaySetUpEffect(const world::PoseRecord& pose) const;

  IPlacedObject* attached_ = nullptr;
  bool stopped_ = false;
  mutable bool logged_ = false;
  /// Outlives the logic in the delayed effect step, so a released logic plays nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrel::character
