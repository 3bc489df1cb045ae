/*
 * Answers permission queries and carries out state changes for the states of an item controller. A
 * query runs through its virtual getter into Rule, which passes it to the state driving a hand
 * switch when that is another one, and otherwise reads this state's own config row. Enter hands
 * the state to the controller's state machine, and OnEnter then applies physics, fires the entered
 * handlers and refreshes the move state. The start and switch methods look up a sibling state on
 * the controller and enter that one. A state needs its controller before use: without one, Enter
 * only logs.
 */
#include "character/core/ActionState.h"

#include <typeinfo>

#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/items/StandardStates.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/equipment_tables.gen.h"
#include "core/Log.h"

namespace kestrel::character {

namespace {
// The permission rule of each query, asked through its virtual slot.
bool Ask(const ActionState& s, int query) {
  // The case numbers must match those the header's getters pass to Rule, and the names do not
  // follow them: query 5 reaches GetRule6, whose base version calls Rule(5). Going through the
  // getters lets an override in the switching state count. An unknown number answers no.
  switch (query) {
    case 1: return s.GetRule12();
    case 2: return s.GetRuleDefault();
    case 3: return s.GetRule3();
    case 4: return s.IsBusy();
    case 5: return s.GetRule6();
    case 6: return s.GetRule7();
    case 7: return s.GetRule8();
    case 8: return s.GetRule9();
    case 9: return s.CanStartAction();
    case 10: return s.GetRule4();
    case 11: return s.CanUseItem();
    case 12: return s.CanInteract();
    case 13: return s.GetRule13();
    case 14: return s.GetRule2();
    case 15: return s.UsesOverlapRecovery();
    case 16: return s.GetRule21();
    case 17: return s.GetRule17();
    case 18: return s.GetRule20();
    default: return false;
  }
}
constexpr int kReadinessRule = 14;
}  // namespace

void ActionState::Bind(EquipmentController* controller, const config::ActionStateRow* row) {
  controller_ = controller;
  row_ = row;
}

int32_t ActionState::GetControllerFlag(int index) const { return controller_ ? controller_->GetStateFlag(index) : 0; }

std::shared_ptr<StateHandler> ActionState::NewStateHandler(std::function<bool()> condition, ActionState* target) {
  return std::make_shared<StateHandler>(std::move(condition), target);
}

void ActionState::AddHandlerWhen(int32_t key, std::function<bool()> condition, ActionState* target) {
  handlers_.Add(key, NewStateHandler(std::move(condition), target));
}

void ActionState::AddHandler(int32_t key, StateHandlerTable::HandlerPtr handler) {
  handlers_.Add(key, std::move(handler));
}

// Goes through the virtual AddHandler, so a state overriding that also sees plain transitions;
// AddHandlerWhen writes to the table directly and bypasses it.
void ActionState::AddTransition(int32_t key, ActionState* target) {
  AddHandler(key, std::make_shared<EnterStateAction>(target));
}

LocalCharacterAgent* ActionState::Owner() const { return controller_ ? controller_->GetOwner() : nullptr; }

const ActionState* ActionState::Deferral() const {
  const LocalCharacterAgent* owner = Owner();
  const ActionState* s = owner ? owner->GetSwitchingState() : nullptr;
  // Null when this state drives the switch itself. That ends the detour: the driving state, asked
  // through Ask, comes back to Rule and must then read its own row.
  return s && s != this ? s : nullptr;
}

bool ActionState::Rule(int query) const {
  if (const ActionState* s = Deferral()) return Ask(*s, query);
  return OwnRule(query);
}

bool ActionState::OwnRule(int query) const {
  const config::PermissionRule* rule = config::PermissionRuleOf(query);
  // The motion row is fetched only for rules that name a layer column; for the others, or without
  // a controller, it stays null.
  const config::ConfigRow59* motion =
      rule && rule->LayerColumn >= 0 && controller_ ? controller_->GetMotionRow() : nullptr;
  // A refusal by the config is final, so the item is asked only for query 14 and only after the
  // rows have said yes.
  if (!config::AnswerPermission(query, row_, motion)) return false;
  // The readiness rule also asks the item.
  if (query == kReadinessRule) return controller_ && controller_->GetItem().IsReadyForUse();
  return true;
}

// Reads the chosen state's row directly, so unlike Rule it consults no virtual getter, and
// overrides have no say in columns 18 and 19.
bool ActionState::ChainedRule(int column) const {
  const LocalCharacterAgent* owner = Owner();
  const ActionState* s = owner ? owner->GetSwitchingState() : nullptr;
  const ActionState* t = s ? s : this;
  return config::DirectRule(t->row_, column);
}

bool ActionState::GetRule18() const { return ChainedRule(18); }
bool ActionState::GetRule19() const { return ChainedRule(19); }

void ActionState::OnEnter(ActionState*) {
  const bool busy = IsBusy();
  const bool overlap = UsesOverlapRecovery();
  LocalCharacterAgent* owner = Owner();
  if (owner) owner->ApplyStatePhysics(!busy, overlap);
  handlers_.Trigger(TransitionTrigger::Entered);
  if (owner) owner->RefreshMoveState();
}

void ActionState::RunEnteredCallback() {
  if (!controller_) return;
  // The callback is moved out and the slot emptied first, so a callback that stores a new one does
  // not have it wiped afterwards. A moved-from std::function has no specified content, hence the
  // explicit null.
  std::function<void()> callback = std::move(controller_->EnteredCallback());
  controller_->EnteredCallback() = nullptr;
  if (callback) callback();
}

void ActionState::Enter() {
  if (!controller_) {
    Log::Error("ActionState: entered without a controller");
    return;
  }
  controller_->GetStateMachine().ChangeState(this);
}

void ActionState::StartStateB(const std::any& target, std::function<void()> callback, int64_t value) {
  (void)value;
  if (!controller_) return;
  // The pointer form of any_cast gives null for an empty or differently typed value instead of
  // throwing; the holster state then starts without a progress callback.
  const auto* progress = std::any_cast<std::function<void()>>(&target);
  if (auto* state = dynamic_cast<HolsterState*>(controller_->GetStateB()))
    state->EnterWith(std::move(callback), progress ? *progress : nullptr, std::nullopt);
}

void ActionState::StartStateA() {
  if (!controller_) return;
  if (ActionState* state = controller_->GetStateA()) state->Enter();
}

void ActionState::StartExtraStateB(const std::any& a, const std::any& b, const std::any& c, const std::any& d,
                                   const std::any& e, bool first, bool second) {
  ActionState* extra = controller_ ? controller_->GetExtraStateB() : nullptr;
  if (!extra) {
    Log::Error("ActionState: the controller has no extra state B");
    return;
  }
  auto* state = dynamic_cast<ExtraTargetState*>(extra);
  if (!state) {
    Log::ErrorFormat("ActionState: extra state B is a {0}, which takes no start values", typeid(*extra).name());
    return;
  }
  state->Start(a, b, c, d, e, first, second);
}

void ExtraTargetState::Start(const std::any& a, const std::any& b, const std::any& c, const std::any& d,
                             const std::any& e, bool first, bool second) {
  // Stored before Enter, because the state change may happen at once and the entry code must
  // already find the new values.
  values_ = {a, b, c, d, e};
  first_ = first;
  second_ = second;
  Enter();
}

void ActionState::BeginSwitchIn(std::function<void()> callback, bool both, int32_t mode) {
  // A switch back to an item that was put away (the hands went to a device, say) finds it resting: nothing in
  // that state takes it up, so the hands would stay on the other item.
  LocalCharacterAgent* agent = controller_ ? controller_->GetOwner() : nullptr;
  ActionState* primary = controller_ ? controller_->GetPrimaryState() : nullptr;
  // The timed switch is only for an item that is not in the hands, taken in alone, and asked of a
  // state other than the primary one. Everything else goes to HandleSwitchRequest, whose base
  // version does nothing and drops the callback.
  if (!both && agent && primary && primary != this && agent->GetHeldController() != controller_) {
    agent->BeginSwitch(std::move(callback), primary, nullptr, mode);
    return;
  }
  HandleSwitchRequest(std::move(callback), both, mode);
}

void ActionState::BeginSwitchOut(std::function<void()> callback, std::function<void()> second, ActionState* target,
                                 std::optional<float> start, bool both, int32_t mode) {
  (void)both, (void)mode;
  // Shared by both paths below. It holds the target as a raw pointer, so the target must outlive a
  // running draw.
  std::function<void()> done = [target, callback = std::move(callback)] {
    EquipmentController* owner = target ? target->GetController() : nullptr;
    // A target that is already current is not entered a second time.
    if (owner && owner->GetStateMachine().GetCurrent() != target) target->Enter();
    if (callback) callback();
  };
  auto* draw = controller_ ? dynamic_cast<DrawState*>(controller_->GetDrawState()) : nullptr;
  // With no target, only the callback runs; `second` is not called on this path.
  if (!draw || !target) {
    done();
    return;
  }
  DrawState::Args args;
  args.callback = std::move(done);
  args.progress = std::move(second);
  args.target = target;
  args.start = start;
  args.send = true;
  draw->EnterWith(std::move(args));
}

void ActionState::BeginSecondarySwitch(std::function<void()> callback, std::function<void()> second,
                                       std::optional<float> start) {
  (void)second, (void)start;
  if (callback) callback();
}

}  // namespace kestrel::character
