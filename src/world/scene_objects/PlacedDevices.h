#pragma once
// Placed devices their owner can take back: the retrievable device (kind 24,
// reach and sight check) with its status board and switchable part, and the
// zone device (kind 29, reach, stand point and path check) that claims an
// area for its team while spawned and is taken back from the anchor on the
// side the character comes from. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/buffs/StatusBoard.h"
#include "battle/context/ContextEvent.h"
#include "battle/context/MarkedObjects.h"
#include "battle/context/ThrownObjectInterfaces.h"
#include "battle/volumes/ColliderVolumes.h"
#include "world/scene_objects/GetBackChecker.h"
#include "world/scene_objects/PhysicsObjectView.h"
#include "world/scene_objects/SceneObjectWrapper.h"

namespace kestrel::world {

/// A placed device's view: the transform its retrieve box hangs on and its switchable part.
class IDeviceView {
 public:
  virtual ~IDeviceView() = default;
  virtual engine::Ref<engine::Transform> GetCheckTransform() const = 0;
  virtual engine::Ref<engine::GameObject> GetSwitchPart() const = 0;
};

/// The own side's heads-up markers follow it: an icon at the row's first marker height and, where the
/// row names a model, a model at its second.
class PlacedDeviceModel final : public ViewedSceneObject, public battle::ITeamPlacedObject {
 public:
  PlacedDeviceModel(ecs::PackedId id, const config::PhysicsObjectRow* data, int32_t teamId)
      : ViewedSceneObject(id, data, teamId, nullptr) {}
  IDeviceView* GetDeviceView() const { return dynamic_cast<IDeviceView*>(GetView()); }

  engine::Vector3 GetIconPosition() const override;
  engine::Vector3 GetModelPosition() const override;
  bool IsActive() const override { return ViewedSceneObject::IsActive(); }
  bool IsGone() const override { return !IsSpawned(); }
  /// The owner's player number (the markers look its team up).
  int GetTeamId() const override;
  const config::PhysicsObjectRow* GetConfigRow() const override { return GetData(); }
  using ViewedSceneObject::GetBuffSet;
  battle::BuffSet* GetBuffSet() const override { return const_cast<PlacedDeviceModel*>(this)->GetBuffSet(); }
};

class PlacedDeviceView final : public PhysicsObjectView, public IDeviceView, public IColliderSwitch {
 public:
  engine::Ref<engine::GameObject> switchPart;
  engine::Ref<engine::Transform> GetCheckTransform() const override { return transform(); }
  engine::Ref<engine::GameObject> GetSwitchPart() const override { return switchPart; }
  void EnableColliders() override { SwitchColliders(true); }
  void DisableColliders() override { SwitchColliders(false); }
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;
};

/// Kind 24.
class PlacedDeviceWrapper final : public SceneObjectWrapper, public IGetBackTarget, public battle::IRemovableObject {
 public:
  static constexpr int kPlacedSoundKind = 13;
  static constexpr int kShowSoundKind = 2;
  static constexpr int kDestroyedSound = 167;
  static constexpr int32_t kStatusKey = 26;

  PlacedDeviceWrapper(ecs::PackedId id, int32_t configId, int32_t team);
  PlacedDeviceModel* GetDeviceModel() const { return dynamic_cast<PlacedDeviceModel*>(GetViewedModel()); }

  GetBackCheckInput GetGetBackCheckInput() const override;
  bool CanGetBack() const override { return canGetBack_; }
  void SetCanGetBack(bool v) { canGetBack_ = v; }
  int GetGetBackCheckMode() const override { return checkMode_; }
  bool IsGetBackOwnerOnly() const override { return true; }
  engine::Vector3 GetStandPos() const { return standPos_; }
  void SetStandPos(engine::Vector3 v) { standPos_ = v; }

  /// The spawn command, then the switchable part hidden.
  void SubmitSpawn(const engine::Vector3& position, const engine::Quaternion& rotation) override;
  void PlayImpact() override;
  void ShowPart();
  void PlayDestroyed();
  void OnRemoved() override;
  /// The server took the device away (given back to its owner, say): its visible part goes at once and the
  /// model leaves the scene through the timeline, so its view and colliders no longer stand where it was
  /// (the world's removal that follows only unregisters the wrapper).
  void Remove() override;
  /// Raised once, on the first removal.
  battle::ContextEvent<> Removed;

  float GetStatusValue(int32_t key, float defaultValue) const { return status_.GetValue(key, defaultValue); }
  float GetStatusChangeTime(int32_t key) const { return status_.GetChangeTime(key); }
  void AddStatusSource(int32_t key, const battle::StatusBoard::Listener& s) { status_.AddListener(key, s); }
  void RemoveStatusSource(int32_t key, const battle::StatusBoard::Listener& s) { status_.RemoveListener(key, s); }
  void SetStatusValue(int32_t key, float value) { status_.SetValue(key, value); }
  bool IsStatus26Clear() const { return GetStatusValue(kStatusKey, 0) == 0; }

