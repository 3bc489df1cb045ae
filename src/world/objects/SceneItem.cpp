/*
 * Runs one drivable car of the battle, from config lookup and registration to breaking, retrieval
 * and its camera. Activate builds a pooled view and puts the car under the remote controller;
 * SetupView or TakeLocalControl can then hand it to the local one, and Deactivate or SetDestroyed
 * takes controller and view away again. Pose setters store the state here first and then notify
 * the view, so the car keeps working with no view bound. While someone looks through it, Attach,
 * UpdatePose, LateUpdatePose and Detach drive the view controller and fill the camera pose. A
 * shared tally counts what happens to cars for the run's summary.
 */
#include "world/objects/SceneItem.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/audio/BattleAudio.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/ports/Hints.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CameraRig.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/remote_device/DeviceController.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/buff_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "ecs/EntityWorldHost.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "session/AssetProvider.h"
#include "settings/BattleSettings.h"
#include "settings/SceneSettings.h"
#include "world/objects/GameObjectPool.h"
#include "world/objects/RemoteCarTally.h"
#include "world/queries/PhysicsQuery.h"
#include "world/scene_objects/PhysicsObjectUtil.h"
#include "world/scene_objects/SceneObject.h"

namespace kestrel::world {

using engine::Quaternion;
using engine::Vector3;

namespace {

/// How far another player's car must have gone from its placement to count as moved.
constexpr float kMovedOffDistance = 0.5f;

// Events by position in the game's event ids.
constexpr int kActivatedEvent = 29;
constexpr int kDestroyedWhileViewedEvent = 23;
constexpr int kEnterViewEvent = 51;
constexpr int kViewTimerEvent = 67;
// The buff effect whose parameter names the weapon of a car's gauge.
constexpr int kGaugeEffect = 32;

// A replay plays the timeline's changes again: they were counted when they happened.
bool Replaying() {
  // Without a session this is false, so the tallies that ask it still count.
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return session && session->IsReplaying();
}

// The key a car's view models are pooled under: the hash of its physics-object row's asset path.
int32_t ViewPoolKey(const std::string& assetPath) { return static_cast<int32_t>(std::hash<std::string>()(assetPath)); }

// With no session the clock stands at 0, so a deadline set from it, such as the view timer, is not
// reached until a session exists.
float SessionNow() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return session ? session->GetNow() : 0.0f;
}

// The marker of a shown car: its position and owner while the car lives.
class CarMarker final : public SceneObjectMarker {
 public:
  // The car is held by plain pointer and not owned. After Dispose the getters answer with zero
  // vectors, slot 0 or null instead of reading a car that may be gone.
  explicit CarMarker(const SceneItem& car) : SceneObjectMarker(nullptr), car_(&car) {}
  /// The car's position at its view's marker offset, and the view's marker height above that.
  Vector3 GetAnchorA() const override {
    if (!car_) return {};
    const character::DeviceItemView* view = car_->GetViewComponent();
    return car_->GetPosition() + (view ? view->GetOffset() : Vector3());
  }
  // Builds on the first anchor. With the car at height 1, an offset of 0.2 up and a marker height
  // of 0.5, this anchor lies at 1.7.
  Vector3 GetAnchorB() const override {
    const character::DeviceItemView* view = car_ ? car_->GetViewComponent() : nullptr;
    return GetAnchorA() + Vector3(0, view ? view->GetMarkerHeight() : 0.0f, 0);
  }
  bool IsValid() const override { return car_ != nullptr; }
  bool IsDisposed() const override { return car_ == nullptr; }
  int GetOwnerSlot() const override { return car_ ? car_->GetOwnerSlot() : 0; }
  const config::PhysicsObjectRow* GetData() const override { return car_ ? car_->GetPhysicsRow() : nullptr; }
  void Dispose() override { car_ = nullptr; }

 private:
  const SceneItem* car_;
};

}  // namespace

