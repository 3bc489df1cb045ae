#pragma once
// What the server's scene-object messages ask of the objects they name:
// objects the server steers through a state, objects that take an impact,
// objects a character carries and the character carrying them, the thrower
// and equipment modules of a character, and the listeners of an entity. Each
// is a small interface an object may implement; a command calls it only when
// it does. Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "battle/commands/Properties.h"
#include "ecs/ComponentTypes.h"
#include "ecs/EntityId.h"
#include "ecs/PackedId.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class IItemObject;
class IWorldObject;

/// A scene object the server drives through numbered states (the straight projectile).
class IControllableObject {
 public:
  virtual ~IControllableObject() = default;
  /// The target whose object state the command facade sets to the state (recorded, so a replay undoes it).
  virtual IProperty<prop::SetIntC>* GetControlTarget() = 0;
  /// State 1: the pose its own motion reports.
  virtual void ApplyReportedPose() = 0;
  /// State 2: moved to the server's position.
  virtual void MoveTo(const engine::Vector3& position) = 0;
  /// States 3 and 4.
  virtual void ApplyStateC() = 0;
  virtual void ApplyStateD() = 0;
  /// Its own removal (the object's remove mode 3).
  virtual void RemoveControlled() = 0;
};

/// The controllable objects of the world registry, by id.
class SceneObjectController {
 public:
  /// Sets the object's control stage and runs the state's step. A missing or uncontrollable
  /// object does nothing; a state outside 1..4 is logged and dropped (false).
  static bool ApplyState(ecs::PackedId id, int32_t state, const engine::Vector3& position);
  /// The controllable object's own removal; nothing for any other object.
  static void Remove(ecs::PackedId id);
};

/// An object an entity runs into (a door hit by a character, a prop by a vehicle).
class IImpactObject {
 public:
  virtual ~IImpactObject() = default;
  virtual void ApplyImpact(const engine::Vector3& entityPosition, const engine::Vector3& hitPosition) = 0;
};

class ICarrier;

/// An object a character carries (keyed by its id in the battle context).
class ICarriedObject {
 public:
  virtual ~ICarriedObject() = default;
  /// The character holding it; null while it lies free.
  virtual ICarrier* GetHolder() const = 0;
  virtual void SetHeld(bool held) = 0;
  /// It was picked up (mode 1); `feedback` for the local player's take with a feedback reason.
  virtual void OnPicked(bool feedback) = 0;
  /// Let go by its holder (the server's release of the carried object).
  virtual void Release(ecs::PackedId id) = 0;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual engine::Quaternion GetRotation() const = 0;
  virtual void SetPose(const engine::Vector3& position, const engine::Quaternion& rotation) = 0;
};

/// A character that carries objects.
class ICarrier {
 public:
  virtual ~ICarrier() = default;
  /// A carried object made on the character and keyed in the battle context.
  virtual void AttachCarried(ecs::PackedId id, uint32_t value, std::optional<ecs::IdIndexPair> link,
                             const engine::Vector3& position, const engine::Vector3& angles) = 0;
  /// The carried object of the item (the id's low 16 bits); null when it carries none.
  virtual ICarriedObject* FindCarried(ecs::PackedId id) = 0;
  /// The object leaves the character (a detach, a holder's change).
  virtual void DetachCarried(IItemObject* object) = 0;
  /// A replay's undo of an attach: the object leaves the character and is spawned again by the replayed attach.
  virtual void UndoCarried(IItemObject* object) { DetachCarried(object); }
  /// The holder lets the object go for the removal's mode.
  virtual void ReleaseCarried(IItemObject* object, int32_t mode) = 0;
  /// What the character holds in hand: a launcher's part, or none.
  virtual void SetHeldObject(IWorldObject* object) = 0;
};

/// A character that throws: makes its thrown object and starts the throw.
class IThrower {
 public:
  virtual ~IThrower() = default;
  /// The object at the pose, added to the world objects; null when it cannot be made.
  virtual IWorldObject* CreateThrown(ecs::PackedId id, const engine::Vector3& position,
                                     const engine::Quaternion& rotation) = 0;
  virtual void StartThrow() = 0;
};

/// A thrown object's link to what threw it: the object's id, the thrower and the item slot it came from.
class ThrownObjectLink {
 public:
  ThrownObjectLink(ecs::PackedId reference, const IThrower* owner, int32_t value)
      : reference_(reference), owner_(owner), value_(value) {}
  ecs::PackedId GetReference() const { return reference_; }
  const IThrower* GetOwner() const { return owner_; }
  int32_t GetValue() const { return value_; }

 private:
  ecs::PackedId reference_;
  const IThrower* owner_;
  int32_t value_;
};

/// An equipment module that hears of its object's creation.
class IEquipmentModule {
 public:
  virtual ~IEquipmentModule() = default;
  virtual void UpdateModule() = 0;
};

/// A launcher module: its character holds the created object's launcher part.
class ILauncherModule {
 public:
  virtual ~ILauncherModule() = default;
};

/// An object with a launcher part (the part a character holds while aiming it).
class ILauncherObject {
 public:
  virtual ~ILauncherObject() = default;
  virtual IWorldObject* GetLauncherPart() = 0;
};

/// An item controller that takes the objects it picks up (remove mode 3).
class IPickupController {
 public:
  virtual ~IPickupController() = default;
  virtual void OnPickedUp(ecs::PackedId id) = 0;
};

/// An item controller that hears its object was removed (remove mode 2).
class IObjectRemovedNotice {
 public:
  virtual ~IObjectRemovedNotice() = default;
  virtual void OnObjectRemoved(ecs::PackedId id) = 0;
};

/// The local player's item whose placement the server answered: where the server put the object.
/// Told again for the same id (a replay, a resent notice), it only follows the pose.
class IPlacedObjectNotice {
 public:
  virtual ~IPlacedObjectNotice() = default;
  virtual void OnObjectPlaced(ecs::PackedId id, const engine::Vector3& position,
                              const engine::Quaternion& rotation) = 0;
};

/// A static object whose state follows hits on its kind-6 parts, and its undo.
class IHitStateObject {
 public:
  virtual ~IHitStateObject() = default;
  virtual void ApplyHitState() = 0;
  virtual void RevertHitState() = 0;
};

/// A static object whose state the server hands over as a list of values (a wall's broken
/// blocks): each value in turn, or one call without a value for an empty list.
class IStateValueObject {
 public:
  virtual ~IStateValueObject() = default;
  virtual void ApplyStateValue(std::optional<uint32_t> value) = 0;
};

/// A listener of an entity's two events.
class IEntityEventListener {
 public:
  virtual ~IEntityEventListener() = default;
  virtual void OnEventA() = 0;
  virtual void OnEventB() = 0;
};

/// The entity component holding its listeners (not owned).
class EntityEventListeners : public ecs::ComponentBase {
 public:
  std::vector<IEntityEventListener*> listeners;
};

class EntityEvents {
 public:
  /// Every listener of the entity's listener component; nothing for a dead entity or one without.
  static void NotifyA(const ecs::EntityId& entity);
  static void NotifyB(const ecs::EntityId& entity);
};

}  // namespace kestrel::battle
