/*
 * Each system handles one entity per call, chosen by its component mask, and takes what it needs
 * from that entity's components. Binders with a resolve request look up engine references on the
 * entity's object and then remove the request; the switches and the sound post work on those
 * references later. Other systems copy ids and transform data into components, or pass effects,
 * states and ranges to the battle commands. RegisterSyncSystems sets the order wherever one system
 * reads what another has written. Outside the components, only the row cache and the turn counter
 * keep state between calls.
 */
#include "battle/features/SyncSystems.h"

#include <unordered_map>

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/commands/ObjectStateCommands.h"
#include "battle/ports/Sounds.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/tables/physics_tables.gen.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/SystemTypes.h"
#include "ecs/instances/GameComponents.h"
#include "engine/Behaviour.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "battle/features/OperationTargetArbiter.h"
#include "battle/features/SmallTypes.h"

namespace kestrel::settings {

namespace {

// The row pointers are not owned here and are good only as long as the table's rows are. A stored
// null means that the id was looked up without success.
struct RowCache {
  std::unordered_map<int32_t, const config::PhysicsObjectRow*> rows;
  int reads = 0;
};
// A function-local static is made at first use, so it does not depend on the order in which
// globals are initialised.
RowCache& Cache() {
  static RowCache cache;
  return cache;
}

int& FaceRootTurns() {
  static int turns = 0;
  return turns;
}

// Null both for an entity without a transform component and for one whose engine object is gone,
// so callers need a single test.
engine::Transform* TransformOf(ecs::EntityId entity) {
  engine::Transform* t = ecs::EntityWorldHost::TryGetComponent<engine::Transform>(entity);
  return engine::IsAlive(t) ? t : nullptr;
}

}  // namespace

const config::PhysicsObjectRow* PhysicsRowCache::Get(int32_t id) {
  RowCache& cache = Cache();
  if (auto it = cache.rows.find(id); it != cache.rows.end()) return it->second;
  ++cache.reads;
  auto table = config::ConfigTables::GetPhysicsObjectTable();
  const config::PhysicsObjectRow* row = table ? table->GetRow(id) : nullptr;
  // A null is stored like a row, also when there was no table to ask, so that id stays null until
  // Clear is called.
  cache.rows[id] = row;
  return row;
}

void PhysicsRowCache::Clear() {
  Cache().rows.clear();
  // The count restarts with the map, which keeps the two in step.
  Cache().reads = 0;
}

// Equals the number of different ids asked for since the last Clear, because each id misses the
// map once.
int PhysicsRowCache::TableReads() { return Cache().reads; }

const ecs::ComponentBitSet& BehaviourSwitchSync::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ecs::BehaviourEnabled, ecs::BehaviourRef>();
}

void BehaviourSwitchSync::Execute(ecs::EntityId entity) {
  ecs::BehaviourRef* ref = ecs::EntityWorldHost::TryGetComponent<ecs::BehaviourRef>(entity);
  engine::Behaviour* behaviour = ref ? ref->Target.get() : nullptr;
  // The target can be null here: BehaviourBinder leaves it empty when the object has no suitable
  // behaviour.
  if (!behaviour) return;
  behaviour->SetEnabled(ecs::EntityWorldHost::GetComponentValue<ecs::BehaviourEnabled>(entity).value != 0);
}

// On selects the marker component at compile time, so the two variants share one body but match
// entities through different masks.
template <bool On>
const ecs::ComponentBitSet& ColliderSwitch<On>::GetAllOfMask() const {
  if constexpr (On) return ecs::ComponentTypeRegistry::GetMask<ecs::ColliderSet, CollidersOn>();
  else return ecs::ComponentTypeRegistry::GetMask<ecs::ColliderSet, CollidersOff>();
}

template <bool On>
void ColliderSwitch<On>::Execute(ecs::EntityId entity) {
  ecs::ColliderSet* set = ecs::EntityWorldHost::TryGetComponent<ecs::ColliderSet>(entity);
  if (!set) return;
  for (const engine::Ref<engine::Collider>& collider : set->Colliders) {
    // A collider may have been destroyed since the set was filled, so each reference is tested
    // before use.
    if (collider) collider->SetEnabled(On);
  }
}

// The template members are defined in this file, so other files can link only the variants
// instantiated here. The same holds for the other explicit instantiations below: a new argument
// needs its own line.
template class ColliderSwitch<false>;
template class ColliderSwitch<true>;

