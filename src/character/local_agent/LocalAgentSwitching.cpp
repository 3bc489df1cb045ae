// Moving the hands from one (held item, item in use) pair to another: which
// controller state is asked to switch, in which order, when the item in use
// must wait, how long a timed switch lasts and which commands and requests
// record the new pair. The states do the switching themselves.

#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/BattleTimer.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalAgentShared.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/CollectionErrors.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Enumerator.h"
#include "net/lobby/NetworkManager.h"

#include <memory>
#include <string>

namespace kestrel::character {

using local_agent_detail::Values;

namespace {

// Index of the event that OnHeldItemChanged broadcasts with the config id of the held item.
constexpr int kHeldItemEvent = 54;

// Calls made inside a switch request are not recorded as requests of their own.
struct Nested {
  // A counter rather than a flag, since switch calls nest several deep. The destructor lowers it
  // on every way out, including the exceptions thrown for a refused pair. Each public entry calls
  // RecordSwitch before creating its Nested, so the outer request is recorded at its own depth.
  explicit Nested(int& depth) : depth_(depth) { ++depth_; }
  ~Nested() { --depth_; }
  Nested(const Nested&) = delete;
  Nested& operator=(const Nested&) = delete;
  int& depth_;
};

// Compares the items by address: two different items with the same config are different here, and
// two empty places are equal.
bool Same(const ItemPair& a, const ItemPair& b) { return a.First == b.First && a.Second == b.Second; }

int32_t LoadoutKindOf(const Equipment* item) {
  const config::EquipmentRow* row = item ? item->GetConfig() : nullptr;
  return row ? row->GetLoadoutKind() : 0;
}

std::string Describe(const ItemPair& pair) {
  const auto id = [](const Equipment* e) { return e ? std::to_string(e->GetSlotId()) : std::string("none"); };
  return "(" + id(pair.First) + ", " + id(pair.Second) + ")";
}

// Thrown for a target that names the same item in both places. Callers check the pair before
// changing any state, so the exception leaves the earlier target in force.
[[noreturn]] void InvalidPair(const ItemPair& target) {
  throw InvalidOperationError("LocalCharacterAgent: invalid switch pair " + Describe(target));
}
// Thrown for the target that would exchange the two places: from (A, B) to (B, A).
[[noreturn]] void Unsupported(const ItemPair& target) {
  throw engine::NotSupportedError("LocalCharacterAgent: the hands cannot swap the held item and the item in use " +
                          Describe(target));
}

battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

// Calling an empty std::function throws, and callers may pass none, so every optional callback
// goes through here.
void RunIfSet(const std::function<void()>& callback) {
  if (callback) callback();
}

// What the switch sequence does for a (before, target) pair.
enum class SequenceStep { kMain, kMainFirstInUse, kBoth, kMainThenQueue, kQueue, kCallback };

// Chooses how a sequence reaches the target. From (A, none): (B, none) is kMain, (B, A) is kBoth,
// (B, C) is kMainThenQueue and (A, B) is kQueue. It changes nothing, so it can also be called just
// to have a bad pair refused.
SequenceStep DecideSequence(const ItemPair& b, const ItemPair& t) {
  Equipment *b1 = b.First, *b2 = b.Second, *t1 = t.First, *t2 = t.Second;
  if (!b2) {
    if (t1 != b1) return !t2 ? SequenceStep::kMain : t2 == b1 ? SequenceStep::kBoth : SequenceStep::kMainThenQueue;
    if (!t2) return SequenceStep::kMain;
    if (t2 == t1) InvalidPair(t);
    return SequenceStep::kQueue;
  }
  // From (A, B), a new item C in the hands gives kMain when nothing or B is in use after it, kBoth
  // for (C, A) and kMainThenQueue for (C, D).
  if (t1 != b1 && t1 != b2) {
    if (!t2 || t2 == b2) return SequenceStep::kMain;
    return t2 == b1 ? SequenceStep::kBoth : SequenceStep::kMainThenQueue;
  }
  // The item in use moves into the hands. From (A, B), the target (B, none) is kMainFirstInUse and
  // (B, C) is kQueue, while (B, A) and (B, B) throw.
  if (t1 == b2 && t1 != b1) {
    if (!t2) return SequenceStep::kMainFirstInUse;
    if (t2 == b1) Unsupported(t);
    if (t2 == t1) InvalidPair(t);
    return SequenceStep::kQueue;
  }
  // The hands keep their item. From (A, B), the target (A, none) has only its callback run, (A, B)
  // is kBoth and (A, C) is kQueue.
  if (!t2) return SequenceStep::kCallback;
  if (t2 == t1) InvalidPair(t);
  return t2 == b2 ? SequenceStep::kBoth : SequenceStep::kQueue;
}

// What a switch into a state does for a (before, target) pair.
enum class SwitchStep { kDone, kExit, kExitBoth, kSecondary };

// The counterpart of DecideSequence for BeginSwitch and RunSwitch: it tells which call the held
// state gets. kExit and kExitBoth become BeginSwitchOut, kSecondary becomes BeginSecondarySwitch,
// and kDone needs no state at all.
SwitchStep DecideSwitch(const ItemPair& b, const ItemPair& t) {
  Equipment *b1 = b.First, *b2 = b.Second, *t1 = t.First, *t2 = t.Second;
  if (Same(b, t)) return SwitchStep::kDone;
  // With nothing in use, from (A, none): (B, none) is kExit, while (A, B) is kDone, since the
  // hands already hold the right item.
  if (!b2) {
    if (t1 != b1) return SwitchStep::kExit;
    if (t2 == t1) InvalidPair(t);
    return SwitchStep::kDone;
  }
  // From (A, B) with A staying in the hands, (A, none) and (A, C) concern only the item in use and
  // are kSecondary.
  if (t1 == b1) {
    if (t2 == t1) InvalidPair(t);
    return SwitchStep::kSecondary;
  }
  // From (A, B): (C, A) is kSecondary and other targets led by C are kExit. (B, none) and (B, C)
  // reach the last line as kExitBoth.
  if (t1 != b2) return t2 && t2 == b1 ? SwitchStep::kSecondary : SwitchStep::kExit;
  if (t2 && t2 == b1) Unsupported(t);
  if (t2 == t1) InvalidPair(t);
  return SwitchStep::kExitBoth;
}

}  // namespace

// ---- controllers ----

EquipmentController* LocalCharacterAgent::ControllerOf(const Equipment* item) const {
  // Null is both logged and returned, so callers only have to stop. A null item takes the same
  // path.
  EquipmentController* controller = item ? FindController(item->GetSlotId()) : nullptr;
  if (!controller)
    Log::ErrorFormat("LocalCharacterAgent: no controller for item {0}; the switch stops",
                     item ? std::to_string(item->GetSlotId()) : std::string("none"));
  return controller;
}

ActionState* LocalCharacterAgent::CurrentStateOf(EquipmentController* controller) const {
  ActionState* state = controller ? controller->GetStateMachine().GetCurrent() : nullptr;
  // Logs only when there is a controller without a state. A null controller stays quiet here, as
  // ControllerOf has already reported it.
  if (controller && !state)
    Log::ErrorFormat("LocalCharacterAgent: the controller of item {0} has no current state; the switch stops",
                     controller->GetItem().GetSlotId());
  return state;
}

EquipmentController* LocalCharacterAgent::LoadoutController(EquipmentController* set, int which,
                                                           uint16_t fallbackSlot) const {
  // The order is the controller set explicitly, then the one for the loadout item, then the
  // fallback slot. The fallback is reached only when the loadout names no item.
  if (set) return set;
  const Character* c = GetCharacterRef();
  const Equipment* item = c ? (which == 1 ? c->GetLoadoutEquipment1() : c->GetLoadoutEquipment2()) : nullptr;
  // A loadout item whose controller is not made yet has none: the item that happens to fill the fallback slot
  // (a kit's grenade where the loadout carries another second item) is not it, and a panel button that asked
  // first would keep it.
  if (item) return FindController(item->GetSlotId());
  return FindController(fallbackSlot);
}

EquipmentController* LocalCharacterAgent::GetPrimarySlotController() const {
  return LoadoutController(primarySlotController_, 1, kPrimarySlot);
}

EquipmentController* LocalCharacterAgent::GetAlternateSlotController() const {
  return LoadoutController(alternateSlotController_, 2, kAlternateSlot);
}

EquipmentController* LocalCharacterAgent::GetSlotController() const {
  const Character* c = GetCharacterRef();
  // A body override fixes the choice: without its item the result is null, and the loadout slots
  // are not tried.
  if (c && c->GetBodyOverride()) {
    const Equipment* body = c->GetFixedEquipment3();
    return body ? FindController(body->GetSlotId()) : nullptr;
  }
  // Body mode 2 prefers the alternate slot but falls through to the primary one when the alternate
  // has no controller.
  if (c && c->GetBodyMode() == 2)
    if (EquipmentController* alternate = GetAlternateSlotController()) return alternate;
  return GetPrimarySlotController();
}

EquipmentController* LocalCharacterAgent::GetSlotSwapController() const {
  EquipmentController* slot = GetSlotController();
  if (!slot) return nullptr;
  // The slot item may have to be reached through another item, so the controller returned is that
  // of the first item in its swap pair.
  const ItemPair pair = GetSwapPair(&slot->GetItem());
  return pair.First ? FindController(pair.First->GetSlotId()) : nullptr;
}

EquipmentController* LocalCharacterAgent::GetFixedItemController() const {
  const Character* c = GetCharacterRef();
  const Equipment* item = c ? c->GetFixedEquipment5() : nullptr;
  return item ? FindController(item->GetSlotId()) : nullptr;
}

// ---- target and hand mode ----

void LocalCharacterAgent::SetSwitchTarget(const ItemPair& pair) {
  // Before is sampled only when the target changes. Repeating the same target halfway through a
  // switch keeps the pair it started from, even if the character has already taken the new item,
  // so later decisions still compare the right two pairs.
  if (!Same(switchInfo_.Target, pair)) {
    const Character* c = GetCharacterRef();
    switchInfo_.Before = c ? ItemPair{c->GetSelectedEquipment(), c->GetActiveEquipment()} : ItemPair{};
    switchInfo_.Target = pair;
  }
  // The equip state reads the tree's older form of the target.
  switchTarget_ = {switchInfo_.Before.First, pair.First, pair.Second != nullptr};
  UpdateHandMode(pair.First);
}

// Works out whether the slot toggle is allowed and, if so, sets mode 1 for loadout item 1 or 2 for
// loadout item 2. When the toggle is not allowed the mode stays as it was. A pending item is
// considered ahead of the one passed in.
void LocalCharacterAgent::UpdateHandMode(Equipment* item) {
  const Character* c = GetCharacterRef();
  if (!c) return;
  Equipment* first = c->GetLoadoutEquipment1();
  Equipment* second = c->GetLoadoutEquipment2();
  Equipment* considered = item;
  if (pendingSwitch_ && pendingSwitch_->First) {
    considered = &pendingSwitch_->First->GetItem();
    if (considered != first && considered != second) {
      allowSlotToggle_ = false;
      return;
    }
    // With a pending item, the toggle is allowed only while the item passed in is the one the
    // pending item currently resolves to.
    allowSlotToggle_ = item == considered->GetEffectiveItem();
    if (!allowSlotToggle_) return;
  } else {
    if (!item || (item != first && item != second)) {
      allowSlotToggle_ = false;
      return;
    }
    allowSlotToggle_ = LoadoutKindOf(item) == 0;
    if (!allowSlotToggle_) return;
  }
  SetHandMode(considered == first ? 1 : 2);
}

void LocalCharacterAgent::UpdateHandModeFromHeld() {
  const Character* c = GetCharacterRef();
  UpdateHandMode(c ? c->GetSelectedEquipment() : nullptr);
}

void LocalCharacterAgent::SetHandMode(int32_t mode) {
  Character* c = GetCharacterRef();
  // An unchanged mode gives neither a command nor a message, so callers may repeat this freely.
  if (!c || c->GetBodyMode() == mode) return;
  battle::CommandCenter::SetBodyMode(c, mode);
  if (battle::RequestSender* sender = Sender()) sender->SendMessage460(mode);
}

void LocalCharacterAgent::ApplyPairIds(const ItemPair& pair) {
  Character* c = GetCharacterRef();
  if (!c) return;
  // SetActiveItemId records the item in the hands and SetItemId the one in use, with 0 for none. A
  // second item is not written here, only cleared when absent; it gets its id when it is really
  // taken into use.
  if (pair.First) battle::CommandCenter::SetActiveItemId(c, pair.First->GetSlotId());
  if (!pair.Second) battle::CommandCenter::SetItemId(c, 0);
}

void LocalCharacterAgent::ApplySwitchTarget(const SwitchTarget& target) {
  Character* c = GetCharacterRef();
  if (!c) return;
  if (target.Target) battle::CommandCenter::SetActiveItemId(c, target.Target->GetSlotId());
  if (!target.Keep) battle::CommandCenter::SetItemId(c, 0);
}

void LocalCharacterAgent::PreparePendingSwitch(const ItemPair& pair) {
  const Character* c = GetCharacterRef();
  // Remembers the item in use as pending before the switch clears it, so that it can be taken up
  // again afterwards. An existing pending entry is kept, together with its callback.
  if (c && c->GetActiveEquipment() && !pendingSwitch_) {
    pendingSwitch_ = ControllerPair{ControllerOf(c->GetActiveEquipment()), nullptr, nullptr};
    UpdateHandModeFromHeld();
  }
  if (pair.Second) return;
  // The hands are about to take the very item that is pending, and nothing else is wanted in use,
  // so the pending entry is dropped. Otherwise the same item would be asked for in both places.
  if (pendingSwitch_ && pendingSwitch_->First && pendingSwitch_->First->GetItem().GetEffectiveItem() == pair.First) {
    pendingSwitch_.reset();
    UpdateHandMode(pair.First);
  }
}

// ---- immediate switches ----

void LocalCharacterAgent::Equip(Equipment* item) {
  // The target passed on is the stored one, so the hands and switchInfo_ cannot disagree.
  SetSwitchTarget(GetSwapPair(item));
  ApplyEquip(switchInfo_.Target);
}

void LocalCharacterAgent::EquipPair(const ItemPair& pair) {
  SetSwitchTarget(pair);
  ApplyEquip(pair);
}

// Moves the hands at once, without asking a state to switch. Equip, EquipPair and the snapshot use
// it, each after SetSwitchTarget. A null first item is ignored.
void LocalCharacterAgent::ApplyEquip(const ItemPair& target) {
  Character* c = GetCharacterRef();
  if (!c || !target.First) return;
  // Asked while held_ is still the outgoing controller; the command below changes the selected
  // item, and with it held_.
  if (held_ && held_->GetItem().GetSlotId() != target.First->GetSlotId()) held_->QueryAuxiliary();
  battle::CommandCenter::SetActiveItemId(c, target.First->GetSlotId());
  if (target.Second) {
    EquipmentController* second = ControllerOf(target.Second);
    if (!second) return;
    // An entry for the same controller is kept because it may carry a callback, which a new entry
    // would lose.
    if (!pendingSwitch_ || pendingSwitch_->First != second) pendingSwitch_ = ControllerPair{second, nullptr, nullptr};
    const ActionState* current = held_ ? held_->GetStateMachine().GetCurrent() : nullptr;
    // The second item goes into use now only if the held state permits it and the item is ready.
    // Otherwise it stays pending, and no id is written for it yet.
    if (current && current->GetRule18() && second->CanTakeIntoUse())
      battle::CommandCenter::SetItemId(c, target.Second->GetSlotId());
  } else {
    battle::CommandCenter::SetItemId(c, 0);
  }
  UpdateHandModeFromHeld();
  if (held_) held_->OnEquipApplied();
}

// ---- switch sequence ----

void LocalCharacterAgent::SwitchToItem(Equipment* item, int32_t mode, std::function<void()> callback) {
  // The callback is copied into the record here and moved into the sequence below, so the record
  // has to come first.
  RecordSwitch(SwitchRequest::kItemThen, mode, callback, nullptr, item);
  const Nested nested(recordDepth_);
  StartSwitchSequence(GetSwapPair(item), mode, std::move(callback));
}

void LocalCharacterAgent::SwitchToThen(Equipment* item, int32_t mode, std::function<void()> callback) {
  SwitchToItem(item, mode, std::move(callback));
}

void LocalCharacterAgent::SwitchToSlotEquipment(int32_t mode, std::function<void()> callback) {
  RecordSwitch(SwitchRequest::kSlotItem, mode, callback);
  EquipmentController* slot = GetSlotController();
  if (!slot) {
    Log::Error("LocalCharacterAgent: no slot controller to switch to");
    return;
  }
  const Nested nested(recordDepth_);
  // The slot item goes through GetSwapPair, as in SwitchToItem, so the hands may be sent to
  // another item that leads to it.
  StartSwitchSequence(GetSwapPair(&slot->GetItem()), mode, std::move(callback));
}

void LocalCharacterAgent::SwitchToSlotEquipmentThen(int32_t mode, std::function<void()> callback) {
  RecordSwitch(SwitchRequest::kSlotItemThen, mode, callback);
  EquipmentController* slot = GetSlotController();
  if (!slot) {
    Log::Error("LocalCharacterAgent: no slot controller to switch to");
    return;
  }
  const ItemPair pair = GetSwapPair(&slot->GetItem());
  EquipmentController* first = ControllerOf(pair.First);
  if (!first) return;
  // Runs when the first switch completes: the caller's callback comes first, and then a full
  // sequence toward the slot item, which is looked up anew because the slot may have changed
  // meanwhile.
  std::function<void()> then = [this, callback = std::move(callback)] {
    RunIfSet(callback);
    SwitchToSlotEquipment(1, {});
  };
  const Nested nested(recordDepth_);
  BeginSwitch(std::move(then), first->GetPrimaryState(), pair.Second, mode);
}

// Entry point of a sequence. It refuses a bad pair, records the request, takes a new sequence
// number, stores the target and then runs the steps. The order matters, since a pair that throws
// must leave the number and the target untouched.
void LocalCharacterAgent::StartSwitchSequence(ItemPair pair, int32_t mode, std::function<void()> callback) {
  if (!pair.First) {
    Log::Error("LocalCharacterAgent: a switch sequence toward a pair without an item in the hands; ignored");
    return;
  }
  // The pair is checked before anything changes: a refused pair leaves the target as it was.
  const Character* c = GetCharacterRef();
  // Follows the same rule as SetSwitchTarget, so this check and the decision in RunSwitchSequence
  // see the same starting pair.
  const ItemPair before = Same(switchInfo_.Target, pair) || !c ? switchInfo_.Before
                                                                : ItemPair{c->GetSelectedEquipment(), c->GetActiveEquipment()};
  DecideSequence(before, pair);
  RecordSwitch(SwitchRequest::kSequence, mode, callback, nullptr, nullptr, pair);
  // The new number ends any earlier sequence still waiting in its second step: if sequence 7 is
  // waiting and 8 starts, the callback of 7 finds 8 and returns.
  ++switchInfo_.Sequence;
  SetSwitchTarget(pair);
  RunSwitchSequence(std::move(callback), mode);
}

void LocalCharacterAgent::RunSwitchSequence(std::function<void()> callback, int32_t mode) {
  const ItemPair t = switchInfo_.Target;
  // Decided again from the stored target, which StartSwitchSequence has just set and checked, so
  // no pair is refused for the first time here.
  switch (DecideSequence(switchInfo_.Before, t)) {
    case SequenceStep::kMain:
      SwitchMainItem(t.First, mode, std::move(callback));
      break;
    case SequenceStep::kMainFirstInUse:
      // In this case Before.Second and the target's first item are the same: the item in use
      // becomes the held one.
      SwitchMainItem(switchInfo_.Before.Second, mode, std::move(callback));
      break;
    case SequenceStep::kBoth:
      SwitchBothItems(t, std::move(callback));
      break;
    case SequenceStep::kMainThenQueue:
      // The main item's own switch names its pair without the second: the queue takes this sequence's pair,
      // unless a newer sequence began meanwhile (its target stands; this one is over and its callback
      // does not run).
      SwitchMainItem(t.First, mode, [this, t, sequence = switchInfo_.Sequence, callback = std::move(callback)] {
        if (switchInfo_.Sequence != sequence) return;
        SetSwitchTarget(t);
        QueueSecondaryItem(callback);
      });
      break;
    case SequenceStep::kQueue:
      QueueSecondaryItem(std::move(callback));
      break;
    case SequenceStep::kCallback:
      RunIfSet(callback);
      break;
  }
}

void LocalCharacterAgent::SwitchMainItem(Equipment* item, int32_t mode, std::function<void()> callback) {
  // A state that first takes its item up (a timed switch) is a step of this sequence, not a request of its own.
  const Nested nested(recordDepth_);
  // Without a controller or a current state nothing starts and the callback does not run; the two
  // helpers log the reason.
  if (ActionState* state = CurrentStateOf(ControllerOf(item))) state->BeginSwitchIn(std::move(callback), false, mode);
}

// Needs both items. The kBoth step guarantees the second, and StartSwitchSequence has already
// refused an empty first.
void LocalCharacterAgent::SwitchBothItems(const ItemPair& pair, std::function<void()> callback) {
  Character* c = GetCharacterRef();
  if (!c) return;
  // Both ids are recorded before the state starts, and the true passed to BeginSwitchIn tells it
  // that the item in use comes along.
  battle::CommandCenter::SetActiveItemId(c, pair.First->GetSlotId());
  battle::CommandCenter::SetItemId(c, pair.Second->GetSlotId());
  if (ActionState* state = CurrentStateOf(ControllerOf(pair.First))) state->BeginSwitchIn(std::move(callback), true, 1);
}

void LocalCharacterAgent::QueueSecondaryItem(std::function<void()> callback) {
  const ItemPair t = switchInfo_.Target;
  if (!t.Second) {
    Log::Error("LocalCharacterAgent: no second item to take into use");
    return;
  }
  EquipmentController* second = ControllerOf(t.Second);
  if (!second) return;
  ApplyPairIds(t);
  // Replaces any earlier pending entry, whose callback is then dropped without running. The new
  // callback waits with the entry until the item is taken into use.
  pendingSwitch_ = ControllerPair{second, nullptr, std::move(callback)};
  UpdateHandModeFromHeld();
}

// ---- switches into a state ----

void LocalCharacterAgent::SwitchTo(Equipment* item, int32_t mode, std::function<void()> completion,
                                   std::function<void()> second) {
  RecordSwitch(SwitchRequest::kItem, mode, completion, nullptr, item);
  const ItemPair pair = GetSwapPair(item);
  EquipmentController* first = ControllerOf(pair.First);
  if (!first) return;
  // Any mode other than 0 becomes 1, so a mode of 3 is passed on as 1 and a mode of 0 stays 0.
  const int32_t reduced = mode != 0 ? 1 : 0;
  std::function<void()> then = [this, item, reduced, completion = std::move(completion)] {
    SwitchToItem(item, reduced, completion);
  };
  const Nested nested(recordDepth_);
  // The first leg goes into the primary state of the pair's first item; the sequence toward the
  // item itself starts only from its completion.
  BeginSwitch(std::move(then), first->GetPrimaryState(), pair.Second, 1, std::move(second));
}

void LocalCharacterAgent::BeginSwitch(std::function<void()> completion, ActionState* state, Equipment* other,
                                      int32_t mode, std::function<void()> second, std::optional<float> start) {
  RecordSwitch(SwitchRequest::kBegin, mode, completion, state, other);
  if (!state || !state->GetController()) {
    Log::Error("LocalCharacterAgent: a switch without a target state");
    return;
  }
  // The pair is checked before anything changes: a refused pair leaves the state as it was. A stand-in item
  // on either side is switched through its loadout item first, whose own switch checks its pair.
  const ItemPair target{&state->GetController()->GetItem(), other};
  if (const Character* c = GetCharacterRef()) {
    const ItemPair before = Same(switchInfo_.Target, target) ? switchInfo_.Before
                                                             : ItemPair{c->GetSelectedEquipment(), c->GetActiveEquipment()};
    // The result is not used: the call is made for the exception it throws on a refused pair,
    // before PreparePendingSwitch changes anything.
    if (LoadoutKindOf(before.First) == 0 && LoadoutKindOf(target.First) == 0) DecideSwitch(before, target);
  }
  const Nested nested(recordDepth_);
  // Must come before RunSwitch, which may clear the item in use; afterwards there would be nothing
  // left to remember as pending.
  PreparePendingSwitch(target);
  RunSwitch(std::move(completion), state, other, mode, std::move(second), start);
}

void LocalCharacterAgent::ResumePendingSwitch() {
  if (!held_ || !held_->GetStateSlotC()) {
    Log::Error("LocalCharacterAgent: no held ready state to resume a switch in");
    return;
  }
  // Goes straight to RunSwitch, without PreparePendingSwitch, so the pending entry is neither
  // replaced nor dropped. The target is the held item with nothing in use, so from (A, B) the held
  // state gets a secondary switch.
  RunSwitch({}, held_->GetStateSlotC(), nullptr, 1, {}, std::nullopt);
}

void LocalCharacterAgent::RunSwitch(std::function<void()> completion, ActionState* state, Equipment* other,
                                    int32_t mode, std::function<void()> second, std::optional<float> start) {
  Character* c = GetCharacterRef();
  if (!c) return;
  if (!state || !state->GetController()) {
    Log::Error("LocalCharacterAgent: a switch without a target state");
    return;
  }
  Equipment* target = &state->GetController()->GetItem();
  const ItemPair t{target, other};
  // Taken before SetSwitchTarget below, which would replace the stored Before when the target is
  // new.
  const ItemPair b = Same(switchInfo_.Target, t) ? switchInfo_.Before
                                                 : ItemPair{c->GetSelectedEquipment(), c->GetActiveEquipment()};
  const auto loadout = [c](int32_t kind) { return kind == 1 ? c->GetLoadoutEquipment1() : c->GetLoadoutEquipment2(); };
  // A stand-in item in the hands goes back to the loadout item it stands for first.
  if (const int32_t k = LoadoutKindOf(b.First); b.First && k != 0 && !(t.Second == b.First && t.First == loadout(k))) {
    SetSwitchTarget(t);
    SwitchTo(b.First, mode, [=, this] {
      // The second item is asked for again at this point, because the first leg has changed what
      // the character holds since the request was made.
      BeginSwitch(completion, state, GetActivePair(&state->GetController()->GetItem()).Second, 1, second, start);
    });
    return;
  }
  // A stand-in target first brings its loadout item into the hands.
  if (const int32_t k = LoadoutKindOf(t.First); k != 0 && !(b.Second == t.First && b.First == loadout(k))) {
    SetSwitchTarget(t);
    SwitchTo(t.First, mode, [=, this] { BeginSwitch(completion, state, other, 1, second, start); });
    return;
  }
  // Decided before the target is stored, so a pair that throws leaves the previous target in
  // place.
  const SwitchStep step = DecideSwitch(b, t);
  SetSwitchTarget(t);
  // The ids are written before the caller's completion runs, so that the completion already finds
  // the new pair recorded.
  std::function<void()> wrapped = [this, t, completion = std::move(completion)] {
    ApplyPairIds(t);
    RunIfSet(completion);
  };
  switch (step) {
    case SwitchStep::kDone:
      // Nothing has to move, so the completion runs at once, inside this call; callers must be
      // ready for that.
      wrapped();
      break;
    case SwitchStep::kExit:
    case SwitchStep::kExitBoth:
      // The held state does the work. Without one the switch stops here and the completion does
      // not run.
      if (ActionState* current = CurrentStateOf(held_))
        current->BeginSwitchOut(std::move(wrapped), std::move(second), state, start, step == SwitchStep::kExitBoth,
                                mode);
      break;
    case SwitchStep::kSecondary:
      if (ActionState* current = CurrentStateOf(held_))
        current->BeginSecondarySwitch(std::move(wrapped), std::move(second), start);
      break;
  }
}

// ---- timed switch ----

float LocalCharacterAgent::GetSwitchDuration(const ItemPair& pair, ActionState& state) const {
  const Character* c = GetCharacterRef();
  if (!c) return 0;
  Equipment* c1 = c->GetSelectedEquipment();
  Equipment* c2 = c->GetActiveEquipment();
  // The character already has this pair, so the switch takes no time.
  if (Same({c1, c2}, pair)) return 0;
  Equipment *t1 = pair.First, *t2 = pair.Second;
  bool reverse = false;
  if (c2) {
    // Only the item in use changes, so its own time counts. Making the held item the one in use
    // gives the same time a few lines below.
    if (c1 == t1) {
      if (t2 == c1 || t2 == c2) InvalidPair(pair);
      return c2->GetActionTime53();
    }
    if (c2 != t1 && t2 == c1) return c2->GetActionTime53();
    if (c2 == t1) {
      if (t2 == c1) return 0;
      if (t2 == c2) InvalidPair(pair);
      // The item in use moves into the hands with the old held item put away; the controller is
      // then asked for its timing with 1 instead of 0.
      reverse = true;
    }
  } else {
    // With nothing in use, keeping the held item or making it the second item costs no time. Only
    // a real change of the held item reaches the timing below.
    if (c1 == t1) {
      if (t2 != c1) return 0;
      InvalidPair(pair);
    }
    if (t2 == c1) return 0;
  }
  EquipmentController* controller = ControllerOf(c1);
  if (!controller) return 0;
  const engine::Vector3 timing = controller->GetSwitchTiming(state, reverse ? 1.0f : 0.0f);
  // A base time plus a scaled one: a timing of (0.5, 2, 0.25) gives 0.25 + 0.5 * 2 = 1.25.
  return timing.z + timing.x * timing.y;
}

// Starts a switch that lasts at least MinSwitchTime and returns its length. A quick switch is
// padded by waiting first: with a natural length of 0.3 and a minimum of 0.5, the wait is 0.2,
// then the switch runs for 0.3, and 0.5 is returned. A natural length of 0.8 starts at once.
float LocalCharacterAgent::BeginTimedSwitch(BattleTimer*& timer, ActionState* state, std::function<void()> callback,
                                            int32_t mode) {
  if (!state || !state->GetController()) {
    // The caller still waits for its callback: the minimum passes without a switch.
    Log::Error("LocalCharacterAgent: a timed switch without a target state; only the minimum is waited");
    const float wait = Values().MinSwitchTime;
    BattleTimer::Start(timer, std::nullopt, wait)->OnComplete([callback = std::move(callback)] { RunIfSet(callback); });
    return wait;
  }
  Equipment* item = &state->GetController()->GetItem();
  if (LoadoutKindOf(item) != 0) {
    Log::ErrorFormat("LocalCharacterAgent: item {0} stands in for a loadout item and takes no timed switch",
                     item->GetSlotId());
    return 0;
  }
  const ItemPair pair = GetSwapPair(item);
  const float natural = GetSwitchDuration(pair, *state);  // a refused pair throws before anything changes
  SetSwitchTarget(pair);
  PreparePendingSwitch(pair);
  const float total = std::max(natural, Values().MinSwitchTime);
  // Names the state being switched to during the wait. It is cleared when the switch starts or
  // when the wait is cancelled.
  switchingState_ = state;
  // Both ends of the switch set a flag; the caller's callback waits for the later one.
  struct Flags {
    bool switched = false;
    bool elapsed = false;
  };
  // Shared because two independent callbacks outlive this call. Either may come first; finish does
  // nothing until both flags are set, so the caller's callback runs on the second one.
  auto flags = std::make_shared<Flags>();
  auto finish = [flags, callback = std::move(callback)] {
    if (flags->switched && flags->elapsed) RunIfSet(callback);
  };
  // The lambda stores the address of the caller's timer pointer, as the second timer goes into the
  // same place. That variable must therefore outlive the wait.
  BattleTimer** slot = &timer;
  const auto run = [=, this](float end) {
    switchingState_ = nullptr;
    RunSwitch(
        [flags, finish] {
          flags->switched = true;
          finish();
        },
        state, pair.Second, mode != 0 ? 1 : 0, {}, end);
    // Counted from the end of the wait, not from the moment the callback runs, so a late frame
    // does not lengthen the whole switch. The switch itself receives the same start time.
    BattleTimer::Start(*slot, end, natural)->OnComplete([flags, finish] {
      flags->elapsed = true;
      finish();
    });
  };
  if (total - natural <= 0) {
    // Nothing to wait for: the switch starts now.
    run(CharacterCommander::GetNow());
    return total;
  }
  BattleTimer* handle = BattleTimer::Start(timer, std::nullopt, total - natural);
  // A cancelled wait never reaches run, so the state has to be cleared here as well.
  handle->OnCancel([this] { switchingState_ = nullptr; });
  handle->OnCompleteWithTime([run](float end, float) { run(end); });
  return total;
}

// ---- the held item ----

void LocalCharacterAgent::OnSelectingItem(uint16_t slotId) {
  // The character has already stored the new item: the previous id is the one last selected.
  heldIdBeforeChange_ = heldId_;
  heldId_ = slotId;
  // held_ is updated at this stage, so it already names the new controller when OnHeldItemChanged
  // activates it.
  SetHeldControllerById(slotId);
}

void LocalCharacterAgent::OnItemSelected(uint16_t slotId) {
  (void)slotId;
  OnHeldItemChanged(heldIdBeforeChange_);
}

void LocalCharacterAgent::SetHeldControllerById(uint16_t id) { held_ = FindController(id); }

void LocalCharacterAgent::OnHeldItemChanged(uint16_t previousId) {
  Character* c = GetCharacterRef();
  Equipment* held = c ? c->GetSelectedEquipment() : nullptr;
  if (!held) return;
  // Selecting the same item again skips the deactivation and the message to the server, but the
  // item is still activated and presented below.
  if (held->GetSlotId() != previousId) {
    if (EquipmentController* previous = FindController(previousId)) {
      // The outgoing item is deactivated and its removal announced before the new one is
      // activated, so listeners do not see two held controllers at once.
      battle::CommandCenter::Deactivate(&previous->GetItem());
      previous->OnDeactivated();
      HeldControllerRemoved.Raise(previous);
    }
    if (battle::RequestSender* sender = Sender()) sender->SendMessage510(held->GetSlotId());
  }
  const config::EquipmentRow* row = held->GetConfig();
  EventMessenger::Broadcast<int>(EventIds::At(kHeldItemEvent), row ? row->GetId() : 0);
  if (held_) held_->OnActivated();
  // Raised even when the item has no controller, so listeners must accept null.
  HeldControllerAdded.Raise(held_);
  battle::CommandCenter::Activate(held);
  HeldItemPresentation presentation;
  presentation.column8 = row ? row->GetColumn8() : 0;
  // An item without a config row counts as column 0, which makes this flag true for it as well.
  presentation.column8Zero = presentation.column8 == 0;
  presentation.viewIntParam = viewIntParam_;
  presentation.viewBoolParam = viewBoolParam_;
  HeldItemPresented.Raise(presentation);
}

void LocalCharacterAgent::SendItemInUse() {
  const Character* c = GetCharacterRef();
  const Equipment* inUse = c ? c->GetActiveEquipment() : nullptr;
  // Slot id 0 tells the server that no item is in use; it is also sent when there is no character.
  if (battle::RequestSender* sender = Sender()) sender->SendMessage508(inUse ? inUse->GetSlotId() : 0);
}

}  // namespace kestrel::character
