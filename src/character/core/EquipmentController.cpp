/*
 * Runs one item of the local character through a state machine: input requests become numeric
 * codes, and the action state that is current receives them. Construction registers the controller
 * with the agent and follows the character's motion state; Setup comes later to make the states,
 * wire them and enter the first. Controllers of different items meet through the agent, which
 * keeps the waiting switch, its deadline and the held controller. Use is answered from config
 * tables, the motion state, the use count and two time windows. The states are owned in one list,
 * and lazily made ones are also kept as plain pointers into it.
 */
#include "character/core/EquipmentController.h"

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/ports/Hints.h"
#include "battle/ports/Texts.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/InputState.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/CharacterValues.h"
#include "character/core/Equipment.h"
#include "character/core/UseBindings.h"
#include "character/items/StandardStates.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementState.h"
#include "character/operations/SwitchUseOperation.h"
#include "config/ConfigTables.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/TableRules.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/equipment_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/motion_tables.gen.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
constexpr uint16_t kNoSlot = 255;
// The controller row's columns of the lazily made states.
constexpr int kStateAColumn = 21, kStateBColumn = 22, kStateCColumn = 20;

// Gives 0 both for no item and for an item without config, so callers can't tell the two apart.
int32_t GroupOf(const Equipment* item) { return item && item->GetConfig() ? item->GetConfig()->GetPairGroup() : 0; }

// Returns a reference to a function-local static, so it stays valid after the call and one
// function object serves every handler.
const std::function<bool()>& AlwaysTrue() {
  static const std::function<bool()> always = [] { return true; };
  return always;
}
}  // namespace

// ---- motion rows ----

void MotionRowMap::Load(int32_t equipmentId) {
  auto links = config::ConfigTables::GetConfigTable12();
  if (!links || !links->GetRow(equipmentId)) {
    Log::ErrorFormat("MotionRowMap: no motion rows for equipment {0}", equipmentId);
    return;
  }
  auto rules = config::ConfigTables::GetConfigTable59();
  // emplace keeps the row already stored for a motion state, so loading again without Clear adds
  // new states but replaces none.
  for (const auto& [motion, row] : config::MotionLayer(links.get(), rules.get(), equipmentId))
    rows_.emplace(motion, row);
}

const config::ConfigRow59* MotionRowMap::Get(int32_t motionState) const {
  return config::LayerRowOf(rows_, motionState);
}

// ---- item logic ----

int32_t EquipmentLogic::GetItemCount() const { return item_.GetUseCount(); }

ToolController::ToolController(LocalCharacterAgent& owner, Equipment& item) : EquipmentLogic(&owner, item) {}

void ToolController::SendUse(int32_t count) { battle::CommandCenter::SetItemCount(&item_, count); }

// Sends a finished total, not a difference: with 3 uses left and n = 2 the command carries 5,
// worked out from the count at the time of this call.
void ToolController::AddUseCount(int32_t n) {
  battle::CommandCenter::SetItemCount(&item_, counts::Add(item_.GetUseCount(), n));
}

// ---- the controller ----

EquipmentController::EquipmentController(LocalCharacterAgent& owner, Equipment& item)
    : EquipmentLogic(&owner, item), owner_(&owner) {
  const uint16_t slot = item.GetSlotId();
  // Only a controller the agent has accepted can become the held one here. One that is refused
  // still loads its rows and follows the motion state below.
  if (slot != kNoSlot && owner.RegisterController(slot, this)) {
    Character* c = owner.GetCharacterRef();
    if (c && c->GetSelectedEquipment() == &item) {
      owner.SetHeldController(this);
      battle::CommandCenter::Activate(&item);
    }
  }
  auto table = config::ConfigTables::GetEquipmentControllerTable();
  controllerRow_ = table ? table->GetRow(item.GetEquipmentId()) : nullptr;
  if (!controllerRow_) Log::ErrorFormat("EquipmentController: no controller row for equipment {0}", item.GetEquipmentId());
  motionRows_.Load(item.GetEquipmentId());
  if (Character* c = owner.GetCharacterRef()) {
    c->MotionStateChanged.Add(
        battle::ContextEvent<int32_t>::HandlerType::Bind<&EquipmentController::OnMotionState>(*this));
    // Set only when there was a character to subscribe to, so Release knows whether a handler has
    // to be taken off.
    subscribed_ = true;
  }
}

