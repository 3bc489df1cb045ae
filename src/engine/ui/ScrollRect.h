#pragma once
// A viewport over a larger content rect, moved by drags. The normalized
// position is (0, 0) with the content's bottom-left at the viewport's
// bottom-left and (1, 1) at its top-right; an axis whose content is not larger
// than the viewport reads 0 and ignores writes. No inertia and no elastic
// overshoot: a drag moves the content by the pointer's delta, clamped.

#include "engine/Behaviour.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::engine {

class ScrollRect : public Behaviour, public IInitializePotentialDragHandler, public IBeginDragHandler,
                   public IDragHandler, public IEndDragHandler {
 public:
  Ref<RectTransform> content;
  /// The visible area; the scroll rect's own rect when null.
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  UiEvent<Vector2> onValueChanged;

  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition({v, normalizedPosition().y}); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({normalizedPosition().x, v}); }
  Vector2 velocity() const { return {}; }
  void StopMovement() {}
  bool dragging() const { return dragging_; }

  void OnInitializePotentialDrag(PointerEventData& e) override { (void)e; }
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void RemapReferences(const CloneMap& map) override;

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new ScrollRect(*this)); }

 protected:
  ScrollRect(const ScrollRect&) = default;

 public:
  ScrollRect() = default;

 private:
  Ref<RectTransform> View() const;
  /// Content and view rects in the viewport's space.
  bool Bounds(Rect& contentRect, Rect& viewRect) const;
  /// Moves the content by an offset, keeping it inside the viewport.
  void MoveContent(Vector2 offset);
  bool dragging_ = false;
};

}  // namespace kestrel::engine
