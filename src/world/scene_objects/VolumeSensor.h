#pragma once
// A sensor a character's item places on a mount volume: a trigger box fitted
// across the volume, a beam over its width shown inside a window of the battle
// clock, and a small state machine (1 placed, 3 armed, 4 and 5 the endings)
// whose changes arrive as battle commands. Members of the owner's team touching
// the box are ignored; anybody else is told about the device. Main thread only.

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "battle/commands/CommandLayers.h"
#include "battle/context/BattleObjects.h"
#include "character/core/CharacterAgent.h"
#include "character/core/Equipment.h"
#include "engine/Geometry.h"
#include "engine/physics/Collider.h"
#include "world/level/MountVolume.h"
#include "world/scene_objects/PhysicsObjectView.h"
#include "world/scene_objects/SceneObject.h"

namespace kestrel::world {

class VolumeSensor;

/// What a character offers a sensor that touches it.
class ISensorContact {
 public:
  virtual ~ISensorContact() = default;
  virtual int32_t GetContactTeam() const = 0;
  /// A device of another team touched the character; the answer is the sensor's.
  virtual int32_t OnSensorContact(VolumeSensor& sensor) = 0;
};

/// A character's side of a sensor's touch, on the object of its movement collider (which carries the
/// character tag): its team, and a count of the other teams' devices that touched it.
class CharacterSensorContact final : public engine::Behaviour, public ISensorContact {
 public:
  /// Puts the contact on the character's own object and tags it; once per object.
  static void Attach(character::CharacterAgent& agent);
  int32_t GetContactTeam() const override;
  /// Counted and logged; the answer is the device's team.
  int32_t OnSensorContact(VolumeSensor& sensor) override;
  int GetTouches() const { return touches_; }
  /// Every contact's touches since start-up (the road's summary).
  static int TotalTouches();
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  engine::Ref<character::CharacterAgent> agent_;
  int touches_ = 0;
};

/// The sensor's reports to its view.
class IVolumeSensorView {
 public:
  virtual ~IVolumeSensorView() = default;
  virtual void OnVolumeChanged() = 0;
  virtual void OnModeChanged() = 0;
  virtual void OnSideFlagChanged() = 0;
  virtual void OnArmed() = 0;
  virtual void OnEndedWith4() = 0;
  virtual void OnEndedWith5() = 0;
};

class VolumeSensor final : public ViewedSceneObject,
                           public character::ISpawnData,
                           public battle::ITrackedObject,
                           public battle::IProperty<battle::prop::SetItemStateRef> {
 public:
  static constexpr int32_t kPlaced = 1;
  static constexpr int32_t kArmed = 3;
  static constexpr int32_t kEndedA = 4;
  static constexpr int32_t kEndedB = 5;
  /// The tag of a character's colliders.
  static constexpr const char* kCharacterTag = "Player";

  VolumeSensor(ecs::PackedId id, const config::PhysicsObjectRow* data, int32_t teamId)
      : ViewedSceneObject(id, data, teamId) {}
  ~VolumeSensor() override;
  ecs::PackedId GetId() const override { return ViewedSceneObject::GetId(); }

  /// The base's spawn; a row whose column 10 is set also registers the device with the battle.
  void Spawn(const engine::Vector3& position, const engine::Quaternion& rotation) override;
  /// Unregistered first, then the base's despawn (the view disposed).
  void Despawn() override;
  bool IsRegistered() const { return registered_; }

  /// The same volume does nothing; the old one's slot is cleared when it holds this device.
  void SetMountVolume(const engine::Ref<MountVolume>& volume);
  const engine::Ref<MountVolume>& GetMountVolume() const { return volume_; }
  /// Sensors put on a live volume since start-up (the road's summary).
  static int MountedCount();
  void SetMode(int32_t mode);
  int32_t GetMode() const { return mode_; }
  void SetSideFlag(bool on);
  bool GetSideFlag() const { return sideFlag_; }
  bool IsModeOneOrTwo() const { return mode_ == 1 || mode_ == 2; }
  bool IsModeOneOrThree() const { return mode_ == 1 || mode_ == 3; }
  std::pair<float, float> GetWindow() const { return {windowStart_, windowEnd_}; }
  void SetWindow(float start, float end) { windowStart_ = start, windowEnd_ = end; }
  bool IsInWindow(float now) const { return windowStart_ <= now && now <= windowEnd_; }

  int32_t GetState() const { return state_; }
  bool IsPlaced() const { return state_ == kPlaced; }
  bool IsArmed() const { return state_ == kArmed; }
  /// An unchanged state reports nothing; 1→3, 3→4 and 3→5 are reported, others are silent.
  void SetState(int32_t state);

  /// State 3 only, and only while the battle's pending table holds nothing under the device's id.
  void RequestArm(int32_t state);
  /// State 3 from 1, 4 or 5: the item-state reference cleared, then a state command.
  void RequestState(int32_t state);
  /// Whether the running battle's pending table holds an entry under the device's id (false without a battle).
  bool HasPendingEntry() const;

  /// 0 for a collider that is no character; the character's team when it is the device's; else its answer.
  int32_t CheckContact(engine::Collider& collider);

  void PlayArmSound();
  void PlayDisarmSound();

  class VolumeSensorView* GetSensorView() const;
  IVolumeSensorView* GetReports() const { return dynamic_cast<IVolumeSensorView*>(GetView()); }
  /// The view's trigger bounds; empty without a view.
  engine::Bounds GetTriggerBounds() const;
  bool IsDetectable() const { return true; }
  void* Get(battle::prop::SetItemStateRef) const override { return itemRef_; }
  void Set(battle::prop::SetItemStateRef, void* const& item) override { itemRef_ = item; }

 private:
  engine::Ref<MountVolume> volume_;
  int32_t mode_ = 0;
  bool sideFlag_ = false;
  int32_t state_ = kPlaced;
  float windowStart_ = std::numeric_limits<float>::infinity();
  float windowEnd_ = -std::numeric_limits<float>::infinity();
  bool registered_ = false;
  void* itemRef_ = nullptr;
  void Unregister();
};

/// The item that places sensors: one device per launch slot, made on first ask, with a packed id of
/// kind 15 (owner character, slot index, item slot), the item's physics-object row and the owner's team.
class VolumeSensorItem final : public character::Equipment {
 public:
  static constexpr const char* kStem = "VolumeSensor";
  static constexpr uint32_t kIdKind = 15;
  static constexpr int32_t kMaxIndex = 255;
  using character::Equipment::Equipment;
  /// An index outside 0 to 255 is logged and gives none.
  VolumeSensor* GetSpawnData(int32_t index) override;
  const std::vector<std::unique_ptr<VolumeSensor>>& GetSensors() const { return sensors_; }

