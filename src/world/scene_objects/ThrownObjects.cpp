/*
 * Runs the throwable battle objects from spawn to removal, each kind pairing a model that carries
 * the view with a physics body that flies. Spawning goes through the base class first; a kind then
 * looks up what hangs on the new body, such as colliders, animators or collision listeners. While
 * it moves, the body is the source of truth: its pose is copied to the model by command and, for
 * some kinds, sent out through ObjectRequestHelper. Per-frame speed checks and collision callbacks
 * decide when an object goes off, rests or sticks. Handlers and delayed calls capture the object
 * itself, so they must be stopped or guarded before it goes away.
 */
#include "world/scene_objects/ThrownObjects.h"

#include "battle/BattleContext.h"
#include "battle/ObjectOwner.h"
#include "battle/audio/BattleAudio.h"
#include "battle/commands/CommandCenter.h"
#include "battle/ports/Hints.h"
#include "battle/sensors/CollisionRelay.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/volumes/TriggerZoneSet.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "config/ConfigTables.h"
#include "config/tables/physics_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/DebugDraw.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "platform/SoundEngine.h"
#include "platform/SoundIds.h"
#include "settings/BattleSettings.h"
#include "world/RigidbodyUtil.h"
#include "world/queries/BodyQuery.h"
#include "world/scene_objects/ObjectRequestHelper.h"
#include "world/scene_objects/ObjectSupport.h"
#include "world/scene_objects/PhysicsObjectBody.h"
#include "world/scene_objects/PhysicsObjectUtil.h"

namespace kestrel::world {

using engine::Quaternion;
using engine::Vector3;

namespace {
const settings::BattleSettings::SceneObjectGroup& Tuning() {
  return settings::BattleSettings::GetInstance().SceneObjectSettings;
}
using support::PlaySoundCommand;
using support::RowOf;
using support::SoundId;
using support::Submit;
// The rigidbody is asked first, the body's transform stands in when there is none, and an object
// without a body yields the zero vector. Code that moves only the transform must therefore copy
// the pose to the rigidbody too, or callers here keep reading the old one.
Vector3 BodyPosition(const ThrowableObjectWrapper& w) {
  engine::Ref<engine::Rigidbody> rigid = w.GetRigidbody();
  if (rigid) return rigid->position();
  return w.GetPhysicsBody() ? w.GetPhysicsBody()->transform()->position() : Vector3();
}
Quaternion BodyRotation(const ThrowableObjectWrapper& w) {
  engine::Ref<engine::Rigidbody> rigid = w.GetRigidbody();
  if (rigid) return rigid->rotation();
  return w.GetPhysicsBody() ? w.GetPhysicsBody()->transform()->rotation() : Quaternion::identity();
}
// Takes half sizes, not full ones: a box 2 wide is passed as 1. An empty result is a valid answer
// and gives an empty list.
std::vector<uint64_t> IdsInBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, int capacity) {
  std::vector<battle::IBattleObject*> found;
  BodyQuery::CollectObjectsInBox(found, Tuning().AimProbeLayers, nullptr, capacity, center, halfExtents, rotation);
  std::vector<uint64_t> ids;
  ids.reserve(found.size());
  for (battle::IBattleObject* o : found) ids.push_back(o->GetId().value);
  return ids;
}
// The range test comes before the shift because shifting an int by a negative amount or by 32 and
// more is undefined. With mask 0b1010, layers 1 and 3 pass, while layers 0 and 32 do not.
bool InMask(int layer, int mask) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }

/// Switches a collider off for the span of a test and back to what it was.
class ColliderOff {
 public:
  explicit ColliderOff(engine::Ref<engine::Collider> c) : collider_(std::move(c)) {
    if (collider_) {
      was_ = collider_->enabled();
      collider_->SetEnabled(false);
    }
  }
  ~ColliderOff() {
    if (collider_) collider_->SetEnabled(was_);
  }
  // Copying is barred because the destructor of a copy would restore the collider early, while the
  // first holder still counts on it being off.
  ColliderOff(const ColliderOff&) = delete;
  ColliderOff& operator=(const ColliderOff&) = delete;

 private:
  engine::Ref<engine::Collider> collider_;
  bool was_ = false;
};
}  // namespace

// ---- the relay subscription

void RelayListener::Start(PhysicsObjectBody* body, ecs::PackedId id,
                          std::function<void(const engine::Collision&)> handler) {
  // A second Start drops the first subscription before token_ is overwritten; otherwise the old
  // handler would stay on its relay with no token left to remove it by.
  if (relay_) {
    Log::ErrorFormat("scene objects: object {0} listens already; the relay is replaced", id.ToString());
    Stop();
  }
  if (!body) return;
  relay_ = body->GetComponent<battle::CollisionRelay>();
  // A relay already on the body is shared, and a new one is added only when none is found. That is
  // why Stop removes just its own handler and leaves the component in place.
  if (!relay_) relay_ = body->gameObject()->AddComponent<battle::CollisionRelay>();
  token_ = relay_->AddCollision(std::move(handler));
}

// May be called at any time and repeatedly: after the first call relay_ is empty and the rest has
// no effect. Destructors, Release and the collision handlers rely on this.
void RelayListener::Stop() {
  if (relay_) relay_->RemoveCollision(token_);
  relay_ = {};
  token_ = 0;
}

// ---- kind 17

namespace {
// One tally for all held throwables together. It keeps counting across objects until ResetTally
// clears it.
HeldThrowable::Tally heldTally;
}  // namespace

const HeldThrowable::Tally& HeldThrowable::GetTally() { return heldTally; }
void HeldThrowable::ResetTally() { heldTally = {}; }

