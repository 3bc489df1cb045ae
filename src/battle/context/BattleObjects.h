#pragma once
// What the battle context's registries ask of the objects filed in them. The
// objects' owners (characters, props, thrown and placed objects, items, scene
// items) implement these and register while they exist.

#include <cstdint>

#include "ecs/PackedId.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::engine {
class GameObject;
}

namespace kestrel::battle {

/// A physics-synchronised scene object that nearest-target queries walk.
class ITrackedObject {
 public:
  virtual ~ITrackedObject() = default;
  virtual ecs::PackedId GetId() const = 0;
};

class ISceneObject;

/// An object of the world-object registry: added, ticked with the context, removed and disposed.
class IWorldObject {
 public:
  virtual ~IWorldObject() = default;
  virtual ecs::PackedId GetId() const = 0;
  /// The scene object's model; null for objects without one.
  virtual ISceneObject* GetModel() const { return nullptr; }
  /// The pose it was made at, given once by the factory before it is added.
  virtual void Init(const engine::Vector3& position, const engine::Quaternion& rotation) {
    (void)position, (void)rotation;
  }
  virtual void OnAdded() {}
  virtual void Tick() {}
  virtual void OnRemoved() {}
  virtual void Dispose() {}
};

/// A world object that can be thrown: it starts at the pose and flies along the direction.
class ILaunchable {
 public:
  virtual ~ILaunchable() = default;
  virtual void Launch(const engine::Vector3& position, const engine::Quaternion& rotation,
                      const engine::Vector3& direction) = 0;
};

/// A world object that a server notice can stop at once (a thrown object in flight).
class IStoppable {
 public:
  virtual ~IStoppable() = default;
  virtual void Stop() = 0;
};

/// A scene prop of the level, filed under its prop id.
class IScenePropKey {
 public:
  virtual ~IScenePropKey() = default;
  virtual int32_t GetPropId() const = 0;
};

class IBattleCharacter;
class IBattleAgent;

/// A scene prop the player can look through (a camera); the spectate list
/// steps through them in prop id order.
class IViewingProp : public IScenePropKey {
 public:
  virtual bool IsDestroyed() const = 0;
  /// Whether its engine object is present and not destroyed.
  virtual bool IsLive() const { return true; }
  /// The character whose player owns the prop; null for none.
  virtual IBattleCharacter* GetOwnerCharacter() const { return nullptr; }
  virtual uint64_t GetPackedId() const { return 0; }
  /// A player's interaction with the prop.
  virtual void Interact(IBattleCharacter* character, int state) { (void)character, (void)state; }
  virtual void SetControlViewActive(bool active) { (void)active; }
};

/// What an object offers to be operated on.
class IInteraction {
 public:
  virtual ~IInteraction() = default;
  /// The object the interaction belongs to.
  virtual ecs::PackedId GetTargetId() const = 0;
  virtual bool IsAvailable() const { return true; }
};

class IItemObject;

/// The character item that made an item object and takes it back.
class ISourceItem {
 public:
  virtual ~ISourceItem() = default;
  virtual void Release(IItemObject* object, int32_t reason) = 0;
};

/// An object a character spawned from one of its items.
class IItemObject {
 public:
  virtual ~IItemObject() = default;
  virtual ISourceItem* GetSourceItem() const = 0;
  virtual ecs::PackedId GetId() const = 0;
};

/// A scene item of the selectable ring (the world's scene items implement it).
class ISceneItem {
 public:
  virtual ~ISceneItem() = default;
  virtual ecs::PackedId GetId() const = 0;
  virtual bool IsInteractable() const = 0;
  virtual bool IsDestroyed() const = 0;
  virtual engine::Vector3 GetItemPosition() const { return {}; }
  /// What the item's view reports: a value and an object (0 and none without a view).
  virtual float GetViewValue() const { return 0; }
  virtual engine::Ref<engine::GameObject> GetViewObject() const { return {}; }

  // ---- what the received battle events ask of a scene item ----
  enum ViewMode { kPlainView = 0, kOwnerView = 1, kControlledView = 2, kWatchedView = 3 };
  virtual void SetViewMode(int mode) { (void)mode; }
  /// A player's interaction with the item.
  virtual void Interact(IBattleAgent* agent, int state) { (void)agent, (void)state; }
  /// The view set up after a placement: the owner's side or a remote one.
  virtual void SetupView(bool ownedLocally) { (void)ownedLocally; }
  /// Its linked object hears of the link event.
  virtual void NotifyLinkedObject() {}
};

/// What a battle object that shakes after explosions keeps: its level (0
/// none, 1..3) and the time in that level. Characters, scene items and the
/// motion bodies of destructible props implement IShakeTarget.
struct ShakeState {
  int level = 0;
  float time = 0;
};

class IShakeTarget {
 public:
  virtual ~IShakeTarget() = default;
  virtual ShakeState& GetShakeState() = 0;
  virtual engine::Vector3 GetShakePosition() const = 0;
  /// Reactive bodies take a level only strictly between thresholds.
  virtual bool HasStrictDistanceLevels() const { return false; }
};

}  // namespace kestrel::battle
