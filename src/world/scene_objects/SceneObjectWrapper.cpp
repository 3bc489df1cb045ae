/*
 * Keeps spawned world objects alive for a battle and connects each one's model to commands,
 * tracked-object registration and events. SceneObjectStore owns the objects handed to it and ties
 * its clearing to the battle context. A wrapper owns its model but works through model_, which
 * becomes null on release, so its methods check that pointer first. The throwable variant adds a
 * physics body: flight reports launch and place it, Finish copies its last pose to the model and
 * stops it, and Release returns it to the pool. Each frame either steps a follower or runs the
 * ordinary pose update.
 */
#include "world/scene_objects/SceneObjectWrapper.h"

#include <string>

#include "battle/BattleContext.h"
#include "battle/audio/BattleAudio.h"
#include "battle/buffs/BuffSet.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/OwnObjects.h"
#include "character/core/Character.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "settings/BattleSettings.h"
#include "render/pool/ObjectPool.h"
#include "world/RigidbodyUtil.h"
#include "world/scene_objects/PhysicsObjectBody.h"
#include "world/scene_objects/PhysicsObjectUtil.h"
#include "world/scene_objects/SceneObjectCommands.h"

namespace kestrel::world {

namespace {
const settings::BattleSettings::SceneObjectGroup& Tuning() {
  return settings::BattleSettings::GetInstance().SceneObjectSettings;
}
// A function-local static is built on first use, so it does not depend on the order in which other
// globals are set up.
std::vector<std::unique_ptr<battle::IWorldObject>>& Kept() {
  static std::vector<std::unique_ptr<battle::IWorldObject>> kept;
  return kept;
}
// The context whose disposable table already holds the store's clear callback, or null when none
// does.
battle::BattleContext*& KeptFor() {
  static battle::BattleContext* context = nullptr;
  return context;
}
SceneObjectWrapper::OwnerHintSink& HintSink() {
  static SceneObjectWrapper::OwnerHintSink sink;
  return sink;
}
void Broadcast(int index, const config::PhysicsObjectRow* row) {
  // Without a row there is no id to send, so listeners hear nothing.
  if (!row) return;
  EventMessenger::Broadcast<int32_t, std::string>(EventIds::At(index), row->GetId(), row->GetColumn2(), true);
}
}  // namespace

// ---- PoseFollower

PoseFollower::PoseFollower(engine::Vector3 target, engine::Vector3 current)
    : target_(target), current_(current), speed_(Tuning().FollowInitialSpeed) {}

engine::Vector3 PoseFollower::Step() {
  const float dt = engine::Time::deltaTime();
  // The speed grows before the move. At speed 2 with acceleration 10 and a frame of 0.1 s it
  // becomes 3, and the step is at most 0.3. MoveTowards stops at the target, so the growing speed
  // cannot overshoot.
  speed_ += Tuning().FollowAcceleration * dt;
  current_ = engine::Vector3::MoveTowards(current_, target_, speed_ * dt);
  return current_;
}

// ---- SceneObjectStore

battle::IWorldObject* SceneObjectStore::Keep(std::unique_ptr<battle::IWorldObject> object) {
  if (!object) return nullptr;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // The clear callback is added once per battle: the first object kept registers it and later ones
  // find the context already noted. Without a battle the object is still kept, but no callback is
  // added.
  if (context && KeptFor() != context) {
    KeptFor() = context;
    context->GetDisposableTable().Add(kDisposableKey, [] { SceneObjectStore::Clear(); });
  }
  Kept().push_back(std::move(object));
  // The pointer stays valid as the list grows, because growth moves the owning pointers and not
  // the objects. It ends with Clear.
  return Kept().back().get();
}

size_t SceneObjectStore::Count() { return Kept().size(); }

void SceneObjectStore::Clear() {
  // Freed last to first: a later object may refer to an earlier one.
  std::vector<std::unique_ptr<battle::IWorldObject>> kept = std::move(Kept());
  // The shared list and context are reset before any destructor runs, so a destructor that reaches
  // the store finds it empty and not half torn down.
  Kept().clear();
  // Forgetting the context makes the next Keep register its callback again, even if a new context
  // has the same address.
  KeptFor() = nullptr;
  while (!kept.empty()) kept.pop_back();
}

// ---- SceneObjectWrapper

void SceneObjectWrapper::SetOwnerHintSink(OwnerHintSink sink) { HintSink() = std::move(sink); }

void SceneObjectWrapper::InstallLocalAgentHints() {
  SetOwnerHintSink([](const SceneObjectWrapper& object, int32_t hintId) {
    // The agent is looked up on each hint and not captured, so the sink survives a change of local
    // agent. Hints are dropped when the agent is of another type.
    if (auto* agent = dynamic_cast<character::LocalCharacterAgent*>(battle::BattleSession::GetLocalAgent())) {
      agent->SetOwnerHint(&object, hintId);
    }
  });
}

// id_ is copied so that it outlasts the model's release. Members initialise in declaration order,
// so id_ and model_ must be declared before ownedModel_: once the argument is moved from, it reads
// as null.
SceneObjectWrapper::SceneObjectWrapper(std::unique_ptr<ViewedSceneObject> model)
    : id_(model ? model->GetId() : ecs::PackedId()), model_(model.get()), ownedModel_(std::move(model)) {}

SceneObjectWrapper::~SceneObjectWrapper() = default;

// The same column test SceneObjectView::Activate uses to decide on tracking; the two must agree.
bool SceneObjectWrapper::RegistersAsSystem(const config::PhysicsObjectRow* row) {
  return row && row->GetColumn10() != 0;
}

void SceneObjectWrapper::SubmitSpawn(const engine::Vector3& position, const engine::Quaternion& rotation) {
  if (!model_) return;
  // The command gets a plain pointer; the model still belongs to this wrapper.
  battle::CommandCenter::Submit(SpawnModelCommand::Get()->Init(model_, position, rotation));
}

void SceneObjectWrapper::OnAdded() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // Outside a battle even the added event is withheld.
  if (!context) return;
  const config::PhysicsObjectRow* row = model_ ? model_->GetData() : nullptr;
  // The flag stops a repeated call from adding the wrapper twice and tells OnRemoved whether there
  // is an entry to take out.
  if (RegistersAsSystem(row) && !tracked_) {
    context->AddTrackedObject(this);
    tracked_ = true;
  }
  Broadcast(kAddedEvent, row);
}

