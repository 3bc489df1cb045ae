/*
 * Keeps named effect objects, of which only the current one is switched on. Load creates them
 * inactive, and SetCurrent hands the on state over from the old effect to the new one.
 */
#include "ui/battle/HudEffectSet.h"

#include "battle/context/SideControls.h"
#include "core/Log.h"
#include "engine/Object.h"

namespace kestrel::ui {

void HudEffectSet::Load(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    engine::Ref<engine::GameObject> prefab = assets_.Load<engine::GameObject>(kPrefabFolder + name);
    if (!prefab) {
      Log::Error("heads-up effects: no effect prefab " + name);
      continue;
    }
    engine::Ref<engine::GameObject> effect = engine::Object::Instantiate(prefab, parent_, false);
    if (!effect) continue;
    effect->SetName(name);
    effect->transform()->SetLocalPosition({});
    effect->transform()->SetLocalScale({1, 1, 1});
    effect->SetActive(false);
    effects_[name] = effect;
    // Decided by success, not position: if the first name has no prefab, the second becomes
    // current. A later Load call leaves an existing choice alone.
    if (!current_) {
      current_ = effect;
      currentName_ = name;
    }
  }
}

bool HudEffectSet::SetCurrent(const std::string& name) {
  auto it = effects_.find(name);
  if (it == effects_.end()) return false;
  if (it->second == current_) return true;
  // Saved before SwitchOff clears it; otherwise the new effect would stay off after a change made
  // while on.
  const bool wasOn = on_;
  SwitchOff();
  current_ = it->second;
  currentName_ = name;
  if (wasOn) SwitchOn();
  return true;
}

void HudEffectSet::SwitchOn() {
  // Without a current effect the request is not remembered, so a later Load does not switch
  // anything on.
  if (!current_) return;
  on_ = true;
  if (!current_->activeSelf()) current_->SetActive(true);
}

void HudEffectSet::SwitchOff() {
  on_ = false;
  if (current_ && current_->activeSelf()) current_->SetActive(false);
}

bool HudEffectSet::IsReady() const { return current_ && (!source_ || source_->IsReady()); }

engine::Ref<engine::GameObject> HudEffectSet::Find(const std::string& name) const {
  auto it = effects_.find(name);
  return it == effects_.end() ? nullptr : it->second;
}

}  // namespace kestrel::ui
