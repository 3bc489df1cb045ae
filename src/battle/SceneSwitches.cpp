#include "battle/SceneSwitches.h"

#include <algorithm>

#include "engine/Transform.h"

namespace kestrel::battle {

void SceneObjectSwitch::Start() {
  children_.clear();
  engine::Ref<engine::Transform> root = gameObject() ? gameObject()->transform() : nullptr;
  if (!root) return;
  for (int i = 0; i < root->childCount(); ++i) {
    engine::Ref<engine::Transform> child = root->GetChild(i);
    if (child && child->gameObject()) children_.emplace(child->gameObject()->name(), child->gameObject());
  }
}

void SceneObjectSwitch::SetActive(const std::string& name, bool active) {
  auto it = children_.find(name);
  if (it != children_.end() && it->second) it->second->SetActive(active);
}

void VariantSwitcher::RemoveEntry(IVariantEntry* entry) {
  entries_.erase(std::remove(entries_.begin(), entries_.end(), entry), entries_.end());
}

void VariantSwitcher::RequestUnfinished() {
  for (IVariantEntry* entry : entries_) {
    if (entry && !entry->IsDone()) entry->RequestStart();
  }
}

}  // namespace kestrel::battle