// Needs the tool settings and both config rows. If one is absent the car stays unbuilt: it has no
// world entity and is not registered with the battle, but can still be destroyed normally.
SceneItem::SceneItem(int teamId, int ownerConfigId, ecs::PackedId id, int configId,
                     const settings::ScoutDroneSettings* tool)
    : id_(id), teamId_(teamId), ownerConfigId_(ownerConfigId), tool_(tool), remote_(*this), viewTimer_(FLT_MAX) {
  const auto objects = config::ConfigTables::GetPhysicsObjectTable();
  const auto throwables = config::ConfigTables::GetThrowableTable();
  physicsRow_ = objects ? objects->GetRow(configId) : nullptr;
  throwableRow_ = throwables ? throwables->GetRow(configId) : nullptr;
  if (!tool_ || !physicsRow_ || !throwableRow_) {
    Log::Error("SceneItem " + std::to_string(id.value) + ": config " + std::to_string(configId) +
               (!tool_ ? " has no tool settings" : !physicsRow_ ? " has no physics-object row" : " has no throwable row") +
               "; the car is not built");
    // Even an unbuilt car gets its local controller, because TakeLocalControl uses it without a
    // null check.
    local_ = std::make_unique<character::LocalDeviceController>(*this);
    return;
  }
  if (const auto buffs = config::ConfigTables::GetBuffTable()) {
    for (int32_t buffId : physicsRow_->GetBuffIds()) {
      const config::BuffRow* buff = buffs->GetRow(buffId);
      // A later buff with the same effect replaces the gauge made by an earlier one, so the last
      // match in the row's list counts.
      if (buff && buff->GetEffectId() == kGaugeEffect)
        gauge_ = std::make_unique<character::DeviceMagazine>(static_cast<int32_t>(buff->GetEffectParam()));
    }
  }
  // The gauge gives a percentage: with MaxSpeed 5 and 80 percent, maxSpeed_ becomes 4. Slowing and
  // buff multipliers are left to GetMaxSpeed.
  const float factor = gauge_ ? gauge_->GetSpeedPercent() / 100.0f : 1.0f;
  maxSpeed_ = tool_->MaxSpeed * factor;
  // Made once the gauge is known: a car with one drives a weapon.
  local_ = std::make_unique<character::LocalDeviceController>(*this);
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    // A second car with a taken id is still built but leaves registered_ false, so its destructor
    // will not remove the first car's registration.
    if (!context->FindWorldObject(id_)) {
      context->AddWorldObject(this);
      registered_ = true;
    } else {
      Log::Error("SceneItem: the id " + std::to_string(id_.value) + " is registered already");
    }
  }
  entity_ = ecs::EntityWorldHost::GetWorld().CreateEntity();
  built_ = true;
}

// Can run more than once, as the destructor calls it again: the alive check keeps an entity from
// being destroyed twice.
void SceneItem::Release() {
  ecs::EntityWorld& world = ecs::EntityWorldHost::GetWorld();
  if (world.IsAlive(entity_)) world.DestroyEntity(entity_);
}

SceneItem::~SceneItem() {
  Release();
  if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) {
    // The session holds plain pointers to the car as focus and camera target. Both are cleared
    // before the members go, or the session would keep pointing at freed memory.
    if (session->GetFocusTarget() == this) session->SetFocus(nullptr);
    if (session->GetCameraTarget() == this) session->SetCameraTarget(nullptr);
  }
  if (view_) DestroyView();
  if (registered_) {
    if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
      // The entry is compared with this car before removal, so an object that has since taken the
      // id stays registered.
      if (context->FindWorldObject(id_) == this) context->RemoveWorldObject(id_);
    }
  }
}

void SceneItem::SetInteractable(bool on) {
  interactable_ = on;
  if (character::DeviceItemView* v = view_.get()) v->OnInteractableChanged(on);
}

// The old controller is deactivated while controller_ still names it, and the new one is activated
// once controller_ names that. Setting the same controller again does nothing, so it is not
// restarted. Passing null leaves lostController_ alone; a real successor clears it.
void SceneItem::SetController(character::DeviceController* next) {
  if (next == controller_) return;
  if (controller_) controller_->OnDeactivate();
  controller_ = next;
  if (controller_) {
    lostController_ = nullptr;
    controller_->OnActivate();
  }
}

