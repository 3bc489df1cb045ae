#pragma once
// The context's keyed tables that the physics side fills: the trigger table
// (shapes that characters, item states and physics objects register), the
// thrown-object entries (A) and the spawned scene-object models (B). Made with
// the context, emptied at its teardown. Main thread only.

#include <memory>
#include <unordered_map>

#include "battle/context/SceneObjectInterfaces.h"
#include "ecs/PackedId.h"

namespace kestrel::battle {

class KeyedTable {
 public:
  using Entry = std::shared_ptr<void>;
  /// False (nothing changes) when the id has an entry, or the entry is null.
  bool Add(ecs::PackedId id, Entry entry) {
    if (!entry) return false;
    return entries_.emplace(id, std::move(entry)).second;
  }
  bool Remove(ecs::PackedId id) { return entries_.erase(id) != 0; }
  template <class T>
  std::shared_ptr<T> Find(ecs::PackedId id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }
  size_t Count() const { return entries_.size(); }
  void Clear() { entries_.clear(); }

 private:
  std::unordered_map<ecs::PackedId, Entry> entries_;
};

class TriggerTable final : public KeyedTable {};
using ObjectTableA = ThrowableEntryRegistry;
using ObjectTableB = PendingModelRegistry;

}  // namespace kestrel::battle
