/*
 * Steps a character through remote views. While the select state is current, its updates poll the
 * view buttons through UpdateSelection, which brings the device into the hands and then sends a
 * request for the target. Input 12, taken alike by the event state and the watch state, stores the
 * callback and times in the open state and enters it; input 17 gives the hands back. The open
 * state runs one timer twice, up to the split and then to the end, before it returns the hands
 * too.
 */
#include "character/weapons/RemoteViewController.h"

#include <tuple>

#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/ItemClasses.h"
#include "character/core/RemoteModules.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/motion_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

namespace {
// Null when the network manager's sender is not a battle::RequestSender, so the callers test it
// before they send.
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

RemoteViewController* ViewControllerOf(const ActionState& state) {
  return dynamic_cast<RemoteViewController*>(state.GetController());
}
}  // namespace

// ---- the controller ----

RemoteViewItem* RemoteViewController::GetViewItem() const {
  // The cast runs on each call but the error is logged once; logged_ is mutable so that this const
  // getter can set it.
  auto* item = dynamic_cast<RemoteViewItem*>(&item_);
  if (!item && !logged_) {
    logged_ = true;
    Log::ErrorFormat("RemoteViewController: item {0} is not a viewing device", item_.GetEquipmentId());
  }
  return item;
}

void RemoteViewController::SetupStates() {
  EquipmentController::SetupStates();
  SetDefaultState(CreateStateFromConfig<RemoteViewSelectState>(0));
  SetPrimaryState(CreateStateFromColumn<RemoteViewEventState>(kEquipColumn));
  watch_ = CreateStateFromColumn<RemoteViewWatchState>(kReadyColumn);
  SetStateSlotC(watch_);
  SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
  // The open state is put in no slot here: Handle fetches it through GetOpenState when input 12
  // arrives.
  open_ = CreateStateFromColumn<RemoteViewTimedState>(kOpenColumn);
}

void RemoteViewController::SetupTransitions() {
  // One handler on the take-out and the opening: a disabling effect sends the hands back to the slot item.
  auto handler = std::make_shared<SwitchAfterCallback>([this] { return IsDisabled(); }, owner_, nullptr);
  // The cast gives both list elements one type, which the braced list needs.
  for (ActionState* state : {GetPrimaryState(), static_cast<ActionState*>(open_)}) {
    if (!state) continue;
    // Entered catches an effect that is already active; Updated catches one that begins while the
    // state runs.
    state->AddHandler(TransitionTrigger::Entered, handler);
    state->AddHandler(TransitionTrigger::Updated, handler);
  }
  EquipmentController::SetupTransitions();
}

bool RemoteViewController::IsDisabled() const { return owner_ && owner_->HasDisablingEffect(); }

// A missing owner, character or session gives the same empty id as having no item, so callers need
// only one test.
ecs::PackedId RemoteViewController::NextItemTarget() const {
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return c && session ? session->NextViewItem(*c) : ecs::PackedId();
}

int32_t RemoteViewController::NextPropTarget() const {
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return c && session ? session->NextViewProp(*c) : 0;
}

// The call has a side effect, the report itself, so it belongs after the check that there is a
// target at all.
bool RemoteViewController::ReportBlocked(uint64_t target) const {
  return owner_ && owner_->TryReportDisabledAction(item_.GetSlotId(), target);
}

void RemoteViewController::ReturnHands() const {
  if (owner_) owner_->SwitchToSlotEquipmentThen(1, {});
}

// Needs an owner, which UpdateSelection has checked. The callbacks hold their own copies of pick
// and send because they may run after this method has returned.
void RemoteViewController::SwitchAndRequest(std::function<uint64_t()> pick, std::function<void(uint64_t)> send) {
  // The target is chosen again once the device is in hand: the scene may have changed meanwhile.
  auto switched = [this, pick, send] {
    // If the item chosen at the button press is gone by now, pick gives 0: nothing is sent and the
    // hands go back.
    const uint64_t target = pick();
    if (target == 0 || IsDisabled()) {
      ReturnHands();
      return;
    }
    send(target);
  };
  // Repeats the check without sending, so the request goes out from the first callback alone.
  auto second = [this, pick] {
    if (pick() == 0 || IsDisabled()) ReturnHands();
  };
  owner_->SwitchTo(&item_, 1, switched, second);
}

