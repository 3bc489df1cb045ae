#pragma once
// What the server's thrown- and physics-object relays ask of a battle object
// and of the item controller that threw it. Each is a small interface an
// object or controller may implement; a relay calls it only when it does, so
// an object without one simply ignores that relay. Main thread only.

#include <cstdint>

#include "ecs/PackedId.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {

/// A physics object whose motion other clients' reports set.
class IPhysicsObjectSync {
 public:
  virtual ~IPhysicsObjectSync() = default;
  virtual void ApplyMotion(const engine::Vector3& position, const engine::Quaternion& rotation,
                           const engine::Vector3& velocity) = 0;
  /// True: received motion is not applied (the object moves by itself).
  virtual bool IgnoresRemoteMotion() const { return false; }
};

/// A thrown object in flight whose motion the thrower's reports set.
class IThrownObjectSync {
 public:
  virtual ~IThrownObjectSync() = default;
  virtual void ApplyMotion(const engine::Vector3& position, const engine::Quaternion& rotation,
                           const engine::Vector3& velocity) = 0;
};

/// An object that is placed where the server says.
class IMovingObject {
 public:
  virtual ~IMovingObject() = default;
  virtual void SetMotion(engine::Vector3 position, engine::Quaternion rotation, engine::Vector3 velocity) = 0;
};

/// A thrown object whose flight ends (it lands, bursts or stops).
class IFinishable {
 public:
  virtual ~IFinishable() = default;
  virtual void Finish() = 0;
};

/// An object that can be taken away; the local player's take has its own feedback first.
class IRemovableObject {
 public:
  virtual ~IRemovableObject() = default;
  virtual void NotifyLocalTake() {}
  virtual void Remove() = 0;
};

/// The second removal of an object (taken back by its owner).
class IRemovableObjectB {
 public:
  virtual ~IRemovableObjectB() = default;
  virtual void Remove() = 0;
};

/// An object the local player may pick up when its flight ends.
class IPickupNotice {
 public:
  virtual ~IPickupNotice() = default;
  virtual void Notify() = 0;
};

/// An object that is dropped without its effect.
class IDiscardableObject {
 public:
  virtual ~IDiscardableObject() = default;
  virtual void Discard() = 0;
};

/// The base of an agent's item controllers as the relays see them: they cast it to the notice they need.
class IItemController {
 public:
  virtual ~IItemController() = default;
};

// ---- the notices of the controller that threw the object ----
/// Reports the item's use to the server (the local player's own throw was accepted).
class IItemUseSender {
 public:
  virtual ~IItemUseSender() = default;
  virtual void SendUse(int32_t value) = 0;
};
class IThrownObjectOwner {
 public:
  virtual ~IThrownObjectOwner() = default;
  virtual void OnObjectGone(ecs::PackedId id) = 0;
};
class IThrownObjectOwnerB {
 public:
  virtual ~IThrownObjectOwnerB() = default;
  virtual void OnObjectDiscarded() = 0;
};
class IThrowUseNotice {
 public:
  virtual ~IThrowUseNotice() = default;
  virtual void OnThrowUsed(uint32_t value) = 0;
};
class IThrowRemovedNotice {
 public:
  virtual ~IThrowRemovedNotice() = default;
  virtual void OnThrowRemoved() = 0;
};
class IRemoteThrowNotice {
 public:
  virtual ~IRemoteThrowNotice() = default;
  virtual void OnRemoteThrow() = 0;
};
class IThrowStateNotice {
 public:
  virtual ~IThrowStateNotice() = default;
  virtual void SetThrowState(bool state) = 0;
};

}  // namespace kestrel::battle
