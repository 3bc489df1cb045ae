#pragma once
// Placed devices (no flying body): the status device (kind 7) keeps keyed
// status values like a character, the anchored device (kind 8) places its
// preview at a traversal anchor, and the area device (kind 32) holds a
// trigger zone from its addition to its removal, through the timeline so a
// replay brings it back. Kinds 7 and 8 hand the local player the aim preview
// record of the throw preview. Main thread only.

#include <array>
#include <cstdint>
#include <memory>

#include "battle/buffs/StatusBoard.h"
#include "battle/context/ContextEvent.h"
#include "battle/context/ThrownObjectInterfaces.h"
#include "engine/Transform.h"
#include "world/scene_objects/PhysicsObjectView.h"
#include "world/scene_objects/SceneHelpers.h"
#include "world/scene_objects/SceneObjectWrapper.h"

namespace kestrel::world {

/// One preview's settings: four groups of four values and a number, in that order.
struct PreviewSettings {
  std::array<std::array<int32_t, 4>, 4> groups{};
  int32_t value = 0;
};

/// The anchored preview's settings: its common group, the anchor indices and extras by side.
struct AnchorPreviewSettings {
  PreviewSettings preview;
  int32_t indexFront = 0;
  int32_t indexBehind = 1;
  int32_t extraFirstFront = 0;
  int32_t extraFirstBehind = 0;
  int32_t extraSecondFront = 0;
  int32_t extraSecondBehind = 0;
  /// From the model, turned by the view's preview object.
  engine::Vector3 launchOffset{0, 0, 0};
};

/// The devices' settings (one set for the battle; tests and the settings owner may change it).
struct DeviceTuning {
  PreviewSettings devicePreview;
  AnchorPreviewSettings anchorPreview;
  /// The anchor set of the anchored preview in the state registry.
  static constexpr int64_t kAnchorStateId = 8;
};

/// What the throw preview draws for the local player.
struct ThrowPreviewArgs {
  engine::Vector3 eyeOffset;
  engine::Vector3 aimDirection;
  engine::Vector3 agentPosition;
  engine::Vector3 devicePoint;
  engine::Vector3 launchPoint;
  int32_t flag = 0;
  engine::Ref<engine::Transform> previewObject;
  float velocityZ = 0;
  PreviewSettings settings;
};

class StatusDeviceModel final : public ViewedSceneObject {
 public:
  StatusDeviceModel(ecs::PackedId id, const config::PhysicsObjectRow* data, int32_t teamId)
      : ViewedSceneObject(id, data, teamId, nullptr) {}
  /// The view as a status device's; another kind of view raises std::bad_cast.
  StatusDeviceView* GetTypedView() const;
};

/// Kind 7.
class StatusDevice final : public SceneObjectWrapper, public battle::IRemovableObject {
 public:
  static constexpr int32_t kIdleKey = 26;
  static constexpr int kDestroyedSound = 167;
  StatusDevice(ecs::PackedId id, int32_t configId, int32_t team);
  StatusDeviceModel* GetStatusModel() const { return dynamic_cast<StatusDeviceModel*>(GetViewedModel()); }
  const engine::Ref<engine::Object>& GetRefA() const { return refA_; }
  const engine::Ref<engine::Object>& GetRefB() const { return refB_; }
  void SetRefs(engine::Ref<engine::Object> a, engine::Ref<engine::Object> b) {
    refA_ = std::move(a);
    refB_ = std::move(b);
  }
  engine::Vector3 GetDevicePoint() const { return devicePoint_; }
  void SetDevicePoint(engine::Vector3 v) { devicePoint_ = v; }
  bool GetFlagA() const { return flagA_; }
  void SetFlagA(bool v) { flagA_ = v; }
  bool GetFlagB() const { return flagB_; }
  bool IsDevice() const { return true; }
  ThrowPreviewArgs GetPreview() const;
  /// The row's effect 17 turned by (0, 90, -90), the distance levels, then sound 167.
  void PlayDestroyed();
  void OnRemoved() override;
  /// Taken back or taken away: the model leaves the scene through the timeline, so its view and colliders no
  /// longer stand where it was (the world's removal that follows only unregisters the wrapper).
  void Remove() override { SubmitRemove(); }
  float GetStatus(int32_t key, float defaultValue) const { return status_.GetValue(key, defaultValue); }
  float GetStatusTime(int32_t key) const { return status_.GetChangeTime(key); }
  void AddStatusSource(int32_t key, const battle::StatusBoard::Listener& source) { status_.AddListener(key, source); }
  void RemoveStatusSource(int32_t key, const battle::StatusBoard::Listener& source) {
    status_.RemoveListener(key, source);
  }
  void SetStatus(int32_t key, float value) { status_.SetValue(key, value); }
  /// No status value under key 26.
  bool IsIdle() const { return GetStatus(kIdleKey, 0) == 0; }
  /// The battle's mount offsets of status devices (their views carry them).
  struct Mount {
    engine::Vector3 position;
    engine::Quaternion rotation;
  };
  static Mount GetMount();
  /// Raised once, on the first removal.
  battle::ContextEvent<> Removed;

