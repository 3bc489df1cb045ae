/*
 * Stateless helpers that show, hide, reset and place interface transforms. Visibility is mostly a
 * matter of scale, so a hidden object stays active. The marker functions project a world point to
 * the screen, convert it to the marker's parent space and, for PlaceWorldMarker, push it to the
 * border with ClampToRectEdge when it is out of sight.
 */
#include "ui/UIHelper.h"

#include <cmath>

#include "battle/util/ScreenSpace.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "ui/HudMath.h"
#include "ui/LocalizedText.h"

namespace kestrel::ui {

void UIHelper::SetShownByScale(const engine::Ref<engine::Transform>& t, bool show) {
  battle::ScreenSpace::SetShownByScale(t, show);
}

void UIHelper::SetScaleVisible(const engine::Ref<engine::Transform>& t, bool show) {
  if (engine::Transform* tr = t.get()) tr->SetLocalScale(show ? engine::Vector3(1, 1, 1) : engine::Vector3(0, 0, 0));
}

bool UIHelper::IsShownByScale(const engine::Ref<engine::Transform>& t) {
  engine::Transform* tr = t.get();
  return tr && !(tr->localScale() == engine::Vector3(0, 0, 0));
}

void UIHelper::ResetRectTransform(const engine::Ref<engine::RectTransform>& rect) {
  engine::RectTransform* rt = rect.get();
  if (!rt) return;
  engine::Ref<engine::Transform> t = rt->transform();
  t->SetLocalRotation(engine::Quaternion::identity());
  t->SetLocalPosition({0, 0, 0});
  t->SetLocalScale({1, 1, 1});
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({1, 1});
  rt->SetAnchoredPosition({0, 0});
  rt->SetPivot({0.5f, 0.5f});
}

// The result's x and y hold half-sizes, not a corner. A 1920 by 1080 rect with margin 60 gives
// (900, 480, 1860, 1020).
engine::Rect UIHelper::GetInsetRect(const engine::Ref<engine::RectTransform>& rect, float margin) {
  if (!rect) return {};
  engine::Rect r = rect->rect();
  return {r.width * 0.5f - margin, r.height * 0.5f - margin, r.width - margin, r.height - margin};
}

engine::Vector3 UIHelper::ClampToRectEdge(engine::Vector2 point, engine::Vector2 halfSize) {
  const float x = point.x, y = point.y, hw = halfSize.x, hh = halfSize.y;
  // 0 / 0 has no slope: the centre takes the top edge's middle rather than no number.
  if (x == 0 && y == 0) return {0, hh, 0};
  // The slope is compared with the area's diagonals to find which edge the ray meets. With
  // half-sizes (100, 50), the point (200, 20) has slope 0.1, below 0.5, and lands on the right
  // edge at (100, 10). With x at 0 the slope is infinite and hh / k becomes 0.
  const float k = y / x;
  if (x >= 0) {
    if (k <= -hh / hw) return {-hh / k, -hh, 0};
    if (k <= hh / hw) return {hw, k * hw, 0};
    return {hh / k, hh, 0};
  }
  // Left of the centre a negative slope points up, so the first case is the top edge here and the
  // bottom edge above: (-30, 60) has slope -2 and lands at (-25, 50).
  if (k <= -hh / hw) return {hh / k, hh, 0};
  if (k <= hh / hw) return {-hw, -k * hw, 0};
  return {-hh / k, -hh, 0};
}

namespace {
// Overlay canvases: a screen pixel is a world unit of the interface.
engine::Vector3 ScreenToParentSpace(const engine::Ref<engine::Transform>& marker, engine::Vector3 screen) {
  // The depth is dropped, and without a parent the point is used as it stands. The marker itself
  // must not be null; both callers check it first.
  engine::Transform* parent = marker->parent().get();
  const engine::Vector3 p(screen.x, screen.y, 0);
  return parent ? parent->InverseTransformPoint(p) : p;
}
}  // namespace

void UIHelper::PlaceAtWorldPoint(const engine::Ref<engine::Camera>& camera, const engine::Ref<engine::Transform>& marker,
                                 engine::Vector3 world) {
  if (!camera || !marker) return;
  if (!HudMath::IsInView(camera, world)) {
    SetShownByScale(marker, false);
    return;
  }
  const engine::Vector3 local = ScreenToParentSpace(marker, HudMath::WorldToScreen(camera, world));
  SetShownByScale(marker, true);
  marker->SetLocalPosition(local);
}

void UIHelper::PlaceWorldMarker(const engine::Ref<engine::Camera>& camera, engine::Vector3 world,
                                const engine::Ref<engine::Transform>& marker, engine::Vector2 bounds,
                                const engine::Ref<engine::Transform>& arrow, bool* offScreen, float* distance) {
  if (offScreen) *offScreen = false;
  if (distance) *distance = 0;
  if (!camera || !marker || !marker->parent()) return;
  const engine::Ref<engine::Transform> eye = camera->transform();
  const engine::Vector3 c = eye->position(), f = eye->forward();
  engine::Vector3 screen = HudMath::WorldToScreen(camera, world);
  const bool behind = screen.z < 0;
  // For a camera at the origin looking along +z and a point at (3, 0, -4), the dot product is 4
  // and the mirrored point is (3, 0, 4).
  if (behind) {
    // Mirrored through the camera plane, the point lies in front on the same side.
    const engine::Vector3 mirrored = world + f * (2 * engine::Vector3::Dot(c - world, f));
    screen = HudMath::WorldToScreen(camera, mirrored);
  } else {
    screen.z = 0;
  }
  engine::Vector3 p = ScreenToParentSpace(marker, screen);
  const bool outside = p.x < -bounds.x || p.x > bounds.x || p.y < -bounds.y || p.y > bounds.y;
  // A mirrored point may fall inside the bounds, so being behind counts as off screen by itself.
  const bool off = behind || outside;
  const float d = engine::Vector3::Distance(c, world);
  if (offScreen) *offScreen = off;
  if (distance) *distance = d;
  if (off) {
    SetShownByScale(arrow, true);
    const engine::Vector3 edge = ClampToRectEdge({p.x, p.y}, bounds);
    p = {edge.x, edge.y, 0};
  } else {
    SetShownByScale(arrow, false);
    const float s = HudMath::DistanceScale(d);
    marker->SetLocalScale({s, s, s});
  }
  marker->SetLocalPosition(p);
  // The arrow's unrotated pose points up: a marker at the middle of the top edge gives 90 - 90 = 0
  // degrees, one at the middle of the right edge gives -90.
  if (engine::Transform* a = arrow.get()) {
    a->SetLocalEulerAngles({0, 0, std::atan2(p.y, p.x) * 57.29578f - 90});
  }
}

void UIHelper::SetEnabledAndShown(const engine::Ref<engine::Behaviour>& behaviour, bool on) {
  engine::Behaviour* b = behaviour.get();
  // The enabled flag alone decides, so a scale changed elsewhere is not corrected when the flag
  // already matches.
  if (!b || b->enabled() == on) return;
  b->SetEnabled(on);
  const float s = on ? 1.0f : 0.0f;
  b->transform()->SetLocalScale({s, s, s});
}

void LocalizedTextUtil::SetTextId(const engine::Ref<engine::Component>& component, int textId) {
  if (!component) return;
  engine::Ref<LocalizedText> text = component->gameObject()->GetComponent<LocalizedText>();
  if (!text) text = component->gameObject()->AddComponent<LocalizedText>();
  text->SetTextId(textId);
}

}  // namespace kestrel::ui