void HeldThrowableModel::Spawn(const Vector3& position, const Quaternion& rotation) {
  // Switched off before the base spawn runs, so the model is already inactive when spawning
  // starts.
  SetActive(false);
  ViewedSceneObject::Spawn(position, rotation);
}

HeldThrowable::HeldThrowable(ecs::PackedId id, int32_t configId, int32_t team)
    : ThrowableObjectWrapper(std::make_unique<HeldThrowableModel>(id, RowOf(configId), team), configId) {}

// The id itself tells where the object belongs: the low 8 bits of its owner part name the player,
// and the low 16 bits of the whole id name the item slot. An id ending in 0x0003 looks in slot 3.
// If the player, the item or its launch point is not found, hand_ stays empty, an error is logged,
// and UpdatePose leaves the body where it is.
void HeldThrowable::SubmitSpawn(const Vector3& position, const Quaternion& rotation) {
  ThrowableObjectWrapper::SubmitSpawn(position, rotation);
  // The body starts out inactive, since the object is still in the hand and not yet in flight.
  if (PhysicsObjectBody* body = GetPhysicsBody()) body->gameObject()->SetActive(false);
  const int player = static_cast<int>(PackedIdUtil::GetOwner(GetId().value) & 0xFF);
  auto* owner = dynamic_cast<character::Character*>(battle::BattleSession::GetCharacterById(player));
  // The held item is the one in the id's slot; it need not make objects of its own to hold this one.
  character::Equipment* item = owner ? owner->GetItem(static_cast<uint16_t>(GetId().value & 0xFFFF)) : nullptr;
  const auto* view = item ? item->GetLinkedAs<character::ILaunchPointView>() : nullptr;
  hand_ = view ? view->GetLaunchPoint() : engine::Ref<engine::Transform>();
  if (hand_) ++heldTally.held;
  if (!hand_) {
    Log::ErrorFormat("HeldThrowable: object {0} finds no held item of player {1} to stay in", GetId().ToString(),
                     player);
  }
}

void HeldThrowable::UpdatePose() {
  PhysicsObjectBody* body = GetPhysicsBody();
  ViewedSceneObject* model = GetViewedModel();
  if (!body || !model) return;
  if (!releasedFromHand_ && hand_) {
    // In the hand the body is carried along with zero velocity, so no speed builds up before the
    // launch. Both the rigidbody and the transform are set, because BodyPosition and BodyRotation
    // below read the rigidbody when there is one, and other code reads the transform.
    RigidbodyUtil::Place(body->GetBody(), hand_->position(), hand_->rotation(), Vector3());
    body->transform()->SetPositionAndRotation(hand_->position(), hand_->rotation());
  }
  PhysicsObjectUtil::SetPoseCommand(model, BodyPosition(*this), BodyRotation(*this));
  SyncBodyPose();
}

void HeldThrowable::Launch(const Vector3& position, const Quaternion& rotation, const Vector3& velocity) {
  ThrowableObjectWrapper::Launch(position, rotation, velocity);
  // Counted only on the first launch; a repeated Launch still reaches the base class but leaves
  // the tally alone.
  if (!releasedFromHand_) ++heldTally.released;
  releasedFromHand_ = true;
  // Letting go of the hand here, together with the flag, ends the following in UpdatePose for good
  // until a new spawn looks the hand up again.
  hand_ = {};
}

void HeldThrowable::SendPose(Vector3 position, Vector3 euler, Vector3 velocity) {
  // Before release the pose is just that of the hand, so nothing is sent and poseReports does not
  // grow.
  if (!releasedFromHand_) return;
  ObjectRequestHelper::SendPoseA(GetId(), position, euler, velocity);
  ++heldTally.poseReports;
}

void HeldThrowable::OnRemoved() {
  ++heldTally.removed;
  // Listeners hear of the removal before the base class does its own part. Without an active
  // battle the event is skipped, but the removal still completes.
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->RaisePhysicsObjectRemoved(GetId());
  ThrowableObjectWrapper::OnRemoved();
}

// The effect is placed at the body, the sound at the model's pose. Without a model or its data row
// there is no effect id to play, so the call does nothing.
void HeldThrowable::PlayImpact() {
  ViewedSceneObject* model = GetViewedModel();
  if (!model || !model->GetData()) return;
  battle::CommandCenter::PlayEffect(model->GetData()->GetEffectId17(), BodyPosition(*this), Quaternion::identity());
  Submit(PlaySoundAtPoseCommand::Get()->Init(kImpactSound, model->GetPosition(), model->GetRotation()));
  Submit(UpdateDistanceLevelsCommand::Get()->Init(BodyPosition(*this)));
}

void HeldThrowable::StopAndReport() {
  PhysicsObjectUtil::StopAndReport(GetPhysicsBody(), GetViewedModel(), &ObjectRequestHelper::SendStopS1);
}

// ---- kind 20

namespace {
ImpactThrowable::Tally impactTally;
}  // namespace

const ImpactThrowable::Tally& ImpactThrowable::GetTally() { return impactTally; }
void ImpactThrowable::ResetTally() { impactTally = {}; }

ImpactThrowable::ImpactThrowable(ecs::PackedId id, int32_t configId, int32_t team)
    : ThrowableObjectWrapper(std::make_unique<TaggedModel<ImpactThrowableTag>>(id, RowOf(configId), team), configId) {}

