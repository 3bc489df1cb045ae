#include "core/ScrollViewUtil.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Mathf.h"

namespace kestrel {
namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

// World-space bounds of a rect (the interface is not rotated).
Rect WorldRect(const RectTransform& rt) {
  Vector3 c[4];
  rt.GetWorldCorners(c);
  float xMin = c[0].x, xMax = c[0].x, yMin = c[0].y, yMax = c[0].y;
  for (const Vector3& p : c) {
    xMin = std::min(xMin, p.x);
    xMax = std::max(xMax, p.x);
    yMin = std::min(yMin, p.y);
    yMax = std::max(yMax, p.y);
  }
  return Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

}  // namespace

Vector2 ScrollViewUtil::PositionShowing(const engine::ScrollRect& scroll, const RectTransform& child, float margin) {
  Vector2 position = scroll.normalizedPosition();
  engine::Ref<RectTransform> view = scroll.viewport ? scroll.viewport : RectTransform::Of(&scroll);
  if (!scroll.content || !view) return position;
  const Rect content = WorldRect(*scroll.content);
  const Rect viewRect = WorldRect(*view);
  const Rect target = WorldRect(child);
  for (int i = 0; i < 2; ++i) {
    const bool axisOn = i == 0 ? scroll.horizontal : scroll.vertical;
    const float hidden = content.size()[i] - viewRect.size()[i];
    if (!axisOn || hidden <= 0) continue;
    // How far the content must move so that the child's span fits the view.
    float shift = 0;
    const float low = target.min()[i] - margin, high = target.max()[i] + margin;
    if (high - low > viewRect.size()[i]) {
      // Larger than the view: show where reading starts, the left or the top edge.
      shift = i == 0 ? viewRect.min()[i] - low : viewRect.max()[i] - high;
    } else if (low < viewRect.min()[i]) {
      shift = viewRect.min()[i] - low;
    } else if (high > viewRect.max()[i]) {
      shift = viewRect.max()[i] - high;
    }
    if (shift == 0) continue;
    position[i] = engine::Mathf::Clamp01((viewRect.min()[i] - (content.min()[i] + shift)) / hidden);
  }
  return position;
}

engine::Routine ScrollViewUtil::SetPositionNextFrame(engine::Ref<engine::ScrollRect> scroll, Vector2 position) {
  co_yield nullptr;
  if (engine::ScrollRect* s = scroll.get()) s->SetNormalizedPosition(position);
}

engine::Routine ScrollViewUtil::ScrollToChildNextFrame(engine::Ref<engine::ScrollRect> scroll,
                                                       engine::Ref<RectTransform> child, float margin) {
  co_yield nullptr;
  engine::ScrollRect* s = scroll.get();
  RectTransform* c = child.get();
  if (s && c) s->SetNormalizedPosition(PositionShowing(*s, *c, margin));
}

}  // namespace kestrel
