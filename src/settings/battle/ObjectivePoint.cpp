/*
 * Runs one objective point of a battle: its progress, its state, the marker's colour and texts,
 * and its looping sound. Setters store what they are told, and the getters work out progress,
 * colour and text on request from those fields, the engine time and the local character's team.
 * Most displays depend on the point being selected and either activated or alternate. Start
 * subscribes to the round event and OnDestroy undoes that, while Update only switches between the
 * normal and the final loop.
 */
#include "settings/battle/ObjectivePoint.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/audio/BattleAudio.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/tables/map_tables.gen.h"
#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "settings/BattleSettings.h"
#include "settings/ConfigText.h"
#include "net/lobby/ConnectionHolder.h"
#include "ui/panels/hints/HintCenter.h"

namespace kestrel::settings {

namespace {

std::string TextOf(int id) {
  ConfigText::TextSource source = ConfigText::GetTextSource();
  return source ? source(id) : std::string();
}

// Start and OnDestroy both build the callback here, so the removal names the same method and
// object as the subscription.
Callback<bool, bool> RoundListener(ObjectivePoint& point) {
  return Callback<bool, bool>::Bind<&ObjectivePoint::OnRoundEvent>(point);
}

const engine::Color kRed{1, 0, 0, 1};
const engine::Color kWhite{1, 1, 1, 1};

}  // namespace

void ObjectivePoint::Start() {
  EventMessenger::AddListener(EventIds::At(kRoundEvent), RoundListener(*this));
  subscribed_ = true;
  const auto& colors = BattleSettings::GetInstance().SkillButtonSettings.ButtonColors;
  // An index outside the configured colours leaves color_ as it was.
  if (colorIndex >= 0 && static_cast<size_t>(colorIndex) < colors.size()) color_ = colors[static_cast<size_t>(colorIndex)];
  battle::BattleAudio::RegisterEmitter(gameObject(), true);
}

void ObjectivePoint::OnDestroy() {
  if (subscribed_) EventMessenger::RemoveListener(EventIds::At(kRoundEvent), RoundListener(*this));
  subscribed_ = false;
  if (loopPlayingId_ != 0) battle::BattleAudio::ReleasePlaying(loopPlayingId_);
  loopPlayingId_ = 0;
}

void ObjectivePoint::OnRoundEvent(bool a, bool b) {
  // Only a false with b true gets past this; the other three combinations change nothing.
  if (a || !b) return;
  // The progress holds from here on at what was last stored.
  rate_ = 0;
  progressTime_ = engine::Time::time();
}

void ObjectivePoint::SetProgress(float value) {
  progress_ = value;
  // Restarts the time base, so that GetProgress adds only the time since this value arrived.
  progressTime_ = engine::Time::time();
}

float ObjectivePoint::GetProgress() const {
  // Extrapolates between updates: 40 stored 3 seconds ago at rate 5 reads 55, and after 20 seconds
  // the 140 is capped at 100.
  return std::clamp(progress_ + (engine::Time::time() - progressTime_) * rate_, 0.0f, 100.0f);
}

void ObjectivePoint::ApplyServerState(int32_t state) {
  // Sent before SetState, because the event carries the old state along with the new one;
  // listeners that query the point still find the old state.
  EventMessenger::Broadcast<int, int>(EventIds::At(kStateEvent), state_, state);
  SetState(state);
}

void ObjectivePoint::SetSelected(bool selected) {
  selected_ = selected;
  if (selected) PlayLoop(true);
}

void ObjectivePoint::SetActivated(bool activated) {
  // A repeated value must not broadcast the activation again. Deactivating only stores the flag.
  if (activated == activated_) return;
  activated_ = activated;
  if (!activated) return;
  for (const engine::Ref<engine::Component>& object : spawnedObjects) {
    // An entry may already have been destroyed elsewhere, so it is checked first; the whole game
    // object goes, not just the component.
    if (engine::IsAlive(object.get()) && object->gameObject()) engine::Object::Destroy(object->gameObject().get());
  }
  spawnedObjects.clear();
  EventMessenger::Broadcast<bool, int, std::string>(EventIds::At(kActivatedEvent), selected_, team, label);
}

bool ObjectivePoint::ShowActivationHint() {
  if (!selected_ || !activated_) return false;
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  // Without session info the plain hint is shown, as for modes other than 1.
  if (info && info->GetMode() == 1) {
    ui::HintCenter::Show(kActivationHintMode1, std::nullopt, ui::HintCenter::kNoDuration, false, {label});
  } else {
    ui::HintCenter::Show(kActivationHint);
  }
  EventMessenger::Broadcast(EventIds::At(kHintEvent));
  return true;
}

engine::Vector3 ObjectivePoint::GetPosition() const { return transform()->position(); }
engine::Quaternion ObjectivePoint::GetRotation() const { return transform()->rotation(); }

std::string ObjectivePoint::GetName() const {
  auto table = config::ConfigTables::GetConfigTable53();
  const config::ConfigRow53* row = table ? table->GetRow(configId) : nullptr;
  return row ? ConfigText::GetRowSecondText(*row) : std::string();
}

std::optional<int32_t> ObjectivePoint::LocalTeam() {
  battle::IBattleAgent* agent = battle::BattleSession::GetLocalAgent();
  battle::IBattleCharacter* c = agent ? agent->GetCharacter() : nullptr;
  // Without a local character there is no team, and comparing the empty optional with a team
  // number is false, so callers need no separate check.
  if (!c) return std::nullopt;
  return c->GetTeamId();
}

bool ObjectivePoint::IsBlinking() const {
  if (!selected_ || !(activated_ || alternate_)) return false;
  if (state_ == 3) return true;
  const std::optional<int32_t> t = LocalTeam();
  // State 3 blinks for everyone, state 1 only for a viewer on team 1 or 2.
  return state_ == 1 && t && (*t == 1 || *t == 2);
}

engine::Color ObjectivePoint::GetMarkerColor() const {
  if (!selected_ || !(activated_ || alternate_)) return kWhite;
  if (state_ == 1 && LocalTeam() == 2) return kRed;
  if (state_ == 3) {
    const float speed = BattleSettings::GetInstance().SettingsGroupA.V[0];
    // The absolute sine swings between 0 (red) and 1 (white); at a speed of 3.14 the colour
    // returns to red about once a second.
    return engine::Color::Lerp(kRed, kWhite, std::fabs(std::sin(engine::Time::time() * speed)));
  }
  return kWhite;
}

std::string ObjectivePoint::ModeText() const {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  const std::optional<int32_t> mode = context ? context->GetOptionalInt() : std::nullopt;
  if (!mode) return {};
  if (*mode == 1) return TextOf(kTextModeOne);
  return TextOf(LocalTeam() == 1 ? kTextModeOwn : kTextModeOther);
}

std::string ObjectivePoint::GetStatusText() const {
  const std::optional<int32_t> local = LocalTeam();
  // An unselected point reads as idle for everyone; a selected one does so only for team 1, until
  // it is activated or alternate.
  if (!selected_ || (local == 1 && !activated_ && !alternate_)) return TextOf(kTextIdle);
  // A viewer without a team gets team 1's texts from here on.
  const int32_t t = local.value_or(1);
  switch (state_) {
    case 0:
      return ModeText();
    case 1:
      return TextOf(t == 1 ? kTextTeamOne : kTextWorking);
    case 2:
      // The threshold equals a progress of 0.1: at 5 a viewer of another team sees the working
      // text, at 0.05 still the mode text.
      return std::fabs(GetProgress() / 100.0f) > 0.001f && t != 1 ? TextOf(kTextWorking) : ModeText();
    case 3:
      return TextOf(kTextState3);
    default:
      // The marker asks every frame: one line, then the empty text.
      if (!badStateLogged_) Log::ErrorFormat("ObjectivePoint {0}: state {1} has no status text", configId, state_);
      badStateLogged_ = true;
      return {};
  }
}

bool ObjectivePoint::IsHiddenForLocalTeam() const {
  // False only for a team 1 viewer of an unselected point that is activated or alternate.
  return LocalTeam() != 1 || selected_ || !(activated_ || alternate_);
}

engine::Color ObjectivePoint::GetDefaultColor() { return BattleSettings::GetInstance().SkillButtonSettings.ButtonColor; }

void ObjectivePoint::PlayLoop(bool normal) {
  // The loopEvent_ test lets the very first request through even if the flag already matches;
  // after that, asking for the current loop does not restart it.
  if (normal == normalLoopOn_ && loopEvent_ != 0) return;
  // Released before the id is overwritten, since afterwards the old sound could no longer be
  // reached.
  if (loopPlayingId_ != 0) battle::BattleAudio::ReleasePlaying(loopPlayingId_);
  loopEvent_ = normal ? kNormalLoop : kFinalLoop;
  loopPlayingId_ = battle::BattleAudio::PlayWithValue(loopEvent_, gameObject(), normal ? 1.0f : 0.2f);
  normalLoopOn_ = normal;
}

void ObjectivePoint::Update() {
  if (!selected_) return;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  // Rounded up, so 9.2 seconds left count as 10.
  const int remaining = static_cast<int>(std::ceil(context->GetRemainingTime()));
  if (remaining < kFinalSeconds) {
    // Testing the flag makes each switch happen once per crossing, and the normal loop returns if
    // the remaining time rises again.
    if (normalLoopOn_) PlayLoop(false);
  } else if (!normalLoopOn_) {
    PlayLoop(true);
  }
}

}  // namespace kestrel::settings
