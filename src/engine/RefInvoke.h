#pragma once
// An operation named by a type run on the object a handle holds. T names it
// (static T::Invoke(U&)) and the held object's class answers it through its
// own virtual member, so one call site dispatches on both. Main thread only.

#include <utility>

#include "engine/Object.h"

namespace kestrel::engine {

/// T's operation on the held object; a dead handle raises MissingReferenceError.
template <class T, class U>
decltype(auto) InvokeGeneric(const Ref<U>& owner) {
  return T::Invoke(*owner);
}

}  // namespace kestrel::engine