void ImpactThrowable::SubmitSpawn(const Vector3& position, const Quaternion& rotation) {
  ThrowableObjectWrapper::SubmitSpawn(position, rotation);
  // Both cached references are cleared before the lookup, so a spawn whose view or body lacks the
  // part cannot go on using one from an earlier spawn.
  animator_ = {};
  ViewedSceneObject* model = GetViewedModel();
  if (auto* view = model ? dynamic_cast<PhysicsObjectView*>(model->GetView()) : nullptr) {
    if (view->animatedRoot) animator_ = view->animatedRoot->GetComponent<engine::Animator>();
  }
  impactCollider_ = {};
  if (PhysicsObjectBody* body = GetPhysicsBody()) {
    // The first of the body's own colliders is preferred; a collider component on the body is the
    // fallback. If neither exists, ReportHits sends nothing.
    impactCollider_ = body->GetOwnColliders().empty() ? body->GetComponent<engine::Collider>()
                                                      : body->GetOwnColliders().front();
  }
}

void ImpactThrowable::OnRemoved() {
  ThrowableObjectWrapper::OnRemoved();
  // The pending call is cancelled so that a removed object does not go off after its delay.
  if (settleCall_) settleCall_->Cancelled = true;
  settleCall_.reset();
}

void ImpactThrowable::UpdateFrame() {
  ThrowableObjectWrapper::UpdateFrame();
  engine::Ref<engine::Rigidbody> rigid = GetRigidbody();
  // Only the owner's copy decides to go off by itself, and only while physics moves it. Other
  // copies go off through GoOffAt.
  if (!IsLocallyOwned() || !RigidbodyUtil::IsPhysical(rigid)) return;
  // Squared lengths are compared, which saves the root: a speed of 0.5 has to be tested as 0.25. A
  // body at or above the limit schedules nothing in this frame.
  if (rigid->velocity().sqrMagnitude() >= kSettleSqrSpeed) return;
  settleCall_ = battle::DelayedCall::RunCancellable(GoOffLater(), kSettleDelay);
}

std::function<void()> ImpactThrowable::GoOffLater() {
  // The call may run after this object is destroyed, so it carries a weak reference to alive_ and
  // touches the raw pointer only while that has not expired.
  return [this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) TryGoOff();
  };
}

// A separate check with its own speed limit and delay. Its call cannot be cancelled through
// settleCall_; what holds it back is the alive test in GoOffLater and the conditions in TryGoOff.
void ImpactThrowable::CheckLateSettle() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  engine::Ref<engine::Rigidbody> rigid = GetRigidbody();
  if ((context && context->GetStateFlag()) || !rigid) return;
  if (rigid->velocity().sqrMagnitude() < kLateSettleSqrSpeed) {
    battle::DelayedCall::Run(GoOffLater(), kLateSettleDelay);
  }
}

// Conditions are tested again here because time has passed since scheduling: the battle's state
// flag may have been set, the body may be gone, or physics may no longer drive it.
void ImpactThrowable::TryGoOff() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (context && context->GetStateFlag()) return;
  if (!GetPhysicsBody() || !RigidbodyUtil::IsPhysical(GetRigidbody())) return;
  GoOff();
}

// The order matters. The rotation is levelled first, so the pose command and the hit box both use
// the upright pose, and hits are gathered before the simulation is stopped. Counting and the
// animation come before the data check, so they happen even when there is no effect to play.
void ImpactThrowable::GoOff() {
  ViewedSceneObject* model = GetViewedModel();
  if (engine::Ref<engine::Rigidbody> rigid = GetRigidbody()) rigid->SetRotation(Quaternion::identity());
  PhysicsObjectUtil::SetPoseCommand(model, BodyPosition(*this), BodyRotation(*this));
  ReportHits();
  StopSimulation();
  ++goOffs_;
  ++impactTally.goOffs;
  if (animator_) animator_->SetTrigger(kGoOffTrigger);
  if (!model || !model->GetData()) return;
  battle::CommandCenter::PlayEffect(model->GetData()->GetEffectId18(), model->GetPosition(), Quaternion::identity());
  PlaySoundCommand(model, kGoOffSound);
}

void ImpactThrowable::GoOffAt(Vector3 position, Quaternion rotation, Vector3 velocity) {
  // Placed first, because GoOff takes the position for its pose command and report from the body.
  // It sets the rotation to identity itself, so the one given here does not last on a rigidbody.
  Place(position, rotation, velocity);
  ++impactTally.othersOnTheServersWord;
  GoOff();
}

void ImpactThrowable::ReportHits() {
  // Copies that are not locally owned show the effect but report no hits, so one explosion is not
  // reported by several players.
  if (!IsLocallyOwned() || !impactCollider_) return;
  const engine::Bounds bounds = impactCollider_->bounds();
  // The box is the collider's bounds, raised by 0.01 in half height so that objects just touching
  // above or below are caught too. A collider of size 0.2 on each side gives half extents of 0.1,
  // 0.11 and 0.1.
  const std::vector<uint64_t> ids = IdsInBox(bounds.center, bounds.size() * 0.5f + Vector3(0, 0.01f, 0),
                                             BodyRotation(*this), kHitCapacity);
  // Sent even when the box held nobody; the empty list still tells where the object went off. The
  // tally keeps reports and named objects apart, so two reports with 3 and 0 ids count as 2 and 3.
  ObjectRequestHelper::SendHits(GetId(), ids, BodyPosition(*this), BodyRotation(*this).eulerAngles(), Vector3());
  ++impactTally.hitReports;
  impactTally.objectsNamed += static_cast<int>(ids.size());
}

void ImpactThrowable::PlayImpact() {
  ViewedSceneObject* model = GetViewedModel();
  if (!model || !model->GetData()) return;
  battle::CommandCenter::PlayEffect(model->GetData()->GetEffectId17(), BodyPosition(*this), Quaternion::identity());
  PlaySoundCommand(model, kImpactSound);
}

