#pragma once
// An engine object as a value key: equality and hash follow the engine's
// object identity, under which a destroyed object equals none (and hashes 0).
//
//   std::unordered_set<EngineObjectRef> seen;
//   seen.insert(collider);

#include <cstddef>
#include <functional>

#include "engine/Object.h"

namespace kestrel {

class EngineObjectRef {
 public:
  /// Refers to nothing.
  static const EngineObjectRef Empty;

  EngineObjectRef() = default;
  EngineObjectRef(engine::Object* object) : ref_(object) {}
  template <class T>
  EngineObjectRef(const engine::Ref<T>& object) : ref_(object.get()) {}

  /// The object, or null when there is none or it was destroyed.
  engine::Object* get() const { return ref_.get(); }
  operator engine::Object*() const { return get(); }

  bool Equals(const engine::Object* other) const { return get() == (other && engine::IsAlive(other) ? other : nullptr); }
  bool Equals(const EngineObjectRef& other) const { return get() == other.get(); }
  /// The object's instance id; 0 for none or a destroyed object.
  int GetHashCode() const;

  friend bool operator==(const EngineObjectRef& a, const EngineObjectRef& b) { return a.Equals(b); }

 private:
  engine::Ref<engine::Object> ref_;
};

}  // namespace kestrel

template <>
struct std::hash<kestrel::EngineObjectRef> {
  size_t operator()(const kestrel::EngineObjectRef& r) const { return static_cast<size_t>(r.GetHashCode()); }
};
