/*
 * Turns components on entities into calls on the sound engine: each system names the components it
 * needs in its mask, and Execute handles one matching entity. The attach systems give a source its
 * emitter object and move it to State 1, which the follow and position systems require. Requests
 * such as a switch, a parameter or an event id end in GeneralEmitterSystem, which carries them out
 * and then strips them or destroys the entity. RegisterSoundEntitySystems sets the order the
 * systems depend on within a frame.
 */
#include "character/battle_audio/SoundEntitySystems.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/audio/BattleAudio.h"
#include "battle/audio/SoundListenerHolder.h"
#include "battle/ports/Sounds.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/Focus.h"
#include "character/core/Character.h"
#include "character/core/CharacterEntityComponents.h"
#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/SystemTypes.h"
#include "engine/LayerMask.h"
#include "engine/Transform.h"
#include "platform/SoundComponents.h"
#include "platform/SoundEngine.h"
#include "platform/SoundIds.h"

namespace kestrel::character {

using ecs::ComponentTypeRegistry;

namespace {

constexpr int kMoveParameterEntry = 23;
constexpr const char* kSoundLayer = "Sound";

// Gives null both for an entity without a link and for a link whose object has been destroyed, so
// callers see one case for the two.
engine::GameObject* EmitterOf(ecs::EntityWorld& world, const ecs::EntityId& entity) {
  ecs::GameObjectRef* link = world.TryGetComponent<ecs::GameObjectRef>(entity);
  return link && engine::IsAlive(link->Object.get()) ? link->Object.get() : nullptr;
}

// An empty name is skipped, so a MovementSound may leave any of its four events unset.
void Post(const std::string& name, const engine::Ref<engine::GameObject>& emitter) {
  if (!name.empty()) battle::Sounds::PostEvent(name, emitter);
}

/// Whether the battle camera follows the local player's own character.
bool FocusedOnLocalCharacter() {
  // A gap anywhere in the chain, from session to target or from agent to character, gives false,
  // and the caller then uses the events for others.
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  battle::ICameraTarget* target = session ? session->GetCameraTarget() : nullptr;
  if (!target || target->GetViewKind() != battle::ICameraTarget::kCharacterView) return false;
  battle::IBattleAgent* agent = battle::BattleSession::GetLocalAgent();
  battle::IBattleCharacter* character = agent ? agent->GetCharacter() : nullptr;
  return character && character->GetCharacterId() == target->GetViewCharacterId();
}

template <class T>
bool Has(ecs::EntityWorld& world, const ecs::EntityId& entity) {
  return world.HasComponent<T>(entity);
}

}  // namespace

// ---- one-shot event

const ecs::ComponentBitSet& OneShotSoundSystem::GetAllOfMask() const {
  return ComponentTypeRegistry::GetMask<ecs::GameObjectRef, OneShotSoundRequest>();
}

void OneShotSoundSystem::Execute(ecs::EntityId entity) {
  ecs::EntityWorld& world = *World();
  OneShotSoundRequest* request = world.TryGetComponent<OneShotSoundRequest>(entity);
  if (!request) return;
  const uint32_t id = platform::SoundIdFromName(request->EventName);
  // Without a live emitter nothing plays, yet the request is still removed below, so it is not
  // tried again later.
  if (engine::GameObject* emitter = EmitterOf(world, entity)) {
    const engine::Ref<engine::Transform> t = emitter->transform();
    battle::BattleAudio::PlayAtPose(id, t->position(), t->rotation(), kLifetime);
  }
  // Removing the request takes the entity out of this system's mask, which is what makes the event
  // play once.
  world.RemoveComponent<OneShotSoundRequest>(entity);
}

// ---- source follow and position

const ecs::ComponentBitSet& SourceFollowSystem::GetAllOfMask() const {
  return ComponentTypeRegistry::GetMask<ecs::SoundSourceA>();
}

void SourceFollowSystem::Execute(ecs::EntityId entity) {
  ecs::EntityWorld& world = *World();
  ecs::SoundSourceA* source = world.TryGetComponent<ecs::SoundSourceA>(entity);
  // Both callbacks are tested for being set before IsActive is called, so a half-filled source is
  // passed over.
  if (!source || source->State != 1 || !source->IsActive || !source->GetPosition || !source->IsActive()) return;
  bool exists = false;
  const engine::Vector3 anchor = world.TryGetComponentValue<ecs::SoundAnchorPosition>(entity, exists).position;
  // With the provider at (5, 0, 2) and a stored anchor of (4, 0, 2) the offset is (1, 0, 0).
  // Without an anchor it is the full position, (5, 0, 2).
  world.SetComponentValue(entity, ecs::SoundRelativePosition{source->GetPosition() - (exists ? anchor : engine::Vector3{})});
}

const ecs::ComponentBitSet& SourcePositionSystem::GetAllOfMask() const {
  return ComponentTypeRegistry::GetMask<ecs::SoundSourceA>();
}

void SourcePositionSystem::Execute(ecs::EntityId entity) {
  ecs::EntityWorld& world = *World();
  ecs::SoundSourceA* source = world.TryGetComponent<ecs::SoundSourceA>(entity);
  // IsActive is not asked here, so an attached source keeps its stored position current even while
  // inactive.
  if (!source || source->State != 1 || !source->GetPosition) return;
  // Overwrites the anchor that MovementSoundSystem and SourceFollowSystem compare with. Written
  // before they run, it would make a moving source look still to both.
  world.SetComponentValue(entity, ecs::SoundAnchorPosition{source->GetPosition()});
}

// ---- emitter attach

template <class Source>
const ecs::ComponentBitSet& EmitterAttachSystem<Source>::GetAllOfMask() const {
  return ComponentTypeRegistry::GetMask<Source>();
}

// State 1 is handled first and returns, so a source attached by this call gets its position on the
// next one.
template <class Source>
void EmitterAttachSystem<Source>::Execute(ecs::EntityId entity) {
  ecs::EntityWorld& world = *World();
  Source* source = world.template TryGetComponent<Source>(entity);
  if (!source) return;
  if (source->State == 1) {
    if (!source->IsActive || !source->GetPosition || !source->IsActive()) return;
    engine::Transform* t = nullptr;
    // SoundSourceA holds its emitter as a game object and SoundSourceB as a transform, so the
    // access is chosen at compile time.
    if constexpr (std::is_same_v<Source, ecs::SoundSourceA>) t = source->Emitter ? source->Emitter->transform().get() : nullptr;
    else t = source->Emitter.get();
    if (engine::IsAlive(t)) t->SetPosition(source->GetPosition());
    return;
  }
  // Attaching needs both callbacks to be set but does not call IsActive, so an inactive source
  // still gets its emitter and link.
  if (source->State != 0 || !source->IsActive || !source->GetPosition) return;
  engine::Ref<engine::GameObject> object;
  if constexpr (std::is_same_v<Source, ecs::SoundSourceA>) object = source->Emitter;
  else object = source->Emitter ? source->Emitter->gameObject() : nullptr;
  // An emitter the source already carries is reused while it is alive. Otherwise a new one is made
  // and written back in the form the source type holds.
  if (!engine::IsAlive(object.get())) {
    object = engine::GameObject::Create(source->Name);
    // A negative index means the layer was not found, and the object then stays on the layer it
    // was created with.
    if (const int layer = engine::LayerMask::NameToLayer(kSoundLayer); layer >= 0) object->SetLayer(layer);
    object->AddComponent<platform::SoundEmitter>();
    if constexpr (std::is_same_v<Source, ecs::SoundSourceA>) source->Emitter = object;
    else source->Emitter = object->transform();
  }
  source->State = 1;
  // StateSwitchSystem and OneShotSoundSystem ask for this link in their masks, so they pass over
  // the entity until it is set.
  auto link = std::make_shared<ecs::GameObjectRef>();
  link->Object = object;
  world.SetComponent(entity, link);
}

// The member bodies are visible only in this file, so these two lines emit them for both source
// types.
template class EmitterAttachSystem<ecs::SoundSourceA>;
template class EmitterAttachSystem<ecs::SoundSourceB>;

// ---- general emitter

const ecs::ComponentBitSet& GeneralEmitterSystem::GetAllOfMask() const {
  // The mask asks for the link alone because each request is optional; Execute sorts out the
  // entities that carry none.
  return ComponentTypeRegistry::GetMask<ecs::GameObjectRef>();
}

void GeneralEmitterSystem::Execute(ecs::EntityId entity) {
  ecs::EntityWorld& world = *World();
  const bool hasPosition = Has<ecs::SoundPosition>(world, entity);
  const bool hasSwitch = Has<ecs::SoundSwitch>(world, entity);
  const bool hasParameter = Has<ecs::SoundParameter>(world, entity);
  const bool hasPost = Has<ecs::SoundEventId>(world, entity);
  const bool keepAlive = Has<ecs::FireAndForgetTag>(world, entity);
  // A bare emitter link (a listener's, a source's) is no request.
  if (!hasPosition && !hasSwitch && !hasParameter && !hasPost && !keepAlive) return;

  engine::GameObject* emitter = EmitterOf(world, entity);
  // A missing or dead emitter becomes an empty reference. The position is then skipped, while a
  // switch or post is still passed on and the requests are used up all the same.
  const engine::Ref<engine::GameObject> object(emitter);
  if (emitter && hasPosition)
    emitter->transform()->SetPosition(world.GetComponentValue<ecs::SoundPosition>(entity).position);
  if (hasSwitch) {
    const ecs::SoundSwitch s = world.GetComponentValue<ecs::SoundSwitch>(entity);
    battle::Sounds::SetSwitch(static_cast<uint32_t>(s.switchGroup), static_cast<uint32_t>(s.switchState), object);
  }
  // This value is set without an emitter, unlike the one MovementSoundSystem sets on its own
  // object.
  if (hasParameter) {
    const ecs::SoundParameter p = world.GetComponentValue<ecs::SoundParameter>(entity);
    battle::Sounds::SetRtpcValue(static_cast<uint32_t>(p.parameterId), p.value);
  }
  bool keptHandle = false;
  // Posting comes last, so the event starts with the position, switch and parameter already
  // applied.
  if (hasPost) {
    const uint32_t playing = battle::Sounds::PostEventById(
        static_cast<uint32_t>(world.GetComponentValue<ecs::SoundEventId>(entity).eventId), object);
    // A playing id of 0 is treated as nothing playing: no handle is stored and the entity is
    // destroyed below.
    if (!keepAlive && playing != 0) {
      auto handle = std::make_shared<ecs::SoundPlayingId>();
      handle->PlayingId = static_cast<int32_t>(playing);
      world.SetComponent(entity, handle);
      keptHandle = true;
    }
  }
  // An entity that carried only a switch or a parameter ends here as well, so put such requests on
  // an entity that nothing else needs afterwards.
  if (!keptHandle) {
    world.DestroyEntity(entity);
    return;
  }
  // The handle stays with its entity for whoever stops the sound; the requests are done.
  world.TryRemoveComponentValue<ecs::SoundPosition>(entity);
  world.TryRemoveComponentValue<ecs::SoundSwitch>(entity);
  world.TryRemoveComponentValue<ecs::SoundParameter>(entity);
  // With its requests gone the entity meets the early return on the next pass. Left in place, the
  // event id would be posted again on each run.
  world.TryRemoveComponentValue<ecs::SoundEventId>(entity);
}

// ---- movement sound

const float MovementSoundSystem::kMoveThreshold = 1.0f / 24000.0f;

const ecs::ComponentBitSet& MovementSoundSystem::GetAllOfMask() const {
  return ComponentTypeRegistry::GetMask<ecs::SoundSourceA, MovementSound>();
}

void MovementSoundSystem::Execute(ecs::EntityId entity) {
  ecs::EntityWorld& world = *World();
  ecs::SoundSourceA* source = world.TryGetComponent<ecs::SoundSourceA>(entity);
  MovementSound* sound = world.TryGetComponent<MovementSound>(entity);
  if (!source || !sound) return;
  const bool valid = source->IsActive && source->GetPosition && source->IsActive();
  // The stop event follows the stored State, not the present focus, so a sound begun as focused
  // gets its matching stop even if the camera has since turned to someone else.
  auto stop = [&] {
    Post(sound->State == 1 ? sound->FocusedStop : sound->OtherStop, source->Emitter);
    sound->State = 0;
  };
  // Tested before the attach state, so a source that turns invalid while moving still has its
  // sound stopped.
  if (!valid) {
    if (sound->State != 0) stop();
    return;
  }
  if (source->State != 1) return;
  bool exists = false;
  const engine::Vector3 last = world.TryGetComponentValue<ecs::SoundAnchorPosition>(entity, exists).position;
  engine::Vector3 step = source->GetPosition() - (exists ? last : engine::Vector3{});
  // Height is dropped, so a purely vertical move does not count as movement.
  step.y = 0;
  const float d = step.sqrMagnitude();
  if (sound->State == 0) {
    // Both sides are squared lengths. The threshold is about 0.0000417, so a step of 0.01 (0.0001
    // squared) starts the sound and one of 0.005 (0.000025 squared) does not. A step exactly on
    // the threshold neither starts nor stops it.
    if (d > kMoveThreshold) {
      // Focus is read only when movement starts, and the choice then holds in State until the
      // sound stops.
      const bool focused = FocusedOnLocalCharacter();
      sound->State = focused ? 1 : 2;
      Post(focused ? sound->FocusedStart : sound->OtherStart, source->Emitter);
    }
    return;
  }
  if (d < kMoveThreshold) {
    stop();
    return;
  }
  const float r2 = sound->Radius * sound->Radius;
  // With Radius 0.5, a step of 0.25 gives 0.0625 / 0.25 = 0.25, and a step of 0.5 or more gives 1.
  // A zero radius yields 0 instead of a division by zero.
  const float value = r2 > 0 ? std::clamp(d / r2, 0.0f, 1.0f) : 0.0f;
  battle::Sounds::SetObjectRtpcValue(platform::SoundParameterIds::Get(kMoveParameterEntry), value, source->Emitter);
}

// ---- state switch

const ecs::ComponentBitSet& StateSwitchSystem::GetAllOfMask() const {
  return ComponentTypeRegistry::GetMask<ecs::GameObjectRef, ecs::SwitchSource>();
}

void StateSwitchSystem::Execute(ecs::EntityId entity) {
  ecs::EntityWorld& world = *World();
  ecs::SwitchSource* source = world.TryGetComponent<ecs::SwitchSource>(entity);
  if (!source || !source->GetValue) return;
  const int32_t v = source->GetValue();
  // LastValue is the value last handled, so an unchanged one sends nothing. A change from 1 to 2
  // does send again, although both select the on state.
  if (v == source->LastValue) return;
  const platform::SoundGroup& group = platform::SoundSwitchGroups::Get(kSwitchGroup);
  engine::GameObject* emitter = EmitterOf(world, entity);
  battle::Sounds::SetSwitch(group.Group, group.Value(v != 0 ? kOnState : kOffState),
                            engine::Ref<engine::GameObject>(emitter));
  source->LastValue = v;
}

// ---- threshold choice

const ecs::ComponentBitSet& ThresholdChoiceSystem::GetAllOfMask() const {
  return ComponentTypeRegistry::GetMask<ecs::SoundThresholdChoice>();
}

void ThresholdChoiceSystem::Execute(ecs::EntityId entity) {
  ecs::EntityWorld& world = *World();
  const ecs::SoundThresholdChoice choice = world.GetComponentValue<ecs::SoundThresholdChoice>(entity);
  // Equal values count as not below: x 3 and y 5 choose event B, while x 5 and y 5 choose event A
  // if the flag is clear and nothing if it is set.
  if (choice.x < choice.y) {
    world.SetComponentValue(entity, ecs::SoundEventId{choice.eventIdB});
    world.SetComponentValue(entity, ecs::SoundStateValue{1});
    // Dropping the choice takes the entity out of the mask, so event B is requested once for each
    // choice.
    world.RemoveComponentValue<ecs::SoundThresholdChoice>(entity);
  } else if (!choice.flag) {
    world.SetComponentValue(entity, ecs::SoundEventId{choice.eventIdA});
  }
}

// ---- request clean-up

const ecs::ComponentBitSet& SoundRequestCleanupSystem::GetAllOfMask() const {
  return ComponentTypeRegistry::GetMask<ecs::SoundPositionResetRequest>();
}

void SoundRequestCleanupSystem::Execute(ecs::EntityId entity) {
  ecs::EntityWorld& world = *World();
  // GeneralEmitterSystem runs after this one, so on an entity with a live emitter link the emitter
  // is moved in the same frame.
  world.SetComponentValue(entity, ecs::SoundPosition{});
  world.RemoveComponent<ecs::SoundPositionResetRequest>(entity);
}

// ---- root link

engine::Ref<engine::GameObject> EmitterRootLinkSystem::FindOrCreateRoot() {
  engine::Ref<engine::GameObject> root = engine::GameObject::Find(kRootName);
  if (!root) root = engine::GameObject::Create(kRootName);
  // An object found by name may lack the component, so the test covers the found root as well as
  // the new one.
  if (!root->GetComponent<platform::SoundEmitter>()) root->AddComponent<platform::SoundEmitter>();
  return root;
}

const ecs::ComponentBitSet& EmitterRootLinkSystem::GetAllOfMask() const {
  return ComponentTypeRegistry::GetMask<EmitterRootTag>();
}

void EmitterRootLinkSystem::Execute(ecs::EntityId entity) {
  // The lookup by name runs only when the cached root is missing or destroyed. Because the link
  // below is set on each run, a tagged entity picks up a replaced root the next time it is
  // handled.
  if (!engine::IsAlive(root_.get())) root_ = FindOrCreateRoot();
  auto link = std::make_shared<ecs::GameObjectRef>();
  link->Object = root_;
  World()->SetComponent(entity, link);
}

// ---- character follow objects

namespace {
bool IsOwnEmitter(const ecs::EntityId& entity) {
  battle::IBattleAgent* agent = battle::BattleSession::GetLocalAgent();
  // The cast gives null for a missing character and for one that is not a Character, so both count
  // as not own.
  const auto* own = dynamic_cast<const Character*>(agent ? agent->GetCharacter() : nullptr);
  return own && own->GetEmitterEntity() == entity;
}
}  // namespace

CharacterFollowSystem::Tally CharacterFollowSystem::tally_;

const ecs::ComponentBitSet& CharacterFollowSystem::GetAllOfMask() const {
  return ComponentTypeRegistry::GetMask<CharacterFollowComponent>();
}

void CharacterFollowSystem::Execute(ecs::EntityId entity) {
  CharacterFollowComponent* follow = World()->TryGetComponent<CharacterFollowComponent>(entity);
  if (!follow) return;
  // Also true once the object has been destroyed, in which case a new one is made under the same
  // name.
  if (!engine::IsAlive(follow->Object.get())) {
    engine::Ref<engine::GameObject> object = engine::GameObject::Create(follow->ObjectName);
    if (const int layer = engine::LayerMask::NameToLayer(kSoundLayer); layer >= 0) object->SetLayer(layer);
    object->AddComponent<platform::SoundEmitter>();
    follow->Object = object;
    ++tally_.objectsMade;
    // Follow entities without CharacterEmitterValue count in objectsMade alone.
    if (World()->HasComponent<CharacterEmitterValue>(entity)) ++tally_.emittersMade;
    if (IsOwnEmitter(entity)) ++tally_.ownEmittersMade;
  }
  // An unset Condition counts as met. Without a Value the object is still made above but is not
  // placed here.
  if (!follow->Value || (follow->Condition && !follow->Condition(entity.Value()))) return;
  follow->Object->transform()->SetPosition(follow->Value());
  ++tally_.placements;
  if (IsOwnEmitter(entity)) ++tally_.ownPlacements;
}

void RegisterSoundEntitySystems() {
  if (ecs::EntitySystemTypes::Fixed()) return;
  using ecs::EntitySystemTypes;
  EntitySystemTypes::Register<EmitterRootLinkSystem>();
  EntitySystemTypes::Register<CharacterFollowSystem>();
  EntitySystemTypes::Register<EmitterAttachA>();
  EntitySystemTypes::Register<EmitterAttachB>();
  // The movement step is measured against last frame's world position.
  EntitySystemTypes::Register<MovementSoundSystem>().After<EmitterAttachA>();
  EntitySystemTypes::Register<SourceFollowSystem>().After<MovementSoundSystem>();
  // SourceFollowSystem also reads the anchor from the frame before, so it too has to run ahead of
  // the system that overwrites it.
  EntitySystemTypes::Register<SourcePositionSystem>().After<SourceFollowSystem>();
  EntitySystemTypes::Register<StateSwitchSystem>();
  EntitySystemTypes::Register<OneShotSoundSystem>();
  EntitySystemTypes::Register<SoundRequestCleanupSystem>();
  // Choices and clean-ups become requests the general emitter carries out in the same frame.
  EntitySystemTypes::Register<ThresholdChoiceSystem>();
  // StateSwitchSystem goes first as well, so a changed switch is sent before this system posts the
  // entity's event or destroys the entity.
  EntitySystemTypes::Register<GeneralEmitterSystem>()
      .After<ThresholdChoiceSystem>()
      .After<SoundRequestCleanupSystem>()
      .After<EmitterRootLinkSystem>()
      .After<StateSwitchSystem>();
}

// ---- listener entity, delayed destroy, event 43

void ListenerEntity::Create() {
  ecs::EntityWorld& world = ecs::EntityWorldHost::GetWorld();
  if (world.IsAlive(entity_)) world.DestroyEntity(entity_);
  entity_ = world.CreateEntity();
  auto link = std::make_shared<ecs::GameObjectRef>();
  // The link holds the listener object of this moment; if the holder changes to another object,
  // Create has to run again to follow it.
  link->Object = battle::SoundListenerHolder::GetListenerObject();
  world.AddComponent(entity_, link);
}

void ListenerEntity::Release() {
  if (ecs::EntityWorldHost::IsAlive(entity_)) ecs::EntityWorldHost::GetWorld().DestroyEntity(entity_);
  // Leaves GetEntity returning an empty id instead of that of a destroyed entity.
  entity_ = {};
}

void DelayedEntityDestroy(const ecs::EntityId& entity, int& frames) {
  if (!ecs::EntityWorldHost::IsAlive(entity)) return;
  // The caller owns the counter. Starting from 2, two calls bring it to 1 and 0, and the third
  // destroys the entity.
  if (frames > 0) --frames;
  else ecs::EntityWorldHost::GetWorld().DestroyEntity(entity);
}

namespace {
constexpr int kEvent43 = 43;
}

void Event43Sink::Init() {
  // Keeps a repeated Init from adding the listener twice.
  if (subscribed_) return;
  EventMessenger::AddListener(EventIds::At(kEvent43), Callback<float>::Bind<&Event43Sink::OnEvent>(*this));
  subscribed_ = true;
}

void Event43Sink::Release() {
  if (!subscribed_) return;
  // Built from the same method and object as in Init, so that it names the same listener; change
  // the two together.
  EventMessenger::RemoveListener(EventIds::At(kEvent43), Callback<float>::Bind<&Event43Sink::OnEvent>(*this));
  subscribed_ = false;
}

}  // namespace kestrel::character
