/*
 * Gives scene battle objects their shared handling of model, tracking and triggering, and flies
 * straight projectiles on top of it. A launch scales the velocity and pushes pose, active flag and
 * flying state to the model through commands. Each frame then advances the position by velocity
 * times the session clock's delta. For a locally owned projectile outside a replay it also sends
 * the pose and raycasts the step just made. A hit is reported and clears the projectile's
 * velocity, so the flight halts here until a new velocity is set. The projectile keeps a velocity
 * of its own beside the model's, and only the projectile's moves it.
 */
#include "world/scene_objects/Projectiles.h"

#include <cmath>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/ObjectOwner.h"
#include "battle/RequestSender.h"
#include "battle/audio/BattleAudio.h"
#include "battle/commands/CommandCenter.h"
#include "battle/manager/SceneEffects.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/OwnObjects.h"
#include "config/tables/battle_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "ecs/EntityWorldHost.h"
#include "engine/GameObject.h"
#include "platform/SoundEngine.h"
#include "world/GameMain.h"
#include "world/scene_objects/ObjectRequestHelper.h"
#include "world/scene_objects/ObjectSupport.h"
#include "world/scene_objects/SceneHelpers.h"
#include "settings/BattleSettings.h"

namespace kestrel::world {

using engine::Quaternion;
using engine::Vector3;

// ---- SceneBattleObject

SceneBattleObject::SceneBattleObject(std::unique_ptr<ViewedSceneObject> model)
    : model_(model.get()), ownedModel_(std::move(model)) {}

SceneBattleObject::~SceneBattleObject() = default;

ecs::PackedId SceneBattleObject::GetId() const { return model_ ? model_->GetId() : ecs::PackedId(); }

Vector3 SceneBattleObject::GetPosition() const { return model_ ? model_->GetPosition() : Vector3(); }

// Null when the model is gone, has no view, or has a view of another type, so the view accessors
// below each fall back to an empty result.
PhysicsObjectView* SceneBattleObject::GetView() const {
  return model_ ? dynamic_cast<PhysicsObjectView*>(model_->GetView()) : nullptr;
}

engine::Ref<engine::Transform> SceneBattleObject::GetViewTransform() const {
  PhysicsObjectView* view = GetView();
  return view ? view->transform() : nullptr;
}

std::vector<engine::Ref<engine::GameObject>> SceneBattleObject::GetViewParts() const {
  PhysicsObjectView* view = GetView();
  return view ? view->GetParts() : std::vector<engine::Ref<engine::GameObject>>();
}

std::vector<engine::Ref<engine::Collider>> SceneBattleObject::GetViewColliders() const {
  PhysicsObjectView* view = GetView();
  return view ? view->GetColliders() : std::vector<engine::Ref<engine::Collider>>();
}

void SceneBattleObject::SetPosition(const Vector3& position) {
  if (!model_) return;
  battle::CommandCenter::SetPosition(model_, position);
}

void SceneBattleObject::SubmitSpawn(const Vector3& position, const Quaternion& rotation) {
  if (model_) support::Submit(SpawnModelCommand::Get()->Init(model_, position, rotation));
}

void SceneBattleObject::SubmitRemove() {
  if (model_) support::Submit(RemoveModelCommand::Get()->Init(model_));
}

void SceneBattleObject::OnAdded() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context || !model_ || !model_->GetData()) return;
  // Only rows with a nonzero column 10 are tracked. The tracked_ flag keeps a second call from
  // adding the object twice and tells OnRemoved whether there is anything to take back.
  if (model_->GetData()->GetColumn10() != 0 && !tracked_) {
    context->AddTrackedObject(this);
    tracked_ = true;
  }
}

// The order matters: untracking needs GetId(), which reads model_, and the OnModelReleased hook
// still sees the model. Once model_ is null the accessors return empty values and a second call
// does nothing.
void SceneBattleObject::OnRemoved() {
  if (!model_) return;
  if (tracked_) {
    if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->RemoveTrackedObject(GetId());
    tracked_ = false;
  }
  OnModelReleased();
  model_ = nullptr;  // the model stays kept: the timeline may still point at it
}

