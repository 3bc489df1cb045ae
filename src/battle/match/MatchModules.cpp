// Modules 801 and 802: the scripts' small battle hooks with their one-shot
// timer, and the one extra sound bank.
#include <any>

#include "battle/BattleManager.h"
#include "battle/SceneSwitches.h"
#include "battle/audio/BattleAudio.h"
#include "battle/match/BattleScriptModule.h"
#include "battle/match/SoundBankModule.h"
#include "battle/ports/Sounds.h"
#include "battle/ports/Views.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/Focus.h"
#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Time.h"

namespace kestrel::battle {

namespace {
// Init's routine and Release both build the listener here, so the one removed names the same
// method and instance as the one added.
Callback<std::string> BankListener() {
  return Callback<std::string>::Bind<&SoundBankModule::OnBankRequested>(SoundBankModule::GetInstance());
}
}  // namespace

// ---- 801 ----

namespace {
// Created empty on first use. Either hook may be unset, so each is tested before it is called.
BattleScriptModule::ValueBlockReset& ValueBlock() {
  static BattleScriptModule::ValueBlockReset reset;
  return reset;
}

// The first step only yields; the hook runs when the routine is resumed. It is looked up after the
// wait, so a hook set in between is the one used.
engine::Routine PrepareAfterAFrame() {
  co_yield nullptr;
  if (ValueBlock().prepare) ValueBlock().prepare();
}
}  // namespace

void BattleScriptModule::SetValueBlockReset(ValueBlockReset reset) { ValueBlock() = std::move(reset); }

engine::EnumeratorPtr BattleScriptModule::Init() { return PrepareAfterAFrame().Share(); }

void BattleScriptModule::Release() {
  if (ValueBlock().clear) ValueBlock().clear();
}

// Fires once per StartTimer, and only when the time is past the deadline: started at 10 for 2
// seconds, it still waits at exactly 12 and fires at the first update after that.
void BattleScriptModule::Update() {
  if (timerFired_) return;
  if (engine::Time::time() <= timerDeadline_) return;
  // Set before the broadcast, so a listener that calls StartTimer arms the next round. Set
  // afterwards, it would cancel that new timer.
  timerFired_ = true;
  EventMessenger::Broadcast(EventIds::At(kTimerEvent));
}

// There is one timer: starting it again while it runs replaces the deadline, and the earlier one
// does not fire.
void BattleScriptModule::StartTimer(float seconds) {
  timerDeadline_ = engine::Time::time() + seconds;
  timerFired_ = false;
}

// An empty move passes a zero vector with the flag false, which differs from a forced move of
// zero, where the flag is true.
void BattleScriptModule::SetForcedMove(std::optional<engine::Vector2> move) {
  if (BattleSession* session = ActiveBattle::GetSession()) session->SetMoveOverride(move.value_or(engine::Vector2()), move.has_value());
}

void BattleScriptModule::SetControlLayoutA(int value) {
  if (BattleSession* session = ActiveBattle::GetSession()) session->SetOverrideModeA(value);
}
void BattleScriptModule::SetControlLayoutB(int value) {
  if (BattleSession* session = ActiveBattle::GetSession()) session->SetOverrideModeB(value);
}
void BattleScriptModule::SetControlLayoutC(int value) {
  if (BattleSession* session = ActiveBattle::GetSession()) session->SetOverrideModeC(value);
}

void BattleScriptModule::SetFixedViewVisible(bool visible) {
  if (visible) {
    battle::Views::Open(kFixedView, kFixedViewLayer, std::any());
  } else {
    battle::Views::Hide(kFixedView);
  }
}

void BattleScriptModule::SetLookInputEnabled(bool enabled) {
  if (BattleSession* session = ActiveBattle::GetSession()) session->SetLookInputEnabled(enabled);
}

void BattleScriptModule::SetSceneObjectActive(const std::string& name, bool active) {
  if (SceneObjectSwitch* sceneSwitch = SceneObjectSwitch::GetInstance()) sceneSwitch->SetActive(name, active);
}

// Falls back to +Z when there is no session, no focus target, or a target without a forward
// direction.
engine::Vector3 BattleScriptModule::GetFocusForward() {
  const engine::Vector3 forward{0, 0, 1};
  BattleSession* session = ActiveBattle::GetSession();
  IFocusTarget* focus = session ? session->GetFocusTarget() : nullptr;
  return focus ? focus->GetForward().value_or(forward) : forward;
}

uint32_t BattleScriptModule::PlaySound(const std::string& eventName) {
  return battle::Sounds::PostInterfaceEvent(eventName);
}

uint32_t BattleScriptModule::PlayFixedSound() { return PlaySound(kFixedSoundEvent); }

void BattleScriptModule::PlayListenerCue(float x, float y, float z) {
  const engine::Vector3 point{x, y, z};
  BattleAudio::PlayAtPoint(kListenerCueEvent, point, kListenerCueLifetime);
  // The sound above plays even without a battle manager; only the level update is skipped.
  if (BattleManager* manager = BattleManager::GetInstance()) manager->UpdateDistanceLevels(point);
}

void BattleScriptModule::ReplayVariants() {
  if (VariantSwitcher* switcher = VariantSwitcher::GetInstance()) switcher->RequestUnfinished();
}

// ---- 802 ----

namespace {
engine::Routine ListenAfterAFrame() {
  co_yield nullptr;
  EventMessenger::AddListener(EventIds::At(SoundBankModule::kBankRequestEvent), BankListener());
}
}  // namespace

engine::EnumeratorPtr SoundBankModule::Init() { return ListenAfterAFrame().Share(); }

void SoundBankModule::Release() { EventMessenger::RemoveListener(EventIds::At(kBankRequestEvent), BankListener()); }

// Keeps at most one bank, with an empty name in current_ meaning none. After "A", another "A"
// changes nothing, "B" unloads A and loads B, and an empty name only unloads.
void SoundBankModule::OnBankRequested(const std::string& name) {
  if (!current_.first.empty()) {
    if (current_.first == name) return;
    // The old bank goes first, by the id its load returned, so the two are not held together.
    battle::Sounds::UnloadBank(current_.second);
  }
  if (name.empty()) {
    current_ = {};
    return;
  }
  uint32_t id = 0;
  const int result = battle::Sounds::LoadBank(name, -1, &id);
  // Only these two results keep the name and id. After any other, nothing is kept, so asking for
  // the same name again retries the load instead of returning early.
  if (result == 1 || result == 69) {
    current_ = {name, id};
  } else {
    current_ = {};
  }
}

}  // namespace kestrel::battle
