/*
 * Moves a gun from action to action: a state watches the engine time or a battle timer, takes the
 * input codes and enters its successor through the weapon controller. The timed states mostly
 * change the ammunition when their time is up and then follow the controller's slots or go to
 * ready. Ready and aim check on each update for a reload, chambering and the aim wish, and the
 * aim-out transition leads from aim back to ready. Ammunition lives in the weapon item and a
 * pending item switch with the owner agent, so the states share both. Without a request sender
 * they run on and report nothing.
 */
#include "character/weapons/WeaponStates.h"

#include <typeinfo>

#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/WeaponItem.h"
#include "character/input/AimTargetQuery.h"
#include "character/items/MeleeSweep.h"
#include "character/items/StandardStates.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/weapons/AimSwitchTally.h"
#include "character/weapons/WeaponController.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
using Slot = WeaponController::Slot;
// The event table's entries the aim broadcasts (their listeners take no argument).
constexpr int kAimEnteredEvent = 37, kAimLeftEvent = 38;

// Null when the network manager's sender is absent or of another type, so callers test it before
// sending.
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

// A pointer cast gives null on a mismatch, so the throw is made by hand; a null controller ends in
// the same exception.
WeaponController& AsWeapon(EquipmentController* controller) {
  auto* w = dynamic_cast<WeaponController*>(controller);
  if (!w) throw std::bad_cast();
  return *w;
}

float FadeTime() { return settings::BattleSettings::GetInstance().WeightFadeSettings.FadeOutTime; }

void FadeAimOut(LocalCharacterAgent* agent) {
  if (CharacterCommander* commander = agent ? agent->GetCommander() : nullptr) commander->FadeWeightOut(FadeTime());
}

/// What the player's aim input asks for: the held aim phase or the aim toggle (not the button's highlight flag,
/// which knows nothing of the held phase, the cancelling phase or the quiet walk).
bool WantsAim(const LocalCharacterAgent* agent) { return agent && agent->WantsAim(); }

void Broadcast(int index) { EventMessenger::Broadcast(EventIds::At(index)); }

void EnterIf(ActionState* s) {
  if (s) s->Enter();
}

// The equip state is looked up at the moment of the request. When there is none, the callback is
// let go without being called.
void ForwardToPrimary(const ActionState& from, std::function<void()> callback, bool quick, bool send) {
  EquipmentController* controller = from.GetController();
  auto* equip = dynamic_cast<EquipState*>(controller ? controller->GetPrimaryState() : nullptr);
  if (!equip) {
    Log::Error("WeaponStates: a switch request needs the controller's primary equip state; it is dropped");
    return;
  }
  equip->EnterWith(std::move(callback), quick, send);
}

/// The agent's aim correction is spent by a strike.
void ZeroAimCorrection(LocalCharacterAgent* agent) {
  if (agent) agent->SetAimCorrection({});
}
}  // namespace

// ---- timed states ----

WeaponController& TimedWeaponState::Weapon() const { return AsWeapon(GetController()); }

void TimedWeaponState::ForwardSwitchRequest(std::function<void()> callback, bool quick, bool send) {
  ForwardToPrimary(*this, std::move(callback), quick, send);
}

// A kind the table does not know gets action id 0.
TimedWeaponState::TimedWeaponState(int32_t kind) : kind_(kind) {
  const config::WeaponStateAction* action = config::WeaponStateOf(kind);
  actionId_ = action ? action->ActionId : 0;
}

battle::FloatPair TimedWeaponState::GetParameters() const {
  const config::WeaponRow* row = Weapon().GetWeaponRow();
  const std::optional<config::TimedPair> timing = row ? config::WeaponStateTiming(*row, kind_) : std::nullopt;
  if (!timing) return {0, 0};
  return {timing->Duration, timing->TimeScale};
}

void TimedWeaponState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  LocalCharacterAgent* agent = Owner();
  if (agent) agent->SignalMoveStateIfIdle();
  if (releasesAim_) FadeAimOut(agent);
  Begin();
}

// Kept apart from OnEnter so that WeaponPhaseState3 can start its next round without leaving the
// state. The end time is set anew on each call.
void TimedWeaponState::Begin() {
  const battle::FloatPair p = GetParameters();
  endTime_ = engine::Time::time() + p.First * p.Second;
  Weapon().PlayAction(actionId_, p);
  if (battle::RequestSender* sender = Sender())
    sender->SendActionStateVec(static_cast<uint32_t>(actionId_), {p.First, p.Second});
  BeforeStarted();
  SendItemAction(1);
}

