/*
 * Implements three canvas pieces that share a few angle and colour helpers. The touch area tests a
 * point against a circle. The radial layout works late: a dirty flag is raised first, and
 * LateUpdate then collects the children and places them. Its angle and sector queries read the
 * children collected by the last layout, so they find none before it. The gradient's setters mark
 * the graphic dirty only on a change, and its mesh pass rebuilds the vertices with multiplied
 * colours.
 */
#include "ui/InterfaceWidgets.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Transform.h"

namespace kestrel::ui {

namespace {
constexpr float kDegToRad = 0.017453292f;

// The sRGB curve, straight near black and a power above it; ToLinear is its inverse. 0.5 goes to
// about 0.735 here and back to 0.5 there.
float ToGamma(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }
float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// The unit vector at an angle counted counterclockwise from the right: 0 gives (1, 0), 90 gives
// (0, 1).
engine::Vector2 DirectionOf(float degrees) {
  return {std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad)};
}
}  // namespace

// ---- circle ----

bool CircleTouchArea::IsRaycastLocationValid(engine::Vector2 screenPoint, const engine::Camera* camera) const {
  (void)camera;  // overlay canvases: the screen point lies on the rectangle's plane
  engine::Ref<engine::RectTransform> rect = rectTransform();
  engine::Vector2 local;
  if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screenPoint, &local)) return false;
  const engine::Rect r = rect->rect();
  // Local coordinates start at the pivot, so the centre is derived from the rectangle rather than
  // taken as (0, 0).
  const engine::Vector2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
  // A 200 x 80 rectangle takes points less than 40 units from its centre.
  return (local - centre).magnitude() < std::min(r.width, r.height) * 0.5f;
}

// ---- radial layout ----

std::unique_ptr<engine::Component> RadialLayoutGroup::Clone() const {
  // Only the settings are copied; the clone gathers its own children at its first layout.
  auto copy = std::make_unique<RadialLayoutGroup>();
  copy->fixedStep = fixedStep, copy->stepAngle = stepAngle, copy->totalArc = totalArc, copy->radius = radius;
  copy->clockwise = clockwise, copy->startAngle = startAngle, copy->alignment = alignment;
  copy->centreArc = centreArc, copy->keepChildOrder = keepChildOrder, copy->childAnchor = childAnchor;
  return copy;
}

float RadialLayoutGroup::preferredWidth() const { return engine::RectTransform::Of(this)->sizeDelta().x; }
float RadialLayoutGroup::preferredHeight() const { return engine::RectTransform::Of(this)->sizeDelta().y; }

// Degrees between neighbours. The arc includes both of its ends, so 4 children over 90 degrees
// stand 30 apart. A single child gets 0, which also keeps the division away from zero.
float RadialLayoutGroup::Step(int count) const {
  if (fixedStep) return stepAngle;
  return count > 1 ? totalArc / static_cast<float>(count - 1) : 0.0f;
}

void RadialLayoutGroup::CollectChildren() {
  children_.clear();
  engine::Ref<engine::Transform> t = transform();
  for (int i = 0; i < t->childCount(); ++i) {
    if (auto rect = t->GetChild(i)->gameObject()->GetComponent<engine::RectTransform>()) children_.push_back(rect);
  }
  // By name, so a prefab's order does not depend on how it was built.
  if (!keepChildOrder) {
    // Names compare as text, so "Item10" comes before "Item2"; the stable sort leaves children of
    // equal name in hierarchy order.
    std::stable_sort(children_.begin(), children_.end(), [](const auto& a, const auto& b) {
      return a->gameObject()->name() < b->gameObject()->name();
    });
  }
}

void RadialLayoutGroup::LateUpdate() {
  // Writing one of the public settings does not raise the flag; SetDirty or Layout has to follow
  // such a change.
  if (dirty_) Layout();
}