void SceneObjectWrapper::OnRemoved() {
  // The row comes from the model, so this must run before ReleaseModel or the removed event is not
  // sent. The tracked entry is removed by id_ and does not need the model.
  const config::PhysicsObjectRow* row = model_ ? model_->GetData() : nullptr;
  if (tracked_) {
    if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->RemoveTrackedObject(id_);
    tracked_ = false;
  }
  Broadcast(kRemovedEvent, row);
}

void SceneObjectWrapper::NotifyOwner() {
  if (!model_ || !HintSink()) return;
  character::Character* owner = model_->GetOwner();
  battle::IBattleAgent* local = battle::BattleSession::GetLocalAgent();
  if (!owner || !local) return;
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  // Only the local player's own objects give hints: with local player id 7, an object whose owner
  // has character id 8 stops here.
  if (!session || owner->GetCharacterId() != session->GetLocalPlayerId()) return;
  const battle::BuffSet* buffs = model_->GetBuffSet();
  HintSink()(*this, buffs ? buffs->GetFirstStateValue() : 0);
}

void SceneObjectWrapper::StartFollow(const engine::Vector3& target, const engine::Vector3& current) {
  // Replaces any follower already running, so the new one starts again from the initial speed.
  follower_ = std::make_unique<PoseFollower>(target, current);
}

void SceneObjectWrapper::ReleaseModel() {
  if (!model_) return;
  // The hook runs while model_ is still set, so overrides can use the model. Clearing the pointer
  // afterwards makes a second call do nothing. ownedModel_ is not reset here.
  OnModelReleased();
  model_ = nullptr;
}

void SceneObjectWrapper::SubmitRemove() {
  if (!model_) return;
  battle::CommandCenter::Submit(RemoveModelCommand::Get()->Init(model_));
}

engine::Ref<engine::GameObject> SceneObjectWrapper::ViewObject() const {
  return model_ ? model_->GetViewObject() : engine::Ref<engine::GameObject>();
}

void SceneObjectWrapper::PlayImpact() {
  if (!model_ || !model_->GetData()) return;
  const config::PhysicsObjectRow* row = model_->GetData();
  if (row->GetEffectId19() > 0) {
    // The effect's forward is turned along the object's own up axis: for an unrotated object that
    // is (0, 1, 0), so it points straight up.
    const engine::Vector3 up = model_->GetRotation() * engine::Vector3::up();
    battle::CommandCenter::PlayEffect(row->GetEffectId19(), model_->GetPosition(),
                                      engine::Quaternion::LookRotation(up));
  }
  // Outside the effect check, so a row with effect id 0 still has its impact sound.
  battle::BattleAudio::PlayGroup(row->GetId(), kImpactSoundKind, true, ViewObject());
}