void TimedWeaponState::SendItemAction(int32_t phase) const {
  if (battle::RequestSender* sender = Sender()) sender->SendMessage411(kind_, phase, GetController()->GetItem().GetSlotId());
}

void TimedWeaponState::OnUpdate() {
  ActionState::OnUpdate();
  if (endTime_ < engine::Time::time()) OnTimeout();
}

// The clock alone decides what the server hears. With an end time of 12.0, an exit at 11.5 sends 2
// and one at 12.0 or later sends 4. An exit caused by OnTimeout counts as completed, because
// OnUpdate calls it only past the end time.
void TimedWeaponState::OnExit() { SendItemAction(engine::Time::time() < endTime_ ? 2 : 4); }

// Fire input breaks the action off only while a round is ready, so an empty gun goes on with its
// reload. Input 4 falls to the default: asking for a reload again does not restart one.
void TimedWeaponState::HandleInput(int32_t code, const std::any&) {
  WeaponController& w = Weapon();
  switch (code) {
    case 0:
      w.ReleaseTrigger();
      break;
    case 1:
    case 2:
    case 3:
      if (w.HasRoundReady()) EnterIf(FireInputTarget());
      break;
    case 5:
      if (w.HasAimState()) EnterIf(w.GetAimState());
      break;
    case 7:
      if (TakesQuickAction()) EnterIf(w.GetCancelState());
      break;
    default:
      break;
  }
}

ActionState* TimedWeaponState::FireInputTarget() const { return Weapon().GetReadyState(); }

// Takes an int because the header knows WeaponController by name only. The slot is entered without
// a null test, so the controller must have filled it.
void TimedWeaponState::EnterSlot(int slot) { Weapon().GetSlot(static_cast<Slot>(slot))->Enter(); }

void TimedWeaponState::EnterReady() { EnterIf(Weapon().GetReadyState()); }

// The rounds are loaded before the next state is entered, as that state may ask for them at once.
// The successor comes from the controller, which lets a mounted gun choose another one.
void WeaponPhaseState0::OnTimeout() {
  Weapon().GetWeaponItem()->ReloadMagazine();
  EnterIf(Weapon().GetAfterReloadState());
}

void WeaponPhaseState1::BeforeStarted() { Weapon().ReleaseTrigger(); }

void WeaponPhaseState1::OnTimeout() {
  WeaponItem* w = Weapon().GetWeaponItem();
  w->ReloadMagazine();
  EnterSlot(static_cast<int>(w->HasColumn22() ? Slot::k5 : Slot::k4));
}

void WeaponPhaseState2::OnTimeout() {
  Weapon().GetWeaponItem()->LoadOneRound();
  EnterSlot(static_cast<int>(Slot::k10));
}

void WeaponPhaseState3::Begin() {
  ++cycles_;
  TimedWeaponState::Begin();
}

// Starts the next round in place, so OnExit does not run between rounds and phase 4 has to be sent
// here. CanReload is asked after loading, when the new round already counts. If three rounds fit,
// the server gets phases 1, 4, 1, 4, 1, 4 and then 2 from the exit.
void WeaponPhaseState3::OnTimeout() {
  Weapon().GetWeaponItem()->LoadOneRound();
  SendItemAction(4);
  if (Weapon().CanReload()) {
    Begin();
  } else {
    EnterSlot(static_cast<int>(Slot::k12));
  }
}

// Replaces the base exit, which would send 4 once more after the last round because the end time
// has passed. Leaving halfway through a round sends 2 as well, and that round is not loaded.
void WeaponPhaseState3::OnExit() {
  // Each loaded round was reported completed already.
  SendItemAction(2);
  cycles_ = 0;
}

void WeaponPhaseState4::OnTimeout() { EnterReady(); }

void WeaponPhaseState5::OnTimeout() {
  Weapon().GetWeaponItem()->ChamberFromSpare();
  EnterSlot(static_cast<int>(Slot::k14));
}

// Slot 11 follows while another round fits, else slot 12, where WeaponPhaseState3 also goes once
// nothing more fits.
void WeaponPhaseState6::OnTimeout() { EnterSlot(static_cast<int>(Weapon().CanReload() ? Slot::k11 : Slot::k12)); }