// The mode is applied after the switch, so it acts on an already active controller. If the local
// controller is in charge already, just its mode changes.
void SceneItem::TakeLocalControl(ControlMode mode) {
  SetController(local_.get());
  switch (mode) {
    case kModeA:
      local_->ClearModes();
      break;
    case kModeB:
      local_->SetFixedMode();
      break;
    case kModeC:
      local_->SetFreeMode();
      break;
  }
}

void SceneItem::Launch() {
  if (controller_) controller_->OnLaunch();
}

void SceneItem::OnBump() {
  bumped_ = true;
  if (character::DeviceItemView* v = view_.get()) v->OnBump();
}

// The event goes out before CreateView and SetController run, so a listener must not count on the
// new view or controller. The car starts under the remote controller whoever owns it; SetupView
// changes that for a local owner.
void SceneItem::Activate(float value) {
  SetInteractable(true);
  activationValue_ = value;
  EventMessenger::Broadcast(EventIds::kValues[kActivatedEvent]);
  spawnTime_ = SessionNow();
  CreateView();
  SetController(&remote_);
}

void SceneItem::Deactivate() {
  // Clearing the flag first makes each placement count as gone once, even if Deactivate is called
  // again. A car 0.4 from its placement is not counted as moved off, one at 0.6 is.
  if (othersOut_) {
    othersOut_ = false;
    RemoteCarTally& tally = GetRemoteCarTally();
    ++tally.gone;
    if (Vector3::Distance(position_, othersPlacedAt_) > kMovedOffDistance) ++tally.movedOff;
  }
  SetInteractable(false);
  // The controller is let go before the view, so its deactivation can still reach the view.
  SetController(nullptr);
  DestroyView();
}

RemoteCarTally& GetRemoteCarTally() {
  static RemoteCarTally tally;
  return tally;
}

void SceneItem::SetupView(bool ownedLocally) {
  if (ownedLocally) {
    TakeLocalControl(kModeC);
    return;
  }
  ReleaseToRemoteControl();
  // The flag keeps repeated set-ups of the same car from counting as new placements and from
  // moving the point its travel is measured from.
  if (!othersOut_ && IsActive()) {
    othersOut_ = true;
    othersPlacedAt_ = position_;
    ++GetRemoteCarTally().placed;
  }
}

// Null while the local controller drives, so callers that look for a view to feed relayed poses
// find none for a car steered here.
battle::ISceneItemView* SceneItem::GetView() { return IsActive() && controller_ == &remote_ ? this : nullptr; }

