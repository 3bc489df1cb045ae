#pragma once
// The thrown scene-object kinds: held (17), going off on rest (20), landing
// (26), zone-making (30), linked sticking (31), surface-aligned (33),
// objective device (35) and sticking (37), with their models and the views
// and helpers only they use. Each adds what happens when it lands or stops and
// which request reports its pose. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/DelayedCall.h"
#include "battle/modes/ObjectiveController.h"
#include "character/items/DeviceSupport.h"
#include "character/items/ThrownObjectInterfaces.h"
#include "engine/Animator.h"
#include "engine/Gizmos.h"
#include "engine/Matrix4x4.h"
#include "engine/physics/Collision.h"
#include "world/scene_objects/PhysicsObjectView.h"
#include "world/scene_objects/SceneObjectCommands.h"
#include "world/scene_objects/SceneObjectWrapper.h"

namespace kestrel::battle {
class CollisionRelay;
}

namespace kestrel::world {

/// A thrown object's subscription to its body's collision relay.
class RelayListener {
 public:
  ~RelayListener() { Stop(); }
  /// Gets or adds the relay on the body's object; a running subscription is logged (naming the object) and replaced.
  void Start(PhysicsObjectBody* body, ecs::PackedId id, std::function<void(const engine::Collision&)> handler);
  void Stop();
  bool IsListening() const { return token_ != 0; }

 private:
  engine::Ref<battle::CollisionRelay> relay_;
  int token_ = 0;
};

/// A model with one value component that marks its kind on its entity.
template <class Tag>
class TaggedModel : public ViewedSceneObject {
 public:
  TaggedModel(ecs::PackedId id, const config::PhysicsObjectRow* data, int32_t teamId)
      : ViewedSceneObject(id, data, teamId, &Installers()) {}
  static const InstallerList& Installers() {
    static const InstallerList list{std::make_shared<ValueInstaller<Tag>>()};
    return list;
  }
};

struct HeldThrowableTag {
  uint8_t Value = 0;
};
struct ImpactThrowableTag {
  uint8_t Value = 0;
};
struct LandingThrowableTag {
  uint8_t Value = 0;
};
struct TriggerThrowableTag {
  uint8_t Value = 0;
};
struct StickyObjectTag {
  uint8_t Value = 0;
};

/// Kind 17's model: hidden until thrown.
class HeldThrowableModel final : public TaggedModel<HeldThrowableTag> {
 public:
  using TaggedModel::TaggedModel;
  void Spawn(const engine::Vector3& position, const engine::Quaternion& rotation) override;
};

/// Kind 17: glued to the owner's hand until launched; reports its pose only after release.
class HeldThrowable final : public ThrowableObjectWrapper {
 public:
  static constexpr const char* kImpactSound = "Play_Held_Throwable_Impact";
  HeldThrowable(ecs::PackedId id, int32_t configId, int32_t team);
  void SubmitSpawn(const engine::Vector3& position, const engine::Quaternion& rotation) override;
  void Launch(const engine::Vector3& position, const engine::Quaternion& rotation,
              const engine::Vector3& velocity) override;
  void OnRemoved() override;
  void PlayImpact() override;
  void StopAndReport() override;
  bool IsReleasedFromHand() const { return releasedFromHand_; }
  engine::Ref<engine::Transform> GetHand() const { return hand_; }

  /// What the battle's held objects did: held in their owner's hand, released by the throw, the pose
  /// reports sent after the release, and the objects the battle took out (gone off, or with the round).
  struct Tally {
    int held = 0;
    int released = 0;
    int poseReports = 0;
    int removed = 0;
  };
  static const Tally& GetTally();
  static void ResetTally();

 protected:
  void UpdatePose() override;
  void SendPose(engine::Vector3 position, engine::Vector3 euler, engine::Vector3 velocity) override;

 private:
  engine::Ref<engine::Transform> hand_;
  bool releasedFromHand_ = false;
};

/// Kind 20: goes off on its own 0.5 s after it comes to rest.
class ImpactThrowable final : public ThrowableObjectWrapper, public battle::IMovingObject {
 public:
  static constexpr float kSettleSqrSpeed = 0.2f;
  static constexpr float kSettleDelay = 0.5f;
  static constexpr float kLateSettleSqrSpeed = 0.1f;
  static constexpr float kLateSettleDelay = 0.2f;
  static constexpr int kHitCapacity = 32;
  static constexpr int kImpactSound = 139;
  static constexpr int kGoOffSound = 142;
  static constexpr const char* kGoOffTrigger = "GoOff";