void WeaponPhaseState7::OnTimeout() { EnterSlot(static_cast<int>(Weapon().CanReload() ? Slot::k11 : Slot::k12)); }

void WeaponPhaseState8::OnTimeout() {
  Weapon().GetWeaponItem()->ChamberFromMagazine();
  EnterSlot(static_cast<int>(Slot::k6));
}

void WeaponPhaseState9::OnTimeout() {
  Weapon().GetWeaponItem()->ChamberFromMagazine();
  EnterSlot(static_cast<int>(Slot::kChamberEnd));
}

// The aim is tested before the base update and ends the call. Going on after entering the aim
// could reach OnTimeout and enter ready on top of it.
void WeaponPhaseState10::OnUpdate() {
  WeaponController& w = Weapon();
  if (WantsAim(Owner()) && w.HasAimState() && w.GetAimState()) {
    w.GetAimState()->Enter();
    return;
  }
  TimedWeaponState::OnUpdate();
}

// Input 7 goes to ready and not to the cancel state, so the quick action cuts this state short
// without starting a strike.
void WeaponPhaseState10::HandleInput(int32_t code, const std::any& argument) {
  if (code == 7) {
    EnterReady();
    return;
  }
  TimedWeaponState::HandleInput(code, argument);
}

void WeaponPhaseState10::OnTimeout() { EnterReady(); }

void WeaponPhaseState11::OnTimeout() {
  WeaponController& w = Weapon();
  const bool wants = WantsAim(Owner());
  if (wants && w.HasAimState() && w.GetAimState()) {
    w.GetAimState()->Enter();
  } else if (!wants && w.GetAimWeight() > 0) {
    w.GetTransitionState()->EnterTowards(w.GetReadyState());
  } else {
    EnterReady();
  }
}

void WeaponPhaseState11::HandleSwitchRequest(std::function<void()> callback, bool paired, int32_t mode) {
  (void)paired, (void)mode;
  ForwardSwitchRequest(std::move(callback), false, true);
}

void WeaponPhaseState12::OnTimeout() { EnterReady(); }

void WeaponPhaseState13::BeforeStarted() { Weapon().ReleaseTrigger(); }

void WeaponPhaseState13::OnTimeout() { EnterReady(); }

// ---- ready ----

void WeaponReadyState::ForwardSwitchRequest(std::function<void()> callback, bool quick, bool send) {
  ForwardToPrimary(*this, std::move(callback), quick, send);
}

WeaponController& WeaponReadyState::Weapon() const { return AsWeapon(GetController()); }

void WeaponReadyState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  // A waiting item switch comes first: if it goes on, the rest of the entry must not clear the
  // character's action or touch the aim.
  if (GetController()->TryContinuePendingSwitch()) return;
  if (Character* c = Owner() ? Owner()->GetCharacterRef() : nullptr) battle::CommandCenter::ClearAction(c);
  // The fade-out goes first: an advance into the aim state (aim still held, as after a sight switch) enters
  // it at once, and a fade-out after it would cancel the aim's fade-in and leave the weight at 0.
  FadeAimOut(Owner());
  if (Advance()) {
    if (battle::RequestSender* sender = Sender()) sender->SendActionStateVec(0, {});
  }
}

void WeaponReadyState::OnUpdate() {
  ActionState::OnUpdate();
  Advance();
}

// Takes only the first step that applies, in the order switch, reload, chambering, aim. A player
// holding the aim on an empty gun therefore reloads first, and the aim is considered again once
// ready has nothing more urgent. After true this state may already have been left.
bool WeaponReadyState::Advance() {
  WeaponController& w = Weapon();
  if (w.TryContinuePendingSwitch()) return true;
  if (w.NeedsReload()) {
    w.EnterReloadOrRefill();
    return true;
  }
  if (w.NeedsChambering()) {
    w.EnterChamberState();
    return true;
  }
  if (WantsAim(Owner()) && w.HasAimState() && w.GetAimState()) {
    w.GetAimState()->Enter();
    return true;
  }
  return false;
}