void SceneBattleObject::RaiseRemoved() {
  if (Removed.Empty()) return;
  battle::ContextEvent<SceneBattleObject*> once;
  // The handlers move to a local before the raise, so a handler that calls back in here finds
  // Removed empty and nobody is told twice. A handler added during the raise waits in Removed for
  // a later call.
  std::swap(once, Removed);
  once.Raise(this);
}

void SceneBattleObject::PlayImpact() {
  if (!model_ || !model_->GetData()) return;
  const config::PhysicsObjectRow* row = model_->GetData();
  if (row->GetEffectId19() > 0) {
    // The effect's forward axis is laid along the model's up axis: an unrotated model gives an
    // effect facing straight up. Ids of 0 or below play no effect, but the sound below still
    // plays.
    battle::CommandCenter::PlayEffect(row->GetEffectId19(), model_->GetPosition(),
                                      Quaternion::LookRotation(model_->GetRotation() * Vector3::up()));
  }
  if (PhysicsObjectView* view = GetView()) {
    battle::BattleAudio::PlayGroup(row->GetId(), SceneObjectWrapper::kImpactSoundKind, true, view->gameObject());
  }
}

void SceneBattleObject::PlayEndSound() {
  if (!model_ || !model_->GetData()) return;
  if (PhysicsObjectView* view = GetView()) {
    battle::BattleAudio::PlayGroup(model_->GetData()->GetId(), SceneObjectWrapper::kEndSoundKind, false,
                                   view->gameObject());
  }
}

void SceneBattleObject::StartFollow(const Vector3& target, const Vector3& current) {
  follower_ = std::make_unique<PoseFollower>(target, current);
}

void SceneBattleObject::TriggerById(ecs::PackedId id) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // Without a context this passes null, which Trigger() turns away at its cast.
  Trigger(context ? context->FindWorldObject(id) : nullptr);
}

void SceneBattleObject::Trigger(battle::IWorldObject* object) {
  auto* triggerable = dynamic_cast<ITriggerable*>(object);
  battle::ISceneObject* model = triggerable ? object->GetModel() : nullptr;
  if (!model) return;
  bool has = false;
  const TriggeredFlag& flag = ecs::EntityWorldHost::TryGetComponentValue<TriggeredFlag>(model->GetEntityRef(), has);
  // An entity without the flag component counts as not yet triggered. The flag command is
  // submitted before the object's own Trigger() runs.
  if (has && flag.Value != 0) return;
  SetEntityFlagCommand::Submit(model->GetEntityRef());
  triggerable->Trigger();
}

// ---- LinearProjectileModel

int32_t LinearProjectileModel::GroundMask = ~(1 << 2);

LinearProjectileModel::LinearProjectileModel(ecs::PackedId id, const config::PhysicsObjectRow* data, int32_t teamId)
    : ViewedSceneObject(id, data, teamId, nullptr) {
  auto table = config::ConfigTables::GetThrowableTable();
  // The throwable row shares its id with the object row. With no table, no data or no matching row
  // the pointer stays null and ApplyState() shows nothing, though the state itself still changes.
  throwable_ = table && data ? table->GetRow(data->GetId()) : nullptr;
}

void LinearProjectileModel::SetState(int state) {
  if (state < kFlying || state > kInitial) {
    // The server's value is not stored: the object keeps a state it can show.
    Log::ErrorFormat("LinearProjectile: object {0} was given state {1}; only 1 to 4 are known", GetId().ToString(),
                     state);
    return;
  }
  // A repeated state must not replay its effect or sound. As the model starts at 4, a first
  // command with 4 ends here too.
  if (state == state_) return;
  // Stored first, because ApplyState() chooses what to play from state_.
  state_ = state;
  ApplyState();
}

