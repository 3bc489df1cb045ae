#include "util/CrosshairArms.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::util {

void CrosshairArms::SetSpread(float spread) {
  spread_ = spread;
  float scale = 1;
  for (engine::Ref<engine::Transform> t = transform(); t; t = t->parent()) {
    if (engine::Ref<engine::Canvas> canvas = t->gameObject()->GetComponent<engine::Canvas>()) {
      if (canvas->scaleFactor > 0) scale = canvas->scaleFactor;
      break;
    }
  }
  const float d = spread / scale;
  // An interface arm's layout owns its local position: it moves by its anchored position.
  auto place = [](const engine::Ref<engine::Transform>& arm, engine::Vector3 p) {
    if (!arm) return;
    if (engine::Ref<engine::RectTransform> rect = arm->gameObject()->GetComponent<engine::RectTransform>()) {
      rect->SetAnchoredPosition({p.x, p.y});
    } else {
      arm->SetLocalPosition(p);
    }
  };
  place(left, {-d, 0, 0});
  place(right, {d, 0, 0});
  place(up, {0, d, 0});
  place(down, {0, -d, 0});
}

}  // namespace kestrel::util