void RemoteViewController::UpdateSelection() {
  if (!owner_ || !CanUseNow()) return;
  const Character* c = owner_->GetCharacterRef();
  if (!c) return;
  battle::InputState& input = battle::InputState::GetInstance();
  // Team 1 reacts only to NextViewRequested and the other teams only to LeaveViewRequested; the
  // return that ends this branch keeps team 1 out of the prop path.
  if (c->GetTeamId() == kItemViewTeam) {
    if (!input.NextViewRequested) return;
    const uint64_t target = NextItemTarget().value;
    // The target is tested first, so no blocked report is made when there is nothing to view.
    if (target == 0 || ReportBlocked(target)) return;
    SwitchAndRequest([this] { return NextItemTarget().value; },
                     [](uint64_t id) {
                       if (battle::RequestSender* sender = Sender()) sender->SendMessage86(id);
                     });
    return;
  }
  if (!input.LeaveViewRequested) return;
  const int32_t prop = NextPropTarget();
  // The report takes the prop as a packed id, the request as the bare number: prop 7 is reported
  // as kind 13 with owner 7 but requested as 7.
  if (prop == 0 || ReportBlocked(PackedIdUtil::ComposeKindOwner(kPropKind, static_cast<uint32_t>(prop)))) return;
  // Widening through uint32_t avoids sign extension: -1 would become 4294967295, and the cast in
  // the send callback restores the same 32 bits.
  SwitchAndRequest([this] { return static_cast<uint64_t>(static_cast<uint32_t>(NextPropTarget())); },
                   [](uint64_t id) {
                     if (battle::RequestSender* sender = Sender()) sender->SendMessage105(static_cast<uint32_t>(id));
                   });
}

// ---- the states ----

void RemoteViewSelectState::OnUpdate() {
  TimedActionState::OnUpdate();
  if (RemoteViewController* controller = ViewControllerOf(*this)) controller->UpdateSelection();
}

void RemoteViewEventState::HandleSwitchRequest(std::function<void()> callback, bool paired, int32_t mode) {
  (void)paired, (void)mode;
  // The built-in device has no view to bring up: once its state holds the hands the switch is done. Without
  // this the second stage of a switch to it (a side-two player's camera request) would wait for ever.
  EquipmentController* controller = GetController();
  LocalCharacterAgent* agent = controller ? controller->GetOwner() : nullptr;
  // While another controller holds the hands the callback is not run here. An empty one is skipped
  // because calling an empty std::function throws.
  if (agent && agent->GetHeldController() == controller && callback) callback();
}

void RemoteViewEventState::HandleInput(int32_t code, const std::any& argument) {
  EquipState::HandleInput(code, argument);
  Handle(ViewControllerOf(*this), code, argument);
}

// Static so that the watch state, which does not derive from this class, can share it. Codes other
// than 12 and 17 are ignored.
void RemoteViewEventState::Handle(RemoteViewController* controller, int32_t code, const std::any& argument) {
  if (!controller) return;
  if (code == kCloseEvent) {
    if (LocalCharacterAgent* agent = controller->GetOwner()) agent->SwitchToSlotEquipmentThen(1, {});
    return;
  }
  if (code != kOpenEvent) return;
  // Senders pass (duration, split, callback); the drone passes its two settings as whole numbers.
  float duration = 0, split = 0;
  std::function<void()> callback;
  // The pointer form of any_cast gives null on a mismatch instead of throwing, and it matches
  // exact types only: a float duration with a whole-number split fits neither branch and is
  // logged.
  if (const auto* f = std::any_cast<std::tuple<float, float, std::function<void()>>>(&argument)) {
    std::tie(duration, split, callback) = *f;
  } else if (const auto* i = std::any_cast<std::tuple<int32_t, int32_t, std::function<void()>>>(&argument)) {
    duration = static_cast<float>(std::get<0>(*i));
    split = static_cast<float>(std::get<1>(*i));
    callback = std::get<2>(*i);
  } else {
    Log::Error("RemoteViewController: the open event needs (duration, split, callback)");
    return;
  }
  if (RemoteViewTimedState* open = controller->GetOpenState()) open->EnterWith(std::move(callback), duration, split);
}