engine::Ref<engine::Transform> ImpactThrowable::GetBodyTransform() const {
  return GetPhysicsBody() ? GetPhysicsBody()->transform() : engine::Ref<engine::Transform>();
}

void ImpactThrowable::SendPose(Vector3 position, Vector3 euler, Vector3 velocity) {
  ObjectRequestHelper::SendPoseC(GetId(), position, euler, velocity);
}

// ---- kinds 26 and 30

void TriggerThrowableModel::Despawn() {
  // The zone is taken out of the registry while the model still has its id and view, before the
  // base class despawns it.
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->GetTriggerRegistry().Remove(GetId());
  ViewedSceneObject::Despawn();
}

// The two senders are plain function pointers, which lets kinds that differ only in their messages
// and impact sound share this class. They are called unchecked, so both must be given.
ReportingThrowable::ReportingThrowable(std::unique_ptr<ViewedSceneObject> model, int32_t configId, int impactSound,
                                       Send pose, Send stop)
    : ThrowableObjectWrapper(std::move(model), configId), impactSound_(impactSound), pose_(pose), stop_(stop) {}

void ReportingThrowable::SendPose(Vector3 position, Vector3 euler, Vector3 velocity) {
  pose_(GetId(), position, euler, velocity);
}

void ReportingThrowable::StopAndReport() { PhysicsObjectUtil::StopAndReport(GetPhysicsBody(), GetViewedModel(), stop_); }

void ReportingThrowable::PlayImpact() {
  ViewedSceneObject* model = GetViewedModel();
  if (!model || !model->GetData()) return;
  battle::CommandCenter::PlayEffect(model->GetData()->GetEffectId17(), BodyPosition(*this), Quaternion::identity());
  PlaySoundCommand(model, impactSound_);
}

TriggerThrowable::TriggerThrowable(ecs::PackedId id, int32_t configId, int32_t team)
    : ReportingThrowable(std::make_unique<TriggerThrowableModel>(id, RowOf(configId), team), configId, kImpactSound,
                         &ObjectRequestHelper::SendPoseB, &ObjectRequestHelper::SendStopS2) {}

// Rest means enough slow frames in a row, not one: at the top of a throw or during a bounce the
// speed can dip for a moment. Frames that are slow, slow, fast, slow count 1, 2, 0, 1.
void ReportingThrowable::UpdateFrame() {
  ThrowableObjectWrapper::UpdateFrame();
  if (rested_ || !IsLocallyOwned()) return;
  engine::Ref<engine::Rigidbody> rigid = GetRigidbody();
  if (!RigidbodyUtil::IsPhysical(rigid)) return;
  slowFrames_ = rigid->velocity().sqrMagnitude() < kRestSqrSpeed ? slowFrames_ + 1 : 0;
  if (slowFrames_ < kRestFrames) return;
  // Set before reporting and never cleared in this method, so coming to rest is reported from here
  // once.
  rested_ = true;
  StopAndReport();
}

LandingThrowable::LandingThrowable(ecs::PackedId id, int32_t configId, int32_t team)
    : ReportingThrowable(std::make_unique<TaggedModel<LandingThrowableTag>>(id, RowOf(configId), team), configId,
                         kImpactSound, &ObjectRequestHelper::SendPoseA, &ObjectRequestHelper::SendStopS1) {}

// ---- kind 35

void ModeThrowableModel::SetState(std::optional<uint8_t> value) {
  state_ = value;
  // The test is for presence, not for a non-zero value: a state of 0 still shows the hints and
  // plays the sound, while an empty one only updates the view.
  if (state_) {
    battle::Hints::Show(kHintA);
    battle::Hints::Show(kHintB);
    battle::BattleAudio::PlayOnDefault(SoundId(kStateSound));
  }
  if (GetView()) {
    if (ModeThrowableView* view = GetTypedView()) view->ApplyState();
  }
}

ModeThrowableView* ModeThrowableModel::GetTypedView() const {
  if (!GetView()) return nullptr;
  auto* view = dynamic_cast<ModeThrowableView*>(GetView());
  // A view of the wrong type is logged and treated as no view, so callers need only a null check.
  // No view at all is normal and stays silent.
  if (!view) Log::ErrorFormat("ModeThrowableModel: object {0} has a view of another kind", GetId().ToString());
  return view;
}

// Members of team 1 see the device at any time. Others see it only while the objective controller
// is in state 3 and the model has a state; without a controller the answer for them is no.
bool ModeThrowableInfo::IsRevealed() const {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  if (session && battle::BattleSession::GetTeamId(session->GetLocalPlayerId()) == 1) return true;
  if (!battle::ObjectiveController::HasInstance()) return false;
  return battle::ObjectiveController::GetInstance()->GetState() == 3 && model_ && model_->HasState();
}

ModeThrowable::ModeThrowable(ecs::PackedId id, int32_t configId, int32_t team)
    : ThrowableObjectWrapper(std::make_unique<ModeThrowableModel>(id, RowOf(configId), team), configId) {}

ModeThrowableModel* ModeThrowable::GetModeModel() const { return dynamic_cast<ModeThrowableModel*>(GetViewedModel()); }

std::unique_ptr<ModeThrowableInfo> ModeThrowable::CreateInfo() const {
  return std::make_unique<ModeThrowableInfo>(GetModeModel());
}