  ImpactThrowable(ecs::PackedId id, int32_t configId, int32_t team);
  void SubmitSpawn(const engine::Vector3& position, const engine::Quaternion& rotation) override;
  void OnRemoved() override;
  void UpdateFrame() override;
  /// The later settle check: a go-off 0.2 s on while nearly still.
  void CheckLateSettle();
  void TryGoOff();
  void GoOff();
  /// The server's go-off of another player's object.
  void GoOffAt(engine::Vector3 position, engine::Quaternion rotation, engine::Vector3 velocity);
  /// The relay of the owner's go-off report places the object where it went off, and it goes off.
  void SetMotion(engine::Vector3 position, engine::Quaternion rotation, engine::Vector3 velocity) override {
    GoOffAt(position, rotation, velocity);
  }
  void ReportHits();
  void PlayImpact() override;
  engine::Ref<engine::Transform> GetBodyTransform() const;
  int GetGoOffCount() const { return goOffs_; }

  /// What the battle's objects of this kind did: go-offs, and the local owner's hit reports with the
  /// objects they named.
  struct Tally {
    int goOffs = 0;
    /// Of those, other players' objects the server's word set off.
    int othersOnTheServersWord = 0;
    int hitReports = 0;
    int objectsNamed = 0;
  };
  static const Tally& GetTally();
  static void ResetTally();

 protected:
  void SendPose(engine::Vector3 position, engine::Vector3 euler, engine::Vector3 velocity) override;

 private:
  engine::Ref<engine::Animator> animator_;
  engine::Ref<engine::Collider> impactCollider_;
  /// Scheduled calls hold it weakly: a call due after the object is gone does nothing.
  std::function<void()> GoOffLater();
  battle::DelayedCall::Handle settleCall_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  int goOffs_ = 0;
};

/// Kind 30's model: leaves the trigger-zone set when despawned.
class TriggerThrowableModel final : public TaggedModel<TriggerThrowableTag> {
 public:
  using TaggedModel::TaggedModel;
  void Despawn() override;
};

/// Kinds 26 and 30: report where they stopped; they differ in requests and sound.
class ReportingThrowable : public ThrowableObjectWrapper {
 public:
  using Send = void (*)(ecs::PackedId, engine::Vector3, engine::Vector3, engine::Vector3);
  ReportingThrowable(std::unique_ptr<ViewedSceneObject> model, int32_t configId, int impactSound, Send pose,
                     Send stop);
  void StopAndReport() override;
  void PlayImpact() override;
  /// The owner's object is at rest once its body has been slower than this (squared, m/s) for kRestFrames
  /// frames running.
  static constexpr float kRestSqrSpeed = 0.05f;
  static constexpr int kRestFrames = 10;
  /// The base's, then the owner's rest watch: at rest its body stops and its resting pose is reported, once.
  void UpdateFrame() override;
  bool HasRested() const { return rested_; }

 protected:
  void SendPose(engine::Vector3 position, engine::Vector3 euler, engine::Vector3 velocity) override;

 private:
  int impactSound_;
  Send pose_;
  Send stop_;
  int slowFrames_ = 0;
  bool rested_ = false;
};

class TriggerThrowable final : public ReportingThrowable {
 public:
  static constexpr int kImpactSound = 109;
  TriggerThrowable(ecs::PackedId id, int32_t configId, int32_t team);
};

/// Works as kind 30 does: at rest its body stops and reports with the first stop request.
class LandingThrowable final : public ReportingThrowable {
 public:
  static constexpr int kImpactSound = 101;
  LandingThrowable(ecs::PackedId id, int32_t configId, int32_t team);
};

/// Kind 35's model: the server's optional state.
class ModeThrowableModel final : public ViewedSceneObject, public IModeStateSource {
 public:
  static constexpr int kHintA = 78;
  static constexpr int kHintB = 79;
  static constexpr int kStateSound = 372;
  using ViewedSceneObject::ViewedSceneObject;
  /// A value shows the two hints and plays the sound; the view follows in every case.
  void SetState(std::optional<uint8_t> value);
  bool HasState() const { return state_.has_value(); }
  std::optional<uint8_t> GetState() const { return state_; }
  void SetStateValue(std::optional<uint8_t> value) { state_ = value; }
  std::optional<uint8_t> GetModeState() const override { return state_; }
  /// The view as the objective device's view; null (logged) for another view.
  ModeThrowableView* GetTypedView() const;

 private:
  std::optional<uint8_t> state_;
};

/// What the interface asks of the objective device.
class ModeThrowableInfo {
 public:
  explicit ModeThrowableInfo(const ModeThrowableModel* model) : model_(model) {}
  const ModeThrowableModel* GetModel() const { return model_; }
  /// Always for team 1; for others only in mode 3 while the device has a state.
  bool IsRevealed() const;