const ecs::ComponentBitSet& OwnerSync::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ObjectId, ecs::OwnerInfo>();
}

void OwnerSync::Execute(ecs::EntityId entity) {
  const ecs::PackedId id = ecs::EntityWorldHost::GetComponentValue<ObjectId>(entity).Id;
  ecs::OwnerInfo& owner = ecs::EntityWorldHost::GetComponentValue<ecs::OwnerInfo>(entity);
  // The slot is in bits 32 to 39 of the packed id. For 0x0000010300000007 the shift gives 0x103
  // and the mask leaves slot 3.
  owner.ownerSlot = static_cast<int32_t>((id.ToUInt64() >> 32) & 0xFF);
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  battle::IBattleCharacter* character = session ? session->FindCharacter(owner.ownerSlot) : nullptr;
  // The slot was already written above, so it follows the id even when there is no session or no
  // character, while teamId keeps its last value.
  if (character) owner.teamId = character->GetTeamId();
}

const ecs::ComponentBitSet& InteractionPointSync::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ObjectId, ecs::IdPosition, engine::Transform>();
}

void InteractionPointSync::Execute(ecs::EntityId entity) {
  engine::Transform* t = TransformOf(entity);
  // Tested before either field is written, so id and position stay a matching pair when the object
  // is gone.
  if (!t) return;
  ecs::IdPosition& point = ecs::EntityWorldHost::GetComponentValue<ecs::IdPosition>(entity);
  point.id = ecs::EntityWorldHost::GetComponentValue<ObjectId>(entity).Id;
  point.worldPosition = t->position();
}

const ecs::ComponentBitSet& PositionSyncB::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ecs::InteractionPointB, engine::Transform>();
}

void PositionSyncB::Execute(ecs::EntityId entity) {
  if (engine::Transform* t = TransformOf(entity)) {
    ecs::EntityWorldHost::GetComponentValue<ecs::InteractionPointB>(entity).worldPosition = t->position();
  }
}

template <class T>
const ecs::ComponentBitSet& PositionSyncOf<T>::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<T, engine::Transform>();
}

// T must have a worldPosition member. If the transform is gone, the component keeps the last
// position written.
template <class T>
void PositionSyncOf<T>::Execute(ecs::EntityId entity) {
  if (engine::Transform* t = TransformOf(entity)) {
    ecs::EntityWorldHost::GetComponentValue<T>(entity).worldPosition = t->position();
  }
}

template class PositionSyncOf<SyncedPositionA>;
template class PositionSyncOf<SyncedPositionC>;

const ecs::ComponentBitSet& ReachTargetBinder::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ecs::ReachTarget, engine::Transform>();
}

void ReachTargetBinder::Execute(ecs::EntityId entity) {
  engine::Transform* t = TransformOf(entity);
  ecs::ReachTarget* reach = ecs::EntityWorldHost::TryGetComponent<ecs::ReachTarget>(entity);
  // There is no request to remove, so the entity keeps matching and the reference is renewed
  // whenever this system runs.
  if (t && reach) reach->target = engine::Ref<engine::Transform>(t);
}

const ecs::ComponentBitSet& SoundPostSystem::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<SoundPost>();
}

void SoundPostSystem::Execute(ecs::EntityId entity) {
  const SoundPost& post = ecs::EntityWorldHost::GetComponentValue<SoundPost>(entity);
  // The target is set by SoundPostBinder, so a post that is not yet bound is skipped here.
  if (post.eventId != 0 && post.target) battle::Sounds::PostEventById(post.eventId, post.target);
}

const ecs::ComponentBitSet& ObjectEffectSystem::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ObjectEffectSource, engine::Transform>();
}

void ObjectEffectSystem::Execute(ecs::EntityId entity) {
  engine::Transform* t = TransformOf(entity);
  // The row is fetched before the tests below, so the id enters the cache even when the transform
  // is gone.
  const config::PhysicsObjectRow* row =
      PhysicsRowCache::Get(ecs::EntityWorldHost::GetComponentValue<ObjectEffectSource>(entity).configId);
  if (!t || !row) return;
  battle::CommandCenter::PlayEffect(row->GetEffectId19(), t->position(), t->rotation());
}

const ecs::ComponentBitSet& ObjectEventSystem::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ecs::EffectId, engine::Transform>();
}