void ModeThrowable::OnAdded() {
  ThrowableObjectWrapper::OnAdded();
  int mode = 0;
  if (battle::ObjectiveController::HasInstance()) {
    battle::ObjectiveController& feedback = *battle::ObjectiveController::GetInstance();
    feedback.SetDevice(this);
    mode = feedback.GetState();
  }
  if (engine::Ref<engine::Rigidbody> rigid = GetRigidbody()) {
    using engine::RigidbodyConstraints;
    // In controller states 1 and 3 the device is fixed completely. Otherwise, including when there
    // is no controller and mode stays 0, it may move along y and turn but not drift sideways.
    rigid->SetConstraints(mode == 1 || mode == 3
                              ? RigidbodyConstraints::FreezeAll
                              : RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ);
  }
}

void ModeThrowable::OnRemoved() {
  if (battle::ObjectiveController::HasInstance()) {
    battle::ObjectiveController& feedback = *battle::ObjectiveController::GetInstance();
    // Cleared only if the controller still points to this object, so that removing an old device
    // does not unhook another one registered since.
    if (feedback.GetDevice() == this) feedback.SetDevice(nullptr);
  }
  if (reachStandIn_) engine::Object::Destroy(reachStandIn_.get());
  reachStandIn_ = {};
  ThrowableObjectWrapper::OnRemoved();
}

bool ModeThrowable::HasStateKind() const { return GetModeModel() && GetModeModel()->HasState(); }

Vector3 ModeThrowable::GetCarryPosition() const {
  ViewedSceneObject* model = GetViewedModel();
  if (!model) return {};
  // The offset is given in the model's own axes, so it is turned with the model before being
  // added. With a centre of (0, 0.5, 0) and an unrotated model at (10, 0, 5) the result is (10,
  // 0.5, 5).
  return model->GetPosition() + model->GetRotation() * Tuning().ModeThrowableBoundsCenter;
}

// The returned pointer refers to the view's own list and is good only as long as that view exists.
// Null means there is no view of the expected type, which differs from an empty list.
const std::vector<engine::Ref<engine::GameObject>>* ModeThrowable::GetViewParts() const {
  ViewedSceneObject* model = GetViewedModel();
  auto* view = model ? dynamic_cast<PhysicsObjectView*>(model->GetView()) : nullptr;
  return view ? &view->GetParts() : nullptr;
}

const std::vector<engine::Ref<engine::Collider>>* ModeThrowable::GetViewColliders() const {
  ViewedSceneObject* model = GetViewedModel();
  auto* view = model ? dynamic_cast<PhysicsObjectView*>(model->GetView()) : nullptr;
  return view ? &view->GetColliders() : nullptr;
}

bool ModeThrowable::IsOwnedByLocalPlayer() const { return IsLocallyOwned(); }

void ModeThrowable::ResetFeedback() {
  if (battle::ObjectiveController::HasInstance()) {
    battle::ObjectiveController::SetValueAndSend(*battle::ObjectiveController::GetInstance(), 0);
  }
}

Vector3 ModeThrowable::GetAnchorPosition() const {
  ViewedSceneObject* model = GetViewedModel();
  return model ? model->GetPosition() : Vector3();
}

engine::Quaternion ModeThrowable::GetAnchorRotation() const {
  ViewedSceneObject* model = GetViewedModel();
  return model ? model->GetRotation() : engine::Quaternion::identity();
}

// Callers get a reference, so something must exist even without a view. An empty game object is
// then made on first use, cached through the const_cast, and moved to the anchor pose on each
// call; its transform does not follow the device between calls.
const engine::Transform& ModeThrowable::GetReachTransform() const {
  ViewedSceneObject* model = GetViewedModel();
  if (engine::Ref<engine::Transform> view = model ? model->GetViewTransform() : nullptr) return *view;
  auto& self = const_cast<ModeThrowable&>(*this);
  if (!self.reachStandIn_) self.reachStandIn_ = engine::GameObject::Create("ModeThrowableReach");
  self.reachStandIn_->transform()->SetPositionAndRotation(GetAnchorPosition(), GetAnchorRotation());
  return *reachStandIn_->transform();
}

void ModeThrowable::SetColliderEnabled(bool on) {
  // The device is two objects in the world: its model's view and the body it flew and rests as.
  ViewedSceneObject* model = GetViewedModel();
  PhysicsObjectBody* body = GetPhysicsBody();
  for (engine::Ref<engine::GameObject> object :
       {model ? model->GetViewObject() : nullptr, body ? body->gameObject() : nullptr}) {
    if (!object) continue;
    for (const auto& collider : object->GetComponents<engine::Collider>())
      if (collider && !collider->isTrigger()) collider->SetEnabled(on);
  }
}

void ModeThrowable::SendPose(Vector3 position, Vector3 euler, Vector3 velocity) {
  ObjectRequestHelper::SendPoseA(GetId(), position, euler, velocity);
}

// ---- kind 37

StickyObjectWrapper::StickyObjectWrapper(ecs::PackedId id, int32_t configId, int32_t team)
    : ThrowableObjectWrapper(std::make_unique<StickyObjectModel>(id, RowOf(configId), team), configId) {
  // Gizmo drawing keeps a raw pointer to this object, so the destructor has to take it out again.
  engine::Gizmos::Register(this);
}

StickyObjectWrapper::~StickyObjectWrapper() {
  engine::Gizmos::Unregister(this);
  StopListening();
}

void StickyObjectWrapper::OnDrawGizmos() {
  if (lastCollision_.contacts.empty()) return;
  // The gizmo colour is shared state; it is saved here and put back at the end so other drawings
  // keep theirs.
  const engine::Color saved = engine::Gizmos::color();
  engine::Gizmos::SetColor(engine::Color::yellow());
  for (const engine::ContactPoint& contact : lastCollision_.contacts) {
    engine::Gizmos::DrawSphere(contact.point, kGizmoRadius);
    engine::DebugDraw::Line(contact.point, contact.point + contact.normal * kGizmoNormalLength,
                            engine::Color::yellow());
  }
  engine::Gizmos::SetColor(saved);
}