// Inside a destructor the virtual call stops at this class, so an override of Release in a derived
// class is not run from here.
EquipmentController::~EquipmentController() { Release(); }

// May run twice, once by an explicit call and again from the destructor: the flag skips the second
// removal, and clearing an empty map does nothing.
void EquipmentController::Release() {
  if (subscribed_) {
    // The handler is bound to the same method and object as in the constructor, so that it names
    // the subscription made there.
    if (Character* c = owner_ ? owner_->GetCharacterRef() : nullptr)
      c->MotionStateChanged.Remove(
          battle::ContextEvent<int32_t>::HandlerType::Bind<&EquipmentController::OnMotionState>(*this));
    subscribed_ = false;
  }
  motionRows_.Clear();
  EquipmentLogic::Release();
}

const config::ActionStateRow* EquipmentController::ActionStateRowOf(int32_t id) {
  auto table = config::ConfigTables::GetActionStateTable();
  return table ? table->GetRow(id) : nullptr;
}

std::optional<int32_t> EquipmentController::StateIdOfColumn(int column) const {
  return controllerRow_ ? config::StateIdOf(*controllerRow_, column) : std::nullopt;
}

template <class T>
ActionState* EquipmentController::LazyState(ActionState*& field, int column) {
  // Without a controller row the state is made without a row and answers every rule with its default.
  if (!field) field = CreateStateFromColumn<T>(column);
  // The field is a plain pointer; states_ owns the object through AddState, so the field must not
  // be deleted.
  return field;
}

ActionState* EquipmentController::GetStateA() { return LazyState<SwitchItemState>(stateA_, kStateAColumn); }
ActionState* EquipmentController::GetStateB() { return LazyState<HolsterState>(stateB_, kStateBColumn); }
ActionState* EquipmentController::GetStateC() { return LazyState<PlayTimedActionState>(stateC_, kStateCColumn); }

void EquipmentController::PlayStateC(float value) {
  // The getter returns the base type, and the cast gets back to the class that takes a duration.
  if (auto* state = dynamic_cast<PlayTimedActionState*>(GetStateC())) state->EnterWithDuration(value);
}

// Asks the state with RequestEnter, while EnterSecondaryState calls Enter on the same state
// directly.
void EquipmentController::EnterReadyState() {
  if (secondaryState_) secondaryState_->RequestEnter();
}

void EquipmentController::EnterIdleState() {
  if (defaultState_) defaultState_->Enter();
}

uint8_t EquipmentController::RequiredStance(const ActionState& state) { return state.GetRule3() ? 3 : 1; }

void EquipmentController::EnterSecondaryState() {
  if (secondaryState_) secondaryState_->Enter();
}

// Enters the default state just as EnterIdleState does, but logs an error when there is none.
void EquipmentController::QueryAuxiliary() {
  if (!defaultState_) {
    Log::Error("EquipmentController: no default state to enter");
    return;
  }
  defaultState_->Enter();
}

// Without a current state the callback is dropped and never called, so a caller can't count on it
// running. The two switch requests below behave the same way.
void EquipmentController::PassToCurrentState(const std::any& target, std::function<void()> callback, int64_t value) {
  if (ActionState* current = stateMachine_.GetCurrent()) current->StartStateB(target, std::move(callback), value);
}

void EquipmentController::RequestSwitch(std::function<void()> callback, int32_t mode) {
  if (ActionState* current = stateMachine_.GetCurrent()) current->HandleSwitchRequest(std::move(callback), false, mode);
}

