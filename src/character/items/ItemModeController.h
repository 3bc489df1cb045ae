#pragma once
// A counted item installed on the level's mount points and taken back later.
// Released with a free spawn slot and a mount point, the ready or armed item
// walks the character into the mount pose, plays the install and places the
// installed object with its activation window; input 10 on the stowed item
// with an installed object takes it back. Everything is reported to the
// battle server (160 and 162 for the install, 164 and 166 for the retrieve).
// Main thread only.

#include <any>
#include <cstdint>

#include "battle/context/ContextEvent.h"
#include "character/core/EquipmentController.h"
#include "character/items/StandardStates.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::settings {
class MountDeployableConfig;
}

namespace kestrel::character {

class BattleTimer;
class LaunchDataToolItem;
class MountedObject;
class MountPoint;

/// Where the body, the eyes and the aim go for a mount pose.
struct MountPose {
  engine::Vector3 body;
  engine::Vector3 eye;
  engine::Quaternion bodyRotation = engine::Quaternion::identity();
  engine::Quaternion aimRotation = engine::Quaternion::identity();
};

class ItemModeController : public EquipmentController {
 public:
  static constexpr int kInstallColumn = 8, kRetrieveColumn = 10;
  static constexpr int32_t kRetrieveInput = 10;
  static constexpr uint8_t kRetrieveAction = 23;
  static constexpr uint32_t kFreeStage = 1;

  using EquipmentController::EquipmentController;
  ~ItemModeController() override;

  /// The item as a mount-deployable item; std::bad_cast for another class.
  LaunchDataToolItem& GetMountItem() const;
  /// The item's tool config; none (logged once) without one.
  const settings::MountDeployableConfig* GetMountConfig() const;

  MountPoint* GetMountPoint() const { return mountPoint_; }
  void SetMountPoint(MountPoint* point) { mountPoint_ = point; }
  /// Raised when the ready state is entered.
  battle::ContextEvent<> Changed;
  BattleTimer*& GetSharedTimer() { return timer_; }

  void SetSpawnStage(int32_t slot, int32_t stage);
  /// Every spawn slot's data back to stage 1 (free).
  void ResetSpawnStages();
  bool IsReady() const;
  /// With a mount point: the hint hidden and the item's first free spawn slot written to the point; false
  /// without a point or a free slot.
  bool ClaimFreeSlot();

  /// Stowed (no row), primary (column 3), ready (column 2), draw (column 4), install (8), retrieve (10).
  void SetupStates() override;
  /// Ready (on every frame) and armed (when the equip ends): the install with flag 0 and a claimed slot,
  /// else with flag 0 the switch back (the pending hint confirmed); then the base's equip to ready.
  void SetupTransitions() override;

  ActionState* GetInstallState() const { return install_; }
  class MountRetrieveState* GetRetrieveState() const { return retrieve_; }

  /// The pose for a mount at (T, Q): the body at T + Q x the stand offset (standing or crouching), the
  /// eyes at T + Q x the eye offset (variant or plain), the rotations Q x their offsets.
  static MountPose ComputeMountPose(engine::Vector3 t, engine::Quaternion q, bool variant, bool standing);
  /// Where a character stands for a stand place of the kind (0 crouching) at the mount pose.
  static engine::Vector3 GetStandPoint(int32_t kind, engine::Vector3 position, engine::Quaternion rotation);
  /// 1 standing with the variant flag, 2 standing, 3 crouching with it, 4 crouching.
  static int32_t InstallModeOf(bool standing, bool variant);
  /// How often, in this process, a release found no free mount point and sent the hands back.
  static int NoPlaceReleases();

 private:
  MountPoint* mountPoint_ = nullptr;
  BattleTimer* timer_ = nullptr;
  ActionState* install_ = nullptr;
  class MountRetrieveState* retrieve_ = nullptr;
};

/// Input 10 with an installed object takes it back.
class MountStowedState final : public TimedActionState {
 public:
  void HandleInput(int32_t code, const std::any& argument) override;
};

/// Taking the item out; the equip's end is the armed state's step.
class MountArmedState final : public EquipState {};

/// The item in hand; entering it raises the controller's change event.
class MountReadyState final : public SimpleActionState {
 public:
  void OnEnter(ActionState* previous) override;
};

/// Shared by the install and the retrieve: the walk into the pose and the way back.
class MountActionState : public ActionState {
 public:
  void OnUpdate() override;
  void OnExit() override;

 protected:
  ItemModeController& Mount() const;
  /// Walks the body, eyes and aim to the pose over the duration; the body and eyes again over `settle`
  /// once the walk ends.
  void BlendTo(const MountPose& pose, float duration, float settle);
  /// The body back to its own height and the motion state's height over `duration`; then the stowed
  /// state, the slot item back, the pose restored and reported.
  void Return(float duration);

  MountPose pose_;
  bool wasCrouching_ = false;
  float height_ = 0;
};

class MountInstallState final : public MountActionState {
 public:
  static constexpr uint8_t kVariantAction = 32, kPlainAction = 33;
  void OnEnter(ActionState* previous) override;
  void OnExit() override;
  int32_t GetInstallMode() const { return mode_; }

 private:
  void Install();
  void Place();
  MountPoint* point_ = nullptr;
  int32_t mode_ = 0;
};

class MountRetrieveState final : public MountActionState {
 public:
  void SetObject(MountedObject* object) { object_ = object; }
  MountedObject* GetObject() const { return object_; }
  void OnEnter(ActionState* previous) override;

 private:
  void Retrieve();
  MountedObject* object_ = nullptr;
};

}  // namespace kestrel::character
