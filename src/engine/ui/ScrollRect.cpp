/*
 * Scrolls by shifting the content's anchored position. Bounds brings the content and viewport
 * rects into the viewport's space, and both reading and moving work per axis from the hidden
 * length, content size minus viewport size. Code moves the content through SetNormalizedPosition
 * and drags through MoveContent; both can end in onValueChanged.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/GameObject.h"
#include "engine/Mathf.h"

namespace kestrel::engine {

Ref<RectTransform> ScrollRect::View() const { return viewport ? viewport : RectTransform::Of(this); }

bool ScrollRect::Bounds(Rect& contentRect, Rect& viewRect) const {
  Ref<RectTransform> view = View();
  if (!content || !view) return false;
  viewRect = view->rect();
  Rect c = content->rect();
  // The content's local position is relative to its parent; bring it into the viewport's space.
  Vector3 offset = content->transform()->localPosition();
  if (content->transform()->parent() != view->transform()) {
    offset = view->transform()->InverseTransformPoint(content->transform()->position());
  }
  contentRect = {c.x + offset.x, c.y + offset.y, c.width, c.height};
  return true;
}

Vector2 ScrollRect::normalizedPosition() const {
  Rect c, v;
  if (!Bounds(c, v)) return {};
  Vector2 out;
  for (int i = 0; i < 2; ++i) {
    float hidden = c.size()[i] - v.size()[i];
    // With a viewport from 0 to 100 and content 300 wide starting at -50, 200 is hidden and the
    // position is 50 / 200 = 0.25.
    out[i] = hidden > 0 ? (v.min()[i] - c.min()[i]) / hidden : 0.0f;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
  Rect c, v;
  if (!Bounds(c, v)) return;
  Vector2 offset;
  for (int i = 0; i < 2; ++i) {
    float hidden = c.size()[i] - v.size()[i];
    if (hidden <= 0) continue;
    // The inverse of normalizedPosition: 0.25 of 200 hidden puts the content's minimum at -50.
    float wantMin = v.min()[i] - Mathf::Clamp01(p[i]) * hidden;
    offset[i] = wantMin - c.min()[i];
  }
  Vector2 before = normalizedPosition();
  content->SetAnchoredPosition({content->anchoredPosition().x + offset.x, content->anchoredPosition().y + offset.y});
  // Compares positions read back after the move, so a write that lands on the current position
  // does not notify.
  if (!(normalizedPosition() == before)) onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::MoveContent(Vector2 delta) {
  Rect c, v;
  if (!Bounds(c, v)) return;
  Vector2 offset;
  for (int i = 0; i < 2; ++i) {
    bool axisOn = i == 0 ? horizontal : vertical;
    float hidden = c.size()[i] - v.size()[i];
    if (!axisOn || hidden <= 0) continue;
    // Keep the content covering the viewport.
    float newMin = Mathf::Clamp(c.min()[i] + delta[i], v.max()[i] - c.size()[i], v.min()[i]);
    // For a viewport from 0 to 100 and content 300 wide the minimum may lie from -200 to 0. From
    // -50, a drag of 80 stops at 0, an offset of 50.
    offset[i] = newMin - c.min()[i];
  }
  if (offset.sqrMagnitude() == 0) return;
  content->SetAnchoredPosition({content->anchoredPosition().x + offset.x, content->anchoredPosition().y + offset.y});
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled()) return;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled()) return;
  MoveContent(e.delta);
}

// Does not ask whether the component is active, so a drag that ends after it was disabled still
// clears the flag.
void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  dragging_ = false;
}

void ScrollRect::RemapReferences(const CloneMap& map) {
  content = map.Remap(content);
  viewport = map.Remap(viewport);
}

}  // namespace kestrel::engine