void SceneItem::ApplyValues(const std::array<std::optional<float>, 7>& v) {
  // Relayed poses are dropped while the car is driven locally, or they would fight the local
  // controller over the position.
  if (!IsActive() || controller_ != &remote_) return;
  remote_.ReceivePose(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  // A pose is tallied just for a car SetupView counted as placed, which keeps poses and placements
  // comparable.
  if (othersOut_) ++GetRemoteCarTally().poses;
}

void SceneItem::SetDestroyed(bool destroyed) {
  // Repeating the present state does nothing; otherwise a second report of the same break would
  // replay the effect and raise the event again.
  if (destroyed == destroyed_) return;
  destroyed_ = destroyed;
  if (character::DeviceItemView* v = view_.get()) v->OnAliveChanged();
  // On a break this callback runs while the view and controller are still in place; on a revival
  // it runs before CreateView and the switch to the remote controller.
  if (onDestroyedChanged) onDestroyedChanged();
  if (!destroyed) {
    CreateView();
    SetController(&remote_);
    return;
  }
  // The lost car's controller keeps running the control view: it moves the viewer on after its delay.
  character::DeviceController* lost = controller_;
  // The loss time is marked before the controller is deactivated and kept as lostController_,
  // because the delay before the viewer moves on is measured from it.
  if (lost) lost->MarkLossTime();
  SetController(nullptr);
  lostController_ = lost;
  if (IsFocusedView(this)) {
    battle::Hints::Show(kDestroyedHint);
    EventMessenger::Broadcast(EventIds::kValues[kDestroyedWhileViewedEvent]);
  }
  const settings::SceneSettings* scene = settings::SceneSettings::GetInstance();
  const auto* effects = scene ? &scene->Effects.DestructionEffects : nullptr;
  if (effects && effects->size() > kDestructionEffect) {
    // The effect is placed at the stored position and not parented to the view, so it is
    // unaffected when DestroyView parks the view below.
    const settings::SceneEffectEntry& e = (*effects)[kDestructionEffect];
    battle::EffectSpawner::PlayEffect(e.Name, std::nullopt, true, position_, Quaternion::identity(), e.Value);
  } else {
    Log::Error("SceneItem " + std::to_string(id_.value) +
               ": the scene's destruction effects have no car entry (0); the car breaks without an effect");
  }
  DestroyView();
  // Raised last of the state changes: listeners find the car destroyed, without a controller and
  // without a view.
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->ObjectDestroyed.Raise(0, id_);
  if (!Replaying()) ++GetRemoteCarTally().broken;
}

void SceneItem::PlayLocalTakeSound() {
  PlayRowSound(15);
  if (!Replaying()) ++GetRemoteCarTally().takeSounds;
}

void SceneItem::PlayTakeSound() {
  PlayRowSound(14);
  if (!Replaying()) ++GetRemoteCarTally().takeSounds;
}

// ---- the view ----

void SceneItem::CreateView() {
  // Does nothing when a view is bound, so Activate and a revival can both call it freely.
  if (view_ || !physicsRow_) return;
  const std::string path = kPrefabPrefix + physicsRow_->GetAssetPath();
  // The loader keeps the path: a holder asset at the path gives its object, else the path's own prefab.
  // A missing prefab still gives the car a bare view, so it can be driven and taken back.
  engine::Ref<engine::GameObject> bare;
  // The factory runs just when the pool has no living object for the key, so a reused view costs
  // no asset load.
  engine::Ref<engine::GameObject> instance = GameObjectPool::Get(ViewPoolKey(physicsRow_->GetAssetPath()), [&] {
    engine::Ref<engine::GameObject> prefab = PhysicsObjectUtil::LoadAsset<engine::GameObject>(path);
    if (prefab) return prefab;
    Log::Warning("SceneItem: no view prefab at '" + path + "'; the car gets a bare view");
    bare = engine::GameObject::Create(path);
    return bare;
  });
  // The pool instantiates a copy of the bare object, so the template itself has to go or it would
  // stay behind in the scene.
  if (bare) engine::Object::DestroyImmediate(bare.get());
  if (!instance) return;
  instance->SetName("ScoutDrone_" + std::to_string(GetOwnerSlot()) + "_" + std::to_string(id_.value));
  // The view lives in the battle's scene, so it goes when the battle scene does.
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) {
    const engine::Scene battleScene = manager->gameObject()->scene();
    // Moving is limited to an object without a parent, since a child belongs to its root's scene.
    // The pool detaches what it hands out, so a reused view qualifies.
    if (battleScene.isLoaded() && !instance->transform()->parent() && instance->scene().handle() != battleScene.handle())
      engine::SceneManager::MoveGameObjectToScene(instance, battleScene);
  }
  // A view that comes back from the pool may already carry the component; a second one would react
  // to the same car twice.
  engine::Ref<character::DeviceItemView> view = instance->GetComponent<character::DeviceItemView>();
  if (!view) view = instance->AddComponent<character::DeviceItemView>();
  SetViewComponent(view);
}

void SceneItem::SetViewComponent(const engine::Ref<character::DeviceItemView>& view) {
  // Binding the same view again is skipped, so its hooks and markers are not set up twice.
  if (view.get() == view_.get()) return;
  if (character::DeviceItemView* old = view_.get()) old->Unbind();
  view_ = view;
  if (character::DeviceItemView* v = view_.get()) {
    // The hooks are set before Bind so they are in place for anything Bind triggers. They capture
    // this car, so the view must be unbound before the car dies; the destructor does that through
    // DestroyView.
    v->SetMarkerHooks(
        [this](character::IRemoteDevice& item) {
          SceneObjectMarkerRegistry::GetInstance().Add(item.GetId(), std::make_shared<CarMarker>(*this));
        },
        [](character::IRemoteDevice& item) { SceneObjectMarkerRegistry::GetInstance().Remove(item.GetId()); });
    v->Bind(this);
  }
}

