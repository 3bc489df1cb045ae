/*
 * Computes and applies scroll positions, mostly inside coroutines that first give up control so
 * that layout can finish. The next-frame routines receive a resolved scroll rect and quietly do
 * nothing if it is gone after the wait, whereas the end-of-frame ones look it up through ScrollAt
 * and log what is missing. Scrolling to a child uses PositionShowing, which compares world-space
 * rectangles; scrolling to an item works in the content's local space.
 */
#include "core/ScrollViewUtil.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Transform.h"

namespace kestrel {
namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

// World-space bounds of a rect (the interface is not rotated).
Rect WorldRect(const RectTransform& rt) {
  // Taking the minimum and maximum over the four corners makes the result independent of corner
  // order and of mirrored scales.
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
  // Starts from the current position, so an axis skipped below keeps its value.
  Vector2 position = scroll.normalizedPosition();
  // Without a viewport the scroll rect's own rectangle serves as the view.
  engine::Ref<RectTransform> view = scroll.viewport ? scroll.viewport : RectTransform::Of(&scroll);
  if (!scroll.content || !view) return position;
  const Rect content = WorldRect(*scroll.content);
  const Rect viewRect = WorldRect(*view);
  const Rect target = WorldRect(child);
  for (int i = 0; i < 2; ++i) {
    const bool axisOn = i == 0 ? scroll.horizontal : scroll.vertical;
    const float hidden = content.size()[i] - viewRect.size()[i];
    // Content no larger than the view has nothing to scroll, and skipping it also keeps the
    // division below away from zero.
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
    // The position is the hidden length before the view's lower edge as a share of the total. With
    // view 0..100, content 0..300, child 150..180 and margin 10, the shift is 100 - 190 = -90 and
    // the position 90 / 200 = 0.45. Clamping stops the margin from pushing past either end.
    position[i] = engine::Mathf::Clamp01((viewRect.min()[i] - (content.min()[i] + shift)) / hidden);
  }
  return position;
}

// Parameters are taken by value because the coroutine outlives the call that starts it; references
// could dangle after the wait.
engine::Routine ScrollViewUtil::SetPositionNextFrame(engine::Ref<engine::ScrollRect> scroll, Vector2 position) {
  co_yield nullptr;
  if (engine::ScrollRect* s = scroll.get()) s->SetNormalizedPosition(position);
}

engine::Routine ScrollViewUtil::ScrollToChildNextFrame(engine::Ref<engine::ScrollRect> scroll,
                                                       engine::Ref<RectTransform> child, float margin) {
  co_yield nullptr;
  engine::ScrollRect* s = scroll.get();
  RectTransform* c = child.get();
  // The position is computed after the wait, from the rectangles as they are then.
  if (s && c) s->SetNormalizedPosition(PositionShowing(*s, *c, margin));
}

namespace {
// Callers use the returned pointer without suspending again, since the object could be destroyed
// during another wait.
engine::ScrollRect* ScrollAt(const engine::Ref<engine::GameObject>& view, const char* operation) {
  if (!view) {
    Log::ErrorFormat("ScriptUtil.{0}: the scroll view is gone; not positioned", operation);
    return nullptr;
  }
  auto scroll = view->GetComponent<engine::ScrollRect>();
  if (!scroll) {
    Log::ErrorFormatWithContext(view.get(), "ScriptUtil.{0}: {1} has no scroll rect; not positioned", operation,
                                view->name());
  }
  return scroll.get();
}
}  // namespace

engine::Routine ScrollViewUtil::ScrollToPositionAtEndOfFrame(engine::Ref<engine::GameObject> scrollView,
                                                             float position) {
  co_yield engine::WaitForEndOfFrame();
  if (engine::ScrollRect* s = ScrollAt(scrollView, "ScrollToPosition")) s->SetVerticalNormalizedPosition(position);
}

engine::Routine ScrollViewUtil::ScrollToItemAtEndOfFrame(engine::Ref<engine::GameObject> scrollView,
                                                         engine::Ref<engine::Transform> item, float offset) {
  co_yield engine::WaitForEndOfFrame();
  engine::ScrollRect* s = ScrollAt(scrollView, "ScrollToItem");
  if (!s) co_return;
  RectTransform* content = s->content.get();
  RectTransform* itemRect = item ? item->gameObject()->GetComponent<RectTransform>().get() : nullptr;
  if (!content || !itemRect) {
    Log::ErrorFormatWithContext(scrollView.get(), "ScriptUtil.ScrollToItem: {0} is missing; not positioned",
                                content ? "the item's rect" : "the content");
    co_return;
  }
  const Vector3 p = content->transform()->InverseTransformPoint(item->position());
  // The distance from the content's pivot counts as depth below its top when the pivot lies on the
  // top edge. The item's part above its own pivot and the offset come off: at y -250, with height
  // 100, pivot 0.5 and offset 10, this gives 250 - 50 - 10 = 190.
  const float y =
      std::fabs(p.y) - itemRect->sizeDelta().y * (1 - itemRect->pivot().y) - offset;
  const float height = content->sizeDelta().y;
  // An empty content has no normalized position; its anchored position below decides anyway.
  if (height != 0) s->SetVerticalNormalizedPosition((height - y) / height);
  // Must come last, so that this y replaces the one the normalized position produced.
  content->SetAnchoredPosition({content->anchoredPosition().x, y});
}

}  // namespace kestrel
