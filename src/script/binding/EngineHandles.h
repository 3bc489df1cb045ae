#pragma once
// Engine objects cross into scripts by weak handle: a script that keeps a
// game object or component after it was destroyed sees it as null, and any
// use of it raises a clear error instead of touching freed memory.

#include "engine/Object.h"
#include "script/binding/Object.h"

namespace kestrel::script::binding {

template <class T>
struct HandleTraits<engine::Ref<T>> {
  using Type = T;
  static T* Resolve(const engine::Ref<T>& h) { return h.get(); }
  static engine::Ref<T> FromPointer(T* p) { return engine::Ref<T>(p); }
};

}  // namespace kestrel::script::binding