void ObjectEventSystem::Execute(ecs::EntityId entity) {
  engine::Transform* t = TransformOf(entity);
  if (!t) return;
  // Unlike ObjectEffectSystem, this takes the effect id straight from the component and needs no
  // table row.
  battle::CommandCenter::PlayEffect(ecs::EntityWorldHost::GetComponentValue<ecs::EffectId>(entity).effectId,
                                    t->position(), t->rotation());
}

const ecs::ComponentBitSet& FaceRootSystem::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<FaceRootAxis, engine::Transform>();
}

// Takes the direction to the root, removes its part along the axis and looks along what remains.
// With axis (0,1,0) and the root at offset (3,4,0), the dot product is 4 and the remainder
// (3,0,0), so the height difference does not tilt the entity.
void FaceRootSystem::Execute(ecs::EntityId entity) {
  engine::Transform* t = TransformOf(entity);
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  engine::Ref<engine::GameObject> root = context ? context->GetRootObject() : nullptr;
  if (!t || !root) return;
  const engine::Vector3 p = t->position();
  const engine::Quaternion r = t->rotation();
  // The axis is stored in the entity's local space and rotated into world space here. The
  // projection below holds for an axis of length 1, which the rotation preserves.
  const engine::Vector3 a = r * ecs::EntityWorldHost::GetComponentValue<FaceRootAxis>(entity).direction;
  const engine::Vector3 d = root->transform()->position() - p;
  const engine::Vector3 o = d - a * engine::Vector3::Dot(a, d);
  // Nothing remains when the root lies on the axis or at the entity's own position; there is then
  // no direction to face and the rotation stays.
  if (o.sqrMagnitude() <= 0) return;
  // The entity's current up serves as the up direction. When the axis is the local up, the
  // remainder is perpendicular to it, so the entity turns about that axis alone.
  t->SetRotation(engine::Quaternion::LookRotation(o, r * engine::Vector3::up()));
  // Counts each rotation set, even if the entity already faced the root.
  ++FaceRootTurns();
}

int FaceRootSystem::Turns() { return FaceRootTurns(); }

template <class C>
const ecs::ComponentBitSet& ObjectStateSystemOf<C>::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<C>();
}

template <class C>
void ObjectStateSystemOf<C>::Execute(ecs::EntityId entity) {
  const C& state = ecs::EntityWorldHost::GetComponentValue<C>(entity);
  if (state.value != 0) return;
  // After the test above the value is 0, so the id is the part of the command that varies.
  battle::ObjectStateCommands::SubmitObjectState({state.id, state.value});
}

template class ObjectStateSystemOf<ObjectStateA>;
template class ObjectStateSystemOf<ObjectStateB>;

template <int Kind>
const ecs::ComponentBitSet& RangeCommandSystem<Kind>::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<RangeValues<Kind>>();
}

// Kind is resolved at compile time, so each variant contains a single submit call. The last branch
// would accept any other Kind, but only 0, 1 and 2 are instantiated below.
template <int Kind>
void RangeCommandSystem<Kind>::Execute(ecs::EntityId entity) {
  const RangeValues<Kind>& range = ecs::EntityWorldHost::GetComponentValue<RangeValues<Kind>>(entity);
  if constexpr (Kind == 0) battle::ObjectStateCommands::SubmitRangeA(range.start, range.end);
  else if constexpr (Kind == 1) battle::ObjectStateCommands::SubmitRangeB(range.start, range.end);
  else battle::ObjectStateCommands::SubmitRangeC(range.start, range.end);
}

template class RangeCommandSystem<0>;
template class RangeCommandSystem<1>;
template class RangeCommandSystem<2>;

// The request is part of the mask, so removing it in Execute ends the match. This makes the binder
// run once per request, and the other request-driven binders work the same way.
const ecs::ComponentBitSet& ColliderSetBinder::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ecs::ColliderSet, ecs::ColliderSetResolveRequest, engine::Transform>();
}

void ColliderSetBinder::Execute(ecs::EntityId entity) {
  engine::Transform* t = TransformOf(entity);
  ecs::ColliderSet* set = ecs::EntityWorldHost::TryGetComponent<ecs::ColliderSet>(entity);
  // An early return keeps the request, so binding is tried again while the entity still matches.
  if (!t || !set) return;
  // The whole list is replaced by what the object has now; colliders added later are not in it
  // until a new request is made.
  set->Colliders = t->gameObject()->GetComponentsInChildren<engine::Collider>(true);
  ecs::EntityWorldHost::RemoveComponent<ecs::ColliderSetResolveRequest>(entity);
}

