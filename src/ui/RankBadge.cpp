#include "ui/RankBadge.h"

#include "core/Log.h"
#include "engine/Transform.h"

namespace kestrel::ui {

engine::Ref<RankBadge> RankBadge::Create(int style, const engine::Ref<engine::Transform>& parent) {
  return CreateOn(style, parent, false);
}

engine::Ref<RankBadge> RankBadge::CreateOn(int style, const engine::Ref<engine::Transform>& parent, bool /*flag*/) {
  if (!parent) return nullptr;
  if (style < 0 || style > 4) {
    Log::Error("rank badge: no style " + std::to_string(style));
    return nullptr;
  }
  engine::Ref<engine::GameObject> go = engine::GameObject::Create(kObjectName);
  go->transform()->SetParent(parent, false);
  engine::Ref<RankBadge> badge = go->AddComponent<RankBadge>();
  badge->style_ = style;
  return badge;
}

void RankBadge::SetValue(int value) {
  tier_ = value / 1000;
  stars_ = value >= 1000 ? value % 1000 : 0;
}

void RankBadge::SetTierStars(int tier, int stars) {
  tier_ = tier;
  stars_ = stars;
}

void RankBadge::Release() { engine::Object::Destroy(gameObject()); }

}  // namespace kestrel::ui