void EquipmentController::RequestPairedSwitch(std::function<void()> callback) {
  if (ActionState* current = stateMachine_.GetCurrent()) current->HandleSwitchRequest(std::move(callback), true, 1);
}

void EquipmentController::AddTransitionWhen(ActionState& state, ActionState* target, int32_t key,
                                            std::function<bool()> condition) {
  state.AddHandlerWhen(key, std::move(condition), target);
}

// The flag is read each time the condition runs, not when it is wired. Only the value 1 passes,
// and an index outside 0 to 2 reads as 0, so such a transition is never taken.
void EquipmentController::ScheduleStateCall(ActionState& state, ActionState* target, int32_t key, int flagIndex) {
  state.AddHandlerWhen(key, [this, flagIndex] { return GetStateFlag(flagIndex) == 1; }, target);
}

void EquipmentController::Forward(ActionState& state, ActionState* target, int32_t key) {
  state.AddTransition(key, target);
}

void EquipmentController::AddSwitchWhenFlag(ActionState& state, int32_t key, int flagIndex) {
  // The condition keeps a pointer to this controller, so the handler must not be asked after the
  // controller is gone.
  state.AddHandler(key, std::make_shared<SwitchAfterCallback>(
                            [this, flagIndex] { return GetStateFlag(flagIndex) == 1; }, owner_, nullptr));
}

void EquipmentController::AddSwitchHandler(ActionState& state, int32_t key) {
  state.AddHandler(key, std::make_shared<SwitchAfterCallback>(AlwaysTrue(), owner_, nullptr));
}

// ---- input ----

void EquipmentController::DispatchInput() {
  battle::InputState& input = battle::InputState::GetInstance();
  auto& flags = input.Requests;
  if (flags[2]) {
    // In motion state 2 the request is used up here: clearing the flag keeps code 2 from being
    // chosen below. Otherwise the flag stays set, and only move mode 3 or 4 is changed to 2.
    if (GetMotionState() == 2) {
      flags[2] = false;
      input.MoveMode = 2;
    } else if (input.MoveMode == 3 || input.MoveMode == 4) {
      input.MoveMode = 2;
    }
  }
  // One move code goes out per call, with 1 before 3 before 2, and 0 when none is set. With flags
  // 1 and 2 both set, code 1 is sent.
  const int32_t code = flags[1] ? 1 : flags[3] ? 3 : flags[2] ? 2 : 0;
  HandleInputPhase(code);
  // These requests don't exclude each other. Each call looks up the current state anew, so a code
  // that changes the state sends the later ones to the new state.
  if (flags[4]) HandleInputPhase(4);
  if (flags[5]) HandleInputPhase(5);
  if (flags[6]) HandleInputPhase(6);
  if (flags[7] && owner_ && owner_->HeldItemCanStartAction()) HandleInputPhase(7);
  if (flags[8]) HandleInputPhase(8);
  if (flags[11]) HandleInputPhase(11);
}

void EquipmentController::HandleInputPhase(int32_t code, const std::any& argument) {
  int32_t delivered = code;
  if (code >= 0 && code <= 3 && owner_) {
    // Move codes become 0 until the block time is reached: with a block time of 12.5, code 3
    // arrives as 0 at 12.4 and as 3 at 12.5. Codes from 4 up are not held back.
    delivered = engine::Time::time() < owner_->GetInputBlockTime() ? 0 : code;
    owner_->SetInputPhase(delivered);
  }
  if (code == 5 && owner_) {
    if (item_.QueryUse()) {
      owner_->SetUseRequest(true);
    } else if (ActionState* current = stateMachine_.GetCurrent(); !current || !current->IsBusy()) {
      // The agent's current controller may belong to another item. When that one can be used now,
      // the use request is set before the switch to slot 1 is asked for.
      EquipmentController* c = owner_->GetCurrentController();
      if (c && c->CanUseNow()) {
        owner_->SetUseRequest(true);
        owner_->SwitchToSlotEquipmentThen(1, {});
      }
    }
  }
  // Code 5 still reaches the state after the use handling above, and the state is read again
  // because a switch may have changed it.
  if (ActionState* current = stateMachine_.GetCurrent()) current->HandleInput(delivered, argument);
}