 private:
  const ModeThrowableModel* model_;
};

/// Kind 35: the objective device. Once placed it is the target the device tools work on: the character
/// stands at its anchor (the device's own pose) and works at its carry point.
class ModeThrowable final : public ThrowableObjectWrapper,
                            public battle::IObjectiveDevice,
                            public character::IDeviceTarget {
 public:
  ModeThrowable(ecs::PackedId id, int32_t configId, int32_t team);
  ModeThrowableModel* GetModeModel() const;
  std::unique_ptr<ModeThrowableInfo> CreateInfo() const;
  void OnAdded() override;
  void OnRemoved() override;
  bool HasStateKind() const override;
  engine::Vector3 GetCarryPosition() const;
  const std::vector<engine::Ref<engine::GameObject>>* GetViewParts() const;
  const std::vector<engine::Ref<engine::Collider>>* GetViewColliders() const;
  bool IsOwnedByLocalPlayer() const;
  static void ResetFeedback();

  engine::Vector3 GetAnchorPosition() const override;
  engine::Quaternion GetAnchorRotation() const override;
  /// The view's transform; a fixed one at the model's pose while the object has no view.
  const engine::Transform& GetReachTransform() const override;
  engine::Vector3 GetTargetPoint() const override { return GetCarryPosition(); }
  /// The device body's own colliders (not its trigger child).
  void SetColliderEnabled(bool on) override;

 protected:
  void SendPose(engine::Vector3 position, engine::Vector3 euler, engine::Vector3 velocity) override;

 private:
  engine::Ref<engine::GameObject> reachStandIn_;
};

/// What a sticking object reports through.
class IStickReporter {
 public:
  virtual ~IStickReporter() = default;
  virtual void ReportPose(ecs::PackedId id, uint32_t value, engine::Vector3 position, engine::Vector3 euler) = 0;
  virtual void ForwardEvent(ecs::PackedId id, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c) = 0;
  virtual void ReportStick(ecs::PackedId id, const std::vector<uint64_t>& ids, engine::Vector3 position,
                           engine::Vector3 euler) = 0;
};

/// Kind 37's model; its action hides it.
class StickyObjectModel final : public TaggedModel<StickyObjectTag>, public IObjectAction {
 public:
  using TaggedModel::TaggedModel;
  void Invoke() override { SetActive(false); }
};

/// Kind 37: sticks to the first suitable surface it touches; its owner can take it back (the reach test
/// measures its body). In the editor's gizmo pass it shows where the contacts that made it stick were.
class StickyObjectWrapper : public ThrowableObjectWrapper,
                            public engine::IGizmoDrawer,
                            public character::IRetrievable,
                            public character::IRetrieveHandler {
 public:
  static constexpr float kGizmoRadius = 0.03f;
  static constexpr float kGizmoNormalLength = 0.2f;
  static constexpr float kRayLift = 0.04f;
  static constexpr float kRaySide = 0.01f;
  static constexpr float kRayLength = 0.3f;
  static constexpr int kOverlapCapacity = 32;
  static constexpr int kDestroyedSound = 174;

  StickyObjectWrapper(ecs::PackedId id, int32_t configId, int32_t team);
  ~StickyObjectWrapper() override;
  StickyObjectModel* GetStickyModel() const;
  void SubmitSpawn(const engine::Vector3& position, const engine::Quaternion& rotation) override;
  void Release() override;
  void StartListening();
  void StopListening();
  bool IsListening() const { return listener_.IsListening(); }
  void OnCollision(const engine::Collision& collision);
  void Stick(const engine::Collision& collision);
  void ComputeStick(const engine::Collision& collision);
  void ReportStick();
  /// The server's pose of a stuck object, applied and frozen.
  void ApplyStuckPose(engine::Vector3 position, engine::Quaternion rotation, engine::Vector3 velocity);
  void ReportPose();
  void ForwardEvent(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c);
  void SubmitRemoveModel();
  void PlayDestroyed();
  void OnDrawGizmos() override;
  /// The body's transform; none before the body is made.
  engine::Ref<engine::Transform> GetRetrieveTransform() const override;
  /// Its owner picks it up: it sticks no more and its model goes out of sight until the server removes it.
  void OnRetrieved() override;

  IStickReporter* GetReporter() const { return reporter_.get(); }
  void SetReporter(std::unique_ptr<IStickReporter> reporter) { reporter_ = std::move(reporter); }
  bool IsStuck() const { return stuck_; }
  bool IsHitByRay() const { return hitByRay_; }
  engine::Vector3 GetContactPoint() const { return contactPoint_; }
  engine::Vector3 GetSurfaceNormal() const { return surfaceNormal_; }
  const engine::Matrix4x4& GetBodyMatrix() const { return bodyMatrix_; }

 private:
  std::unique_ptr<IStickReporter> reporter_;
  RelayListener listener_;
  engine::Collision lastCollision_;
  engine::Vector3 contactPoint_;
  engine::Vector3 surfaceNormal_;
  bool hitByRay_ = false;
  bool stuck_ = false;
  engine::Matrix4x4 bodyMatrix_ = engine::Matrix4x4::identity();
};

/// Kind 31: sticks and reports through its own reporter.
class LinkedThrowable final : public StickyObjectWrapper {
 public:
  static constexpr int kImpactSound = 114;
  LinkedThrowable(ecs::PackedId id, int32_t configId, int32_t team);
  void PlayImpact() override;
};

/// The reporter of linked throwables: the pose, stick and forwarded requests.
class LinkedThrowableReporter final : public IStickReporter {
 public:
  void ReportPose(ecs::PackedId id, uint32_t value, engine::Vector3 position, engine::Vector3 euler) override;
  void ForwardEvent(ecs::PackedId id, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c) override;
  void ReportStick(ecs::PackedId id, const std::vector<uint64_t>& ids, engine::Vector3 position,
                   engine::Vector3 euler) override;
};

/// A sticking object outside the kind table that gets its reporter when spawned.
class StickyVariantThrowable final : public StickyObjectWrapper {
 public:
  using StickyObjectWrapper::StickyObjectWrapper;
  void SubmitSpawn(const engine::Vector3& position, const engine::Quaternion& rotation) override;
};

/// Kind 37's view: ticks once a second and can leave a remnant behind.
class StickyObjectView final : public SmoothedObjectView {
 public:
  static constexpr float kRemnantLifetime = 0.3f;
  std::string tickEvent = "Play_Sticky_Tick";
  engine::Ref<engine::GameObject> remnantTemplate;
  void Update() override;
  engine::Ref<engine::GameObject> SpawnRemnant();
  int GetTickCount() const { return ticks_; }
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  float elapsed_ = 0;
  int ticks_ = 0;
};

/// Kind 33: remembers how the first surface it touches is oriented.
class AlignedThrowableWrapper final : public ThrowableObjectWrapper {
 public:
  static constexpr int kImpactSound = 167;
  AlignedThrowableWrapper(ecs::PackedId id, int32_t configId, int32_t team);
  ~AlignedThrowableWrapper() override;
  void SubmitSpawn(const engine::Vector3& position, const engine::Quaternion& rotation) override;
  void Release() override;
  void StartListening();
  void StopListening();
  bool IsListening() const { return listener_.IsListening(); }
  void OnCollision(const engine::Collision& collision);
  void ForwardEvent(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c);
  void PlayImpact() override;
  engine::Quaternion GetSurfaceRotation() const { return surfaceRotation_; }
  /// Kinds 7 and 25; the empty id and no id are not.
  static bool IsRelevantTarget(std::optional<ecs::PackedId> id);
  int GetReportCount() const { return reports_; }
  /// What the battle's objects of this kind did: spawned, met their first surface, and the owner's poses
  /// set at that contact.
  struct Tally {
    int spawned = 0;
    int contacts = 0;
    int ownerPoses = 0;
  };
  static const Tally& GetTally();
  static void ResetTally();

 private:
  RelayListener listener_;
  // Identity until the first contact: an impact before it must still face somewhere.
  engine::Quaternion surfaceRotation_ = engine::Quaternion::identity();
  int reports_ = 0;
};

/// Kind 33's view, with its model typed.
class AlignedThrowableView final : public SmoothedObjectView {
 public:
  ViewedSceneObject* GetAlignedModel() const { return dynamic_cast<ViewedSceneObject*>(GetModel()); }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<AlignedThrowableView>(new AlignedThrowableView(*this));
  }
};

/// Scales its object's rigid-body velocity per axis, at every contact of the body.
class RigidbodyVelocityScaler final : public engine::Behaviour {
 public:
  engine::Vector3 velocityScale{1, 1, 1};
  void ApplyScale();
  void OnCollisionEnter(const engine::Collision&) override { ApplyScale(); }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<RigidbodyVelocityScaler>(new RigidbodyVelocityScaler(*this));
  }
};

}  // namespace kestrel::world
