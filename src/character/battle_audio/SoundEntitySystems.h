#pragma once
// Sounds that belong to battle objects, driven by entity systems of the
// default entity world: game code puts components on an entity and the
// systems below post events, switches and game parameters for it once a frame.
//
// The emitter link is ecs::GameObjectRef (the object sounds are posted on);
// the source is ecs::SoundSourceA or B (validity, position provider, emitter
// name, mode 0 not yet attached / 1 attached); SoundAnchorPosition is the
// source's world position and SoundRelativePosition its offset; the general
// emitter takes SoundPosition, SoundSwitch, SoundParameter, SoundEventId and
// FireAndForgetTag (no playing handle kept). Main thread only.

#include <cstdint>
#include <string>

#include "core/Singleton.h"
#include "core/SystemGroup.h"
#include "ecs/EntityId.h"
#include "ecs/EntitySystem.h"
#include "ecs/instances/GameComponents.h"
#include "engine/GameObject.h"

namespace kestrel::character {

/// One-shot: the named event plays at the pose of the entity's emitter object.
class OneShotSoundRequest : public ecs::ComponentBase {
 public:
  explicit OneShotSoundRequest(std::string name = {}) : EventName(std::move(name)) {}
  std::string EventName;
};

/// Start and stop events of a moving source, for the focused local character
/// and for others. State 0 still, 1 moving as focused, 2 moving as other.
class MovementSound : public ecs::ComponentBase {
 public:
  std::string FocusedStart;
  std::string FocusedStop;
  std::string OtherStart;
  std::string OtherStop;
  float Radius = 0;
  int32_t State = 0;
};

/// The entity's emitter link goes to the shared emitter root object.
struct EmitterRootTag {};

class OneShotSoundSystem final : public ecs::EntitySystem<> {
 public:
  /// Seconds the pooled emitter at the object's pose is kept.
  static constexpr float kLifetime = 5.0f;
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// Attached and valid: the offset of the provider's position from the world position.
class SourceFollowSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// Attached: the world position is the provider's.
class SourcePositionSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// Makes the source's emitter object once both functions are set (mode 0 ->
/// 1) and keeps it at the provider's position.
template <class Source>
class EmitterAttachSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};
using EmitterAttachA = EmitterAttachSystem<ecs::SoundSourceA>;
using EmitterAttachB = EmitterAttachSystem<ecs::SoundSourceB>;

/// Carries out an entity's position, switch, parameter and post requests on
/// its emitter object and removes them. A post without FireAndForgetTag keeps
/// its playing handle (ecs::SoundPlayingId) and the entity stays so that the
/// sound can be stopped; every other entity is destroyed.
class GeneralEmitterSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// Start and stop events of a moving source by its squared horizontal step,
/// and the step over the radius squared as a game parameter on the emitter.
class MovementSoundSystem final : public ecs::EntitySystem<> {
 public:
  /// The squared horizontal distance a frame above which the source moves.
  static const float kMoveThreshold;
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// Sets the on/off switch on the emitter whenever the source's value changes.
class StateSwitchSystem final : public ecs::EntitySystem<> {
 public:
  /// Switch group and its on and off states, entries of the switch group table.
  static constexpr int kSwitchGroup = 3;
  static constexpr int kOnState = 0;
  static constexpr int kOffState = 1;
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// ecs::SoundThresholdChoice: x below y posts event B, marks the entity
/// (SoundStateValue 1) and drops the choice; otherwise, flag clear, posts event A.
class ThresholdChoiceSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// ecs::SoundPositionResetRequest: the position goes to zero and the request goes.
class SoundRequestCleanupSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// Links tagged entities to the shared emitter root, made when missing.
class EmitterRootLinkSystem final : public ecs::EntitySystem<> {
 public:
  static constexpr const char* kRootName = "SoundEmitterRoot";
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
  /// The root object, found by name or made, with its emitter component.
  static engine::Ref<engine::GameObject> FindOrCreateRoot();

 private:
  engine::Ref<engine::GameObject> root_;
};

/// A character's follow components (its emitter and its secondary entity):
/// makes the named object with its sound emitter on first use and, while the
/// shared condition holds for the entity, keeps it at the position the
/// character's callback gives. Sounds played on the character go to it.
class CharacterFollowSystem final : public ecs::EntitySystem<> {
 public:
  struct Tally {
    int objectsMade = 0;
    int emittersMade = 0;
    /// Of those, the emitter of the local player's character, and its placements.
    int ownEmittersMade = 0;
    int64_t ownPlacements = 0;
    int64_t placements = 0;
  };
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
  static const Tally& GetTally() { return tally_; }
  static void ResetTally() { tally_ = {}; }

 private:
  static Tally tally_;
};

/// Registers the systems above (before the entity world is made; idempotent).
void RegisterSoundEntitySystems();

/// The entity that carries the emitter link of the battle's listener object
/// (SoundListenerHolder's). Made at set-up, not at construction, so that
/// reaching the singleton never makes the entity world before the system
/// types are registered; a second set-up replaces the entity.
class ListenerEntity final : public ISystem, public Singleton<ListenerEntity> {
 public:
  void Init() override { Create(); }
  void Update() override {}
  void Release() override;
  const ecs::EntityId& GetEntity() const { return entity_; }

 private:
  friend class Singleton<ListenerEntity>;
  ListenerEntity() = default;
  void Create();
  ecs::EntityId entity_;
};

/// Removes an entity after `frames` calls: above 0 counts down, at 0 destroys.
/// Nothing for an entity that is gone.
void DelayedEntityDestroy(const ecs::EntityId& entity, int& frames);

/// Takes the EventIds entry 43 event (the battle end's value, a float) so that broadcasts of it find a listener.
class Event43Sink final : public ISystem, public Singleton<Event43Sink> {
 public:
  void Init() override;
  void Update() override {}
  void Release() override;
  void OnEvent(float) {}

 private:
  friend class Singleton<Event43Sink>;
  Event43Sink() = default;
  bool subscribed_ = false;
};

}  // namespace kestrel::character
