#include "ui/UIHelper.h"

#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "ui/LocalizedText.h"

namespace kestrel::ui {

void UIHelper::SetShownByScale(const engine::Ref<engine::Transform>& t, bool show) {
  engine::Transform* tr = t.get();
  if (!tr) return;
  if (show) {
    if (tr->localScale().x <= 0.001f) tr->SetLocalScale({1, 1, 1});
  } else {
    tr->SetLocalScale({0, 0, 0});
  }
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

engine::Rect UIHelper::GetInsetRect(const engine::Ref<engine::RectTransform>& rect, float margin) {
  if (!rect) return {};
  engine::Rect r = rect->rect();
  return {r.width * 0.5f - margin, r.height * 0.5f - margin, r.width - margin, r.height - margin};
}

engine::Vector3 UIHelper::ClampToRectEdge(engine::Vector2 point, engine::Vector2 halfSize) {
  const float x = point.x, y = point.y, hw = halfSize.x, hh = halfSize.y;
  // 0 / 0 has no slope: the centre takes the top edge's middle rather than no number.
  if (x == 0 && y == 0) return {0, hh, 0};
  const float k = y / x;
  if (x >= 0) {
    if (k <= -hh / hw) return {-hh / k, -hh, 0};
    if (k <= hh / hw) return {hw, k * hw, 0};
    return {hh / k, hh, 0};
  }
  if (k <= -hh / hw) return {hh / k, hh, 0};
  if (k <= hh / hw) return {-hw, -k * hw, 0};
  return {-hh / k, -hh, 0};
}

void UIHelper::SetEnabledAndShown(const engine::Ref<engine::Behaviour>& behaviour, bool on) {
  engine::Behaviour* b = behaviour.get();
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
