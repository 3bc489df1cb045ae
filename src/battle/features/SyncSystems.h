#pragma once
// Entity systems that keep scene objects' entities in step with their engine
// side (behaviour and collider switches, positions, owner data, the reach
// target), post a sound, play a physics object's effect and turn an entity to
// face the battle root; and the physics-row cache they share. Each step does
// nothing for an entity whose engine object is gone. Main thread only.

#include <cstdint>

#include "ecs/ComponentTypes.h"
#include "ecs/EntityId.h"
#include "ecs/EntitySystem.h"
#include "ecs/instances/GameComponents.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Vector.h"

namespace kestrel::config {
class PhysicsObjectRow;
}

namespace kestrel::settings {

using ecs::ObjectEffectSource;
using ecs::SoundPost;

using FaceRootAxis = ecs::FacingDirection;

using ecs::CollidersOff;
using ecs::CollidersOn;

/// Physics-object rows by id, looked up once each (a missing row too).
class PhysicsRowCache {
 public:
  static const config::PhysicsObjectRow* Get(int32_t id);
  /// Forgets every row (the tables changed; tests).
  static void Clear();
  static int TableReads();
};

/// The referenced behaviour is enabled while the switch is not 0.
class BehaviourSwitchSync final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// Every collider of the set that still exists is switched off (on).
template <bool On>
class ColliderSwitch final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};
using ColliderDisable = ColliderSwitch<false>;
using ColliderEnable = ColliderSwitch<true>;

/// The owner slot of the object's id and the team of that player's character; no character
/// keeps the team.
class OwnerSync final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// The object's id and its transform's world position.
class InteractionPointSync final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// The transform's world position into the second interaction point.
class PositionSyncB final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

using ecs::SyncedPositionA;
using ecs::SyncedPositionC;
/// The transform's world position into the position component T.
template <class T>
class PositionSyncOf final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};
using PositionSyncA = PositionSyncOf<SyncedPositionA>;
using PositionSyncC = PositionSyncOf<SyncedPositionC>;

/// The reach test's target is the entity's transform.
class ReachTargetBinder final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// Posts the event on a live target; id 0 posts nothing.
class SoundPostSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// The row's effect at the transform's pose (recorded through the command facade).
class ObjectEffectSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// The entity's own effect id at the transform's pose (the facade's object event).
class ObjectEventSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// A battle object's placeholder: carries nothing.
class BattleObjectPlaceholder {
 public:
  BattleObjectPlaceholder() = default;
};

/// Turns the entity to face the battle root about its axis.
class FaceRootSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
  /// The turns made over the process (the run's summary).
  static int Turns();
};

using ecs::ObjectStateA;
using ecs::ObjectStateB;
using ecs::RangeValues;
using ecs::RangeValuesA;
using ecs::RangeValuesB;
using ecs::RangeValuesC;

/// Hands the state to the facade's object-state command when its int is 0.
template <class C>
class ObjectStateSystemOf final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};
using ObjectStateSystemA = ObjectStateSystemOf<ObjectStateA>;
using ObjectStateSystemB = ObjectStateSystemOf<ObjectStateB>;

/// Submits range command Kind with the component's start and end.
template <int Kind>
class RangeCommandSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};
using RangeCommandSystemA = RangeCommandSystem<0>;
using RangeCommandSystemB = RangeCommandSystem<1>;
using RangeCommandSystemC = RangeCommandSystem<2>;

/// Fills the collider set with the colliders of the entity's object and its
/// children (inactive ones too), then drops its resolve request.
class ColliderSetBinder final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// The sound post's target becomes the entity's own object, then its resolve request goes.
class SoundPostBinder final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// Binds the entity's behaviour reference to the first component of type T on
/// its object that is neither the entity's own link nor an authoring behaviour, then drops the resolve
/// request (once per entity; none found leaves the reference empty).
template <class T>
class BehaviourBinderOf final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};
/// Scene objects carry one switchable behaviour beside their entity link.
using BehaviourBinder = BehaviourBinderOf<engine::Behaviour>;

/// Registers the systems above (before the entity world is made; idempotent).
void RegisterSyncSystems();

}  // namespace kestrel::settings
