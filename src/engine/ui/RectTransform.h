#pragma once
// Interface layout on a game object. The rect sits on the object's Transform:
// anchors (fractions of the parent rect), pivot (fraction of the own rect),
// size delta and anchored position (the pivot's offset from the anchor
// reference point) decide the rect and the Transform's local position, which
// is written whenever a layout value or the parent rect changes through this
// component. Without a parent rect the parent is a zero-size rect at its origin.
//
// It is a component beside the Transform rather than a Transform subclass, so
// any game object can take one; `RectTransform::Of` gets or adds it.

#include "engine/Component.h"
#include "engine/Geometry.h"
#include "engine/Vector.h"

namespace kestrel::engine {

class RectTransform final : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  /// The object's rect transform, added when missing; null for a null object.
  static Ref<RectTransform> Of(const Ref<GameObject>& go);
  static Ref<RectTransform> Of(const Component* c);

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  void SetPivot(Vector2 v);
  void SetSizeDelta(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  /// The lower-left corner's offset from the lower-left anchor, and the
  /// upper-right corner's from the upper-right anchor.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  /// Moves one corner, keeping the other.
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  /// Sets the size along one axis, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  /// The rect in local space (relative to the pivot).
  Rect rect() const;
  /// The parent's rect in its local space (zero when there is no parent rect).
  Rect parentRect() const;
  /// The rect's corners in world space: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vector3 out[4]) const;
  /// Whether a world point (z ignored) lies inside the rect.
  bool ContainsWorldPoint(Vector2 point) const;

  /// Rewrites the Transform's local position from the layout, and the children's.
  void Apply();

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new RectTransform(*this)); }

 private:
  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
  Vector2 anchoredPosition_;
};

/// Screen and rect conversions for overlay canvases, where a screen pixel is a
/// world unit and no camera takes part.
class RectTransformUtility {
 public:
  /// The screen point in the rect's local space (relative to its pivot), on
  /// the rect's plane; false (local untouched) for a null rect or one seen edge-on.
  static bool ScreenPointToLocalPointInRectangle(const Ref<RectTransform>& rect, Vector2 screenPoint, Vector2* local);
};

}  // namespace kestrel::engine