void RadialLayoutGroup::Layout() {
  CollectChildren();
  const int count = static_cast<int>(children_.size());
  const float d = clockwise ? -Step(count) : Step(count);
  float a = startAngle;
  // Moves the start back by half the arc so that startAngle becomes its middle: three children at
  // a clockwise step of 30 around 0 stand at 30, 0 and -30.
  if (centreArc && count > 1) a += d * static_cast<float>(count - 1) * -0.5f;
  const engine::Vector2 size = engine::RectTransform::Of(this)->sizeDelta();
  // Remainder and quotient by 3 are the column and row of the alignment cell. The default 8 is
  // column 2, row 2, giving (width, -height), which is the bottom right corner as seen from the
  // default top left anchor.
  const engine::Vector2 base(static_cast<float>(alignment % 3) * 0.5f * size.x,
                             -static_cast<float>(alignment / 3) * 0.5f * size.y);
  for (const auto& child : children_) {
    if (!child) continue;
    child->SetAnchorMin(childAnchor);
    child->SetAnchorMax(childAnchor);
    child->SetAnchoredPosition(base + DirectionOf(a) * radius);
    a += d;
  }
  dirty_ = false;
}

std::pair<bool, float> RadialLayoutGroup::GetItemAngle(int index) const {
  const int count = static_cast<int>(children_.size());
  if (index < 0 || index >= count) return {false, 0.0f};
  // The same arithmetic as in Layout; the two must change together or the reported angles part
  // from the placed ones.
  const float d = clockwise ? -Step(count) : Step(count);
  float a = startAngle;
  if (centreArc && count > 1) a += d * static_cast<float>(count - 1) * -0.5f;
  return {true, a + d * static_cast<float>(index)};
}

int RadialLayoutGroup::GetSectorIndex(engine::Vector2 direction) const {
  const int count = static_cast<int>(children_.size());
  if (count == 0 || direction.magnitude() <= 0) return -1;
  // Step is 0 for a lone child on an arc, which would leave it a sector without width, so the
  // whole arc serves instead.
  const float step = count == 1 && !fixedStep ? totalArc : Step(count);
  const float half = std::fabs(step) * 0.5f;
  const engine::Vector2 dir = direction.normalized();
  for (int i = 0; i < count; ++i) {
    const engine::Vector2 item = DirectionOf(GetItemAngle(i).second);
    // Rounding can carry the dot product of two unit vectors just past 1, where acos gives NaN and
    // the comparison below would miss a direct hit.
    const float dot = std::clamp(dir.x * item.x + dir.y * item.y, -1.0f, 1.0f);
    // The angle has no sign, so both sides of a child count. With a step of 30 and children at 0
    // and -30, a direction at -10 picks index 0, while one at -50 is 20 away from the nearer child
    // and picks none.
    if (std::acos(dot) / kDegToRad <= half) return i;
  }
  return -1;
}

// ---- gradient ----

void UIGradientEffect::MarkDirty() {
  ++dirtyCount_;
  SetGraphicDirty();
}

void UIGradientEffect::ModifyMesh(engine::VertexHelper& vh) {
  engine::Ref<engine::Graphic> g = graphic();
  ModifyMesh(vh, g ? g->GetPixelAdjustedRect() : engine::Rect());
}

void UIGradientEffect::SetDirection(int mode) {
  if (mode == direction_) return;
  direction_ = mode;
  MarkDirty();
}

void UIGradientEffect::SetColor(int index, engine::Color c) {
  // Indexes run from 0 to 3; others are ignored without an error.
  if (index < 0 || index >= 4 || colors_[static_cast<size_t>(index)] == c) return;
  colors_[static_cast<size_t>(index)] = c;
  MarkDirty();
}

float UIGradientEffect::angle() const {
  if (direction_ == kVertical) return -90.0f;
  if (direction_ == kHorizontal) return 0.0f;
  return angle_;
}

// The angle is stored in each mode, though angle() returns it only in the angle and four-corner
// modes.
void UIGradientEffect::SetAngle(float degrees) {
  if (engine::Mathf::Approximately(angle_, degrees)) return;
  angle_ = degrees;
  MarkDirty();
}

void UIGradientEffect::SetOffset(engine::Vector2 o) {
  if (o == offset_) return;
  offset_ = o;
  MarkDirty();
}

void UIGradientEffect::SetBoundsMode(int mode) {
  if (mode == bounds_) return;
  bounds_ = mode;
  MarkDirty();
}