void SceneObjectWrapper::PlayEndSound() {
  if (!model_ || !model_->GetData()) return;
  battle::BattleAudio::PlayGroup(model_->GetData()->GetId(), kEndSoundKind, false, ViewObject());
}

// ---- ThrowableObjectWrapper

namespace {
// Tallies for other players' throws, raised only where remote_ is set. They are shared by all
// throwables and run on until ResetRemoteFlights.
ThrowableObjectWrapper::RemoteFlights remoteFlights;
}

const ThrowableObjectWrapper::RemoteFlights& ThrowableObjectWrapper::GetRemoteFlights() { return remoteFlights; }
void ThrowableObjectWrapper::ResetRemoteFlights() { remoteFlights = {}; }

ThrowableObjectWrapper::ThrowableObjectWrapper(std::unique_ptr<ViewedSceneObject> model, int32_t throwableId)
    : SceneObjectWrapper(std::move(model)) {
  auto table = config::ConfigTables::GetThrowableTable();
  // With no row, SubmitSpawn makes no body and Launch adds no entry.
  throwable_ = table ? table->GetRow(throwableId) : nullptr;
}

void ThrowableObjectWrapper::SubmitSpawn(const engine::Vector3& position, const engine::Quaternion& rotation) {
  SceneObjectWrapper::SubmitSpawn(position, rotation);
  if (throwable_) SetPhysicsBody(PhysicsObjectUtil::SpawnBody(throwable_->GetColumn12(), position, rotation));
}

void ThrowableObjectWrapper::SetPhysicsBody(engine::Ref<PhysicsObjectBody> body) { body_ = std::move(body); }

PhysicsObjectBody* ThrowableObjectWrapper::GetPhysicsBody() const { return body_.get(); }

engine::Ref<engine::Rigidbody> ThrowableObjectWrapper::GetRigidbody() const {
  return body_ ? body_->GetBody() : engine::Ref<engine::Rigidbody>();
}

void ThrowableObjectWrapper::Launch(const engine::Vector3& position, const engine::Quaternion& rotation,
                                    const engine::Vector3& velocity) {
  PhysicsObjectUtil::Launch(body_.get(), GetViewedModel(), position, rotation, velocity);
  // This check also guarantees that throwable_ is not null for the column read below.
  if (HasThrowableEntry()) {
    battle::CommandCenter::Submit(AddThrowableEntryCommand::Get()->Init(GetId(), throwable_->GetColumn0()));
  }
}

void ThrowableObjectWrapper::ApplyFlightReport(const engine::Vector3& position, const engine::Quaternion& rotation,
                                               const engine::Vector3& velocity) {
  // A late report must not bring a landed or released object back into flight.
  if (released_ || finished_) return;
  // The first report doubles as the launch, and ownership is settled here once for the whole
  // flight. Three reports of another player's object raise thrown by 1 and reports by 3, since the
  // first one carries on below.
  if (!launched_) {
    launched_ = true;
    remote_ = !IsLocallyOwned();
    Launch(position, rotation, velocity);
    if (remote_) {
      ++remoteFlights.thrown;
      Log::Info("another player's thrown object " + GetId().ToString() + " flies");
    }
  }
  if (remote_) ++remoteFlights.reports;
  if (body_) {
    // The body is placed first because ApplyBodyPose reads the pose back from it into the model.
    Place(position, rotation, velocity);
    ApplyBodyPose();
  } else {
    PhysicsObjectUtil::SetPoseCommand(GetViewedModel(), position, rotation);
  }
}

void ThrowableObjectWrapper::PlaceWhereTold(const engine::Vector3& position, const engine::Quaternion& rotation,
                                            const engine::Vector3& velocity) {
  // Unlike ApplyFlightReport, this accepts a finished object, so a landed one can still be moved
  // to its told place.
  if (released_) return;
  ViewedSceneObject* model = GetViewedModel();
  engine::Ref<engine::Rigidbody> rigid = GetRigidbody();
  if (RigidbodyUtil::IsPhysical(rigid)) {
    Place(position, rotation, velocity);
  } else if (body_) {
    // Placing a resting body would hand it back to the physics steps.
    if (engine::Ref<engine::Transform> t = body_->transform()) t->SetPositionAndRotation(position, rotation);
    // The rigidbody is given the same pose as the transform so that the two agree. The velocity is
    // not used for a resting body.
    if (rigid) {
      rigid->SetPosition(position);
      rigid->SetRotation(rotation);
    }
  }
  if (model) {
    model->SetPosition(position);
    model->SetRotation(rotation);
  }
  if (remote_) ++remoteFlights.placed;
}

