// What the local agent tells the interface about its surroundings: hints by
// reference and by owner, the context hint, the disabling strength and the
// team zone, the view values it publishes on change, and the item messages it
// hands to the items' controllers; the trigger sensor's tables and the kind
// of ground under the character.

#include <algorithm>

#include "battle/RequestSender.h"
#include "battle/buffs/BuffSet.h"
#include "battle/buffs/StatusBoard.h"
#include "battle/context/BattleObjects.h"
#include "battle/manager/SceneEffects.h"
#include "battle/ports/Hints.h"
#include "battle/sensors/TriggerSensor.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/ActionState.h"
#include "character/core/Character.h"
#include "character/core/EquipmentController.h"
#include "character/core/RemoteStationModule.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/local_agent/SensorListener.h"
#include "character/movement/MovementWorld.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "net/lobby/NetworkManager.h"
#include "render/scene/SceneComponents.h"

namespace kestrel::character {

namespace {
/// The blocked-action report's kind for an action refused under a disabling effect.
constexpr int kBlockedActionKind = 2;

// Null when the network manager's sender is not a battle RequestSender. Callers test for that and
// then skip the message, while their local changes still stand.
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

// Used as a predicate for the component searches below: it finds a component by an interface it
// implements, whatever its concrete class.
template <class I>
bool Implements(const engine::Component* c) {
  return dynamic_cast<const I*>(c) != nullptr;
}

/// The object a sensed collider belongs to: its body's object, else its own.
engine::GameObject* OwningObject(const engine::Collider& collider) {
  if (engine::Ref<engine::Rigidbody> body = collider.attachedRigidbody()) return body->gameObject().get();
  return collider.gameObject().get();
}

/// The scene-object view of a collider: on its object or above it.
engine::Component* ViewOf(const engine::Collider& collider) {
  engine::GameObject* object = collider.gameObject().get();
  return object ? object->FindInParent(&Implements<battle::ITrackedObject>, true) : nullptr;
}

using Table = std::vector<LocalCharacterAgent::SensedEntry>;
// Tables are searched by the raw address kept beside the references, so an entry can still be
// found after its object has gone. The address is compared and not dereferenced.
Table::iterator Find(Table& table, const void* key) {
  return std::find_if(table.begin(), table.end(), [key](const auto& e) { return e.keyAddress == key; });
}
bool Holds(Table& table, const void* key) { return Find(table, key) != table.end(); }
// Does not look for duplicates: callers test with Holds first, so that a key has one entry and a
// single Take removes it.
void Add(Table& table, engine::Object* key, engine::Component* component) {
  table.push_back({engine::Ref<engine::Object>(key), engine::Ref<engine::Component>(component), key});
}
/// The component removed with the entry (null without one, or when it is gone).
engine::Component* Take(Table& table, const void* key) {
  auto it = Find(table, key);
  if (it == table.end()) return nullptr;
  // The component is read before the erase, since the erase invalidates the iterator. The entry
  // goes even when its component is already gone.
  engine::Component* component = it->component.get();
  table.erase(it);
  return component;
}
}  // namespace

// Counts the users of a hint so that several can ask for the same one: the interface is told on
// the first ShowHintRef and on the last HideHintRef. Two shows and one hide of hint 12 leave it
// visible with a count of 1. Ids of 0 and below are ignored by both.
void LocalCharacterAgent::ShowHintRef(int32_t id) {
  if (id <= 0) return;
  auto [it, added] = hintRefCounts_.emplace(id, 1);
  if (!added) {
    ++it->second;
    return;
  }
  battle::Hints::Show(id);
}

void LocalCharacterAgent::HideHintRef(int32_t id) {
  if (id <= 0) return;
  auto it = hintRefCounts_.find(id);
  if (it == hintRefCounts_.end()) {
    Log::ErrorFormat("LocalCharacterAgent: hint {0} is not shown; nothing to hide", id);
    return;
  }
  // A count of 1 is the last user, so the entry is erased rather than kept at 0. That lets the
  // next ShowHintRef see a new entry and show the hint again.
  if (it->second < 2) {
    hintRefCounts_.erase(it);
    battle::Hints::Hide(id);
  } else {
    --it->second;
  }
}

int32_t LocalCharacterAgent::GetHintRefCount(int32_t id) const {
  auto it = hintRefCounts_.find(id);
  return it == hintRefCounts_.end() ? 0 : it->second;
}

// Gives each owner at most one hint, on top of the reference counts. Id 0 releases the owner's
// hint, and an owner without one is left alone. The owner pointer serves only as a map key.
void LocalCharacterAgent::SetOwnerHint(const void* owner, int32_t id) {
  auto it = hintsByOwner_.find(owner);
  if (id == 0) {
    if (it == hintsByOwner_.end()) return;
    HideHintRef(it->second);
    hintsByOwner_.erase(it);
    return;
  }
  if (it != hintsByOwner_.end()) {
    // Asking again for the same id must not raise the count, because the owner will release it
    // only once.
    if (it->second == id) return;
    HideHintRef(it->second);
    it->second = id;
  } else {
    hintsByOwner_.emplace(owner, id);
  }
  ShowHintRef(id);
}

// Shows and hides directly, outside the reference counts, so this hint has one current id and no
// count. The old hint is hidden before the new one appears; 0 stands for none.
void LocalCharacterAgent::SetContextHint(int32_t id) {
  if (id == currentContextHint_) return;
  if (currentContextHint_ != 0) battle::Hints::Hide(currentContextHint_);
  if (id != 0) battle::Hints::Show(id);
  currentContextHint_ = id;
}

void LocalCharacterAgent::UpdateContextHint() {
  Character* c = GetCharacter();
  const battle::BuffSet* buffs = c ? c->GetBuffSet() : nullptr;
  // Without a character or a buff set the value is 0, which hides the current context hint.
  SetContextHint(buffs ? buffs->GetFirstStateValue() : 0);
}

// Returns true when the action is refused, so the caller must then not carry it out. The hint is
// shown even when there is no sender to take the report.
bool LocalCharacterAgent::TryReportDisabledAction(int32_t action, uint64_t target) {
  if (!HasDisablingEffect()) return false;
  battle::Hints::Show(kDisabledActionHint);
  if (battle::RequestSender* sender = Sender())
    sender->SendMessage142(target, static_cast<uint16_t>(action), kBlockedActionKind);
  return true;
}

bool LocalCharacterAgent::IsInOwnTeamZone() const {
  const Character* c = GetCharacterRef();
  const OwnTeamZoneTest& test = GetOwnTeamZoneTest();
  // The zone test is a callable that may be unset; calling an empty one would fail, so it is
  // checked along with the character and its blocked state.
  if (!c || c->IsBlocked() || !test) return false;
  const battle::CharacterSpawnInfo* spawn = c->GetSpawnInfo();
  // The team from the spawn info goes before the character's own team id, which is used only when
  // there is no spawn info.
  return test(spawn ? spawn->GetTeamId() : c->GetTeamId(), c->GetPosition());
}

bool LocalCharacterAgent::HeldHidesViewFlag() const {
  const ActionState* s = held_ ? held_->GetStateMachine().GetCurrent() : nullptr;
  return s && s->GetRule4();
}

void LocalCharacterAgent::SetViewIntParam(int32_t value) {
  if (value == viewIntParam_) return;
  // Raised only on a change and before the member is updated, so a handler that reads
  // viewIntParam_ still finds the old value and should use the argument. SetViewBoolParam works
  // the same way.
  ViewIntChanged.Raise(value);
  viewIntParam_ = value;
}

void LocalCharacterAgent::SetViewBoolParam(bool value) {
  if (value == viewBoolParam_) return;
  ViewBoolChanged.Raise(value);
  viewBoolParam_ = value;
}

void LocalCharacterAgent::OnShotOnTarget() { ShotOnTargetChanged.Raise(false); }
void LocalCharacterAgent::OnShotOffTarget() { ShotOnTargetChanged.Raise(true); }

void LocalCharacterAgent::ForwardToItem(uint16_t slotId, int32_t value, const std::any& object) {
  CharacterAgent::ForwardToItem(slotId, value, object);
  // The base class handles the message first. Only values 2 and 3 also go to the item's controller
  // as an input phase; an item without a controller is passed over.
  if (value != 2 && value != 3) return;
  if (EquipmentController* controller = FindController(slotId)) controller->HandleInputPhase(kItemEventPhase);
}

void LocalCharacterAgent::ForwardToItemB(uint16_t slotId, int32_t value, const std::any& object) {
  // Unlike ForwardToItem, kinds outside 1 to 4 are dropped before the base class sees them. Kinds
  // 1 and 4 reach only the base class; 2 and 3 go on to the controller too.
  if (value < 1 || value > 4) {
    Log::ErrorFormat("LocalCharacterAgent: item {0} got a message of kind {1} (1 to 4 are known); ignored", slotId,
                     value);
    return;
  }
  CharacterAgent::ForwardToItemB(slotId, value, object);
  if (value != 2 && value != 3) return;
  if (EquipmentController* controller = FindController(slotId)) controller->HandleInputPhase(kItemEventPhase);
}

void LocalCharacterAgent::OnItemEventFailed(uint16_t slotId, const std::string& data, bool handled) {
  if (handled) return;
  // The state is read and logged before HandleInputPhase runs, because that call may move the
  // controller to another state and the log should name the one that was current at the failure.
  EquipmentController* controller = FindController(slotId);
  const ActionState* state = controller ? controller->GetStateMachine().GetCurrent() : nullptr;
  Log::ErrorFormat("LocalCharacterAgent: item message '{0}' for item {1} failed (controller {2}, state {3})", data,
                   slotId, controller ? "present" : "none", state ? typeid(*state).name() : "none");
  if (controller) controller->HandleInputPhase(kItemEventPhase);
}

void LocalCharacterAgent::OnHeldItemEvent() {
  if (held_) held_->HandleInputPhase(kHeldItemEventPhase);
}

// ---- the trigger sensor ----

void LocalCharacterAgent::SetUpSensor() {
  engine::Ref<engine::Transform> space = GetCachedTransform();
  // sensorHost_ marks the sensor as set up, so a second call adds no second set of handlers. The
  // early returns leave it empty, and a later attach tries again.
  if (!space || sensorHost_) return;
  engine::Ref<battle::TriggerSensorHost> host = space->GetComponentInChildren<battle::TriggerSensorHost>(true);
  if (!host) return;
  host->UpdateRegistration();
  if (battle::TriggerProbeSet* probes = host->GetProbes()) {
    const float x = settings::BattleSettings::GetInstance().CharacterCore.Movement.ProbeRadius;
    // Eleven points: a centre and four sides at height 0.1, the same five at 0.7, and one centre
    // point at 1.4. With a ProbeRadius of 0.3 the side points lie 0.3 from the centre along x and
    // z.
    for (const engine::Vector3& p : {engine::Vector3(0, 0.1f, 0), engine::Vector3(x, 0.1f, 0),
                                     engine::Vector3(-x, 0.1f, 0), engine::Vector3(0, 0.1f, x),
                                     engine::Vector3(0, 0.1f, -x), engine::Vector3(0, 1.4f, 0),
                                     engine::Vector3(0, 0.7f, 0), engine::Vector3(x, 0.7f, 0),
                                     engine::Vector3(-x, 0.7f, 0), engine::Vector3(0, 0.7f, x),
                                     engine::Vector3(0, 0.7f, -x)})
      probes->AddPoint(p, space);
  }
  // Each token index belongs to one event, and ReleaseSensor removes by the same index, so the two
  // lists must be kept in step. The handlers capture this and must be removed before the agent
  // goes away.
  sensorTokens_[0] = host->Entered.Add([this](engine::Collider& c) { OnSensedEnter(c); });
  sensorTokens_[1] = host->EnteredB.Add([this](engine::Collider& c) { OnSensedEnterB(c); });
  // A trigger exit is the leave of what was sensed; an object that goes away is left through its watch.
  sensorTokens_[2] = host->Left.Add([this](engine::Collider& c) { OnSensedLeave(c); });
  sensorTokens_[3] = host->LeftB.Add([this](engine::Collider& c) { OnSensedLeaveB(c); });
  sensorHost_ = host;
}

void LocalCharacterAgent::ReleaseSensor() {
  // A host that is already gone gives null here, and its handlers need no removal.
  if (auto* host = dynamic_cast<battle::TriggerSensorHost*>(sensorHost_.get())) {
    host->Entered.Remove(sensorTokens_[0]);
    host->EnteredB.Remove(sensorTokens_[1]);
    host->Left.Remove(sensorTokens_[2]);
    host->LeftB.Remove(sensorTokens_[3]);
  }
  sensorHost_ = nullptr;
  // The watches sit on other objects' notifiers and capture this, so they are removed one by one
  // before the list is cleared.
  for (const SensedWatch& w : sensedWatches_) {
    if (auto* notifier = dynamic_cast<battle::LifetimeNotifier*>(w.notifier.get())) notifier->Ending.Remove(w.token);
  }
  sensedWatches_.clear();
}

// Registers a leave for an object that may vanish while sensed. The key is the collider with the
// second flag, so a collider sensed by both triggers gets two separate watches. Without a
// LifetimeNotifier on its object there is no watch, and the trigger exit alone ends the sensing.
void LocalCharacterAgent::Watch(engine::Collider& collider, bool second) {
  const void* key = &collider;
  const bool watched = std::any_of(sensedWatches_.begin(), sensedWatches_.end(),
                                   [&](const SensedWatch& w) { return w.collider == key && w.second == second; });
  engine::GameObject* object = collider.gameObject().get();
  engine::Ref<battle::LifetimeNotifier> notifier = object ? object->GetComponent<battle::LifetimeNotifier>() : nullptr;
  if (watched || !notifier) return;
  // The object goes away without a trigger exit: the watch leaves it in its stead.
  const int token = notifier->Ending.Add([this, key, second] { LeaveSensed(key, second); });
  sensedWatches_.push_back({key, second, engine::Ref<engine::Component>(notifier.get()), token});
}

// Takes the handler off the notifier before erasing the entry that holds its token. It stops at
// the first match, as Watch keeps one entry for each collider and flag.
void LocalCharacterAgent::DropWatch(const void* collider, bool second) {
  for (auto it = sensedWatches_.begin(); it != sensedWatches_.end(); ++it) {
    if (it->collider != collider || it->second != second) continue;
    if (auto* notifier = dynamic_cast<battle::LifetimeNotifier*>(it->notifier.get()))
      notifier->Ending.Remove(it->token);
    sensedWatches_.erase(it);
    return;
  }
}

void LocalCharacterAgent::OnSensedEnter(engine::Collider& collider) {
  // nearbyColliders_ is keyed by the collider itself, while the tables further down are keyed by
  // the owning object, so several colliders of one body share an entry there. The sensed event
  // goes out only when the collider is newly added.
  if (!Holds(nearbyColliders_, &collider)) {
    if (engine::Component* view = ViewOf(collider)) {
      Add(nearbyColliders_, &collider, view);
      if (auto* operable = dynamic_cast<IOperableObject*>(view))
        EventMessenger::Broadcast<IOperableObject*>(EventIds::At(kOperableSensedEvent), operable);
    }
  }
  Watch(collider, false);
  if (engine::GameObject* owner = OwningObject(collider)) {
    NoteOwner(collider, owner, false);
    if (!Holds(nearbyObjectsA_, owner)) {
      if (engine::Component* anchor = owner->FindComponent(&Implements<ITraversalAnchor>)) {
        Add(nearbyObjectsA_, owner, anchor);
      } else {
        Log::ErrorFormat("LocalCharacterAgent: sensed object '{0}' has no traversal anchor; not kept as one",
                         owner->name());
      }
    }
    // An obstacle is optional, so an object without one is passed over quietly, unlike the missing
    // anchor above.
    if (!Holds(nearbyObjectsC_, owner)) {
      if (engine::Component* obstacle = owner->FindComponent(&Implements<IObstacle>))
        Add(nearbyObjectsC_, owner, obstacle);
    }
  }  TellSensorListeners(collider, 0);
}

void LocalCharacterAgent::OnSensedLeave(engine::Collider& collider) {
  // The watch goes first, so that the object's later end does not cause a second leave for the
  // same collider.
  DropWatch(&collider, false);
  LeaveSensed(&collider, false);
}

// The second trigger's counterpart of OnSensedEnter: it fills only nearbyObjectsB_, keyed by the
// owner, and passes true as the flag so that its notes and watches stay apart from the first
// trigger's.
void LocalCharacterAgent::OnSensedEnterB(engine::Collider& collider) {
  engine::GameObject* owner = OwningObject(collider);
  if (owner) NoteOwner(collider, owner, true);
  if (owner && !Holds(nearbyObjectsB_, owner)) {
    if (engine::Component* view = ViewOf(collider)) Add(nearbyObjectsB_, owner, view);
  }
  Watch(collider, true);  TellSensorListeners(collider, 1);
}

void LocalCharacterAgent::OnSensedLeaveB(engine::Collider& collider) {
  DropWatch(&collider, true);
  LeaveSensed(&collider, true);
}

// Shared by the trigger exits and the lifetime watches. It works from the collider's address
// alone, because on the watch path the collider may no longer be usable. Without a note the owner
// stays null, which matches no entry.
void LocalCharacterAgent::LeaveSensed(const void* collider, bool second) {
  // The owning object was noted on entering, so that a collider already gone still leaves every table.
  const void* owner = nullptr;
  engine::Ref<engine::Collider> alive;
  auto noted = std::find_if(sensedOwners_.begin(), sensedOwners_.end(),
                            [&](const SensedOwner& o) { return o.collider == collider && o.second == second; });
  if (noted != sensedOwners_.end()) {
    owner = noted->owner;
    // The reference is copied before the note is erased and tested again below, so listeners are
    // called only with a collider that still exists.
    alive = noted->ref;
    sensedOwners_.erase(noted);
  }
  if (second) {
    Take(nearbyObjectsB_, owner);
  } else {
    // Take gives null for an unknown collider or a vanished component, and the cast then gives
    // null as well, so the left event is sent only for an operable object that is still there.
    if (auto* operable = dynamic_cast<IOperableObject*>(Take(nearbyColliders_, collider)))
      EventMessenger::Broadcast<IOperableObject*>(EventIds::At(kOperableLeftEvent), operable);
    Take(nearbyObjectsA_, owner);
    Take(nearbyObjectsC_, owner);
  }
  if (alive) TellSensorListeners(*alive, second ? 2 : 0);
}

void LocalCharacterAgent::TellSensorListeners(engine::Collider& collider, int what) {
  // An index loop that reads the size each time still works when a listener adds another during
  // its call; iterators could be invalidated by that. Empty references are skipped.
  for (size_t i = 0; i < sensorListeners_.size(); ++i) {
    SensorListener* listener = sensorListeners_[i].get();
    if (!listener) continue;
    if (what == 0) listener->OnSensedChanged(collider);
    else if (what == 1) listener->OnSensedEnterB(collider);
    else listener->OnSensedLeaveB(collider);
  }
}

void LocalCharacterAgent::TickSensorListenersLate() {
  for (size_t i = 0; i < sensorListeners_.size(); ++i) {
    if (SensorListener* listener = sensorListeners_[i].get()) listener->LateTick();
  }
}

void LocalCharacterAgent::NoteOwner(engine::Collider& collider, const void* owner, bool second) {
  const bool noted = std::any_of(sensedOwners_.begin(), sensedOwners_.end(), [&](const SensedOwner& o) {
    return o.collider == &collider && o.second == second;
  });
  // One note for each collider and flag, even if the same enter arrives twice, so LeaveSensed
  // finds the owner and removes a single note.
  if (!noted) sensedOwners_.push_back({&collider, owner, second, engine::Ref<engine::Collider>(&collider)});
}

std::vector<const ITraversalAnchor*> LocalCharacterAgent::GetSensedAnchors() const {
  std::vector<const ITraversalAnchor*> out;
  for (const SensedEntry& e : nearbyObjectsA_) {
    if (auto* anchor = dynamic_cast<const ITraversalAnchor*>(e.component.get())) out.push_back(anchor);
  }
  return out;
}

// ---- the ground under the character ----

void LocalCharacterAgent::OnControllerHit(const engine::ControllerColliderHit& hit) {
  const engine::CharacterController* controller = hit.controller.get();
  engine::Collider* collider = hit.collider.get();
  if (!controller || !collider || !engine::HasFlag(controller->collisionFlags(), engine::CollisionFlags::Below))
    return;
  // The controller reports hits repeatedly while it moves; the remembered collider keeps the same
  // ground from being looked up each time.
  if (collider == lastGroundCollider_.get()) return;
  if (std::none_of(std::begin(kGroundTags), std::end(kGroundTags),
                   [collider](const char* tag) { return collider->CompareTag(tag); }))
    return;
  Character* c = GetCharacterRef();
  // Returning before the collider is remembered means that the same ground is tried again on a
  // later hit, once the character moves and the flag is 0.
  if (!c || GetCharacterSpeed() == 0 || GetFlagB() != 0) return;
  lastGroundCollider_ = hit.collider;
  engine::GameObject* object = collider->gameObject().get();
  // The ground's surface type, not its impact surface: a table keys its ground by the object.
  const render::SurfaceTypeSource* surface =
      object ? object->GetComponent<render::SurfaceTypeSource>().get() : nullptr;
  // The collider is already remembered here, so ground without a surface source is not searched
  // again until another ground collider has taken its place.
  if (!surface) return;
  render::SurfaceInfo answer;
  if (!surface->TryGetSurface(object, answer)) return;
  const int32_t kind = answer.type != 0 ? answer.type : kDefaultSurfaceKind;
  // During an override the new ground is only remembered. If the character steps from kind 3 to
  // kind 5 meanwhile, LeaveSurfaceOverride puts in 5.
  if (surfaceOverrideActive_) {
    savedSurfaceKind_ = kind;
    return;
  }
  if (kind == c->GetSurfaceKind()) return;
  c->SetSurfaceKind(kind);
  if (battle::RequestSender* sender = Sender()) sender->SendSurfaceKind(c->GetSurfaceKind());
}

void LocalCharacterAgent::EnterSurfaceOverride() {
  surfaceOverrideActive_ = true;
  Character* c = GetCharacterRef();
  // When the override kind is already in place, saving it would lose the kind to return to, so the
  // saved one is kept and nothing is sent.
  if (!c || c->GetSurfaceKind() == kOverrideSurfaceKind) return;
  savedSurfaceKind_ = c->GetSurfaceKind();
  c->SetSurfaceKind(kOverrideSurfaceKind);
  if (battle::RequestSender* sender = Sender()) sender->SendSurfaceKind(kOverrideSurfaceKind);
}

void LocalCharacterAgent::LeaveSurfaceOverride() {
  surfaceOverrideActive_ = false;
  Character* c = GetCharacterRef();
  if (!c) return;
  c->SetSurfaceKind(savedSurfaceKind_);
  if (battle::RequestSender* sender = Sender()) sender->SendSurfaceKind(savedSurfaceKind_);
}

// ---- attaching to the character ----

void LocalCharacterAgent::OnAttached() {
  CharacterAgent::OnAttached();
  Character* c = GetCharacterRef();
  if (!c) return;
  SetHandMode(c->GetBodyMode());
  // Guards against a second subscription when the agent is attached again without a detach
  // between.
  if (!itemInUseSubscribed_) {
    c->ActiveEquipmentChanged.Add(battle::ContextEvent<>::HandlerType::Bind<&LocalCharacterAgent::OnActiveItemChanged>(*this));
    itemInUseSubscribed_ = true;
  }
  SetUpSensor();
}

void LocalCharacterAgent::OnActiveItemChanged() { UpdateHandModeFromHeld(); }

void LocalCharacterAgent::OnDetached() {
  if (Character* c = GetCharacterRef(); c && itemInUseSubscribed_) {
    // The handler is bound to the same method and object as in OnAttached, so that Remove can
    // match it. These subscriptions and the sensor are released before the base class detaches.
    c->ActiveEquipmentChanged.Remove(
        battle::ContextEvent<>::HandlerType::Bind<&LocalCharacterAgent::OnActiveItemChanged>(*this));
  }
  itemInUseSubscribed_ = false;
  ReleaseSensor();
  CharacterAgent::OnDetached();
}

}  // namespace kestrel::character
