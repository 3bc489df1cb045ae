/*
 * Offers and runs the timed revive of a downed teammate. The watch state searches for the nearest
 * eligible one on each update and puts the button on the action channel; a press only sets a flag
 * in the input state, which the watch consumes when it has a target and then begins the revive
 * state. That state rechecks the target through the controller on each update and reports with
 * message 226. Search and recheck share one squared distance but differ in which downed states
 * they accept.
 */
#include "character/items/ReviveController.h"

#include <limits>

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/ports/Texts.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/InputState.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/operations/TimedOperation.h"
#include "engine/Time.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

// Squared, to be compared with sqrMagnitude without a root: a reach of 3 is stored as 9.
float RescueDistanceSq() { return settings::BattleSettings::GetInstance().DyingRescueSettings.RescueDistanceSq; }

// Wider than the search, which asks for state group B alone: a target that passes into state 47
// during a revive still counts as downed.
bool IsDowned(const Character& c) { return c.IsInStateGroupB() || c.IsInState47(); }

ReviveController* ReviveOf(const ActionState& state) {
  return dynamic_cast<ReviveController*>(state.GetController());
}
}  // namespace

// ---- button ----

ReviveButtonRequest::ReviveButtonRequest() : value_(TimedOperation::ValueOf(kOperationId)) {
  SetOperationId(kOperationId);
}

void ReviveButtonRequest::Press() { battle::InputState::GetInstance().RevivePressed = true; }

// ---- query ----

bool ReviveTargetQuery::HeldItemAllowsInteraction(const LocalCharacterAgent& agent) {
  const EquipmentController* held = agent.GetHeldController();
  if (!held) return true;
  const ActionState* state = const_cast<EquipmentController*>(held)->GetStateMachine().GetCurrent();
  // A held controller without a current state refuses, unlike having no held controller at all.
  return state && state->CanInteract();
}

Character* ReviveTargetQuery::Find(const LocalCharacterAgent& agent) {
  const Character* self = agent.GetCharacterRef();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!self || !context || self->IsBlocked() || !HeldItemAllowsInteraction(agent)) return nullptr;
  const float reach = RescueDistanceSq();
  const int team = self->GetTeamId();
  const engine::Vector3 from = self->GetPosition();
  Character* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const auto& [id, other] : context->GetPlayers()) {
    auto* c = dynamic_cast<Character*>(other ? other->GetCharacter() : nullptr);
    // A downed teammate is blocked (state 1); the dead (2 and above) are not revived.
    if (!c || c == self || c->IsDead() || !c->IsInStateGroupB() || c->GetTeamId() != team) continue;
    // A teammate playing an action is passed over, even when it is the nearest.
    if (c->GetActionId() != 0) continue;
    const float d = (c->GetPosition() - from).sqrMagnitude();
    // The reach itself is still accepted, and of equal distances the first one met stays. With a
    // reach of 9 and squared distances 4, 4 and 10, the first teammate is chosen.
    if (d > reach || d >= bestDistance) continue;
    best = c;
    bestDistance = d;
  }
  return best;
}

// ---- controller ----

ReviveController::ReviveController(LocalCharacterAgent& owner, Equipment& item) : TimedToolController(owner, item) {}

void ReviveController::SetupStates() {
  TimedToolController::SetupStates();
  revive_ = CreateStateFromColumn<ReviveState>(kReviveColumn);
  watch_ = AddState<ReviveWatchState>(nullptr);
  // As the default state, the watch is where the search runs while no revive is going on; it has
  // no config row of its own.
  SetDefaultState(watch_);
}

ReviveState* ReviveController::GetReviveState() const { return revive_; }

// Tests only the downed state and the present distance. Team and current action were settled when
// the query picked the target, so a change in them does not interrupt a revive.
bool ReviveController::CanReviveTarget(const Character* target) const {
  if (!target || !IsDowned(*target)) return false;
  const Character* self = owner_ ? owner_->GetCharacterRef() : nullptr;
  if (!self) return false;
  return (self->GetPosition() - target->GetPosition()).sqrMagnitude() <= RescueDistanceSq();
}