// ---- switches ----

bool EquipmentController::TryContinuePendingSwitch() {
  if (!owner_) return false;
  EquipmentController* held = owner_->GetHeldController();
  ActionState* heldState = held ? held->GetStateMachine().GetCurrent() : nullptr;
  // Answers true before the waiting switch is looked at, so true does not mean that one exists.
  // The agent is asked to continue only when neither quick test passes.
  if (heldState && heldState->AllowsInstantSwitch()) return true;
  if (IsSwitchReady()) return true;
  if (!owner_->GetPendingSwitch()) return false;
  return owner_->ContinuePendingSwitch();
}

// Shared by all controllers in the process, so the numbers are totals and not per item.
EquipmentController::InUseTally EquipmentController::inUseTally_;

void EquipmentController::CheckPendingSwitch() {
  if (!owner_) return;
  // Counted before the tests below, so checks also includes frames in which no switch was waiting.
  ++inUseTally_.checks;
  const std::optional<LocalCharacterAgent::ControllerPair>& pending = owner_->GetPendingSwitch();
  // This item itself waiting is only kept for after the hands' switch: nothing to make way for.
  if (!pending || !pending->First || pending->First == this) return;
  const ActionState* current = stateMachine_.GetCurrent();
  // A controller without a current state holds nothing up.
  if (current && (current->IsBusy() || !current->GetRule17())) return;
  ++inUseTally_.resumed;
  owner_->ResumePendingSwitch();
}

// Starts the waiting switch only after it has been ready for a full delay. Each call that finds it
// not ready moves the deadline on: with a delay of 0.2 and the last such call at 10.0, a call at
// 10.1 is refused and one at 10.2 may start.
bool EquipmentController::TryStartPendingSwitch() {
  if (!owner_) return false;
  Character* c = owner_->GetCharacterRef();
  const std::optional<LocalCharacterAgent::ControllerPair>& pending = owner_->GetPendingSwitch();
  if (!c || c->GetActiveEquipment() || !pending) return false;
  ActionState* current = stateMachine_.GetCurrent();
  EquipmentController* first = pending->First;
  const float now = CharacterCommander::GetNow();
  if (current && current->GetRule18() && first && first->IsSwitchReady()) {
    std::optional<float>& deadline = owner_->SwitchDeadline();
    if (deadline && now < *deadline) return false;
    deadline.reset();
    // The deadline is already cleared here, so a refusal by group does not bring the wait back. A
    // selected item in group 0 or in the waiting item's group is refused; group 2 against group 0
    // goes on.
    const int32_t a = GroupOf(c->GetSelectedEquipment());
    if (a == 0) return false;
    if (a == GroupOf(&first->GetItem())) return false;
    current->StartStateA();
    return true;
  }
  owner_->SwitchDeadline() = now + settings::BattleSettings::GetInstance().CharacterCore.SwitchDelay;
  return false;
}

engine::Vector3 EquipmentController::GetSwitchTiming(ActionState& state, float value) {
  EquipmentController* other = state.GetController();
  const engine::Vector2 pair = item_.GetTimingPair(other ? &other->GetItem() : nullptr, value);
  const MovementState* movement = owner_ ? owner_->GetCurrentMovementState() : nullptr;
  // The stance delay is asked for only when the movement state refuses the item state as it
  // stands.
  const float delay =
      movement && !movement->AcceptsItemState(state) ? movement->GetStanceChangeDelay(RequiredStance(state)) : 0.0f;
  return {pair.x, pair.y, delay};
}

// ---- motion state ----

int32_t EquipmentController::GetMotionState() const {
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  return c ? c->GetMotionState() : 0;
}