void UIGradientEffect::SetColorSpace(int space) {
  if (space == colorSpace_) return;
  colorSpace_ = space;
  MarkDirty();
}

void UIGradientEffect::SetIgnoreAspect(bool on) {
  if (on == ignoreAspect_) return;
  ignoreAspect_ = on;
  MarkDirty();
}

void UIGradientEffect::ModifyMesh(engine::VertexHelper& vh, engine::Rect rect) const {
  if (!isActiveAndEnabled()) return;
  // Working copies, because the helper is cleared before the mesh is rebuilt from them.
  std::vector<engine::UIVertex> vertices = vh.vertices();
  const std::vector<int> indices = vh.indices();
  if (vertices.empty()) return;
  float xMin = rect.x, yMin = rect.y, width = rect.width, height = rect.height;
  if (bounds_ == kVertexBounds) {
    float xMax = vertices[0].position.x, yMax = vertices[0].position.y;
    xMin = xMax, yMin = yMax;
    for (const auto& v : vertices) {
      xMin = std::min(xMin, v.position.x), xMax = std::max(xMax, v.position.x);
      yMin = std::min(yMin, v.position.y), yMax = std::max(yMax, v.position.y);
    }
    width = xMax - xMin, height = yMax - yMin;
  } else if (bounds_ == kPerQuad) {
    xMin = yMin = 0, width = height = 1;
  }
  engine::Vector2 dir = DirectionOf(angle());
  // Only the angle and four-corner modes adapt to the shape. At 45 degrees in a 200 x 100
  // rectangle, (0.71, 0.71) becomes (0.35, 0.71) and, normalised, about (0.45, 0.89).
  if (!ignoreAspect_ && direction_ > kHorizontal && width != 0 && height != 0) {
    dir = engine::Vector2(dir.x * height / width, dir.y).normalized();
  }
  // Per quad, each run of four vertices is taken as top left, top right, bottom right, bottom
  // left, so the mesh must be built in that order.
  static constexpr engine::Vector2 kQuadCorners[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (size_t i = 0; i < vertices.size(); ++i) {
    const engine::Vector2 p = bounds_ == kPerQuad ? kQuadCorners[i % 4]
                                                   : engine::Vector2(vertices[i].position.x, vertices[i].position.y);
    // A bound of zero width or height puts every vertex on its middle.
    const engine::Vector2 n(width != 0 ? (p.x - xMin) / width - 0.5f : 0.0f,
                            height != 0 ? (p.y - yMin) / height - 0.5f : 0.0f);
    // Turns the centred position, -0.5 to 0.5 inside the bounds, and shifts it back by 0.5. The
    // middle therefore stays at (0.5, 0.5) whatever the angle, until the offset moves it.
    engine::Vector2 g(dir.x * n.x - dir.y * n.y + 0.5f, dir.y * n.x + dir.x * n.y + 0.5f);
    g = g + offset_;
    // The blends are not clamped: an offset, or a corner swung out by the angle, can pass 0 or 1
    // and then extrapolates beyond the given colours.
    engine::Color c =
        direction_ == kFourCorners
            ? engine::Color::LerpUnclamped(engine::Color::LerpUnclamped(colors_[0], colors_[1], g.x),
                                           engine::Color::LerpUnclamped(colors_[2], colors_[3], g.x), g.y)
            : engine::Color::LerpUnclamped(colors_[1], colors_[0], g.y);
    if (colorSpace_ == 0) c = engine::Color(ToGamma(c.r), ToGamma(c.g), ToGamma(c.b), c.a);
    if (colorSpace_ == 1) c = engine::Color(ToLinear(c.r), ToLinear(c.g), ToLinear(c.b), c.a);
    const engine::Color base = vertices[i].color;
    vertices[i].color = engine::Color32(engine::Color(base.r * c.r, base.g * c.g, base.b * c.b, base.a * c.a));
  }
  // The vertices go back in their old order, so the saved indices still fit them.
  vh.Clear();
  for (const auto& v : vertices) vh.AddVert(v.position, v.color, v.uv0);
  for (size_t i = 0; i + 2 < indices.size(); i += 3) vh.AddTriangle(indices[i], indices[i + 1], indices[i + 2]);
}

}  // namespace kestrel::ui