// ---- watch ----

void ReviveWatchState::OnUpdate() {
  TimedActionState::OnUpdate();
  ReviveController* c = ReviveOf(*this);
  LocalCharacterAgent* agent = Owner();
  if (!c || !agent) return;
  // The target is looked up afresh on each update, so one that has moved off, or an item that can
  // no longer be used, drops out at once.
  target_ = c->CanUseNow() ? ReviveTargetQuery::Find(*agent) : nullptr;
  ReviveButtonRequest& button = c->GetButtonRequest();
  if (!target_) {
    agent->TestLookTarget(button, std::nullopt);
    agent->SetChannelRequest(&button, false);
    return;
  }
  // The look test comes before the request because the button's order key includes the score of
  // that test.
  agent->TestLookTarget(button, target_->GetPosition());
  agent->SetChannelRequest(&button, true);
  battle::InputState& input = battle::InputState::GetInstance();
  if (!input.RevivePressed) return;
  // Cleared before the revive begins, so that one press starts one revive.
  input.RevivePressed = false;
  if (ReviveState* revive = c->GetReviveState()) revive->Begin(target_);
}

void ReviveWatchState::OnExit() {
  target_ = nullptr;
  ActionState::OnExit();
}

// ---- revive ----

void ReviveState::Begin(Character* target) {
  // Set before the base's begin, because the start report and the updates read it.
  target_ = target;
  TimedUseState::Begin();
}

std::string ReviveState::GetCaption() const { return battle::Texts::GetChecked(kCaptionText); }

void ReviveState::OnEnter(ActionState* previous) {
  interrupted_ = false;
  TimedUseState::OnEnter(previous);
  if (LocalCharacterAgent* agent = Owner()) {
    agent->SetProgressText(GetCaption());
    // The button is withdrawn for the length of the revive; the watch offers it again once it is
    // current.
    if (ReviveController* c = ReviveOf(*this)) agent->SetChannelRequest(&c->GetButtonRequest(), false);
  }
}

void ReviveState::OnUpdate() {
  ReviveController* c = ReviveOf(*this);
  // A revive that has run its time is done even when the teammate is up by now: the server gets it up on its
  // own count of the same time, and taking that for an abandonment would leave the revive stuck.
  const bool ranItsTime = engine::Time::time() >= GetEndTime();
  if ((c && c->CanReviveTarget(target_)) || ranItsTime) {
    // Back in reach, the next loss is a new interruption. A target out of reach for 30 updates,
    // back for one and out again gives two reports, not 31.
    interrupted_ = false;
    TimedUseState::OnUpdate();
    return;
  }
  // Once per interruption: the target must be revivable again before another report.
  ActionState::OnUpdate();
  if (interrupted_) return;
  interrupted_ = true;
  // The state is not left here. With an end time of 10 and the target lost at 8, one report goes
  // out, the timed step pauses, and from 10 on it runs again wherever the target is.
  Send(kAbandoned);
}

void ReviveState::OnStart() { Send(kStarted); }

void ReviveState::OnEvent(const std::any& argument) {
  (void)argument;
  Send(kAbandoned);
}

void ReviveState::Send(int32_t value) {
  battle::RequestSender* sender = Sender();
  if (!sender) return;
  const Equipment& item = GetController()->GetItem();
  // A missing target or spawn info still gives a message, with character id 0.
  const battle::CharacterSpawnInfo* info = target_ ? target_->GetSpawnInfo() : nullptr;
  sender->SendMessage226(item.GetSlotId(), static_cast<uint32_t>(item.GetEquipmentId()),
                         info ? info->GetCharacterId() : 0, value);
}

}  // namespace kestrel::character