const config::ConfigRow59* EquipmentController::GetMotionRow() const { return motionRows_.Get(GetMotionState()); }

bool EquipmentController::CanUseNow() {
  if (!owner_ || owner_->IsBlocked()) return false;
  if (!owner_->HeldItemAllowsUse()) return false;
  const config::MotionPermissionTable* table = config::MotionPermissionTable::Current();
  const config::EquipmentRow* row = item_.GetConfig();
  return table && row && table->IsAllowed(row->GetMotionRuleId(), GetMotionState());
}

// Only a refusal by the motion state can show a hint. A busy held item, or one that does not allow
// use, returns false silently even when showHint is set.
bool EquipmentController::TryUseInMotionState(bool showHint) {
  if (!owner_ || owner_->IsHeldItemBusy()) return false;
  if (!owner_->HeldItemAllowsUse()) return false;
  const config::MotionPermissionTable* table = config::MotionPermissionTable::Current();
  const config::EquipmentRow* row = item_.GetConfig();
  const bool allowed = table && row && table->IsAllowed(row->GetMotionRuleId(), GetMotionState());
  if (allowed || !showHint) return allowed;
  const std::optional<int32_t> hint =
      config::BlockedHintId(config::ConfigTables::GetConfigTable59().get(), GetMotionState());
  if (!hint) return false;
  const std::string name = row ? battle::Texts::Get(row->GetNameTextId()) : std::string();
  battle::Hints::Show(*hint, battle::Hints::kRowDuration, true, {name});
  return false;
}

bool EquipmentController::IsAllowedInMotionState() {
  // Worked out on the first question and kept until the motion state event clears it. An item
  // without config has no list and so is allowed; a list of 3 and 5 refuses state 5.
  if (!motionStateAllowed_) {
    const config::EquipmentRow* row = item_.GetConfig();
    const int32_t m = GetMotionState();
    bool listed = false;
    if (row)
      for (int32_t id : row->GetMotionStateList()) listed = listed || id == m;
    motionStateAllowed_ = !listed;
  }
  return *motionStateAllowed_;
}

void EquipmentController::OnMotionStateChanged(int32_t) { motionStateAllowed_.reset(); }

int32_t EquipmentController::GetUseOperationId() const {
  return item_.GetConfig() ? item_.GetConfig()->GetOperationId35() : 0;
}

int32_t EquipmentController::GetModeOperationId() const {
  const config::EquipmentRow* row = item_.GetConfig();
  if (!row) return 0;
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  const std::optional<int32_t> mode = context ? context->GetOptionalInt() : std::nullopt;
  // The mode's own operation needs both mode 1 and an id above 0; mode 1 with id 0 falls back to
  // the common one.
  if (mode && *mode == 1 && row->GetOperationId37() > 0) return row->GetOperationId37();
  return row->GetOperationId36();
}

int32_t EquipmentController::GetSecondOperationId() const {
  return item_.GetConfig() ? item_.GetConfig()->GetOperationId38() : 0;
}

// The order of the tests is the priority. Window B wins even with no uses left, and gives 0
// without config instead of trying the later cases. Both windows include their start but not their
// end, so one with equal ends holds no time.
int32_t EquipmentController::SelectOperationId() {
  const float now = CharacterCommander::GetNow();
  if (windowB_.x <= now && now < windowB_.y) return item_.GetConfig() ? item_.GetConfig()->GetOperationId39() : 0;
  const int32_t count = item_.GetUseCount();
  if (!(count > 0 || counts::IsUnlimited(count))) return GetUseOperationId();
  if (windowA_.x <= now && now < windowA_.y) return GetUseOperationId();
  if (owner_ && owner_->GetHeldController() == this) return GetSecondOperationId();
  return CanUseNow() ? GetModeOperationId() : GetUseOperationId();
}

engine::Vector2 EquipmentController::MakeWindow(float length, float end) const {
  // At now = 10 with length 2 and end 3 the window is 11 to 13. A length greater than end makes it
  // start in the past.
  const float s = (CharacterCommander::GetNow() + end) - length;
  return {s, s + length};
}

