/*
 * Decides whether a point on a graphic is hidden by a mask, by walking from the graphic's object
 * up through its parents until one live mask excludes the point or the canvas is reached.
 */
#include "engine/ui/Mask.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::engine {

bool Mask::MaskEnabled() const {
  if (!isActiveAndEnabled()) return false;
  GameObject* go = gameObject().get();
  return go && static_cast<bool>(go->GetComponent<Graphic>());
}

namespace {
bool Outside(GameObject* at, Vector2 point) {
  Ref<RectTransform> rt = at->GetComponent<RectTransform>();
  // An object without a rect has no boundary, so it hides nothing.
  return rt && !rt->ContainsWorldPoint(point);
}
}  // namespace

bool MaskableGraphic::IsClippedAt(Vector2 point) const {
  if (!maskable) return false;
  GameObject* own = gameObject().get();
  for (GameObject* at = own; at;) {
    for (const Ref<RectMask2D>& m : at->GetComponents<RectMask2D>()) {
      if (m->isActiveAndEnabled() && Outside(at, point)) return true;
    }
    if (at != own) {
      for (const Ref<Mask>& m : at->GetComponents<Mask>()) {
        if (m->MaskEnabled() && Outside(at, point)) return true;
      }
    }
    // Masks work within their canvas only.
    if (at->GetComponent<Canvas>()) break;
    // Reached only when this object has no canvas; masks on the canvas object itself have been
    // tested by the time the walk stops there.
    Ref<Transform> parent = at->transform()->parent();
    at = parent ? parent->gameObject().get() : nullptr;
  }
  return false;
}

}  // namespace kestrel::engine