void WeaponReadyState::HandleInput(int32_t code, const std::any&) {
  WeaponController& w = Weapon();
  switch (code) {
    case 0:
      w.ReleaseTrigger();
      break;
    case 1:
    case 3:
      w.PullTrigger();
      break;
    // Input 2 does not fire from ready. It raises the aim, and since the code comes again every
    // frame, the aim state's handler then pulls the trigger on it.
    case 2:
      w.ReleaseTrigger();
      if (w.HasAimState()) EnterIf(w.GetAimState());
      break;
    case 4:
      if (w.CanReload()) w.EnterReloadState();
      break;
    case 5:
      if (w.HasAimState()) EnterIf(w.GetAimState());
      break;
    case 7:
      EnterIf(w.GetCancelState());
      break;
    default:
      break;
  }
}

// ---- aim ----

WeaponController& WeaponAimState::Weapon() const { return AsWeapon(GetController()); }

void WeaponAimState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  LocalCharacterAgent* agent = Owner();
  if (Character* c = agent ? agent->GetCharacterRef() : nullptr) battle::CommandCenter::ClearAction(c);
  if (agent) agent->SignalMoveStateIfIdle();
  const WeaponItem* item = Weapon().GetWeaponItem();
  if (CharacterCommander* commander = agent ? agent->GetCommander() : nullptr)
    commander->FadeWeightIn(item->GetAimInDuration());
  // The matching false and the aim-left event are sent by the entry of the aim-out transition.
  if (battle::RequestSender* sender = Sender()) sender->SendMessage63(true);
  Broadcast(kAimEnteredEvent);
}

// OnUpdate and HandleInput reach the reload through these three virtual methods, so that
// ContinuousAimState can set its own condition and target.
bool WeaponAimState::NeedsReload() const { return Weapon().NeedsReload(); }
void WeaponAimState::EnterReloadOrRefill() { Weapon().EnterReloadOrRefill(); }
void WeaponAimState::EnterReloadState() { Weapon().EnterReloadState(); }

void WeaponAimState::LeaveAim() {
  WeaponController& w = Weapon();
  w.GetTransitionState()->EnterTowards(w.GetReadyState());
}

namespace {
// One count for the aim states of all controllers; nothing here resets it.
int aimLeftForSwitches = 0;
}  // namespace

int AimLeftForSwitches() { return aimLeftForSwitches; }

// Skips the timed transition, so the switch does not wait for the aim to be lowered. Without an
// agent, a pending switch or a lowered-hands state the way leads to ready, whose entry tries to
// continue the switch.
void WeaponAimState::LeaveTowardPendingSwitch() {
  ++aimLeftForSwitches;
  WeaponController& w = Weapon();
  const LocalCharacterAgent* agent = Owner();
  const EquipmentController* next = agent && agent->GetPendingSwitch() ? agent->GetPendingSwitch()->First : nullptr;
  ActionState* lowered = w.GetLoweredHandsState();
  if (next && next->WantsLoweredHands() && !lowered)
    Log::Error("WeaponAimState: the next item asks for lowered hands but the controller has no such state");
  EnterIf(next && next->WantsLoweredHands() && lowered ? lowered : w.GetReadyState());
}

// Ammunition goes before the aim wish, so an empty gun reloads even with the aim held. A pending
// switch is looked at only while the aim is wanted; otherwise LeaveAim brings the gun to ready,
// which takes the switch up. Owner() needs no null test there, as WantsAim is false without an
// agent.
void WeaponAimState::OnUpdate() {
  ActionState::OnUpdate();
  WeaponController& w = Weapon();
  if (NeedsReload()) {
    EnterReloadOrRefill();
  } else if (w.NeedsChambering()) {
    w.EnterChamberState();
  } else if (WantsAim(Owner())) {
    if (Owner()->GetPendingSwitch()) LeaveTowardPendingSwitch();
  } else {
    LeaveAim();
  }
}

void WeaponAimState::HandleInput(int32_t code, const std::any&) {
  WeaponController& w = Weapon();
  switch (code) {
    case 0:
    case 3:
      w.ReleaseTrigger();
      break;
    case 1:
    case 2:
      w.PullTrigger();
      break;
    case 4:
      if (w.CanReload()) EnterReloadState();
      break;
    case 6:
      LeaveAim();
      break;
    case 7:
      EnterIf(w.GetCancelState());
      break;
    default:
      break;
  }
}

// ---- aim-out transition ----

WeaponController& AimOutTransitionState::Weapon() const { return AsWeapon(GetController()); }

