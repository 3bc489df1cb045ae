/*
 * Feeds effect ids into the shared ScreenEffectSlots from a per-frame update, a coroutine or the
 * focused buff set. Shader values go through the slots, while GetEffect reads the material cache
 * under the same id. The flash and the buff component switch themselves off when they are done, so
 * they must be enabled again to show anything more.
 */
#include "battle/effects/ScreenEffectTriggers.h"

#include "battle/BattleManager.h"
#include "battle/buffs/BuffSet.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "session/MaterialCache.h"
#include "session/ScreenEffectSlots.h"

namespace kestrel::battle {

void ScreenEffectSource::Activate() { session::ScreenEffectSlots::GetInstance().Add(effectId); }

engine::Ref<engine::Material> ScreenEffectSource::GetEffect() const {
  return session::MaterialCache::GetInstance().Get(effectId);
}

void ScreenEffectSource::SetFloat(int propertyId, float value) {
  session::ScreenEffectSlots::SetFloat(effectId, propertyId, value);
}

std::unique_ptr<engine::Component> ScreenEffectSource::Clone() const {
  return std::unique_ptr<engine::Component>(new ScreenEffectSource(*this));
}

int TimedScreenFlash::StrengthPropertyId() {
  static const int id = engine::Shader::PropertyToID(kStrengthProperty);
  return id;
}

void TimedScreenFlash::Play() {
  // Must come before the coroutine starts, because Flash ends at its first enabled() check on a
  // disabled component.
  SetEnabled(true);
  StartCoroutine(Flash());
}

engine::Routine TimedScreenFlash::Flash() {
  session::ScreenEffectSlots& slots = session::ScreenEffectSlots::GetInstance();
  float timer = kHoldSeconds;
  // An earlier fade ends on a low strength, so full strength is set before the effect is added.
  session::ScreenEffectSlots::SetFloat(effectId, StrengthPropertyId(), 1.0f);
  slots.Add(effectId);
  co_yield nullptr;
  // Disabling the component ends the flash (the engine itself stops coroutines only with the object).
  for (;;) {
    if (!enabled()) co_return;
    timer -= engine::Time::deltaTime();
    if (timer <= 0) break;
    slots.Add(effectId);
    co_yield nullptr;
  }
  // The hold's overshoot carries into the fade.
  timer += kFadeSeconds;
  // An overshoot of 0.02 s starts the fade at 2.98 s, so its first strength is 2.98 / 3, about
  // 0.993.
  for (;;) {
    slots.Add(effectId);
    session::ScreenEffectSlots::SetFloat(effectId, StrengthPropertyId(), timer / kFadeSeconds);
    co_yield nullptr;
    if (!enabled()) co_return;
    timer -= engine::Time::deltaTime();
    if (timer <= 0) break;
  }
  // A second flash running beside this one ends too, at its next enabled() check.
  SetEnabled(false);
}

engine::Ref<engine::Material> TimedScreenFlash::GetEffect() const {
  return session::MaterialCache::GetInstance().Get(effectId);
}

std::unique_ptr<engine::Component> TimedScreenFlash::Clone() const {
  return std::unique_ptr<engine::Component>(new TimedScreenFlash(*this));
}

void FocusedBuffEffects::Update() {
  if (!BattleManager::GetInstance()) {
    SetEnabled(false);
    return;
  }
  const BuffSet* set = BuffSet::GetFocusedSet();
  const auto* effects = set ? set->GetScreenEffects() : nullptr;
  if (!effects || effects->empty()) {
    // Resetting the count first means the same number of effects is logged again when they return.
    NoteShown(0);
    SetEnabled(false);
    return;
  }
  for (const auto& [buff, effect] : *effects) effect.Apply();
  NoteShown(effects->size());
}

void FocusedBuffEffects::NoteShown(size_t count) {
  if (count == shown_) return;
  shown_ = count;
  Log::Info("screen effects: the followed character's buffs show " + std::to_string(count) + " screen effect(s)");
}

std::unique_ptr<engine::Component> FocusedBuffEffects::Clone() const {
  return std::unique_ptr<engine::Component>(new FocusedBuffEffects(*this));
}

}  // namespace kestrel::battle