engine::Vector2 EquipmentController::SetWindowA(float length, float end) { return windowA_ = MakeWindow(length, end); }
engine::Vector2 EquipmentController::SetWindowB(float length, float end) { return windowB_ = MakeWindow(length, end); }

EquipmentController& EquipmentController::SetStateFlag(int index, int32_t value) {
  if (index < 0 || index > 2) {
    Log::ErrorFormat("EquipmentController: state flag {0} is out of range", index);
    return *this;
  }
  stateFlags_[static_cast<size_t>(index)] = value;
  return *this;
}

int32_t EquipmentController::GetStateFlag(int index) const {
  if (index < 0 || index > 2) {
    Log::ErrorFormat("EquipmentController: state flag {0} is out of range", index);
    return 0;
  }
  return stateFlags_[static_cast<size_t>(index)];
}

// ---- set-up and per frame ----

void EquipmentController::SetupTransitions() {
  if (primaryState_ && secondaryState_) primaryState_->AddTransition(TransitionTrigger::Done, secondaryState_);
}

void EquipmentController::EnterInitialState() {
  // An enabled item without a secondary state falls through to the default one; with neither, no
  // state is entered.
  if (item_.IsEnabled() && secondaryState_) {
    secondaryState_->Enter();
  } else if (defaultState_) {
    defaultState_->Enter();
  }
}

void EquipmentController::Setup() {
  // States come first, because the wiring and the entry below skip slots that are still null. The
  // constructor does not call Setup: a virtual call there would not reach a derived class's
  // SetupStates.
  SetupStates();
  SetupTransitions();
  EnterInitialState();
}

void EquipmentController::PrepareStates() {
  // Prepare must not make new states: appending to states_ during this loop would invalidate its
  // iterators.
  for (auto& state : states_) state->Prepare();
}

void EquipmentController::ResetFlags() {
  // Zeroed flags also close the transitions and switch handlers that wait for a flag to be 1.
  stateFlags_ = {0, 0, 0};
  if (binding_) binding_->SetCounter(0);
}

EquipmentController& EquipmentController::SetStateSlotB(std::unique_ptr<ItemUseBinding> binding) {
  // The previous binding is destroyed here, so a pointer taken earlier from GetStateSlotB is no
  // longer valid.
  binding_ = std::move(binding);
  return *this;
}

void EquipmentController::InitBinding(int32_t kind, int32_t bindingType) {
  // From kind 5 up bindingType is ignored. Below that, an unknown type leaves no binding, even if
  // there was one before.
  binding_ = kind < 5 ? CreateBinding(bindingType) : std::make_unique<SwitchUseOperation>(*this);
}

std::unique_ptr<ItemUseBinding> EquipmentController::CreateBinding(int32_t bindingType) {
  switch (bindingType) {
    case 0:
      return std::make_unique<DefaultUseBinding>(*this);
    case 1:
      return std::make_unique<TimedUseBinding>(*this);
    case 2:
      return std::make_unique<DirectUseBinding>(*this);
    default:
      Log::ErrorFormat("EquipmentController: unknown binding type {0}", bindingType);
      return nullptr;
  }
}

// The equipment id serves directly as the action-state row id, without going through a controller
// row column as the lazy states do.
int32_t EquipmentController::AuxiliaryId() const { return item_.GetEquipmentId(); }

void EquipmentController::LogAuxiliaryMismatch(const ActionState& found) {
  // typeid on the reference gives the actual class of the state, not ActionState; the text of the
  // name depends on the compiler.
  Log::ErrorFormat("EquipmentController: the auxiliary state is a {0}", typeid(found).name());
}

void EquipmentController::UpdateStates() {
  EquipmentLogic::UpdateStates();
  // A derived class that overrides UpdateStates has to call this one, or its state machine is not
  // updated.
  stateMachine_.Update();
}

}  // namespace kestrel::character
