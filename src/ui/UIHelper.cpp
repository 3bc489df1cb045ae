#include "ui/UIHelper.h"

#include "engine/GameObject.h"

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

void UIHelper::SetEnabledAndShown(const engine::Ref<engine::Behaviour>& behaviour, bool on) {
  engine::Behaviour* b = behaviour.get();
  if (!b || b->enabled() == on) return;
  b->SetEnabled(on);
  const float s = on ? 1.0f : 0.0f;
  b->transform()->SetLocalScale({s, s, s});
}

}  // namespace kestrel::ui
