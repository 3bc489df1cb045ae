/*
 * Takes an extra gun through equipping, one shot and the return to the slot item. Once the gun is
 * in hand, EnterShotIfWanted reads state flag 0: when it is set, the fire state is entered, or the
 * wait state in motion state 2. When it is not, the ready state holds the gun and asks again at
 * each update. Counters shared by the guns of the process record the shots, holds and waits.
 */
#include "character/items/ExtraWeaponController.h"

#include "battle/commands/CommandCenter.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/WeaponItem.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
/// The shot's action: a day long, so that only the next action ends it.
constexpr uint8_t kShotAction = 44;

// The process's extra guns: shots fired, times a gun waited ready in the hands with its use request still
// held, and shots that waited for the hands.
struct Tally {
  int shots = 0, readies = 0, waits = 0;
};

Tally& Counts() {
  static Tally tally;
  return tally;
}

ExtraWeaponController* ExtraOf(const ActionState& state) {
  return dynamic_cast<ExtraWeaponController*>(state.GetController());
}

bool HasRound(const ActionState& state) {
  const ExtraWeaponController* c = ExtraOf(state);
  return c && c->HasRoundReady();
}

// The switch is asked once per entry: the state stays current until the agent's switch takes the hands.
void BackToSlotItem(const ActionState& state, bool& switched) {
  // The mark is set before the agent is looked up, so a missing agent also uses up the one request
  // of this entry.
  if (switched) return;
  switched = true;
  if (LocalCharacterAgent* agent = state.GetController() ? state.GetController()->GetOwner() : nullptr)
    agent->SwitchToSlotEquipmentThen(1, {});
}
}  // namespace

int ExtraWeaponController::ShotsFired() { return Counts().shots; }
int ExtraWeaponController::ReadyHolds() { return Counts().readies; }
int ExtraWeaponController::ShotsWaited() { return Counts().waits; }

// The base call names EquipmentController, so set-up done by WeaponController itself does not run
// here. The fire and wait pointers stay null until this has run.
void ExtraWeaponController::SetupStates() {
  EquipmentController::SetupStates();
  SetPrimaryState(CreateStateFromColumn<ExtraWeaponEquipState>(kEquipColumn));
  SetStateSlotC(CreateStateFromColumn<ExtraWeaponReadyState>(kReadyColumn));
  SetDefaultState(CreateStateFromConfig<ItemStowedState>(0));
  SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
  fireState_ = CreateStateFromColumn<ExtraWeaponFireState>(kFireColumn);
  waitState_ = CreateStateFromColumn<ExtraWeaponWaitState>(kWaitColumn);
}

ActionState* ExtraWeaponController::ChooseShotState() const {
  const LocalCharacterAgent* owner = GetOwner();
  return owner && owner->GetMotionState() == kWaitingMotionState ? waitState_ : fireState_;
}

// True means that a shot was wanted, even if no shot state exists to enter. The flag is only read,
// not cleared.
bool ExtraWeaponController::EnterShotIfWanted() {
  if (GetStateFlag(0) == 0) return false;
  if (ActionState* shot = ChooseShotState()) shot->Enter();
  return true;
}

// ---- states ----

void ExtraWeaponEquipState::OnEquipped() {
  EquipState::OnEquipped();
  ExtraWeaponController* c = ExtraOf(*this);
  if (!c || c->EnterShotIfWanted()) return;
  if (ActionState* ready = c->GetStateSlotC()) ready->Enter();
}

void ExtraWeaponReadyState::OnEnter(ActionState* previous) {
  SimpleActionState::OnEnter(previous);
  ++Counts().readies;
  LocalCharacterAgent* agent = Owner();
  if (CharacterCommander* commander = agent ? agent->GetCommander() : nullptr)
    commander->FadeWeightOut(settings::BattleSettings::GetInstance().WeightFadeSettings.FadeOutTime);
}

void ExtraWeaponReadyState::OnUpdate() {
  SimpleActionState::OnUpdate();
  if (ExtraWeaponController* c = ExtraOf(*this)) c->EnterShotIfWanted();
}

// Needs a primary state derived from EquipState, as SetupStates installs. With any other, the
// request is dropped and its callback is not called.
void ExtraWeaponReadyState::ForwardSwitchRequest(std::function<void()> callback, bool quick, bool send) {
  EquipmentController* c = GetController();
  auto* equip = dynamic_cast<EquipState*>(c ? c->GetPrimaryState() : nullptr);
  if (!equip) {
    Log::Error("ExtraWeaponReadyState: the controller's primary state is not an equip state");
    return;
  }
  equip->EnterWith(std::move(callback), quick, send);
}

void ExtraWeaponFireState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  // The state object is reused for later entries, so the mark of the last one has to be cleared.
  switched_ = false;
  ExtraWeaponController* c = ExtraOf(*this);
  // Without a round there is no action, shot or count, but OnUpdate still hands back to the slot
  // item.
  if (!c || !c->HasRoundReady()) return;
  if (Character* character = c->GetCharacter())
    battle::CommandCenter::PlayAction(character, kShotAction, battle::CommandCenter::kDefaultActionParams);
  c->Fire(0, 1);
  ++Counts().shots;
  if (LocalCharacterAgent* agent = Owner()) agent->SignalMoveStateIfIdle();
}

void ExtraWeaponFireState::OnUpdate() {
  ActionState::OnUpdate();
  const ExtraWeaponController* c = ExtraOf(*this);
  if (!c) return;
  // The comparison is strict: with a next shot time of 12.5, an update at 12.5 stays and the first
  // later one asks for the switch.
  if (engine::Time::time() > c->GetWeaponItem()->GetFireState().nextShotTime) BackToSlotItem(*this, switched_);
}

void ExtraWeaponWaitState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  switched_ = false;
  if (!HasRound(*this)) return;
  ++Counts().waits;
  if (LocalCharacterAgent* agent = Owner()) agent->SignalMoveStateIfIdle();
}

void ExtraWeaponWaitState::OnUpdate() {
  ActionState::OnUpdate();
  ExtraWeaponController* c = ExtraOf(*this);
  if (!c) return;
  // Checked at each update, so a gun that loses its round while waiting goes back instead of
  // staying here.
  if (!c->HasRoundReady()) {
    BackToSlotItem(*this, switched_);
    return;
  }
  // The agent's input block time is the time before which weapon actions wait.
  const LocalCharacterAgent* agent = c->GetOwner();
  // Enters the fire state directly. ChooseShotState would return this wait state again for as long
  // as motion state 2 lasts.
  if (agent && engine::Time::time() > agent->GetInputBlockTime())
    if (ActionState* shot = c->GetShotState()) shot->Enter();
}

}  // namespace kestrel::character