 private:
  void ShowSwitchPart(bool on) const;
  engine::Vector3 standPos_;
  bool canGetBack_ = true;
  int checkMode_ = 1;
  bool removedRaised_ = false;
  battle::StatusBoard status_;
};

/// The zone of a zone device: the pooled colliders it claims, its object and its team. Whoever keeps the
/// entry gives the colliders back to the pool when it drops it.
struct ZoneEntry {
  std::shared_ptr<battle::CompositeVolume> volume;
  ecs::PackedId objectId;
  int32_t teamId = 0;
};

class ZoneDeviceModel final : public ViewedSceneObject {
 public:
  static constexpr float kCentreLift = 0.4f;
  static constexpr float kCapsuleRadius = 5.0f;
  static constexpr float kCapsuleHeight = 5.0f;
  /// Where the battle's zones are kept; an id already there is refused (false).
  struct ZoneSink {
    std::function<bool(const ZoneEntry&)> add;
    std::function<void(ecs::PackedId)> remove;
  };
  static void SetZoneSink(ZoneSink sink);

  ZoneDeviceModel(ecs::PackedId id, const config::PhysicsObjectRow* data, int32_t teamId)
      : ViewedSceneObject(id, data, teamId, nullptr) {}
  ~ZoneDeviceModel() override;
  /// The base spawn, then the zone's capsule and box at the model, filed with the battle's zones.
  void Spawn(const engine::Vector3& position, const engine::Quaternion& rotation) override;
  /// The zone taken out first, then the base despawn.
  void Despawn() override;
  /// A capsule (radius and height 5) and then a box (10, 3.2, 10) from the collider pool, centred 0.4 above
  /// the position.
  static std::shared_ptr<battle::CompositeVolume> BuildZoneColliders(engine::Vector3 position);
  const std::shared_ptr<battle::CompositeVolume>& GetZoneVolume() const { return volume_; }

 private:
  void DropVolume();
  std::shared_ptr<battle::CompositeVolume> volume_;
  bool filed_ = false;
};

/// The battle's areas by sphere (least form: kept by handle for their users).
class DeviceAreaService {
 public:
  struct Area {
    engine::Vector3 centre;
    float radiusSq = 0;
  };
  static int32_t Register(engine::Vector3 centre, float radiusSq);
  /// An unknown handle does nothing.
  static void Unregister(int32_t handle);
  static const Area* Find(int32_t handle);
  static size_t Count();
  static void Clear();
};

/// The zone device's view: its colliders, two parts, and its area while active.
class ZoneDeviceView final : public PhysicsObjectView, public IColliderSwitch {
 public:
  engine::Ref<engine::GameObject> partA;
  engine::Ref<engine::GameObject> partB;
  void OnEnable() override;
  void OnDisable() override;
  int32_t GetAreaHandle() const { return areaHandle_; }
  void EnableColliders() override { SwitchColliders(true); }
  void DisableColliders() override { SwitchColliders(false); }
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  int32_t areaHandle_ = 0;
};

/// Kind 29.
class ZoneDeviceWrapper final : public SceneObjectWrapper, public IGetBackTarget, public battle::IRemovableObject {
 public:
  /// The anchor set of zone devices in the state registry.
  static constexpr int64_t kAnchorStateId = 29;
  ZoneDeviceWrapper(ecs::PackedId id, int32_t configId, int32_t team);
  ZoneDeviceModel* GetZoneModel() const { return dynamic_cast<ZoneDeviceModel*>(GetViewedModel()); }
  GetBackCheckInput GetGetBackCheckInput() const override;
  bool CanGetBack() const override { return canGetBack_; }
  void SetCanGetBack(bool v) { canGetBack_ = v; }
  int GetGetBackCheckMode() const override { return checkMode_; }
  void SetGetBackCheckMode(int mode) { checkMode_ = mode; }
  bool IsGetBackOwnerOnly() const override { return true; }
  engine::Vector3 GetStandPos() const { return standPos_; }
  void SetStandPos(engine::Vector3 v) { standPos_ = v; }
  void OnRemoved() override;
  /// Taken back: the model (and with it the zone it claims) leaves the scene through the timeline; the
  /// world's removal that follows only unregisters the wrapper.
  void Remove() override { SubmitRemove(); }
  /// The zone view's two parts; another kind of view raises std::bad_cast.
  engine::Ref<engine::GameObject> GetViewPartA() const;
  engine::Ref<engine::GameObject> GetViewPartB() const;
  battle::ContextEvent<> Removed;

 private:
  ZoneDeviceView* ZoneView() const;
  mutable engine::Vector3 standPos_;
  bool canGetBack_ = true;
  int checkMode_ = 0;
  bool removedRaised_ = false;
};

}  // namespace kestrel::world