void LinearProjectileModel::ApplyState() {
  if (!throwable_) return;
  if (state_ == kStopped) {
    // The half turn about the model's own up axis points the effect back along the flight: local
    // forward (0, 0, 1) becomes (0, 0, -1).
    battle::EffectSpawner::PlayConfiguredEffect(throwable_->GetEffectIdA(), GetPosition(),
                                                GetRotation() * Quaternion::Euler(0, 180, 0));
  } else if (state_ == kFinal) {
    battle::EffectSpawner::PlayConfiguredEffect(throwable_->GetEffectIdB(), GetPosition(), GetGroundedRotation());
    if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) manager->UpdateDistanceLevels(GetPosition());
    if (engine::Ref<engine::GameObject> view = GetViewObject()) {
      battle::BattleAudio::Play(platform::SoundIdFromName(kFinalSoundEvent), view);
    }
  }
}

// Several surface types share one switch state: 1, 2, 16 and 26 give the same value, and an
// unlisted type such as 5 takes the default.
uint32_t LinearProjectileModel::HitSwitchState(int surfaceType) {
  switch (surfaceType) {
    case 1:
    case 2:
    case 16:
    case 26:
      return 0x322a1bec;
    case 3:
      return 0x9375c65e;
    case 20:
    case 21:
    case 22:
      return 0x920790df;
    case 30:
      return 0x4542380a;
    default:
      return 0x7aab588a;
  }
}

void LinearProjectileModel::Despawn() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // The context can file other kinds of interaction under an object id, so the cast lets only a
  // render-target entry through. The entry is not touched again after its key is unregistered.
  if (auto* entry = dynamic_cast<RenderTargetEntry*>(context ? context->FindInteraction(GetId()) : nullptr)) {
    entry->ReleaseRendererList();
    GameMain::GetInstance().UnregisterKey(GetId());
  }
  ViewedSceneObject::Despawn();
}

void LinearProjectileModel::PlayHitSound(int surfaceType) {
  battle::ISceneObjectView* view = GetView();
  if (!view) return;
  // The switch goes in before the event so that the sound starts with this surface's variant.
  view->SetSoundSwitch(static_cast<int32_t>(kHitSwitchGroup), static_cast<int32_t>(HitSwitchState(surfaceType)));
  view->PlaySound(kHitSoundEvent);
}

Quaternion LinearProjectileModel::GetGroundedRotation() const {
  engine::RaycastHit hit;
  // The probe reaches 0.2 units ahead on every layer but number 2. Coming down on a flat floor it
  // finds the normal (0, 1, 0), and the effect faces up. With nothing in reach it faces back along
  // the flight.
  if (engine::Physics::Raycast(GetPosition(), GetRotation() * Vector3::forward(), hit, kGroundProbe, GroundMask)) {
    return Quaternion::LookRotation(hit.normal);
  }
  return GetRotation() * Quaternion::Euler(0, 180, 0);
}

// ---- LinearProjectile

LinearProjectile::Counts& LinearProjectile::Tally() {
  static Counts counts;
  return counts;
}

LinearProjectile::LinearProjectile(ecs::PackedId id, int32_t configId, int32_t team)
    : SceneBattleObject(std::make_unique<LinearProjectileModel>(id, support::RowOf(configId), team)) {}

// Null after OnRemoved() has dropped the model, so the methods below test it before use.
LinearProjectileModel* LinearProjectile::GetProjectileModel() const {
  return dynamic_cast<LinearProjectileModel*>(GetViewedModel());
}