void ThrowableObjectWrapper::Finish() {
  if (finished_ || released_) return;
  // Set at once, so a second call cannot count the landing again.
  finished_ = true;
  // Must come before StopSimulation: ApplyBodyPose ignores a body that is not physical, and the
  // landing pose would be lost.
  ApplyBodyPose();
  StopSimulation();
  if (remote_) {
    ++remoteFlights.landed;
    Log::Info("another player's thrown object " + GetId().ToString() + " landed");
  }
}

void ThrowableObjectWrapper::Place(engine::Vector3 position, engine::Quaternion rotation, engine::Vector3 velocity) {
  if (body_) RigidbodyUtil::Place(body_->GetBody(), position, rotation, velocity);
}

void ThrowableObjectWrapper::StopSimulation() {
  if (body_) body_->StopSimulation();
}

void ThrowableObjectWrapper::StartFollow(const engine::Vector3& target, const engine::Vector3& current) {
  SceneObjectWrapper::StartFollow(target, current);
  // Called after the base has stored the follower, so the hook can already reach it through
  // GetFollower.
  OnFollowStarted();
}

void ThrowableObjectWrapper::Release() {
  // The model goes first, so OnModelReleased can still reach the body.
  ReleaseModel();
  if (body_) {
    // Physics is switched off before the pool takes the object, so it is not handed back still
    // simulating.
    if (engine::Ref<engine::Rigidbody> rigid = body_->GetBody()) RigidbodyUtil::SetPhysical(rigid, false);
    render::ObjectPool::DespawnStatic(body_->gameObject());
    // Dropping the reference keeps a repeated Release from despawning the same object twice.
    body_ = {};
  }
  // Tested before released_ is set below, so the object is counted as gone only once.
  if (!released_ && remote_) {
    ++remoteFlights.gone;
    Log::Info("another player's thrown object " + GetId().ToString() + " is gone");
  }
  released_ = true;
  battle::CommandCenter::Submit(RemoveThrowableEntryCommand::Get()->Init(GetId()));
}

void ThrowableObjectWrapper::Dispose() {
  if (!released_) Release();
}

void ThrowableObjectWrapper::ApplyBodyPose() {
  ViewedSceneObject* model = GetViewedModel();
  engine::Ref<engine::Rigidbody> rigid = GetRigidbody();
  // The rigidbody leads only while it is physical; otherwise the model keeps the pose it has.
  if (!model || !RigidbodyUtil::IsPhysical(rigid)) return;
  model->SetPosition(rigid->position());
  model->SetRotation(rigid->rotation());
}

bool ThrowableObjectWrapper::SendIfChanged(const BodySnapshot& now) {
  // All three values must match to skip a send: an object at the same place and angles whose
  // velocity drops from (0, 0, 1) to zero is still sent.
  if (now.position == lastSent_.position && now.eulerAngles == lastSent_.eulerAngles &&
      now.velocity == lastSent_.velocity) {
    return false;
  }
  SendPose(now.position, now.eulerAngles, now.velocity);
  // Both sync methods compare against this one snapshot, so switching from body to model sends
  // only a real difference.
  lastSent_ = now;
  return true;
}

void ThrowableObjectWrapper::SyncBodyPose() {
  engine::Ref<engine::Rigidbody> rigid = GetRigidbody();
  if (!GetViewedModel() || !RigidbodyUtil::IsPhysical(rigid) || !ShouldSyncPose()) return;
  SendIfChanged({rigid->position(), rigid->rotation().eulerAngles(), rigid->velocity()});
}

void ThrowableObjectWrapper::SyncModelPose() {
  ViewedSceneObject* model = GetViewedModel();
  if (!model || !ShouldSyncPose()) return;
  // No velocity is read from the model, so a zero one is sent with its pose.
  SendIfChanged({model->GetPosition(), model->GetRotation().eulerAngles(), engine::Vector3()});
}

bool ThrowableObjectWrapper::IsLocallyOwned() const {
  // Decided by the object's id in the session, not by the model's owner as in NotifyOwner.
  return battle::OwnObjects::Owns(battle::ActiveBattle::GetSession(), GetId().value);
}

void ThrowableObjectWrapper::UpdateFrame() {
  NotifyOwner();
  // While a follower exists it drives the model and UpdatePose is not called. It steps even
  // without a model, so its progress does not depend on one.
  if (PoseFollower* follower = GetFollower()) {
    const engine::Vector3 p = follower->Step();
    if (ViewedSceneObject* model = GetViewedModel()) battle::CommandCenter::SetPosition(model, p);
    SyncModelPose();
    return;
  }
  UpdatePose();
}

bool ThrowableObjectWrapper::HasThrowableEntry() const { return throwable_ && throwable_->GetColumn14() > 0; }

}  // namespace kestrel::world