void SceneItem::SetChildFlag(bool on) {
  childFlag_ = on;
  if (character::DeviceItemView* v = view_.get()) v->RefreshAliveBit();
}

int32_t SceneItem::GetSoundRowId() const { return physicsRow_ ? physicsRow_->GetId() : 0; }

void SceneItem::DestroyView() {
  character::DeviceItemView* v = view_.get();
  if (!v) {
    // The reference can be stale when the engine has already destroyed the view, for example with
    // its scene. Nothing is left to park, so it is just cleared.
    view_ = nullptr;
    return;
  }
  // The object is fetched first, because after the release and unbinding below the car has no way
  // left to reach it.
  engine::Ref<engine::GameObject> object = v->GetViewObject();
  v->Release();
  SetViewComponent(nullptr);
  // The key must come from the same asset path CreateView used, or the parked view would not be
  // found again. The pool ignores a null object.
  if (physicsRow_) GameObjectPool::Release(ViewPoolKey(physicsRow_->GetAssetPath()), object);
}

engine::Ref<engine::GameObject> SceneItem::GetViewObject() const {
  character::DeviceItemView* v = view_.get();
  return v ? v->GetViewObject() : nullptr;
}

void SceneItem::SetBodyVisible(bool visible) {
  // Stored even without a view, so the wish is not lost while none is bound.
  bodyVisible_ = visible;
  if (character::DeviceItemView* v = view_.get()) v->OnBodyVisibilityChanged(visible);
}

// ---- operator and checks ----

void SceneItem::SetOperator(IDroneOperator* op, int mode) {
  // Mode 1 takes over even from another operator. Any other mode clears the operator just when it
  // is the current one: if A uses the car, then B, a late end from A leaves B in control.
  if (mode == 1) {
    if (op == operator_) return;
    operator_ = op;
  } else {
    if (!op || op != operator_) return;
    operator_ = nullptr;
  }
  if (onOperatorChanged) onOperatorChanged();
}

void SceneItem::Interact(battle::IBattleAgent* agent, int state) {
  battle::IBattleCharacter* character = agent ? agent->GetCharacter() : nullptr;
  if (!character) return;
  // The viewing states (2, 3) keep whoever is in control; only the end of the use (4) lets go.
  if (state != kInControl && state != kUseEnded) return;
  // Begin and end look up the same entry by character id, so the pointer comparison in SetOperator
  // recognises the operator who is leaving.
  PlayerOperator& op = operators_[character->GetCharacterId()];
  op.playerId = character->GetCharacterId();
  SetOperator(&op, state == kInControl ? 1 : 0);
}

// Unlike SetOperator this replaces or clears the operator without asking who it was; the callback
// still fires on a real change only.
void SceneItem::SetOperatorRaw(IDroneOperator* op) {
  if (op == operator_) return;
  operator_ = op;
  if (onOperatorChanged) onOperatorChanged();
}

bool SceneItem::CanRetrieve(int playerIndex, Vector3 eye, Vector3 eyeDirection) const {
  // The cheap state checks come before the geometry and the physics query. Only the owner's slot
  // may take the car back, and a car without a view fails next because the check point belongs to
  // the view.
  if (!interactable_ || destroyed_ || playerIndex != GetOwnerSlot() || !tool_) return false;
  character::DeviceItemView* v = view_.get();
  engine::Ref<engine::Transform> check = v ? v->GetRetrievalCheck() : nullptr;
  if (!check) return false;
  const engine::Bounds box(tool_->RetrieveBox.Center, tool_->RetrieveBox.Size);
  const float reach = tool_->RetrieveDistance, line = tool_->RetrieveLineDistance;
  // The reach test takes squared distances: a RetrieveDistance of 2 is passed as 4. The edge angle
  // is passed as it is.
  if (!PhysicsQuery::IsTargetInReach(eye, eyeDirection, *check, box, std::nullopt, reach * reach, line * line,
                                     tool_->RetrieveEdgeAngle))
    return false;
  // Sight is tested to the car's own position, while the reach test above uses the view's check
  // transform.
  return PhysicsQuery::HasLineOfSight(eye, position_);
}