StickyObjectModel* StickyObjectWrapper::GetStickyModel() const {
  return dynamic_cast<StickyObjectModel*>(GetViewedModel());
}

void StickyObjectWrapper::SubmitSpawn(const Vector3& position, const Quaternion& rotation) {
  ThrowableObjectWrapper::SubmitSpawn(position, rotation);
  StartListening();
}

// Listening ends before the base release, since the handler on the body's relay points to this
// object.
void StickyObjectWrapper::Release() {
  StopListening();
  ThrowableObjectWrapper::Release();
}

void StickyObjectWrapper::StartListening() {
  listener_.Start(GetPhysicsBody(), GetId(), [this](const engine::Collision& c) { OnCollision(c); });
}

void StickyObjectWrapper::StopListening() { listener_.Stop(); }

// Decides what the object may stick to. The other collider must lie on a probed layer and must not
// belong to a character or to an object of kind 7, 25, 34 or 35. Surfaces without a battle object
// behind them, such as plain scenery, are accepted. A rejected contact leaves the listener
// running, so the object can still stick to something it touches later.
void StickyObjectWrapper::OnCollision(const engine::Collision& collision) {
  if (!collision.collider || !collision.collider->gameObject()) return;
  if (!InMask(collision.collider->gameObject()->layer(), Tuning().AimProbeLayers)) return;
  if (battle::IBattleObject* hit = battle::ObjectOwner::FromCollider(collision.collider)) {
    if (dynamic_cast<battle::IBattleCharacter*>(hit)) return;
    const uint64_t id = hit->GetId().value;
    const uint32_t kind = PackedIdUtil::GetKind(id);
    if (id != 0 && (kind == 7 || kind == 25 || kind == 34 || kind == 35)) return;
  }
  Stick(collision);
}

// Listening stops first, so later contacts do not move an object that has stuck. ComputeStick must
// come before the pose command and the report, because both read the pose it leaves on the body.
void StickyObjectWrapper::Stick(const engine::Collision& collision) {
  if (!GetPhysicsBody()) {
    Log::ErrorFormat("StickyObjectWrapper: object {0} has no body to stick", GetId().ToString());
    return;
  }
  StopListening();
  ComputeStick(collision);
  stuck_ = true;
  PhysicsObjectUtil::SetPoseCommand(GetViewedModel(), BodyPosition(*this), BodyRotation(*this));
  ReportStick();
}

// Fixes the body to the surface. The contact gives a first point and normal, rays shot back along
// that normal refine them, and the body is then set off from the surface and turned so that its up
// axis follows the normal. If no ray hits, the contact values are used as they are.
void StickyObjectWrapper::ComputeStick(const engine::Collision& collision) {
  PhysicsObjectBody* body = GetPhysicsBody();
  if (!body || collision.contacts.empty()) return;
  engine::Ref<engine::Transform> t = body->transform();
  lastCollision_ = collision;
  // Taken before the body is moved, so it records the pose at the moment of contact.
  bodyMatrix_ = t->localToWorldMatrix();
  const engine::ContactPoint& contact = collision.contacts.front();
  const Vector3 p = contact.point;
  const Vector3 n = contact.normal;
  // Physics is switched off before the body is placed, so the simulation does not push it away
  // from the pose set below.
  RigidbodyUtil::SetPhysical(body->GetBody(), false);
  Vector3 normal = n;
  {
    // The rays start close to the object itself, so its own touching collider is off for the
    // length of this block to keep them from hitting it.
    ColliderOff off(contact.thisCollider);
    const Vector3 side = t->TransformDirection(Vector3(kRaySide, 0, 0));
    // Three starting points, tried in order: above the body's centre, then to either side of the
    // contact point. The lift along the normal starts the ray in front of the surface. The first
    // hit wins, so the side rays matter only where the earlier ones miss, for example at an edge.
    const Vector3 origins[3] = {t->position() + n * kRayLift, p + n * kRayLift - side, p + n * kRayLift + side};
    engine::RaycastHit hit;
    bool found = false;
    for (const Vector3& origin : origins) {
      if (engine::Physics::Raycast(origin, -n, hit, kRayLength, Tuning().StickSurfaceLayers,
                                   engine::QueryTriggerInteraction::Ignore)) {
        found = true;
        break;
      }
    }
    if (found) {
      // surfaceOffset keeps the body from sinking in: a hit at height 2 on level ground with an
      // offset of 0.05 places it at 2.05.
      t->SetPosition(hit.point + hit.normal * body->surfaceOffset);
      contactPoint_ = hit.point;
      hitByRay_ = true;
      normal = hit.normal;
    } else {
      contactPoint_ = p;
      t->SetPosition(p + n * body->surfaceOffset);
      hitByRay_ = false;
    }
  }
  surfaceNormal_ = normal.normalized();
  const Vector3 up = t->up();
  const Vector3 axis = Vector3::Cross(up, surfaceNormal_);
  const float angle = Vector3::Angle(up, surfaceNormal_);
  // The cross product gives the axis of the shortest turn from up to the normal. With up (0, 1, 0)
  // and a wall normal (1, 0, 0) the axis is (0, 0, -1) and the angle 90 degrees. When the two are
  // parallel the axis has almost no length and cannot be turned about, so the rotation is left
  // alone.
  if (axis.sqrMagnitude() > 1e-12f) t->RotateAround(t->position(), axis, angle);
  if (engine::Ref<engine::Rigidbody> rigid = body->GetBody()) {
    // The rigidbody is brought to the transform's pose, since BodyPosition and BodyRotation prefer
    // it for the command and report that follow.
    rigid->SetPosition(t->position());
    rigid->SetRotation(t->rotation());
  }
}

