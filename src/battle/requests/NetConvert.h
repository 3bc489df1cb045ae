#pragma once
// Wire vectors and rotations to engine values and back, objects made for the
// battle's object pool, the pending-object registry (scene objects by 64-bit id
// until someone claims them) and the trigger box that becomes a bounds volume.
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
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "net/battle/messages/data.gen.h"

namespace kestrel::engine {
class BoxCollider;
}

namespace kestrel::battle {

class BoundsVolume;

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