// Also false for a car without a gauge, even with its owner at the controls.
bool SceneItem::IsDrivenByOwner() const {
  return gauge_ && operator_ && operator_->GetPlayerIndex() == GetOwnerSlot() && controller_ == local_.get();
}

battle::IBattleObject* SceneItem::GetActionTarget() const {
  // A viewer whose picture is fully covered by the post effect gets no target, and neither does
  // anyone but the owner driving locally.
  if (settings::CameraPostEffect::IsFullStrength(*this) || controller_ != local_.get() || !operator_ ||
      operator_->GetPlayerIndex() != GetOwnerSlot())
    return nullptr;
  const character::DeviceControlState* state = local_->GetState();
  return state ? state->GetActionTarget() : nullptr;
}

bool SceneItem::CanUseAction() const {
  return !IsDisabled() && tool_ && tool_->ActionAllowance > 0 && controller_ == local_.get() && operator_ &&
         operator_->GetPlayerIndex() == GetOwnerSlot() && !operator_->IsOperatorBusy();
}

bool SceneItem::IsDisabled() const {
  return status_.GetValue(battle::StatusBoard::kDisablingB, 0) != 0 ||
         status_.GetValue(battle::StatusBoard::kDisabling, 0) != 0;
}

float SceneItem::GetSlowFactor() const { return status_.GetValue(battle::StatusBoard::kSlowed, 0) != 0 ? 0.5f : 1.0f; }

// The factors multiply: a maxSpeed_ of 4, slowed to 0.5 with a buff multiplier of 1.5, gives 3.
float SceneItem::GetMaxSpeed() const { return maxSpeed_ * GetSlowFactor() * buffs_.GetMultiplier(); }

bool SceneItem::IsInArea() const { return settings::BattleArea::Contains(teamId_, position_); }

battle::IBattleCharacter* SceneItem::GetOwnerCharacter() const {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return session ? session->FindCharacter(GetOwnerSlot()) : nullptr;
}

void SceneItem::PlayRowSound(int variant) const {
  if (!physicsRow_) return;
  battle::BattleAudio::PlayGroup(physicsRow_->GetId(), variant, variant == 14, GetViewObject());
}

bool SceneItem::IsFocusedView(const battle::IFocusTarget* object) {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  const battle::IFocusTarget* focus = session ? session->GetFocusTarget() : nullptr;
  // With nothing focused the answer is false even for a null argument, so two nulls do not count
  // as a match.
  return focus && focus == object;
}

// ---- pose ----

void SceneItem::SetPosition(Vector3 position) {
  position_ = position;
  if (character::DeviceItemView* v = view_.get()) v->OnPositionChanged(position);
}

// The poses obey aim = body * relative * look offset. Turning the body keeps the world aim and
// solves for the relative part: with yaws of body 30, aim 50 and look 10 it is 10; after the body
// turns to 40 it is 0 and the aim is still 50.
void SceneItem::SetRotation(Quaternion rotation) {
  rotation_ = rotation;
  relativeAim_ = Quaternion::Inverse(rotation) * aim_ * Quaternion::Inverse(lookOffset_);
  if (character::DeviceItemView* v = view_.get()) v->OnBodyRotationChanged(rotation);
}

// Here the body and look offset stay fixed and the relative part absorbs the change, so a later
// SetLook starts from this aim.
void SceneItem::SetAimRotation(Quaternion rotation) {
  aim_ = rotation;
  relativeAim_ = Quaternion::Inverse(rotation_) * rotation * Quaternion::Inverse(lookOffset_);
  if (character::DeviceItemView* v = view_.get()) v->OnAimChanged();
}

void SceneItem::SetLook(float yaw, float pitch) {
  lookYaw_ = yaw;
  lookPitch_ = pitch;
  // The offset replaces the previous one and does not add up. With body yaw 30 and relative yaw
  // 10, a look yaw of 15 gives an aim of 55, however often it is set.
  lookOffset_ = Quaternion::Euler(-pitch, yaw, 0);
  aim_ = rotation_ * relativeAim_ * lookOffset_;
  if (character::DeviceItemView* v = view_.get()) v->OnAimChanged();
}

