#include "engine/ui/RectTransform.h"

#include <cmath>
#include <typeinfo>

#include "engine/GameObject.h"

namespace kestrel::engine {
namespace {

// The class is final, so its exact type is the whole test: cheaper than the
// general cast, and every rect's size walks its parents through this.
bool IsRectTransform(const Component* c) { return typeid(*c) == typeid(RectTransform); }

RectTransform* FindRect(const GameObject& g) { return static_cast<RectTransform*>(g.FindComponent(&IsRectTransform)); }

// The rect of `rt` inside a parent rect `p`.
Rect RectWithin(const RectTransform& rt, const Rect& p) {
  const Vector2 anchorMin = rt.anchorMin(), anchorMax = rt.anchorMax(), pivot = rt.pivot(), size = rt.sizeDelta();
  float w = p.width * (anchorMax.x - anchorMin.x) + size.x;
  float h = p.height * (anchorMax.y - anchorMin.y) + size.y;
  return {-pivot.x * w, -pivot.y * h, w, h};
}

// Apply with the parent rect known: each level hands its own rect down, where
// asking every child for its parent's rect would walk to the top again.
void ApplyWithin(RectTransform& rt, Transform& t, const Rect& p) {
  // The anchor reference point: the anchors' box in the parent, offset to where the pivot falls.
  const Vector2 anchorMin = rt.anchorMin(), anchorMax = rt.anchorMax(), pivot = rt.pivot();
  float ax = p.x + p.width * anchorMin.x;
  float ay = p.y + p.height * anchorMin.y;
  float bx = p.x + p.width * anchorMax.x;
  float by = p.y + p.height * anchorMax.y;
  float refX = ax + (bx - ax) * pivot.x;
  float refY = ay + (by - ay) * pivot.y;
  Vector3 lp = t.localPosition();
  t.SetLocalPosition({refX + rt.anchoredPosition().x, refY + rt.anchoredPosition().y, lp.z});
  if (t.childCount() == 0) return;
  // The children's parent rect is the first rect transform of this object (this one, but for doubles).
  const GameObject* g = t.gameObject().get();
  const RectTransform* first = g ? FindRect(*g) : nullptr;
  const Rect own = first == &rt ? RectWithin(rt, p) : first ? first->rect() : Rect{};
  // By index: a layout pass runs every frame on animated interfaces and must not allocate.
  for (int i = 0; i < t.childCount(); ++i) {
    Transform* child = t.GetChild(i).get();
    GameObject* cg = child ? child->gameObject().get() : nullptr;
    if (RectTransform* crt = cg ? FindRect(*cg) : nullptr) ApplyWithin(*crt, *child, own);
  }
}

}  // namespace

Ref<RectTransform> RectTransform::Of(const Ref<GameObject>& go) {
  GameObject* g = go.get();
  if (!g) return nullptr;
  if (RectTransform* rt = FindRect(*g)) return Ref<RectTransform>(rt);
  return g->AddComponent<RectTransform>();
}

Ref<RectTransform> RectTransform::Of(const Component* c) {
  return IsAlive(c) ? Of(c->gameObject()) : Ref<RectTransform>();
}

void RectTransform::SetAnchorMin(Vector2 v) {
  anchorMin_ = v;
  Apply();
}
void RectTransform::SetAnchorMax(Vector2 v) {
  anchorMax_ = v;
  Apply();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  anchorMin_ = min;
  anchorMax_ = max;
  Apply();
}
void RectTransform::SetPivot(Vector2 v) {
  pivot_ = v;
  Apply();
}
void RectTransform::SetSizeDelta(Vector2 v) {
  sizeDelta_ = v;
  Apply();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
  anchoredPosition_ = v;
  Apply();
}

Vector2 RectTransform::offsetMin() const {
  return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}
Vector2 RectTransform::offsetMax() const {
  return {anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x), anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y)};
}
void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 d = v - offsetMin();
  sizeDelta_ = sizeDelta_ - d;
  anchoredPosition_ = anchoredPosition_ + Vector2{d.x * (1 - pivot_.x), d.y * (1 - pivot_.y)};
  Apply();
}
void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 d = v - offsetMax();
  sizeDelta_ = sizeDelta_ + d;
  anchoredPosition_ = anchoredPosition_ + Vector2{d.x * pivot_.x, d.y * pivot_.y};
  Apply();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int i = static_cast<int>(axis);
  Rect p = parentRect();
  float parentSize = i == 0 ? p.width : p.height;
  sizeDelta_[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
  Apply();
}

Rect RectTransform::parentRect() const {
  Ref<Transform> t = transform();
  Ref<Transform> parent = t ? t->parent() : Ref<Transform>();
  if (!parent) return {};
  const GameObject* g = parent->gameObject().get();
  const RectTransform* prt = g ? FindRect(*g) : nullptr;
  return prt ? prt->rect() : Rect{};
}

Rect RectTransform::rect() const { return RectWithin(*this, parentRect()); }

void RectTransform::Apply() {
  Ref<Transform> t = transform();
  if (!t) return;
  ApplyWithin(*this, *t, parentRect());
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  Rect r = rect();
  Ref<Transform> t = transform();
  Vector3 local[4] = {{r.xMin(), r.yMin(), 0}, {r.xMin(), r.yMax(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMax(), r.yMin(), 0}};
  for (int i = 0; i < 4; ++i) out[i] = t ? t->TransformPoint(local[i]) : local[i];
}

bool RectTransform::ContainsWorldPoint(Vector2 point) const {
  Ref<Transform> t = transform();
  if (!t) return false;
  // A rect scaled to nothing on the way up covers no point (the inverse would map every point into it).
  for (Ref<Transform> at = t; at; at = at->parent())
    if (at->localScale().x == 0 || at->localScale().y == 0) return false;
  Vector3 local = t->InverseTransformPoint({point.x, point.y, t->position().z});
  Rect r = rect();
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const Ref<RectTransform>& rect, Vector2 screenPoint,
                                                              Vector2* local) {
  Ref<Transform> t = rect ? rect->transform() : Ref<Transform>();
  if (!t) return false;
  // The screen ray runs along +z; meet the rect's plane, then go into its space.
  const Vector3 origin = t->position();
  const Vector3 normal = t->forward();
  if (std::abs(normal.z) < 1e-6f) return false;  // seen edge-on: no point on the plane
  const float z = origin.z - (normal.x * (screenPoint.x - origin.x) + normal.y * (screenPoint.y - origin.y)) / normal.z;
  const Vector3 p = t->InverseTransformPoint({screenPoint.x, screenPoint.y, z});
  if (local) *local = {p.x, p.y};
  return true;
}

}  // namespace kestrel::engine
