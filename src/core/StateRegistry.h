#pragma once
// Components filed by a 64-bit id for the action states to find again (the
// anchor models of placed objects, kept by the prefab caches). Entries are
// engine references: a destroyed component reads as absent. Main thread only.

#include <cstdint>
#include <unordered_map>

#include "engine/Component.h"

namespace kestrel {

class StateRegistry {
 public:
  /// The entry filed under the id when it is a T; null for an unknown id or an entry of another class.
  template <class T>
  static engine::Ref<T> Get(int64_t id) {
    engine::Ref<engine::Component> entry = Find(id);
    return engine::Ref<T>(dynamic_cast<T*>(entry.get()));
  }
  /// The entry as filed (possibly dead); null when the id is unknown.
  static engine::Ref<engine::Component> Find(int64_t id);
  static bool Contains(int64_t id) { return Entries().count(id) != 0; }
  /// Files the component under the id, replacing what was there.
  static void Set(int64_t id, engine::Ref<engine::Component> component) { Entries()[id] = component; }
  static int Count() { return static_cast<int>(Entries().size()); }
  static void Clear() { Entries().clear(); }

 private:
  static std::unordered_map<int64_t, engine::Ref<engine::Component>>& Entries();
};

}  // namespace kestrel