 private:
  std::vector<std::unique_ptr<VolumeSensor>> sensors_;
};

/// Registers the sensor item's class under its stem.
void RegisterVolumeSensorItem();

/// Arms the device at a pose.
class SensorArmCommand final : public battle::CharacterCommand<SensorArmCommand, VolumeSensor> {
 public:
  SensorArmCommand* Init(VolumeSensor* device, engine::Vector3 position, engine::Quaternion rotation);
  void Execute() override;
  /// Undone by the state the device had before.
  void PrepareReplay() override;
  engine::Vector3 GetArmPosition() const { return position_; }
  engine::Quaternion GetArmRotation() const { return rotation_; }

 private:
  engine::Vector3 position_;
  engine::Quaternion rotation_ = engine::Quaternion::identity();
  int32_t previous_ = VolumeSensor::kPlaced;
};

/// Arms the device again after an ending.
class SensorStateCommand final : public battle::CharacterCommand<SensorStateCommand, VolumeSensor> {
 public:
  void Execute() override;
  void PrepareReplay() override;

 private:
  int32_t previous_ = VolumeSensor::kPlaced;
};

class VolumeSensorView final : public PhysicsObjectView, public IVolumeSensorView {
 public:
  /// The child visual stretched over the volume's width.
  engine::Ref<engine::Transform> beam;

  VolumeSensorView() = default;
  /// A copy takes no contacts list and refits.
  VolumeSensorView(const VolumeSensorView& other);

  void Awake() override;
  void Update() override { Tick(); }
  /// Refits when needed, then shows the beam exactly inside the window.
  void Tick();
  /// Nothing without a mount volume: the box keeps its fit.
  void RefitTrigger();
  engine::Bounds GetTriggerBounds();
  engine::Vector3 GetReferenceCentre() const;
  engine::Vector3 GetReferenceExtents() const;
  /// Boxes fitted to a volume since start-up, and the size of the last (the road's summary).
  static int Fits();
  static engine::Vector3 LastFittedSize();
  bool IsRefitNeeded() const { return refitNeeded_; }
  engine::Ref<engine::GameObject> GetBeamObject() const { return beamObject_; }
  const engine::Ref<engine::Transform>& GetOwnTransform() const { return ownTransform_; }

  void SetPosition(const engine::Vector3& position) override;
  void SetRotation(const engine::Quaternion& rotation) override;
  void OnVolumeChanged() override { refitNeeded_ = true; }
  void OnModeChanged() override { refitNeeded_ = true; }
  void OnSideFlagChanged() override { refitNeeded_ = true; }
  void OnArmed() override { PlayArmFeedback(); }
  void OnEndedWith4() override { PlaySideEffect(); }
  void OnEndedWith5() override { PlayPoseEffect(); }

  void PlayArmFeedback();
  void PlaySideEffect();
  void PlayPoseEffect();
  /// Kept in the contacts list, then handed to the device.
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  /// The colliders inside the box, in order of entry (a pooled list, given back when the view goes).
  const std::vector<engine::Ref<engine::Collider>>* GetContacts() const { return contacts_.get(); }
  /// The base's, then the beam hidden.
  void Dispose() override;
  void Hide();

  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  VolumeSensor* Sensor() const { return dynamic_cast<VolumeSensor*>(GetModel()); }
  void OnDestroy() override;
  bool refitNeeded_ = true;
  std::unique_ptr<std::vector<engine::Ref<engine::Collider>>> contacts_;
  engine::Ref<engine::GameObject> beamObject_;
  engine::Ref<engine::Transform> ownTransform_;
};

}  // namespace kestrel::world