 private:
  engine::Ref<engine::Object> refA_;
  engine::Ref<engine::Object> refB_;
  engine::Vector3 devicePoint_;
  bool flagA_ = true;
  bool flagB_ = true;
  battle::StatusBoard status_;
};

class AnchoredDeviceModel final : public ViewedSceneObject {
 public:
  AnchoredDeviceModel(ecs::PackedId id, const config::PhysicsObjectRow* data, int32_t teamId)
      : ViewedSceneObject(id, data, teamId, nullptr) {}
  /// The view as an anchored device's; another kind of view raises std::bad_cast.
  AnchoredDeviceView* GetTypedView() const;
};

/// Kind 8.
class AnchoredDevice final : public SceneObjectWrapper, public battle::IRemovableObject {
 public:
  AnchoredDevice(ecs::PackedId id, int32_t configId, int32_t team);
  AnchoredDeviceModel* GetAnchoredModel() const { return dynamic_cast<AnchoredDeviceModel*>(GetViewedModel()); }
  /// Places the anchor set at the model, picks the anchor by the agent's side and motion state.
  ThrowPreviewArgs GetPreview();
  /// (anchor index, extra) for the side and the motion state (1 and 2: first extras, 3: second).
  static std::pair<int32_t, int32_t> SelectAnchorValues(bool behind, int32_t motionState);
  engine::Vector3 GetAnchorPoint() const { return anchorPoint_; }
  void SetAnchorPoint(engine::Vector3 v) { anchorPoint_ = v; }
  bool GetFlagA() const { return flagA_; }
  void SetFlagA(bool v) { flagA_ = v; }
  int32_t GetAnchorValue() const { return anchorValue_; }
  void SetAnchorValue(int32_t v) { anchorValue_ = v; }
  int32_t GetAnchorExtra() const { return anchorExtra_; }
  bool IsDevice() const { return true; }
  void OnRemoved() override;
  /// Given back or taken away: its view goes at once and the model leaves the scene through the timeline,
  /// ahead of the object's removal from the battle.
  void Remove() override;
  /// Raised on every removal.
  battle::ContextEvent<> Removed;

 private:
  engine::Vector3 anchorPoint_;
  bool flagA_ = true;
  int32_t anchorValue_ = 0;
  int32_t anchorExtra_ = 0;
};

class AreaDeviceModel final : public ViewedSceneObject {
 public:
  AreaDeviceModel(ecs::PackedId id, const config::PhysicsObjectRow* data, int32_t teamId)
      : ViewedSceneObject(id, data, teamId, nullptr) {}
  ~AreaDeviceModel() override;
  /// The base spawn, then its trigger area filed under the object's id.
  void Spawn(const engine::Vector3& position, const engine::Quaternion& rotation) override;
  /// The trigger area released and taken out first, then the base despawn.
  void Despawn() override;
  TriggerAreaEntry* GetTriggerArea() const { return area_.get(); }
  /// The colliders inside the area now.
  const std::vector<engine::Ref<engine::Collider>>& GetOccupants() const { return occupants_; }

 private:
  void DropArea();
  std::unique_ptr<TriggerAreaEntry> area_;
  std::vector<engine::Ref<engine::Collider>> occupants_;
};

/// Kind 32: its zone lives from OnAdded to OnRemoved.
class AreaDevice final : public SceneObjectWrapper {
 public:
  AreaDevice(ecs::PackedId id, int32_t configId, int32_t team);
  void OnAdded() override;
  void OnRemoved() override;
  void SetPose(engine::Vector3 position, engine::Quaternion rotation);
  bool IsOwnedByLocalPlayer() const;
  /// The zone config of the row's first preload buff; 0 without one.
  int32_t GetZoneValue() const;
  /// What the battle's area devices did: added, their zones held by the battle as they were added, removed.
  struct Tally {
    int added = 0;
    int zonesHeld = 0;
    int removed = 0;
  };
  static const Tally& GetTally();
  static void ResetTally();

 private:
  engine::Quaternion ZoneRotation() const;
};

/// The devices' settings.
DeviceTuning& GetDeviceTuning();

}  // namespace kestrel::world