void LinearProjectile::Launch(const Vector3& position, const Quaternion& rotation, const Vector3& velocity) {
  LinearProjectileModel* model = GetProjectileModel();
  if (!model) return;
  // Column 9 scales the launch speed: a velocity of (0, 0, 10) with a factor of 1.5 flies at (0,
  // 0, 15). Without a throwable row the velocity is kept as given.
  const float f = model->GetThrowable() ? model->GetThrowable()->GetColumn9() : 1.0f;
  SetVelocity(velocity * f);
  battle::CommandCenter::SetPosition(model, position);
  // The hit reports read their rotation from the view, so it is turned directly here, besides the
  // model's rotation command below.
  if (engine::Ref<engine::Transform> t = GetViewTransform()) t->SetRotation(rotation);
  battle::CommandCenter::SetActive(model, true);
  // UpdateFrame() moves the projectile by velocity only in this state, and a new model starts in
  // kInitial.
  battle::CommandCenter::SetIntC(model, LinearProjectileModel::kFlying);
  battle::CommandCenter::SetRotation(model, rotation);
  // The model receives the scaled velocity, so a later ApplyReportedPose() that copies it back
  // does not scale it again.
  battle::CommandCenter::SetVectorA(model, velocity_);
  ++Tally().launched;
}

void LinearProjectile::MoveTo(const Vector3& position) {
  StopAt(position);
  if (IsLocallyOwned()) ++Tally().stopped;
}

void LinearProjectile::End() {
  LinearProjectileModel* model = GetProjectileModel();
  // Counted before Deactivate() turns the model inactive. The active test then keeps a second end,
  // such as a removal after state 3, from being counted again.
  if (model && model->IsActive() && IsLocallyOwned()) ++Tally().ended;
  Deactivate();
}

void LinearProjectile::StopAt(Vector3 position) {
  if (LinearProjectileModel* model = GetProjectileModel()) battle::CommandCenter::SetPosition(model, position);
  // Zero velocity is what UpdateFrame() takes as "not flying", so the object rests at this
  // position even while its state is still 1.
  velocity_ = Vector3();
}

void LinearProjectile::SetState(int32_t state) {
  if (LinearProjectileModel* model = GetProjectileModel()) model->SetState(state);
}

void LinearProjectile::Deactivate() {
  LinearProjectileModel* model = GetProjectileModel();
  if (!model) return;
  // The id is copied up front and the removal comes last, so no member is read after the context
  // lets go of the object.
  const ecs::PackedId id = model->GetId();
  battle::CommandCenter::SetActive(model, false);
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->RemoveWorldObject(id);
}

bool LinearProjectile::IsLocallyOwned() const {
  return battle::OwnObjects::Owns(battle::ActiveBattle::GetSession(), GetId().value);
}

void LinearProjectile::UpdateFrame() {
  LinearProjectileModel* model = GetProjectileModel();
  if (!model || !model->IsActive()) return;
  // A follower takes over the movement completely: its step replaces the velocity flight, and the
  // path is not tested.
  if (PoseFollower* follower = GetFollower()) {
    battle::CommandCenter::SetPosition(model, follower->Step());
    SendPose();
    return;
  }
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  if (model->GetState() != LinearProjectileModel::kFlying || velocity_ == Vector3() || !session) return;
  const Vector3 a = model->GetPosition();
  // At velocity (0, 0, 20) and a delta of 0.05 the step is one unit along z.
  const Vector3 b = a + velocity_ * session->GetClock().GetDelta();
  battle::CommandCenter::SetPosition(model, b);
  // Other clients, and replays, move the projectile just the same but report neither pose nor
  // hits.
  if (!IsLocallyOwned() || session->IsReplaying()) return;
  SendPose();
  ++Tally().framesFlown;
  // Tests the whole segment from the old to the new position, so a thin collider between two
  // frames is still met. The model already stands at the end of the step; the hit report carries
  // the contact point instead.
  TestPath(a, b);
}

