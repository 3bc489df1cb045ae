#include "ui/SafeArea.h"

#include "engine/Transform.h"

namespace kestrel::ui {

SafeAreaManager& SafeAreaManager::Instance() {
  static auto* instance = new SafeAreaManager();
  return *instance;
}

void SafeAreaManager::Configure(std::optional<SafeAreaConfig> config, std::set<std::string> adaptedNames,
                                engine::Vector2 screenSize, float left, float right) {
  config_ = config;
  adaptedNames_ = std::move(adaptedNames);
  screenSize_ = screenSize;
  left_ = left;
  right_ = right;
  computed_ = true;
}

void SafeAreaManager::Reset() { *this = SafeAreaManager(); }

bool SafeAreaManager::IsAdapted(const std::string& name) const {
  return IsEnabled() && adaptedNames_.count(name) != 0;
}

void SafeAreaManager::Apply(const engine::Ref<engine::RectTransform>& rect, bool scaled) const {
  if (!IsEnabled() || !computed_) return;
  engine::RectTransform* r = rect.get();
  if (!r || !r->transform()->parent()) return;
  engine::Ref<engine::RectTransform> parent = engine::RectTransform::Of(r->transform()->parent().get());
  if (!parent || screenSize_.x <= 0 || screenSize_.y <= 0) return;
  const float sx = parent->rect().width / screenSize_.x;
  const float sy = parent->rect().height / screenSize_.y;
  engine::Vector2 min{sx * left_, sy * bottom_};
  engine::Vector2 max{-(sx * right_), -(sy * top_)};
  if (!scaled) {
    r->SetOffsetMin(min);
    r->SetOffsetMax(max);
    return;
  }
  engine::Vector3 scale = r->transform()->localScale();
  if (scale.x > 0) r->SetOffsetMin(r->offsetMin() + min / scale.x);
  if (scale.y > 0) r->SetOffsetMax(r->offsetMax() + max / scale.y);
}

}  // namespace kestrel::ui
