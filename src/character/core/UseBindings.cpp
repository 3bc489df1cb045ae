/*
 * Carries out item uses by comparing the operation a binding currently answers with the
 * controller's operation ids. The static current_ is shared by all bindings: a timed binding sets
 * it on activation, and while it is set the others get a different operation and fail the shared
 * readiness test. Switches are asynchronous in form: Use hands BeginSwitch a callback to Start,
 * which then runs the switch sequence.
 */
#include "character/core/UseBindings.h"

#include "character/core/ActionState.h"
#include "character/core/CharacterValues.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"

namespace kestrel::character {

// ---- the binding base ----

ItemUseBinding* ItemUseBinding::current_ = nullptr;

ItemUseBinding::~ItemUseBinding() {
  // A binding goes with its controller; the reference must not outlive it.
  if (current_ == this) current_ = nullptr;
}

// Dereferences the owner without a test, so the controller must have one.
LocalCharacterAgent& ItemUseBinding::Agent() const { return *controller_.GetOwner(); }
Equipment& ItemUseBinding::Item() const { return controller_.GetItem(); }
int32_t ItemUseBinding::GetItemCount() const { return Item().GetUseCount(); }
bool ItemUseBinding::IsMotionStateAllowed() const { return controller_.CheckMotionStateAllowed(); }

int32_t ItemUseBinding::GetOperationId() const {
  if (current_ && current_ != this) return controller_.GetUseOperationId();
  return controller_.SelectOperationId();
}

// ---- the shared readiness test ----

bool UseBindingB::IsReady() {
  if (current_ && current_ != this) return false;
  if (!GetController().TryUseInMotionState(true)) return false;
  const int32_t count = GetUseCount();
  if (!(counts::IsUnlimited(count) || count > 0)) return false;
  return GetOperationId() == GetController().GetModeOperationId() && IsStateAllowed();
}

// Either answer is enough: the movement state accepts the primary state as its next, or it allows
// the controller's action. A missing primary state leaves the second test to decide.
bool UseBindingB::IsStateAllowed() const {
  const IMovementState* s = Agent().GetMovementState();
  if (!s) return true;  // no movement machine yet: nothing refuses
  ActionState* primary = GetController().GetPrimaryState();
  if (primary && s->AcceptsNext(*primary)) return true;
  return s->AllowsAction(GetController().GetActionId());
}

// ---- type 0 ----

bool DefaultUseBinding::Use() {
  EquipmentController& c = GetController();
  const int32_t g = GetOperationId();
  if (g == c.GetUseOperationId()) return IsReady();
  if (g == c.GetModeOperationId()) {
    if (!IsReady()) return false;
    Agent().BeginSwitch([this] { Start(); }, c.GetPrimaryState(), Agent().GetActivePair(&Item()).Second, 1);
    return true;
  }
  if (g == c.GetSecondOperationId()) {
    EquipmentController* inHand = Agent().GetCurrentController();
    // Switching back to the slot item does not count as a use, so this path still ends in false.
    if (inHand && inHand->CanUseNow()) Agent().SwitchToSlotEquipmentThen(1, {});
  }
  return false;
}

void DefaultUseBinding::Start() {
  Agent().SetSwitchFlag(true);
  Agent().StartSwitchSequence(Agent().GetActivePair(&Item()), 1, {});
}

// ---- type 1 ----

namespace {
int32_t OperationIdOf(const Equipment& item) { return item.GetConfig() ? item.GetConfig()->GetOperationId41() : 0; }
}  // namespace

TimedUseBinding::TimedUseBinding(EquipmentController& controller)
    : UseBindingB(controller), operation_(OperationIdOf(controller.GetItem()), [this] { Confirm(); }) {}

TimedUseBinding::~TimedUseBinding() {
  // Agent() needs an owner, hence the test. The base destructor clears current_ afterwards.
  if (active_ && GetController().GetOwner()) Agent().SetOperationRunning(operation_, false);
}

void TimedUseBinding::SetActive(bool active) {
  // Makes repeated calls harmless: a second Use while active answers true without beginning
  // another switch.
  if (active_ == active) return;
  // Set before BeginSwitch, because Start reads it to decide whether the operation may run.
  active_ = active;
  if (active) {
    current_ = this;
    Equipment* second = Agent().GetActivePair(&Item()).Second;
    Agent().BeginSwitch([this] { Start(); }, GetController().GetPrimaryState(), second, 1);
  } else {
    Agent().SetOperationRunning(operation_, false);
    if (current_ == this) current_ = nullptr;
  }
}

bool TimedUseBinding::Use() {
  const bool ready = IsReady();
  if (ready) SetActive(true);
  return ready;
}

void TimedUseBinding::Confirm() {
  // Has to come before SetActive(false), which clears the state tested here; a late completion
  // after a cancel therefore sets no flag.
  if (IsActive()) GetController().SetStateFlag(0, 1);
  SetActive(false);
}

void TimedUseBinding::Cancel() {
  SetActive(false);
  Agent().SwitchToSlotEquipmentThen(1, {});
}

void TimedUseBinding::Start() {
  // A cancel may come before this callback. The operation must not start then, since
  // SetActive(false) would return early and not stop it.
  if (IsActive()) Agent().SetOperationRunning(operation_, true);
  Agent().StartSwitchSequence(Agent().GetActivePair(&Item()), 1, {});
  GetController().SetStateFlag(1, 1);
}

// ---- type 2 ----

bool DirectUseBinding::Use() {
  EquipmentController& c = GetController();
  const int32_t g = GetOperationId();
  if (g == c.GetUseOperationId()) return c.TryUseInMotionState(true);
  // While a timed binding is current elsewhere, GetOperationId answers the use operation, which
  // leads to the motion state test above instead of this input.
  if (g == c.GetModeOperationId()) c.HandleInputPhase(12, {});
  return false;
}

}  // namespace kestrel::character