void LinearProjectile::TestPath(Vector3 a, Vector3 b) {
  const Vector3 d = b - a;
  const float length = d.magnitude();
  // A zero delta gives a step of no length, which would make the division for the ray direction
  // below meaningless.
  if (length <= 0) return;
  engine::RaycastHit hit;
  const int mask = settings::BattleSettings::GetInstance().LayerMasks.SegmentLayers;
  if (!engine::Physics::Raycast(a, d / length, hit, length, mask, engine::QueryTriggerInteraction::Ignore)) return;
  // The projectile's own view is not a target.
  for (const engine::Ref<engine::Collider>& own : GetViewColliders()) {
    if (own == hit.collider) return;
  }
  // Anything whose owner is not a character, including a collider with no owner, counts as a
  // surface.
  if (auto* character = dynamic_cast<battle::IBattleCharacter*>(battle::ObjectOwner::FromCollider(hit.collider))) {
    ReportCharacterHit(hit, *character);
  } else {
    ReportSurfaceHit(hit);
  }
}

void LinearProjectile::SendPose() {
  LinearProjectileModel* model = GetProjectileModel();
  if (!model) return;
  ObjectRequestHelper::SendMessage179(GetId(), model->GetPosition(), model->GetRotation().eulerAngles(), velocity_);
}

Vector3 LinearProjectile::SurfaceReportPoint(Vector3 hitPoint) const {
  // With a hit at (0, 0, 10) and a flight along +z the reported point is (0, 0, 9.99).
  return hitPoint - velocity_.normalized() * kReportBack;
}

void LinearProjectile::ReportCharacterHit(const engine::RaycastHit& hit, const battle::IBattleCharacter& character) {
  (void)character;  // the request carries the pose; the protocol has no field for the hit record
  engine::Ref<engine::Transform> view = GetViewTransform();
  const Quaternion rotation = view ? view->rotation() : Quaternion::identity();
  if (auto* sender = ObjectRequestHelper::Sender()) {
    sender->SendMessage211(GetId().value, kCharacterReport, hit.point, rotation.eulerAngles());
  }
  ++Tally().characterHits;
  // Stops UpdateFrame() from flying on and reporting the same hit again next frame. This and the
  // count happen even when there is no sender.
  velocity_ = Vector3();
}

void LinearProjectile::ReportSurfaceHit(const engine::RaycastHit& hit) {
  // Must be worked out before velocity_ is cleared below, since the pull-back follows the flight
  // direction.
  const Vector3 at = SurfaceReportPoint(hit.point);
  engine::Ref<engine::Transform> view = GetViewTransform();
  const Quaternion rotation = view ? view->rotation() : Quaternion::identity();
  if (auto* sender = ObjectRequestHelper::Sender()) {
    sender->SendMessage211(GetId().value, kSurfaceReport, at, rotation.eulerAngles());
  }
  ++Tally().surfaceHits;
  velocity_ = Vector3();
  SendSurfaceShortcut(hit);
}

void LinearProjectile::SendSurfaceShortcut(const engine::RaycastHit& hit) const {
  const engine::Ref<engine::GameObject> object = hit.gameObject();
  battle::ImpactSurface* surface = object ? object->GetComponent<battle::ImpactSurface>().get() : nullptr;
  battle::ImpactSurface::Surface answer;
  // A surface that cannot say its kind has nothing to tell the server.
  if (!surface || !surface->TryGetSurface(hit.collider, answer)) return;
  net::NetArgLists args;
  // The order is the projectile's id first, then the surface kind. The kind is widened through a
  // signed type, so a negative one keeps its sign bits: -1 becomes 64 set bits.
  auto& ints = args.IntArgs.emplace();
  ints.Add(net::NetU64(GetId().value));
  ints.Add(net::NetU64(static_cast<uint64_t>(static_cast<int64_t>(answer.kind))));
  if (auto* sender = ObjectRequestHelper::Sender()) sender->SendMessage463(kSurfaceShortcut, args);
}

void LinearProjectile::ApplyReportedPose() {
  // UpdateFrame() flies by the projectile's own velocity, so one set on the model by command takes
  // effect only after this copy.
  if (LinearProjectileModel* model = GetProjectileModel()) SetVelocity(model->GetVelocity());
}

}  // namespace kestrel::world
