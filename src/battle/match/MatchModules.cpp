// Modules 801 and 802: the scripts' small battle hooks with their one-shot
// timer, and the one extra sound bank.
#include "battle/match/BattleScriptModule.h"
#include "battle/match/SoundBankModule.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Time.h"
#include "ui/AudioHelper.h"
#include "ui/ViewCommands.h"

#include <any>

namespace kestrel::battle {

namespace {
Callback<std::string> BankListener() {
  return Callback<std::string>::Bind<&SoundBankModule::OnBankRequested>(SoundBankModule::GetInstance());
}
}  // namespace

// ---- 801 ----

void BattleScriptModule::Update() {
  if (timerFired_) return;
  if (engine::Time::time() <= timerDeadline_) return;
  timerFired_ = true;
  EventMessenger::Broadcast(EventIds::At(kTimerEvent));
}

void BattleScriptModule::StartTimer(float seconds) {
  timerDeadline_ = engine::Time::time() + seconds;
  timerFired_ = false;
}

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
    ui::ViewCommands::Open(kFixedView, kFixedViewLayer, std::any());
  } else {
    ui::ViewCommands::Hide(kFixedView);
  }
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

void SoundBankModule::OnBankRequested(const std::string& name) {
  if (!current_.first.empty()) {
    if (current_.first == name) return;
    ui::AudioHelper::UnloadBank(current_.second);
  }
  if (name.empty()) {
    current_ = {};
    return;
  }
  uint32_t id = 0;
  const int result = ui::AudioHelper::LoadBank(name, -1, &id);
  if (result == 1 || result == 69) {
    current_ = {name, id};
  } else {
    current_ = {};
  }
}

}  // namespace kestrel::battle