float SceneItem::GetLookPitch() const {
  // Brings the 0 to 360 angle into a signed pitch with the sign used by SetLook: 350 becomes 10
  // and 20 becomes -20. An offset set by SetLook is not included, as relativeAim_ excludes it.
  const float x = relativeAim_.eulerAngles().x;
  return x > 180 ? -(x - 360) : -x;
}

// The reaction gets the current position before it updates, or it would work with the previous
// tick's. The gauge reloads even while no controller is set.
void SceneItem::Tick() {
  reaction_.SetPosition(position_);
  reaction_.UpdateReaction();
  if (controller_) controller_->TickUncontrolled();
  if (gauge_) gauge_->TickReloadTimer();
  if (character::DeviceItemView* v = view_.get()) v->Tick();
}

// ---- the camera ----

void SceneItem::Attach(battle::CameraPose& pose) {
  EventMessenger::Broadcast(EventIds::kValues[kEnterViewEvent]);
  viewTimer_ = SessionNow() + kViewEventDelay;
  pose.SetFieldOfView(settings::BattleSettings::GetInstance().DefaultFieldOfView);
  if (tool_) pose.nearClipPlane = tool_->CameraNearClip;
  pose.ownSettings = true;
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) {
    if (manager->mainCamera) manager->mainCamera->SetUseOcclusionCulling(false);
  }
  SetBodyVisible(false);
  if (character::DeviceController* c = GetViewController()) c->EnterControl();
}

void SceneItem::Detach(battle::CameraPose& pose) {
  if (character::DeviceController* c = GetViewController()) c->ExitControl();
  pose.ownSettings = false;
  SetBodyVisible(true);
  // UpdatePose sets the effect mode while the car is viewed, so leaving has to switch it off or it
  // would stay on the next view.
  settings::CameraPostEffect::SetMode(settings::CameraPostEffect::kOff);
  if (character::DeviceItemView* v = view_.get()) v->LeaveCameraView();
}

void SceneItem::UpdatePose(battle::CameraPose&) {
  if (character::DeviceController* c = GetViewController()) {
    // Where the local agent reads the keyboard, so does the controlled device (its scan and leave keys).
    if (character::LocalCharacterAgent::IsEditorKeyboardEnabled()) character::DeviceController::UpdateEditorKeys();
    // Runs for a destroyed car too, since the control view must go on until the viewer is moved
    // elsewhere.
    c->HandleControlInput();
    c->UpdateControl();
  }
  if (SessionNow() > viewTimer_) {
    // Pushing the timer out of reach makes the event fire once per Attach instead of every frame
    // after the delay.
    viewTimer_ = FLT_MAX;
    EventMessenger::Broadcast(EventIds::kValues[kViewTimerEvent]);
  }
  if (!destroyed_ && interactable_) settings::CameraPostEffect::SetModeFor(*this);
}

void SceneItem::LateUpdatePose(battle::CameraPose& pose) {
  // The pose is left untouched for a broken or inactive car, so the camera holds what it last had.
  if (destroyed_ || !interactable_) return;
  character::DeviceItemView* v = view_.get();
  pose.position = v ? v->GetCameraPoint() : position_;
  pose.rotation = aim_;
  pose.shakeLevel = effect_.level;
  pose.shakeTime = effect_.time;
  // Shake from roll is applied under the remote controller alone; a locally driven car shows its
  // aim unchanged.
  if (controller_ != &remote_) return;
  const Vector3 e = aim_.eulerAngles();
  if (e.z > kShakeRollThreshold) {
    shaking_ = true;
    if (v) v->StartCameraShake();
  }
  // Once started, the shake runs its full length even if the roll drops back at once.
  if (!shaking_) return;
  effect_.time += engine::Time::deltaTime();
  if (effect_.time > kShakeLength) {
    effect_.time = 0;
    shaking_ = false;
  }
  const float jitter = effect_.time <= kShakeStrongPart ? 2.0f : 1.0f;
  // The aim's own roll is replaced by a random one, within 2 degrees either way in the strong part
  // and 1 after it, while yaw and pitch stay true.
  pose.rotation = Quaternion::Euler(e.x, e.y, engine::Random::Range(-jitter, jitter));
}

}  // namespace kestrel::world