const ecs::ComponentBitSet& SoundPostBinder::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<SoundPost, ecs::SoundPostResolveRequest, engine::Transform>();
}

void SoundPostBinder::Execute(ecs::EntityId entity) {
  engine::Transform* t = TransformOf(entity);
  if (!t) return;
  // The target is the object itself, so a sound posted later belongs to the object and not to a
  // fixed position.
  ecs::EntityWorldHost::GetComponentValue<SoundPost>(entity).target = t->gameObject();
  ecs::EntityWorldHost::RemoveComponent<ecs::SoundPostResolveRequest>(entity);
}

// The mask does not depend on T: two instantiations registered together would match the same
// entities, and the first to run would take the request.
template <class T>
const ecs::ComponentBitSet& BehaviourBinderOf<T>::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ecs::BehaviourRef, ecs::BehaviourResolveRequest, engine::Transform>();
}

template <class T>
void BehaviourBinderOf<T>::Execute(ecs::EntityId entity) {
  engine::Transform* t = TransformOf(entity);
  ecs::BehaviourRef* ref = ecs::EntityWorldHost::TryGetComponent<ecs::BehaviourRef>(entity);
  if (!t || !ref) return;
  // Cleared before the search, so binding again without a match does not keep the earlier target.
  ref->Target = nullptr;
  for (const engine::Ref<T>& candidate : t->gameObject()->template GetComponents<T>()) {
    // The entity's own link and the behaviours that only author its components are not switched.
    const auto* b = candidate.get();
    // Without this test the first component found could be the entity link itself, and
    // BehaviourSwitchSync would then enable and disable it.
    if (dynamic_cast<const ecs::EntityBehaviour*>(b) || dynamic_cast<const ecs::EcsValueBehaviourBase*>(b) ||
        dynamic_cast<const ecs::EcsBehaviourBase*>(b)) {
      continue;
    }
    ref->Target = candidate;
    break;
  }
  // Removed even when no candidate was found, so the search is not repeated for such an object.
  ecs::EntityWorldHost::RemoveComponent<ecs::BehaviourResolveRequest>(entity);
}

template class BehaviourBinderOf<engine::Behaviour>;

void RegisterSyncSystems() {
  // Once Fixed reports true the whole call is skipped, so it has to come before that point to have
  // any effect.
  if (ecs::EntitySystemTypes::Fixed()) return;
  ecs::EntitySystemTypes::Register<BehaviourSwitchSync>();
  ecs::EntitySystemTypes::Register<ColliderDisable>();
  ecs::EntitySystemTypes::Register<ColliderEnable>();
  // The interaction pipeline reads the owner data and the points of this frame.
  ecs::EntitySystemTypes::Register<OwnerSync>().Before<InteractionOwnerFilterSystem>();
  ecs::EntitySystemTypes::Register<InteractionPointSync>().Before<InteractionSubmitSystem>();
  // The three position copies are given no order here, so a system that needs this frame's value
  // cannot rely on this registration for it.
  ecs::EntitySystemTypes::Register<PositionSyncA>();
  ecs::EntitySystemTypes::Register<PositionSyncB>();
  ecs::EntitySystemTypes::Register<PositionSyncC>();
  // The reach step tests this frame's transform.
  ecs::EntitySystemTypes::Register<ReachTargetBinder>().Before<InteractionReachSystem>();
  // Bound references are there before their switch and post read them.
  ecs::EntitySystemTypes::Register<ColliderSetBinder>().Before<ColliderDisable>().Before<ColliderEnable>();
  ecs::EntitySystemTypes::Register<SoundPostSystem>();
  ecs::EntitySystemTypes::Register<SoundPostBinder>().Before<SoundPostSystem>();
  ecs::EntitySystemTypes::Register<ObjectEffectSystem>();
  ecs::EntitySystemTypes::Register<ObjectEventSystem>();
  ecs::EntitySystemTypes::Register<FaceRootSystem>();
  ecs::EntitySystemTypes::Register<ObjectStateSystemA>();
  ecs::EntitySystemTypes::Register<ObjectStateSystemB>();
  ecs::EntitySystemTypes::Register<RangeCommandSystemA>();
  ecs::EntitySystemTypes::Register<RangeCommandSystemB>();
  ecs::EntitySystemTypes::Register<RangeCommandSystemC>();
  // A bound reference is there before the switch reads it.
  ecs::EntitySystemTypes::Register<BehaviourBinder>().Before<BehaviourSwitchSync>();
}

}  // namespace kestrel::settings