// Has to come before Enter, because OnEnter reads the start time for its timer. OnExit clears
// target, completion and start, so each run is configured anew.
void AimOutTransitionState::Configure(ActionState* target, TimeCallback completion, std::function<void()> onUpdate,
                                      std::optional<float> start) {
  target_ = target;
  completion_ = std::move(completion);
  onUpdate_ = std::move(onUpdate);
  startTime_ = start;
}

void AimOutTransitionState::EnterTowards(ActionState* target) {
  // Towards no state (a mounted gun has no ready state) the transition would end nowhere and hold the gun
  // there, deaf to its reloads: the state it leaves stays.
  if (!target) return;
  Configure(target, [this](float) {
    if (target_) target_->Enter();
  });
  Enter();
}

void AimOutTransitionState::EnterThroughSwitch(ActionState* target) {
  // Passes on the time at which the lowering ended, which lets the switch state count from there
  // and not from the frame that noticed it.
  Configure(target, [this](float time) {
    ActionState* next = target_;
    auto* switchState = dynamic_cast<SwitchItemState*>(Weapon().GetStateA());
    if (!switchState) {
      Log::Error("AimOutTransitionState: the controller's switch state takes no target");
      EnterIf(next);
      return;
    }
    switchState->EnterTowards(next, time);
  });
  Enter();
}

bool AimOutTransitionState::IsRunning() const { return timer_ && timer_->IsRunning(); }

// A gun only partly raised comes down in proportion: an aim-out time of 0.3 at weight 0.5 gives
// 0.15 seconds. The weight is read before the agent's fade begins to change it, and timer and fade
// get the same start and length so that they end together.
void AimOutTransitionState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  WeaponController& w = Weapon();
  const float duration = w.GetWeaponItem()->GetAimOutDuration() * w.GetAimWeight();
  BattleTimer::Start(timer_, startTime_, duration)->OnCompleteWithTime([this](float end, float) { Complete(end); });
  LocalCharacterAgent* agent = Owner();
  if (agent) agent->FadeWeightOutAt(startTime_, duration);
  if (battle::RequestSender* sender = Sender()) sender->SendMessage63(false);
  if (agent) agent->SignalMoveStateIfIdle();
  Broadcast(kAimLeftEvent);
}

// Works on a copy, because the callback usually enters another state and OnExit then empties
// completion_ while the callback is still running.
void AimOutTransitionState::Complete(float time) {
  BattleTimer::Stop(timer_);
  if (TimeCallback c = completion_) c(time);
}

// The timer goes last, since its completion can enter another state and nothing of this update
// should follow that.
void AimOutTransitionState::OnUpdate() {
  ActionState::OnUpdate();
  if (onUpdate_) onUpdate_();
  if (timer_) timer_->Update();
}

// Stopping the timer keeps a lowering that was broken off from completing later and entering its
// old target.
void AimOutTransitionState::OnExit() {
  BattleTimer::Stop(timer_);
  target_ = nullptr;
  completion_ = nullptr;
  startTime_.reset();
}

void AimOutTransitionState::HandleInput(int32_t code, const std::any&) {
  WeaponController& w = Weapon();
  switch (code) {
    case 0:
    case 2:
      w.ReleaseTrigger();
      break;
    case 1:
    case 3:
      w.PullTrigger();
      break;
    case 4:
      // The reload does not break off the lowering. It takes the place of the completion, so the
      // gun reloads when the aim is down and the configured target is not entered.
      if (w.CanReload()) completion_ = [this](float) { Weapon().EnterReloadState(); };
      break;
    case 5:
    case 11:
      if (w.HasAimState()) EnterIf(w.GetAimState());
      break;
    case 7:
      EnterIf(w.GetCancelState());
      break;
    default:
      break;
  }
}

// ---- put away ----

void WeaponPutAwayState::OnEnter(ActionState* previous) {
  TimedActionState::OnEnter(previous);
  AsWeapon(GetController()).ReleaseTrigger();
}

// ---- strike ----

