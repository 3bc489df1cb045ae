#pragma once
// Objects that carry their own packed id, by that id. The battle context
// holds two; scene objects register while they exist, and scene, mesh and
// interface code finds them by id. A second object of an id is logged and
// replaces the first. Main thread only.

#include <stdexcept>
#include <string>

#include "core/Log.h"
#include "core/SnapshotDictionary.h"
#include "ecs/PackedId.h"

namespace kestrel::battle {

/// What an id registry's objects report.
class IIdentified {
 public:
  virtual ~IIdentified() = default;
  virtual ecs::PackedId GetId() const = 0;
};

template <class T>
class IdRegistry {
 public:
  IdRegistry() : map_(128) {}
  /// A null value raises std::invalid_argument; a taken id is logged and replaced.
  void Register(T* value) {
    if (!value) throw std::invalid_argument("IdRegistry: null object");
    const ecs::PackedId id = value->GetId();
    if (map_.ContainsKey(id)) Log::Error("IdRegistry: an object is registered already under " + std::to_string(id.value));
    map_.SetItem(id, value);
  }
  /// Null for an unknown id.
  T* Find(ecs::PackedId id) const {
    T* value = nullptr;
    return map_.TryGetValue(id, value) ? value : nullptr;
  }
  void Remove(ecs::PackedId id) { map_.Remove(id); }
  int Count() const { return map_.GetCount(); }

 private:
  SnapshotDictionary<ecs::PackedId, T*> map_;
};

/// The context's two registries (each a registry that adds only its constructor).
class IdRegistryA final : public IdRegistry<IIdentified> {};
class IdRegistryB final : public IdRegistry<IIdentified> {};

}  // namespace kestrel::battle