void RemoteViewWatchState::HandleInput(int32_t code, const std::any& argument) {
  SimpleActionState::HandleInput(code, argument);
  RemoteViewEventState::Handle(ViewControllerOf(*this), code, argument);
}

// A missing row ends like an empty column: ToBool gets no value and falls back to the default.
bool RemoteViewWatchState::Own(int column, bool defaultValue) const {
  const config::ActionStateRow* row = GetRow();
  return ToBool(row ? config::IntColumnAt(*row, column) : std::nullopt, defaultValue);
}

bool RemoteViewWatchState::GetRule2() const {
  EquipmentController* controller = GetController();
  // Readiness outranks the table: an item that is not ready gives false even where column 2 says
  // yes.
  if (controller && !controller->GetItem().IsReadyForUse()) return false;
  return Own(2, false);
}

// The timer's completion handlers capture this state, so the timer must not outlive it.
RemoteViewTimedState::~RemoteViewTimedState() { BattleTimer::Stop(timer_); }

// The fields are set before Enter because OnEnter reads the duration and split to start the action
// and the timer.
void RemoteViewTimedState::EnterWith(std::function<void()> onSplit, float duration, float split) {
  onSplit_ = std::move(onSplit);
  duration_ = duration;
  split_ = split;
  Enter();
}

void RemoteViewTimedState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  LocalCharacterAgent* agent = Owner();
  if (Character* c = agent ? agent->GetCharacterRef() : nullptr)
    battle::CommandCenter::PlayActionWith(c, kOpenAction, duration_, 1.0f);
  if (battle::RequestSender* sender = Sender()) sender->SendActionState(kOpenAction, duration_, 1.0f);
  // The split is a fraction of the duration: with 2 and 0.25 the callback runs after 0.5 and the
  // second part lasts 1.5. A split of 0 puts the callback at the start, 1 at the end.
  BattleTimer::Start(timer_, std::nullopt, duration_ * split_)->OnComplete([this] { OnSplit(); });
}

void RemoteViewTimedState::OnSplit() {
  if (onSplit_) onSplit_();
  BattleTimer::Start(timer_, std::nullopt, duration_ * (1.0f - split_))->OnComplete([this] { OnDone(); });
}

void RemoteViewTimedState::OnDone() {
  BattleTimer::Stop(timer_);
  if (LocalCharacterAgent* agent = Owner()) agent->SwitchToSlotEquipmentThen(1, {});
}

void RemoteViewTimedState::OnUpdate() {
  ActionState::OnUpdate();
  // The state drives its own timer, which is null until the first entry.
  if (timer_) timer_->Update();
}

void RemoteViewTimedState::OnExit() {
  ActionState::OnExit();
  // Leaving early drops what is still pending, so neither the split callback nor the return of the
  // hands comes after another state has taken over.
  BattleTimer::Stop(timer_);
}

// The item made here is the type GetViewItem casts to. Remote characters get the plain equipment
// module, so the button watch and the opening belong to the local agent.
void RegisterRemoteViewKind() {
  ItemClass c;
  c.Stem = "RemoteView";
  c.MakeItem = [](int32_t id, Character* owner) -> std::unique_ptr<Equipment> {
    return std::make_unique<RemoteViewItem>(id, owner);
  };
  c.MakeController = [](LocalCharacterAgent& agent, Equipment& item) -> std::unique_ptr<EquipmentController> {
    return std::make_unique<RemoteViewController>(agent, item);
  };
  c.MakeRemote = [](RemoteCharacterAgent& owner, Equipment& item) {
    return std::make_unique<RemoteEquipmentModule>(owner, item);
  };
  ItemClasses::Register(std::move(c));
}

}  // namespace kestrel::character
