#pragma once
// Wire vectors and rotations to engine values and back, objects made for the
// battle's object pool or kept under a message's key, the pending-object
// registry (scene objects by 64-bit id until someone claims them) and the
// trigger box that becomes a bounds volume.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "battle/requests/BattleObjectPool.h"
#include "core/GameObjectSingleton.h"
#include "core/Log.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "net/battle/messages/data.gen.h"

namespace kestrel::engine {
class BoxCollider;
}

namespace kestrel::battle {

class BoundsVolume;

/// A received message about one scene object, under the key its converted
/// object is kept by.
class IKeyedMessage {
 public:
  virtual ~IKeyedMessage() = default;
  virtual uint64_t GetMessageKey() const = 0;
  /// The scene object the message is about; null when it is not there.
  virtual engine::Ref<engine::GameObject> ResolveObject() const = 0;
};

/// An object kept under a message key: bound once to its scene object's
/// component, then handed every message of its key.
class IMessageObject {
 public:
  virtual ~IMessageObject() = default;
  virtual void Initialise(const engine::Ref<engine::Component>& component) = 0;
};

/// The objects converted from keyed messages, one per key, owned until
/// removed or cleared. Process-wide; whoever ends the battle clears it.
class MessageObjectRegistry {
 public:
  static IMessageObject* Find(uint64_t key);
  /// Replaces (and destroys) what the key held.
  static IMessageObject* Set(uint64_t key, std::unique_ptr<IMessageObject> object);
  static bool Remove(uint64_t key);
  static size_t Count();
  static void Clear();
};

class NetConvert {
 public:
  static engine::Vector3 ToVector3(const net::NetVector3& v) { return {v.X.value, v.Y.value, v.Z.value}; }
  static engine::Quaternion ToQuaternion(const net::NetQuaternion& q) {
    return {q.X.value, q.Y.value, q.Z.value, q.W.value};
  }
  static net::NetVector3& FillNetVector3(net::NetVector3& target, engine::Vector3 v) {
    target.X = v.x;
    target.Y = v.y;
    target.Z = v.z;
    return target;
  }
  static net::NetQuaternion& FillNetQuaternion(net::NetQuaternion& target, engine::Quaternion q) {
    target.X = q.x;
    target.Y = q.y;
    target.Z = q.z;
    target.W = q.w;
    return target;
  }
  /// Whether the rotation turns the forward axis more than 0.9 (dot product) towards straight down.
  static bool IsPointingDown(engine::Quaternion rotation);
  /// A new T made from the arguments, kept and updated by the battle's object
  /// pool; null (logged) while there is no pool.
  template <class T, class... Args>
  static T* Create(Args&&... args) {
    BattleObjectPool* pool = BattleObjectPool::GetInstance();
    if (!pool) {
      Log::Error("NetConvert: no battle object pool; the object is not made");
      return nullptr;
    }
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = object.get();
    pool->Adopt(std::move(object));
    return raw;
  }
  /// The T kept under the message's key (made, bound to its object's
  /// T::ComponentType and kept when the key holds none or another class),
  /// with what its Apply answers for the message. A message whose object is
  /// missing is logged and gives no object and an empty result.
  template <class T, class Message>
  static auto GetOrCreate(Message& message) -> std::pair<T*, decltype(std::declval<T&>().Apply(message))> {
    using Result = decltype(std::declval<T&>().Apply(message));
    const uint64_t key = static_cast<const IKeyedMessage&>(message).GetMessageKey();
    T* object = dynamic_cast<T*>(MessageObjectRegistry::Find(key));
    if (!object) {
      auto made = std::make_unique<T>();
      engine::Ref<engine::GameObject> target = message.ResolveObject();
      if (!target) {
        Log::Error("NetConvert: no scene object for the message of key " + std::to_string(key));
        return {nullptr, Result{}};
      }
      made->Initialise(target->template GetComponent<typename T::ComponentType>());
      object = static_cast<T*>(MessageObjectRegistry::Set(key, std::move(made)));
    }
    return {object, object->Apply(message)};
  }
};

/// What the pending-object registry keeps: an object that knows its id.
class IPendingObject {
 public:
  virtual ~IPendingObject() = default;
  virtual uint64_t GetPendingId() const = 0;
};

class PendingObjectRegistry final : public engine::Behaviour, public ComponentSingleton<PendingObjectRegistry> {
 public:
  /// An id already registered keeps its earlier object (logged).
  void Register(IPendingObject* object);
  bool Unregister(uint64_t id) { return objects_.erase(id) != 0; }
  /// The object of the id, or null.
  IPendingObject* TryGet(uint64_t id) const;
  size_t Count() const { return objects_.size(); }

 protected:
  void Awake() override { ComponentSingleton<PendingObjectRegistry>::Register(this); }
  void OnDestroy() override { Deregister(this); }

 private:
  std::unordered_map<uint64_t, IPendingObject*> objects_;
};

class TriggerBoxVolume {
 public:
  /// The collider's bounds volume (added when missing) with the tags, the box's centre and size
  /// and the collider, which is switched off; null (logged) for a collider that is not a trigger.
  static BoundsVolume* FromCollider(engine::BoxCollider& collider, const std::vector<std::string>& tags);
};

}  // namespace kestrel::battle