namespace {
// Shared by all strike states and built on first use, so SetProbe works however early it is
// called. While it is empty, DefaultProbe decides.
WeaponStrikeState::Probe& StrikeProbe() {
  static WeaponStrikeState::Probe probe;
  return probe;
}

/// The owner's aim probe within the reach of the strike's weapon row (an enemy straight ahead within the
/// melee reach of the settings while the row is not loaded).
bool DefaultProbe(const WeaponStrikeState& state) {
  LocalCharacterAgent* agent = state.GetController() ? state.GetController()->GetOwner() : nullptr;
  const Character* c = agent ? agent->GetCharacterRef() : nullptr;
  if (!c) return false;
  if (const config::WeaponRow* row = MeleeSweep::GetWeaponRow()) return agent->ProbeAimAssist(*row);
  int kind = 0;
  Character* target = nullptr;
  engine::Vector3 point;
  // The team in the spawn info goes before the character's own, which serves only when there is no
  // spawn info.
  const int team = c->GetSpawnInfo() ? c->GetSpawnInfo()->GetTeamId() : c->GetTeamId();
  const float reach = settings::BattleSettings::GetInstance().MeleeSettings.ValueH;
  return AimTargetQuery::Classify(team, kind, target, point, c, c->GetViewPoint(), c->GetAimDirection(), reach) == 1;
}
}  // namespace

void WeaponStrikeState::SetProbe(Probe probe) { StrikeProbe() = std::move(probe); }

WeaponController& WeaponStrikeState::Weapon() const { return AsWeapon(GetController()); }

void WeaponStrikeState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  Strike();
}

// Probes first, because the result picks the times, the character action and the mode sent to the
// server. It also serves for a repeat, so it sets all three times on both paths.
void WeaponStrikeState::Strike() {
  const auto& times = settings::BattleSettings::GetInstance().MeleeSettings;
  const float now = engine::Time::time();
  const Probe& probe = StrikeProbe();
  const bool onTarget = probe ? probe(*this) : DefaultProbe(*this);
  strikeMode_ = onTarget ? 2 : 1;
  LocalCharacterAgent* agent = Owner();
  Character* c = agent ? agent->GetCharacterRef() : nullptr;
  if (onTarget) {
    endTime_ = now + times.KnifeAttackTime;
    // Lies beyond the end, where OnUpdate enters ready, so a strike on a target is in effect not
    // repeated from within this state.
    restrikeTime_ = endTime_ + 1;
    hitTime_ = now + times.KnifeDamageTime;
    if (c) battle::CommandCenter::PlayActionWith(c, 6, times.KnifeAttackTime, 1);
  } else {
    // The product of the pair lengthens the strike: begun at 10.0 with an attack time of 0.8 and a
    // pair of (0.5, 0.4), it ends at 11.0. Hit time and earliest repeat do not depend on it.
    const engine::Vector2 pair = Weapon().GetStrikeTimePair();
    endTime_ = now + times.ButtAttackTime + pair.x * pair.y;
    hitTime_ = now + times.ButtDamageTime;
    restrikeTime_ = now + times.KnifeInterruptTime;
    if (c) battle::CommandCenter::PlayActionWith(c, 5, times.ButtAttackTime, 1);
  }
  if (agent) agent->SignalMoveStateIfIdle();
  FadeAimOut(agent);
  Weapon().ReleaseTrigger();
  if (battle::RequestSender* sender = Sender()) sender->SendMessage23(static_cast<uint8_t>(strikeMode_));
}

void WeaponStrikeState::OnUpdate() {
  ActionState::OnUpdate();
  const float now = engine::Time::time();
  // Stands before the end check, so a long frame that jumps past both times still makes the hit
  // test.
  if (now > hitTime_) {
    ++hitTests_;
    if (const Character* c = Owner() ? Owner()->GetCharacterRef() : nullptr)
      MeleeSweep::Attack(c->GetViewPoint(), c->GetAimRotationValue(), *c);
    // Moved past the end so that a swing tests once: with an end at 11.0 the next test would be
    // due after 12.0, and ready has been entered by then.
    hitTime_ = endTime_ + 1;
    ZeroAimCorrection(Owner());
  }
  if (now > endTime_) EnterIf(Weapon().GetReadyState());
}

// A repeat runs Strike without leaving the state, with a new probe and new times. A swing cut
// short before its hit time makes no hit test, because hitTime_ is overwritten.
void WeaponStrikeState::HandleInput(int32_t code, const std::any&) {
  if (code == 7 && engine::Time::time() > restrikeTime_) Strike();
}

// Covers a strike left before its hit time, when OnUpdate has not yet zeroed the correction.
void WeaponStrikeState::OnExit() { ZeroAimCorrection(Owner()); }

}  // namespace kestrel::character