void StickyObjectWrapper::ReportStick() {
  PhysicsObjectBody* body = GetPhysicsBody();
  if (!body) return;
  const engine::Bounds bounds = body->GetWorldBounds();
  const std::vector<uint64_t> ids = IdsInBox(bounds.center, bounds.size() * 0.5f, BodyRotation(*this),
                                             kOverlapCapacity);
  // Kind 37 itself has no reporter: it sticks and tells nobody.
  if (reporter_) reporter_->ReportStick(GetId(), ids, BodyPosition(*this), BodyRotation(*this).eulerAngles());
}

// Takes over a pose decided elsewhere, without any surface search. The model is posed even when
// there is no body.
void StickyObjectWrapper::ApplyStuckPose(Vector3 position, Quaternion rotation, Vector3 velocity) {
  PhysicsObjectBody* body = GetPhysicsBody();
  if (body) {
    RigidbodyUtil::Place(body->GetBody(), position, rotation, velocity);
    RigidbodyUtil::SetPhysical(body->GetBody(), false);
  }
  PhysicsObjectUtil::SetPoseCommand(GetViewedModel(), position, rotation);
}

void StickyObjectWrapper::ReportPose() {
  ViewedSceneObject* model = GetViewedModel();
  if (!reporter_ || !model) return;
  // Sends the model's pose, not the body's, along with the low 32 bits of the id. Without a
  // reporter or a model nothing is sent.
  reporter_->ReportPose(model->GetId(), PackedIdUtil::GetLow32(model->GetId().value), model->GetPosition(),
                        model->GetRotation().eulerAngles());
}

void StickyObjectWrapper::ForwardEvent(Vector3 a, Vector3 b, Vector3 c) {
  if (reporter_ && GetViewedModel()) reporter_->ForwardEvent(GetViewedModel()->GetId(), a, b, c);
}

void StickyObjectWrapper::SubmitRemoveModel() {
  if (StickyObjectModel* model = GetStickyModel()) Submit(InvokeObjectActionCommand::Get()->Init(model));
}

void StickyObjectWrapper::PlayDestroyed() {
  ViewedSceneObject* model = GetViewedModel();
  if (!model || !model->GetData()) return;
  // The effect's forward axis is pointed along the body's up axis, which after sticking is the
  // surface normal. The extra quarter turns are applied in that turned frame, not in world axes.
  const Quaternion facing =
      Quaternion::LookRotation(BodyRotation(*this) * Vector3::up()) * Quaternion::Euler(0, 90, 90);
  battle::CommandCenter::PlayEffect(model->GetData()->GetEffectId17(), BodyPosition(*this), facing);
  Submit(UpdateDistanceLevelsCommand::Get()->Init(BodyPosition(*this)));
  PlaySoundCommand(model, kDestroyedSound);
}

engine::Ref<engine::Transform> StickyObjectWrapper::GetRetrieveTransform() const {
  return GetPhysicsBody() ? GetPhysicsBody()->transform() : engine::Ref<engine::Transform>();
}

void StickyObjectWrapper::OnRetrieved() {
  // Stopped first, so no contact can make the object stick while its model is being removed.
  StopListening();
  SubmitRemoveModel();
}

LinkedThrowable::LinkedThrowable(ecs::PackedId id, int32_t configId, int32_t team)
    : StickyObjectWrapper(id, configId, team) {
  // Set at construction, so the reporter is there before any spawn. This is what makes the
  // inherited stick and pose reports go out.
  SetReporter(std::make_unique<LinkedThrowableReporter>());
}

void LinkedThrowable::PlayImpact() {
  ViewedSceneObject* model = GetViewedModel();
  if (!model || !model->GetData()) return;
  battle::CommandCenter::PlayEffect(model->GetData()->GetEffectId17(), BodyPosition(*this),
                                    Quaternion::LookRotation(BodyRotation(*this) * Vector3::up()));
  PlaySoundCommand(model, kImpactSound);
}

void LinkedThrowableReporter::ReportPose(ecs::PackedId id, uint32_t value, Vector3 position, Vector3 euler) {
  (void)value;
  // The numeric value has no place in this message and is dropped; the velocity is sent as zero.
  ObjectRequestHelper::SendPoseA(id, position, euler, Vector3());
}

void LinkedThrowableReporter::ForwardEvent(ecs::PackedId id, Vector3 a, Vector3 b, Vector3 c) {
  ObjectRequestHelper::SendMessage179(id, a, b, c);
}

void LinkedThrowableReporter::ReportStick(ecs::PackedId id, const std::vector<uint64_t>& ids, Vector3 position,
                                          Vector3 euler) {
  ObjectRequestHelper::SendStick(id, ids, position, euler);
}

// Goes to ThrowableObjectWrapper directly, past any class between, so it has to start the listener
// itself. A fresh reporter is set with each spawn.
void StickyVariantThrowable::SubmitSpawn(const Vector3& position, const Quaternion& rotation) {
  ThrowableObjectWrapper::SubmitSpawn(position, rotation);
  StartListening();
  SetReporter(std::make_unique<LinkedThrowableReporter>());
}

