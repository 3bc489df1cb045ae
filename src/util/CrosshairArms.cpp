/*
 * Turns a spread into positions for four optional arms. Awake looks up the arms that are not set,
 * and SetSpread places them; nothing moves until it is called.
 */
#include "util/CrosshairArms.h"

#include "core/ComponentUtil.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::util {

void CrosshairArms::SetSpread(float spread) {
  spread_ = spread;
  float scale = 1;
  // Starts at this object and stops at the nearest canvas, even when that one's scale factor is
  // not positive; the scale then stays 1, which also keeps the division below valid.
  for (engine::Ref<engine::Transform> t = transform(); t; t = t->parent()) {
    if (engine::Ref<engine::Canvas> canvas = t->gameObject()->GetComponent<engine::Canvas>()) {
      if (canvas->scaleFactor > 0) scale = canvas->scaleFactor;
      break;
    }
  }
  // A spread of 30 under a scale factor of 1.5 gives 20: left and right go to x -20 and 20, up and
  // down to y 20 and -20.
  const float d = spread / scale;
  // An interface arm's layout owns its local position: it moves by its anchored
  // position. Each arm keeps its other coordinate; its depth becomes 0.
  auto place = [](const engine::Ref<engine::Transform>& arm, bool horizontal, float at) {
    if (!arm) return;
    if (engine::Ref<engine::RectTransform> rect = arm->gameObject()->GetComponent<engine::RectTransform>()) {
      engine::Vector2 p = rect->anchoredPosition();
      (horizontal ? p.x : p.y) = at;
      rect->SetAnchoredPosition(p);
      engine::Vector3 local = arm->localPosition();
      // Read after the anchored position is set, so x and y here are the new ones and only the
      // depth changes.
      if (local.z != 0) arm->SetLocalPosition({local.x, local.y, 0});
    } else {
      engine::Vector3 p = arm->localPosition();
      (horizontal ? p.x : p.y) = at;
      arm->SetLocalPosition({p.x, p.y, 0});
    }
  };
  place(left, true, -d);
  place(right, true, d);
  place(up, false, d);
  place(down, false, -d);
}

void CrosshairArms::Awake() {
  engine::Ref<engine::Transform> root = transform();
  if (!left) left = HierarchyUtil::FindChildRecursive(root, kLeftName, false);
  if (!right) right = HierarchyUtil::FindChildRecursive(root, kRightName, false);
  if (!up) up = HierarchyUtil::FindChildRecursive(root, kUpName, false);
  if (!down) down = HierarchyUtil::FindChildRecursive(root, kDownName, false);
}

}  // namespace kestrel::util
