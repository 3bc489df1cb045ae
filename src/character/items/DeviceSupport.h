#pragma once
// What the device controllers share: the objects the character can use a
// device on (found by their trigger), the anchors a character takes at a
// device by side and stance, the prefabs they keep ready and the placement
// boxes they test. Main thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "character/items/DeployableToolController.h"
#include "character/items/ThrownObjectInterfaces.h"
#include "core/Handler.h"
#include "ecs/PackedId.h"
#include "engine/Behaviour.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/physics/Collider.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::settings {
struct DeviceAnchorIndices;
struct DeviceCheckBox;
}  // namespace kestrel::settings

namespace kestrel::character {

class Character;
class IRopeTrigger;

/// A world object a device is used on (scene objects implement it): where the character stands to use it,
/// the transform its reach is judged by, the point the device works at and its collider, switched off while
/// the paths to it are tested.
class IDeviceTarget {
 public:
  virtual ~IDeviceTarget() = default;
  virtual engine::Vector3 GetAnchorPosition() const = 0;
  virtual engine::Quaternion GetAnchorRotation() const = 0;
  virtual const engine::Transform& GetReachTransform() const = 0;
  virtual engine::Vector3 GetTargetPoint() const = 0;
  virtual void SetColliderEnabled(bool on) = 0;
};

/// On a device trigger's object: the id holder of the object the trigger belongs to.
class DeviceTargetLink final : public engine::Behaviour {
 public:
  engine::Ref<PackedIdHolder> Target;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new DeviceTargetLink(*this));
  }
  void RemapReferences(const engine::CloneMap& map) override;
};

/// The target whose trigger the character stands in: set by entering a device trigger (tag and name below),
/// cleared by leaving that same trigger or by the battle's news that the object is gone.
class DeviceTargetTracker {
 public:
  static constexpr const char* kTriggerTag = "DeviceTarget";
  static constexpr const char* kTriggerName = "DeviceTargetTrigger";

  DeviceTargetTracker() = default;
  DeviceTargetTracker(const DeviceTargetTracker&) = delete;
  DeviceTargetTracker& operator=(const DeviceTargetTracker&) = delete;
  ~DeviceTargetTracker() { Unfollow(); }
  /// Hears of the running battle's objects that are gone (nothing without a battle); Unfollow stops.
  void Follow();
  void Unfollow();

  /// The agent hands a collider (`engine::Collider*` or its reference); anything else changes nothing.
  void OnTriggerEnter(const std::any& component);
  void OnTriggerExit(const std::any& component);
  void OnObjectGone(ecs::PackedId id);
  void Clear();
  /// How often, in this process, a following tracker heard of an object gone, and how often it was its target.
  struct GoneTally {
    int heard = 0;
    int ownTarget = 0;
  };
  static const GoneTally& GetGoneTally();

  PackedIdHolder* GetTarget() const { return target_.get(); }
  engine::Collider* GetCollider() const { return collider_.get(); }
  std::optional<ecs::PackedId> GetTargetId() const { return target_ ? target_->GetId() : std::nullopt; }

 private:
  engine::Ref<PackedIdHolder> target_;
  engine::Ref<engine::Collider> collider_;
  Handler<int32_t, ecs::PackedId> gone_;
  bool following_ = false;
};

/// An item model that shows a device being recalled: the recalled object's pose, a recall from behind, and back
/// to rest when the recall ends (found among the components of the item view's primary object).
class IRecallingModel {
 public:
  virtual ~IRecallingModel() = default;
  virtual void SetRecallPose(const engine::Vector3& position, const engine::Quaternion& rotation) = 0;
  virtual void ShowBehindRecall() = 0;
  virtual void ResetModel() = 0;
};
IRecallingModel* RecallingModelOf(const Equipment& item);

/// A placed object whose triggers the character may stand in (the agent's entered triggers).
class ITriggerOwner {
 public:
  virtual ~ITriggerOwner() = default;
  virtual std::vector<IRopeTrigger*> GetTriggers() const = 0;
};

/// The character of the state's controller's agent; null without one.
const Character* CharacterOf(const ActionState& state);

/// The second anchor by stance: crouching in motion state 3, standing otherwise. `strict` logs motion states
/// other than 1 to 3 (the standing anchor is used then too).
std::pair<int32_t, int32_t> PickDeviceAnchors(const settings::DeviceAnchorIndices& indices, bool behind,
                                              int32_t motionState, bool strict, const char* who);

/// The record cleared, its duration set; from the first anchor the position, body and look rotations, from the
/// second the height offset and the aim rotation B. `turn` turns the model's root before each read.
void FillAnchorPose(LerpData& pose, float duration, const world::AnchorSet& model,
                    std::pair<int32_t, int32_t> anchors, std::optional<engine::Quaternion> turn = std::nullopt);

/// The tool's two anchor indices for the side the character stands on (true: behind the model).
using AnchorPicker = std::function<std::pair<int32_t, int32_t>(bool behind)>;

/// The record from the anchor model of the kind put at the reference pose, the side judged from where the
/// character stands (no root turn). False, the record untouched, without the model.
bool FillDevicePose(LerpData& pose, float duration, int32_t kind, engine::Vector3 position,
                    engine::Quaternion rotation, const Character& character, const AnchorPicker& anchors);

/// The pose of the object the tool recalls when the battle knows it (and it tells its pose), else the character's.
void RecallReferencePose(const DeployableToolController& tool, const Character& character, engine::Vector3& position,
                         engine::Quaternion& rotation);

/// The recall action 23 played; 463 kind 10 with the slot when the character stands behind; then reported (193).
void PlayDeviceRecall(DeployableToolController& tool, bool behind);

world::PlacementCheckBox MakeCheckBox(const settings::DeviceCheckBox& box);

/// The character's position, view rotation, body height (its state height) and the boxes.
void FillPlacementRequest(const Character& character, const std::vector<world::PlacementCheckBox>& boxes,
                          world::PlacementRequest& request);

/// Message 463 kind 10 with the item's slot: the character works the device from behind.
void SendBehindNotice(uint16_t slotId);

/// The local player's device phase (the battle feedback value): 0 none, 1 placing, 2 operating, 3 placed,
/// 4 operated, 5 dropped; and its change, submitted and sent.
int32_t GetDevicePhase();
void SetDevicePhase(int32_t phase);

/// Whether the agent is ready for a device: its character is there and not blocked, and the state in hand
/// allows use.
bool DeviceAgentReady(const LocalCharacterAgent& agent);

/// The minor part of the operation's key from the point's distance to the aim ray (the nearer the ray, the
/// sooner it is offered); the maximum without a point.
void ScoreLookTarget(const Character& character, OfferedOperation& operation, std::optional<engine::Vector3> point);

}  // namespace kestrel::character
