#pragma once
// Reference fields may point at a RectTransform: it sits beside the
// transform, not among the object's components.

#include "engine/SerializedRefs.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::engine {

template <>
struct ReferenceTarget<RectTransform> {
  static Ref<RectTransform> At(Transform* t) { return t ? RectTransform::Of(t->gameObject()) : nullptr; }
};

}  // namespace kestrel::engine