void StickyObjectView::Update() {
  SmoothedObjectView::Update();
  elapsed_ += engine::Time::deltaTime();
  if (elapsed_ <= 1.0f) return;
  // The timer restarts from zero and drops the excess. At 0.4 seconds a frame it reads 0.4, 0.8,
  // 1.2, ticks, and ticks next at 2.4; a single long frame gives one tick, not several.
  elapsed_ = 0;
  ++ticks_;
  battle::BattleAudio::Play(platform::SoundIdFromName(tickEvent), gameObject());
}

engine::Ref<engine::GameObject> StickyObjectView::SpawnRemnant() {
  return ShowShortLivedCopy(remnantTemplate, kRemnantLifetime);
}

std::unique_ptr<engine::Component> StickyObjectView::Clone() const {
  // The copy takes over the settings but starts its own timer and tick count, so its first sound
  // does not depend on how long the source had been running.
  auto copy = std::unique_ptr<StickyObjectView>(new StickyObjectView(*this));
  copy->elapsed_ = 0;
  copy->ticks_ = 0;
  return copy;
}

void StickyObjectView::RemapReferences(const engine::CloneMap& map) {
  SmoothedObjectView::RemapReferences(map);
  // A cloned view would otherwise still point to the template of the object it was copied from.
  remnantTemplate = map.Remap(remnantTemplate);
}

// ---- kind 33

namespace {
AlignedThrowableWrapper::Tally alignedTally;
}  // namespace

const AlignedThrowableWrapper::Tally& AlignedThrowableWrapper::GetTally() { return alignedTally; }
void AlignedThrowableWrapper::ResetTally() { alignedTally = {}; }

AlignedThrowableWrapper::AlignedThrowableWrapper(ecs::PackedId id, int32_t configId, int32_t team)
    : ThrowableObjectWrapper(std::make_unique<ViewedSceneObject>(id, RowOf(configId), team), configId) {}

// The relay's handler holds this pointer, so the subscription must not outlive the object even if
// Release was not called.
AlignedThrowableWrapper::~AlignedThrowableWrapper() { StopListening(); }

void AlignedThrowableWrapper::SubmitSpawn(const Vector3& position, const Quaternion& rotation) {
  ThrowableObjectWrapper::SubmitSpawn(position, rotation);
  StartListening();
  ++alignedTally.spawned;
}

void AlignedThrowableWrapper::Release() {
  StopListening();
  ThrowableObjectWrapper::Release();
}

void AlignedThrowableWrapper::StartListening() {
  listener_.Start(GetPhysicsBody(), GetId(), [this](const engine::Collision& c) { OnCollision(c); });
}

void AlignedThrowableWrapper::StopListening() { listener_.Stop(); }

// Acts on the first collision that has contact points; an empty one leaves the listener running
// for the next. The surface rotation is stored for all copies, because PlayImpact uses it, and
// only the owner's copy goes on to pose the model.
void AlignedThrowableWrapper::OnCollision(const engine::Collision& collision) {
  PhysicsObjectBody* body = GetPhysicsBody();
  if (!body) {
    Log::ErrorFormat("AlignedThrowableWrapper: object {0} has no body", GetId().ToString());
    return;
  }
  if (collision.contacts.empty()) return;
  // The turn that brings world up onto the surface normal: level ground gives no rotation, a wall
  // with normal (1, 0, 0) a quarter turn about z.
  surfaceRotation_ = Quaternion::FromToRotation(Vector3::up(), collision.contacts.front().normal);
  StopListening();
  ++alignedTally.contacts;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::IBattleAgent* local = context ? context->GetLocalAgent() : nullptr;
  battle::IBattleCharacter* character = local ? local->GetCharacter() : nullptr;
  // Just the low 8 bits of the owner part hold the player, so they are masked before being
  // compared with the local character's id. With no battle, agent or character the object counts
  // as not owned here.
  if (!character || static_cast<int>(PackedIdUtil::GetOwner(GetId().value) & 0xFF) != character->GetCharacterId()) {
    return;
  }
  engine::Ref<engine::Transform> t = body->transform();
  PhysicsObjectUtil::SetPoseCommand(GetViewedModel(), t->position(), t->rotation());
  ++reports_;
  ++alignedTally.ownerPoses;
}

void AlignedThrowableWrapper::ForwardEvent(Vector3 a, Vector3 b, Vector3 c) {
  ObjectRequestHelper::SendMessage179(GetId(), a, b, c);
}

void AlignedThrowableWrapper::PlayImpact() {
  ViewedSceneObject* model = GetViewedModel();
  if (!model || !model->GetData()) return;
  battle::CommandCenter::PlayEffect(model->GetData()->GetEffectId17(), model->GetPosition(), surfaceRotation_);
  Submit(UpdateDistanceLevelsCommand::Get()->Init(model->GetPosition()));
  PlaySoundCommand(model, kImpactSound);
}

// A missing id and an id of 0 both mean no target; the zero test comes first so no kind is read
// from it.
bool AlignedThrowableWrapper::IsRelevantTarget(std::optional<ecs::PackedId> id) {
  if (!id || id->value == 0) return false;
  const uint32_t kind = PackedIdUtil::GetKind(id->value);
  return kind == 7 || kind == 25;
}

// Multiplies each axis on its own: (4, -2, 0) scaled by (0.5, 1, 0.5) becomes (2, -2, 0). The
// result is written back to the body, so the effect adds up: two calls at 0.5 leave a quarter of
// the speed.
void RigidbodyVelocityScaler::ApplyScale() {
  engine::Ref<engine::Rigidbody> body = GetComponent<engine::Rigidbody>();
  if (!body) return;
  const Vector3 v = body->velocity();
  body->SetVelocity(Vector3(v.x * velocityScale.x, v.y * velocityScale.y, v.z * velocityScale.z));
}

}  // namespace kestrel::world
