#pragma once
// The component types the game puts on entities. Value types are plain
// fixed-size records kept in pools; the tags (no data) only set a bit. Object
// types are ComponentBase classes (or engine classes filed under their own
// class). Objects of higher layers are held through the small interfaces
// declared here, which those layers implement.
//
// The systems acting on these types come with the subsystems that own them;
// this header fixes only the data they share.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ecs/ComponentTypes.h"
#include "ecs/PackedId.h"
#include "engine/Geometry.h"
#include "engine/LODGroup.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::engine {
class Behaviour;
class Collider;
class GameObject;
class Toggle;
}  // namespace kestrel::engine

namespace kestrel::ecs {

// ---- Value components ----

/// Seconds left on a countdown; counted down by the unscaled frame time.
struct RemainingTime {
  float seconds = 0;
};

/// The one-byte network id of the character the entity belongs to, or that spotted it.
struct RelatedCharacterId {
  uint8_t characterId = 0;
};

/// Bit t of the mask: a local player of team t checks the target. At most one
/// check per second of session time.
struct SpotCheckState {
  int32_t teamMask = 0;
  float lastCheckTime = 0;
};

/// Row id of a physics-object config row, whose effect is sent at the entity's pose.
struct EffectConfigId {
  int32_t configId = 0;
};

/// Effect id sent as an object event at the entity's pose.
struct EffectId {
  int32_t effectId = 0;
};

/// An axis in the entity's own frame that the face-root turn keeps.
struct FacingDirection {
  engine::Vector3 direction{0, 1, 0};
};

/// An object's state for the server: submitted while its int is 0.
struct ObjectStateA {
  uint64_t id = 0;
  int32_t value = 0;
};
struct ObjectStateB {
  uint64_t id = 0;
  int32_t value = 0;
};

/// A start and an end value for range command Kind (0 to 2).
template <int Kind>
struct RangeValues {
  float start = 0;
  float end = 0;
};
using RangeValuesA = RangeValues<0>;
using RangeValuesB = RangeValues<1>;
using RangeValuesC = RangeValues<2>;

/// A running move of a transform's local value from `From` to `To`, started at
/// the session time `StartTime`. Apply, Read and Interpolate act on the kind's value.
template <class V>
struct LocalTweenRecord {
  float StartTime = 0;
  float Duration = 0;
  V From{};
  V To{};
};

struct LocalPositionTween : LocalTweenRecord<engine::Vector3> {
  static void Apply(engine::Transform& t, engine::Vector3 v) { t.SetLocalPosition(v); }
  static engine::Vector3 Read(const engine::Transform& t) { return t.localPosition(); }
  static engine::Vector3 Interpolate(engine::Vector3 a, engine::Vector3 b, float f) {
    return engine::Vector3::LerpUnclamped(a, b, f);
  }
};
struct LocalRotationTween : LocalTweenRecord<engine::Quaternion> {
  static void Apply(engine::Transform& t, engine::Quaternion v) { t.SetLocalRotation(v); }
  static engine::Quaternion Read(const engine::Transform& t) { return t.localRotation(); }
  static engine::Quaternion Interpolate(engine::Quaternion a, engine::Quaternion b, float f) {
    return engine::Quaternion::SlerpUnclamped(a, b, f);
  }
};
struct LocalScaleTween : LocalTweenRecord<engine::Vector3> {
  static void Apply(engine::Transform& t, engine::Vector3 v) { t.SetLocalScale(v); }
  static engine::Vector3 Read(const engine::Transform& t) { return t.localScale(); }
  static engine::Vector3 Interpolate(engine::Vector3 a, engine::Vector3 b, float f) {
    return engine::Vector3::LerpUnclamped(a, b, f);
  }
};

/// A request that puts the local value at `From` and starts a tween of its kind to `To`.
template <class Tween, class V>
struct LocalTweenRequest {
  using TweenType = Tween;
  float Duration = 0;
  V From{};
  V To{};
};
using LocalPositionTweenRequest = LocalTweenRequest<LocalPositionTween, engine::Vector3>;
using LocalRotationTweenRequest = LocalTweenRequest<LocalRotationTween, engine::Quaternion>;
using LocalScaleTweenRequest = LocalTweenRequest<LocalScaleTween, engine::Vector3>;

/// On/off flag of a physics object, tested before it sends a follow-up command.
struct ObjectFlag {
  bool value = false;
};

struct SoundStateValue {
  int32_t value = 0;
};

/// Where a sound request's emitter is moved before the event is posted.
struct SoundPosition {
  engine::Vector3 position;
};

/// Reference position of a character sound source; the origin of distance triggers.
struct SoundAnchorPosition {
  engine::Vector3 position;
};

struct SoundRelativePosition {
  engine::Vector3 position;
};

/// X < Y: event B, a state value of 1, and the choice goes; otherwise, flag
/// clear: event A.
struct SoundThresholdChoice {
  int32_t eventIdA = 0;
  int32_t eventIdB = 0;
  float x = 0;
  float y = 0;
  bool flag = false;
};

/// Sound event id posted on the emitter.
struct SoundEventId {
  int32_t eventId = 0;
};

/// Switch set on the emitter before the event is posted.
struct SoundSwitch {
  int32_t switchGroup = 0;
  int32_t switchState = 0;
};

/// Game parameter value set before the event is posted.
struct SoundParameter {
  int32_t parameterId = 0;
  float value = 0;
};

/// The owner player's slot (low byte of the packed id's number) and the owner character's team.
struct OwnerInfo {
  int32_t ownerSlot = 0;
  int32_t teamId = 0;
};

/// Who may interact: 0 the owner, 1 the owner's team, 2 other teams, 3 anyone.
struct InteractionRule {
  int32_t mode = 0;
};

struct InteractionAllowed {
  bool value = false;
};

/// The object's packed id and its current world position.
struct IdPosition {
  PackedId id;
  engine::Vector3 worldPosition;
};

/// Whether the local character can interact now; each later test can only clear it.
struct InteractionAvailable {
  bool value = false;
};

/// Passed with the interaction candidate to the prompt list.
struct InteractionPromptId {
  int32_t value = 0;
};

struct InteractionPoint {
  engine::Vector3 worldPosition;
};

struct InteractionPointB {
  engine::Vector3 worldPosition;
};

/// A refreshed world position with the three limits of its test.
struct InteractionSphere {
  engine::Vector3 worldPosition;
  float limitA = 0;
  float limitB = 0;
  float limitC = 0;
};

/// Nonzero: the BehaviourRef target is enabled.
struct BehaviourEnabled {
  int32_t value = 0;
};

/// A point the battle camera must see.
struct LineOfSightPoint {
  engine::Vector3 point;
};

/// A point the local character must be able to walk to.
struct PathCheckPoint {
  engine::Vector3 point;
};

/// A box between the camera and the target that must be free of colliders of the mask.
struct OcclusionBox {
  engine::Vector3 target;
  float pullBack = 0;
  float width = 0;
  int32_t layerMask = 0;
};

/// The physics-object row whose effect plays at the entity's pose.
struct ObjectEffectSource {
  int32_t configId = 0;
};

/// The two further synced positions (the second is the interaction point's).
struct SyncedPositionA {
  engine::Vector3 worldPosition;
};
struct SyncedPositionC {
  engine::Vector3 worldPosition;
};

/// Which way a collider set is switched (a scene object carries one of them).
struct CollidersOff {};
struct CollidersOn {};

/// The battle-scope id of a scene object's entity.
struct ObjectId {
  PackedId Id;
};

/// The sound event to post on a target object (0: none).
struct SoundPost {
  uint32_t eventId = 0;
  engine::Ref<engine::GameObject> target;
};

struct LodSetting {
  int32_t value = 0;
};

/// The LOD level to force on the LodGroupRef group; removed once applied.
struct ForcedLod {
  int32_t level = 0;
};

// Tags: only their bit.
struct PropagatedTagA {};
struct PropagatedTagB {};
struct CommandRequestTag {};
struct ReportedTag {};
struct RequestHandledTag {};
struct ReparentedTag {};
/// Present: the physics-object report carries kind 1 instead of 2.
struct ReportVariantTag {};
/// Present: the sound request system records no playing id.
struct FireAndForgetTag {};
struct SceneMarkerA {};
struct SceneMarkerB {};
struct SceneMarkerC {};
/// The object must not be the local character's held item, and the held item must allow use now.
struct HeldItemCheck {};

// ---- Interfaces to objects of higher layers ----

/// A character's item (its equipment), tested against the held item.
class IActionItem {
 public:
  virtual ~IActionItem() = default;
};

/// A battle object that a use request names.
class IUseTarget {
 public:
  virtual ~IUseTarget() = default;
  virtual PackedId GetPackedId() const = 0;
  /// The kind of battle object.
  virtual int32_t GetKind() const = 0;
};

/// A spotted target, as the camera visibility test sees it.
class ISpotTarget {
 public:
  virtual ~ISpotTarget() = default;
  /// Whether the target can be seen from the eye position.
  virtual bool IsSeenFrom(const engine::Vector3& eye) const = 0;
};

/// A sound to play once at an emitter.
class ISoundCue {
 public:
  virtual ~ISoundCue() = default;
  virtual void PlayAt(engine::GameObject& emitter) = 0;
};

// ---- Object components ----

/// The on/off view of a countdown: on when the entity's RemainingTime is 0 or less.
class CountdownToggleView : public ComponentBase {
 public:
  engine::Ref<engine::Toggle> Toggle;
};

/// An id the notice system sends once the related character is the local one.
class LocalNotice : public ComponentBase {
 public:
  int32_t Id = 0;
};

class SpotTarget : public ComponentBase {
 public:
  std::shared_ptr<ISpotTarget> Target;
};

class UseRequestTarget : public ComponentBase {
 public:
  PackedId Id;
  std::weak_ptr<IUseTarget> Object;  ///< gone or of another kind: the request is refused
};

/// One game object (a sound emitter).
class GameObjectRef : public ComponentBase {
 public:
  engine::Ref<engine::GameObject> Object;
};

/// One transform (a sound emitter).
class TransformRef : public ComponentBase {
 public:
  engine::Ref<engine::Transform> Target;
};

/// One-shot: the cue plays at the pose of the entity's GameObjectRef object.
class PlaySoundRequest : public ComponentBase {
 public:
  std::shared_ptr<ISoundCue> Sound;
};

/// One-shot: SoundPosition goes to zero.
class SoundPositionResetRequest : public ComponentBase {};

class SoundPlayingId : public ComponentBase {
 public:
  int32_t PlayingId = 0;
};

/// A character's sound source with its own emitter object. State 0 idle, 1 active.
class SoundSourceA : public ComponentBase {
 public:
  explicit SoundSourceA(std::string name = "SoundSourceA") : Name(std::move(name)) {}
  std::string Name;
  std::function<bool()> IsActive;
  std::function<engine::Vector3()> GetPosition;
  int32_t State = 0;
  engine::Ref<engine::GameObject> Emitter;
};

/// As SoundSourceA, with a transform as the emitter.
class SoundSourceB : public ComponentBase {
 public:
  explicit SoundSourceB(std::string name = "SoundSourceB") : Name(std::move(name)) {}
  std::string Name;
  std::function<bool()> IsActive;
  std::function<engine::Vector3()> GetPosition;
  int32_t State = 0;
  engine::Ref<engine::Transform> Emitter;
};

/// Sets a sound switch on the emitter whenever the callback's value changes.
class SwitchSource : public ComponentBase {
 public:
  std::function<int32_t()> GetValue;
  int32_t LastValue = 1;
};

/// Picks one of three sound events by the source's horizontal distance from its anchor.
class DistanceSoundTrigger : public ComponentBase {
 public:
  int32_t SoundA = 0;
  int32_t SoundB = 0;
  int32_t SoundC = 0;
  float Distance = 0;
  int32_t State = 0;  ///< 0, 1 or 2: which sound was chosen
};

/// One engine behaviour, switched by BehaviourEnabled.
class BehaviourRef : public ComponentBase {
 public:
  engine::Ref<engine::Behaviour> Target;
};

/// One-shot: resolve BehaviourRef from the entity's game object.
class BehaviourResolveRequest : public ComponentBase {};

/// Colliders switched off and on together.
class ColliderSet : public ComponentBase {
 public:
  std::vector<engine::Ref<engine::Collider>> Colliders;
};

/// One-shot: fill ColliderSet with the colliders of the entity's object and its children.
class ColliderSetResolveRequest : public ComponentBase {};

/// The points of an entity a spotter tests, and the root whose own parts do not
/// block. The file names the points (children of the object, by path); a binder
/// fills the references.
class SpotWatchPoints : public ComponentBase {
 public:
  std::vector<std::string> PointNames;
  std::vector<engine::Ref<engine::Transform>> Points;
  engine::Ref<engine::Transform> Root;
};

/// One-shot: fill SpotWatchPoints from the entity's object (no names: the object itself).
class SpotWatchPointsResolveRequest : public ComponentBase {};

/// One-shot: SoundPost's target becomes the entity's own object.
class SoundPostResolveRequest : public ComponentBase {};

/// The reach test from the camera: its target (the entity's transform, kept
/// by the sync step) and limits; bounds are in the target's own frame.
class ReachTarget : public ComponentBase {
 public:
  engine::Ref<engine::Transform> target;
  float maxDistanceSq = 0;
  float maxLineDistanceSq = 0;
  engine::Bounds localBounds;
  float edgeLimit = 0;
};
using InteractionProbe = ReachTarget;

/// A view's LOD group; while Refresh (or the global LOD change) is set, the
/// global level is forced on it. A destroyed group removes the component.
class LodGroupRef : public ComponentBase {
 public:
  engine::Ref<engine::LODGroup> Group;
  int32_t Refresh = 1;
};

/// A character's item tested while the character's action id is 22.
class ActionItemA : public ComponentBase {
 public:
  std::weak_ptr<IActionItem> Item;
};

/// As ActionItemA, action id 23.
class ActionItemB : public ComponentBase {
 public:
  std::weak_ptr<IActionItem> Item;
};

// ---- Markers: no fields, they only select a system ----

class InteractionPointSource : public ComponentBase {};
class IdPositionSource : public ComponentBase {};
class OwnerInfoSource : public ComponentBase {};
class InteractionPointBSource : public ComponentBase {};
class InteractionSphereSource : public ComponentBase {};
class InteractionProbeSource : public ComponentBase {};

/// Registers the entity behaviour and the authoring behaviours of the
/// scene-authored value types and of the markers, by "<Type>Authoring", with
/// their fields. Idempotent.
void RegisterAuthoredComponents();

}  // namespace kestrel::ecs
