#pragma once
// Scroll-view steps that wait one frame first, so that a list filled this
// frame has its final layout before it is scrolled. They run on
// ScrollViewHost, a component created on first use.

#include "engine/Behaviour.h"
#include "engine/Enumerator.h"
#include "engine/GameObject.h"
#include "engine/ui/ScrollRect.h"

namespace kestrel {

/// The component the deferred scroll steps run on.
class ScrollViewHost final : public engine::Behaviour {};

struct ScrollViewUtil {
  /// The normalized position that brings `child` (kept `margin` units inside
  /// the view's edges) into view with the least movement; the current
  /// position when it is already in view, or when an axis cannot scroll. A
  /// child larger than the view shows its left or top edge.
  static engine::Vector2 PositionShowing(const engine::ScrollRect& scroll, const engine::RectTransform& child,
                                         float margin);

  /// After one frame: the normalized position, when the scroll view still exists.
  static engine::Routine SetPositionNextFrame(engine::Ref<engine::ScrollRect> scroll, engine::Vector2 position);
  /// After one frame: scrolls `child` into view, when both still exist.
  static engine::Routine ScrollToChildNextFrame(engine::Ref<engine::ScrollRect> scroll,
                                                engine::Ref<engine::RectTransform> child, float margin);

  // These wait for the end of the current frame, when the layout has sized the
  // content, and look the scroll rect up only then. A missing scroll rect,
  // content or rect is logged and nothing moves.
  /// The object's scroll rect to a vertical normalized position (0 bottom, 1 top).
  static engine::Routine ScrollToPositionAtEndOfFrame(engine::Ref<engine::GameObject> scrollView, float position);
  /// Scrolls the object's scroll rect so that the item's top edge sits
  /// `offset` units below the content's top; the content's anchored y decides.
  static engine::Routine ScrollToItemAtEndOfFrame(engine::Ref<engine::GameObject> scrollView,
                                                  engine::Ref<engine::Transform> item, float offset);
};

}  // namespace kestrel
