/*
 * Runs the drone item for the local character: finds a stored car and places it, takes it back,
 * and opens the remote view once the server allows it. UpdateStates drives the rest: it looks for
 * a car in reach, turns button presses into hand switches, and advances the countdown. The place
 * and take-back states time their steps with a BattleTimer and call back into the controller,
 * which keeps the item count. The car to take back travels through pending_, set before the switch
 * begins. The remote-view button depends on the ready flag and the ticks left, so a change in
 * either one refreshes it.
 */
#include "character/items/ScoutDroneController.h"

#include <cmath>

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/ports/Hints.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/Focus.h"
#include "battle/session/InputState.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/UseBindings.h"
#include "character/items/TrajectoryPredictor.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/operations/TimedOperation.h"
#include "config/ConfigTables.h"
#include "config/tables/buff_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/Log.h"
#include "engine/Component.h"
#include "engine/Transform.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "settings/ToolAssets.h"

namespace kestrel::character {

namespace {
constexpr uint8_t kPlaceAction = 28, kTakeBackAction = 23;
constexpr int32_t kRefusedHint = 11401, kCountdownHint = 11402;
constexpr int32_t kRemoteViewInput = 12;

// Null when the current sender is not a RequestSender. Callers test for that and skip just the
// message, so the local part of the action still goes ahead.
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}
battle::InputState& Input() { return battle::InputState::GetInstance(); }
// A destroyed car is neither stored nor present, so it can't be placed again and can't be taken
// back.
bool IsStored(const IScoutDrone& car) { return !car.IsInteractable() && !car.IsDestroyed(); }
bool IsPresent(const IScoutDrone* car) { return car && car->IsInteractable() && !car->IsDestroyed(); }
float Now() {
  battle::BattleSession* s = battle::ActiveBattle::GetSession();
  return s ? s->GetNow() : 0;
}
/// Hint 11401 naming the remote-view item.
void ShowRefused(const EquipmentController* remoteView) {
  const Equipment* item = remoteView ? &remoteView->GetItem() : nullptr;
  battle::Hints::ShowWithArgs(kRefusedHint, {item ? EquipmentRowUtil::GetNameText(item->GetConfig()) : std::string()});
}
}  // namespace

// One tally shared by all controllers in the process. It outlives any single controller, and its
// counts add up across them.
ScoutDroneController::Tally& ScoutDroneController::GetTally() {
  static Tally tally;
  return tally;
}

// ---- the countdown ----

ScoutDroneCountdown::ScoutDroneCountdown(const config::BuffRow* row) : row_(row) {}

// The tick callback captures this, so the timer has to stop before the object goes.
ScoutDroneCountdown::~ScoutDroneCountdown() { BattleTimer::Stop(timer_); }

const config::BuffRow* ScoutDroneCountdown::FindRow(const Equipment& item) {
  const auto objects = config::ConfigTables::GetPhysicsObjectTable();
  const auto buffs = config::ConfigTables::GetBuffTable();
  const auto weapons = config::ConfigTables::GetWeaponTable();
  // Two links of the chain have the same shape: an object id to the first buff of that object. An
  // empty buff list gives null before index 0 is read.
  auto buffOf = [&](int32_t objectId) -> const config::BuffRow* {
    const config::PhysicsObjectRow* o = objects ? objects->GetRow(objectId) : nullptr;
    if (!o || o->GetBuffIds().empty()) return nullptr;
    return buffs ? buffs->GetRow(o->GetBuffIds()[0]) : nullptr;
  };
  const config::EquipmentRowB* rowB = item.GetConfigB();
  const config::BuffRow* first = rowB ? buffOf(rowB->GetPhysicsObjectId()) : nullptr;
  // The effect parameter of the first buff is read as a weapon id, hence the cast to an integer
  // before the lookup.
  const config::WeaponRow* weapon =
      first && weapons ? weapons->GetRow(static_cast<int32_t>(first->GetEffectParam())) : nullptr;
  const config::BuffRow* row = weapon ? buffOf(weapon->GetPhysicsObjectId()) : nullptr;
  if (!row) Log::ErrorFormat("scout drone item {0} has no countdown row", item.GetEquipmentId());
  return row;
}

void ScoutDroneCountdown::TimesOf(const config::BuffRow& row, float& total, float& interval) {
  total = row.GetColumn8();
  interval = row.GetColumn2();
}

// Changed is raised only when the number differs, so a restart that gives the same count as before
// tells the listeners nothing.
void ScoutDroneCountdown::SetTicks(int32_t ticks) {
  if (ticks == ticks_) return;
  ticks_ = ticks;
  Changed.Raise();
}

void ScoutDroneCountdown::Start(float start) {
  // A restart drops the running tick first; otherwise the old timer could still take a tick off
  // the new count.
  BattleTimer::Stop(timer_);
  float total = 0;
  interval_ = 0;
  if (row_) TimesOf(*row_, total, interval_);
  // Row values are data: a tick count that does not fit (or no tick at all) counts nothing down.
  const double ticks = interval_ > 0 ? std::floor(static_cast<double>(total) / interval_) : 0;
  // Tested before the cast below, since converting an infinite, NaN or too large double to int32_t
  // is undefined. The count is set to 0, so a broken row does not hold the button back.
  if (!std::isfinite(ticks) || ticks > kMaxTicks) {
    Log::ErrorFormat("scout drone countdown of {0} s in ticks of {1} s is out of range", total, interval_);
    SetTicks(0);
    return;
  }
  SetTicks(ticks > 0 ? static_cast<int32_t>(ticks) : 0);
  if (ticks_ > 0) StartTick(start);
}

void ScoutDroneCountdown::StartTick(float from) {
  // One timer covers one tick, and its end time is the start of the next. The count goes down
  // before the next tick starts, so listeners hear of 0 when the last tick ends and no further
  // timer is made.
  BattleTimer::Start(timer_, from, interval_)->OnCompleteWithTime([this](float end, float) {
    BattleTimer::Stop(timer_);
    ++ScoutDroneController::GetTally().ticksRun;
    SetTicks(ticks_ - 1);
    if (ticks_ > 0) StartTick(end);
  });
}

void ScoutDroneCountdown::Update() {
  if (timer_) timer_->Update();
}

// ---- the controller ----

ScoutDroneController::ScoutDroneController(LocalCharacterAgent& owner, Equipment& item)
    : ItemUseController(owner, item) {
  const config::EquipmentRow* row = item.GetConfig();
  takeBack_ = std::make_unique<ScoutDroneTakeBackRequest>(row ? row->GetOperationId40() : 0);
  const settings::ScoutDroneSettings* cfg = GetConfig();
  // The operation and the countdown are made together or not at all. Without the flag both stay
  // null, which is why the methods below test them before use.
  if (cfg && cfg->RemoteViewFlag == 1) {
    // The operation does not open the view itself. It sets DeviceActionPressed, and UpdateStates
    // acts on that when it next runs.
    remoteOperation_ = std::make_unique<TimedOperation>(
        kRemoteViewOperation, [] { Input().DeviceActionPressed = true; }, TimedOperation::Action{},
        TimedOperation::Action{}, [this] { return IsMotionStateAllowed(); });
    countdown_ = std::make_unique<ScoutDroneCountdown>(ScoutDroneCountdown::FindRow(item));
    RemoteReadyChanged.Add([this] { RefreshRemoteButton(); });
    countdown_->Changed.Add([this] { RefreshRemoteButton(); });
  }
  // The handler is kept as a member because the same callback is needed again to remove it from
  // the event.
  anchorHandler_ = Callback<int32_t>::Bind<&ScoutDroneController::PlaceAtAnchor>(*this);
  SubscribeAnchorPlacement();
}

ScoutDroneController::~ScoutDroneController() { UnsubscribeAnchorPlacement(); }

void ScoutDroneController::SubscribeAnchorPlacement() {
  // The flag prevents a second registration, which could deliver one anchor event twice.
  if (anchorSubscribed_ || !owner_) return;
  owner_->AnchorPlacement.Add(anchorHandler_);
  anchorSubscribed_ = true;
}

void ScoutDroneController::UnsubscribeAnchorPlacement() {
  // Does nothing when already unsubscribed, so Release, the destructor and a finished anchor
  // placement can all call it in any order.
  if (anchorSubscribed_ && owner_) owner_->AnchorPlacement.Remove(anchorHandler_);
  anchorSubscribed_ = false;
}

void ScoutDroneController::ShowPlacementPreview() {
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  // GetOwner's held controller must be this one, so a drone that is carried but not in hand asks
  // for no preview.
  if (!c || owner_->GetHeldController() != this || c->GetActionId() != 0) return;
  if (const config::EquipmentRowB* rowB = item_.GetConfigB())
    TrajectoryPredictor::Request(static_cast<int>(rowB->GetPhysicsObjectId()), false);
}

void ScoutDroneController::Release() {
  // The agent releases its controllers before it lets go of its channels and operations.
  if (owner_) {
    owner_->SetChannelRequest(takeBack_.get(), false);
    if (remoteOperation_) owner_->SetOperationRunning(*remoteOperation_, false);
  }
  // Both flags mirror what the agent was last told. Cleared here, they match the withdrawn
  // buttons, and a later change is again seen as a change.
  takeBackShown_ = remoteRequested_ = false;
  UnsubscribeAnchorPlacement();
  EquipmentController::Release();
}

void ScoutDroneController::SetupStates() {
  // Slots that are already filled keep their state, so a second call replaces nothing.
  if (!GetDefaultState()) SetDefaultState(AddState<ScoutDroneStowedState>(nullptr));
  if (!GetStateSlotC()) SetStateSlotC(CreateStateFromColumn<ScoutDroneReadyState>(kReadyColumn));
  if (!GetPrimaryState()) SetPrimaryState(CreateStateFromColumn<EquipState>(kEquipColumn));
  if (!GetDrawState()) SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
  if (!place_) place_ = CreateStateFromColumn<ScoutDronePlaceState>(8);
  if (!takeBackState_) takeBackState_ = CreateStateFromColumn<ScoutDroneTakeBackState>(10);
  EquipmentController::SetupStates();
}

void ScoutDroneController::SetupTransitions() {
  // SetupStates has to run before this: place_ is set only there, and it is the target of the
  // transition added below.
  EquipmentController::SetupTransitions();
  if (ActionState* ready = GetStateSlotC())
    ready->AddHandlerWhen(TransitionTrigger::Updated, [this] { return GetStateFlag(0) != 0; }, place_);
}

IScoutDrone* ScoutDroneController::Place(const engine::Vector3& position, const engine::Vector3& euler) {
  IDroneCarrier& carrier = GetScoutDroneItem();
  IScoutDrone* car = nullptr;
  // The search stops at the first stored car. Null entries are passed over.
  for (size_t i = 0; i < carrier.GetCarCount() && !car; ++i)
    if (IScoutDrone* c = carrier.GetCar(i); c && IsStored(*c)) car = c;
  if (!car) return nullptr;
  car->PlaceAt(position, engine::Quaternion::Euler(euler));
  car->StartMotion();
  // The server gets the same position and Euler angles that the car was placed with, under the
  // car's id.
  if (battle::RequestSender* sender = Sender()) sender->SendMessage90(car->GetCarId().value, position, euler);
  // The count goes down only after a car was found. CarReturned is the counterpart that raises it
  // again.
  battle::CommandCenter::DecrementItemCount(&item_);
  return car;
}

void ScoutDroneController::PlaceAtAnchor(int32_t anchorId) {
  // Once a placement has ended the subscription, a further event that still reaches the handler is
  // ignored.
  if (!anchorSubscribed_) return;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  auto* anchor = context ? context->GetSceneProp<engine::Component>(anchorId) : nullptr;
  if (!anchor) {
    // Placing at the origin would put the car where no one meant it: nothing is placed or told.
    Log::ErrorFormat("scout drone: no anchor {0} to place at", anchorId);
    return;
  }
  engine::Vector3 euler = anchor->transform()->eulerAngles();
  // Only the heading of the anchor is kept, so the car stands level: an anchor turned by (20, 90,
  // 5) places it at (0, 90, 0).
  euler.x = 0;
  euler.z = 0;
  IScoutDrone* car = Place(anchor->transform()->position(), euler);
  // With no stored car the subscription stays, so a later anchor can still be served.
  if (!car) return;
  ++GetTally().anchorPlacements;
  // The camera follows the car the server put down.
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  // The focus needs a session and a car that is also a focus device. Without either, the placement
  // still counts and the subscription still ends.
  if (const auto* focus = dynamic_cast<const battle::IFocusDevice*>(car); session && focus) session->FocusDevice(focus);
  UnsubscribeAnchorPlacement();
}

bool ScoutDroneController::FindTakeBackTarget(IScoutDrone*& out) const {
  // Cleared first, so out is null whenever the result is false. UpdateStates relies on this when
  // it passes the car's position on.
  out = nullptr;
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  if (!c) return false;
  IDroneCarrier& carrier = GetScoutDroneItem();
  for (size_t i = 0; i < carrier.GetCarCount(); ++i) {
    IScoutDrone* car = carrier.GetCar(i);
    if (car && car->CanRetrieve(owner_->GetCharacterId(), c->GetViewEyePosition(), c->GetAimDirection())) {
      out = car;
      return true;
    }
  }
  return false;
}

void ScoutDroneController::CarReturned() {
  ++GetTally().carsReturned;
  battle::CommandCenter::IncrementItemCount(&item_);
}

void ScoutDroneController::MarkRemoteReady() {
  // Counts each notice, even one that arrives while the flag is already set and so raises no
  // event.
  ++GetTally().readyNotices;
  SetRemoteReady(true);
}

void ScoutDroneController::SetRemoteReady(bool ready) {
  if (ready == remoteReady_) return;
  remoteReady_ = ready;
  RemoteReadyChanged.Raise();
}

void ScoutDroneController::RefreshRemoteButton() {
  if (!owner_ || !remoteOperation_) return;
  // Ready with 2 ticks left keeps the button down; the tick that brings the count to 0 puts it up.
  // A countdown that never started has 0 ticks and holds nothing back.
  const bool on = remoteReady_ && countdown_ && countdown_->GetTicks() <= 0;
  // Both events lead here, so the agent is told only when the result differs from what it was last
  // told.
  if (on == remoteRequested_) return;
  remoteRequested_ = on;
  if (on) ++GetTally().buttonShown;
  owner_->SetOperationRunning(*remoteOperation_, on);
}

EquipmentController* ScoutDroneController::GetRemoteViewController() const {
  return owner_ ? owner_->GetAuxiliaryController() : nullptr;
}

void ScoutDroneController::StartCountdown(bool start, bool quiet) {
  // A refusal only shows the hint. The ready flag and a running countdown stay as they are.
  if (!start) {
    ShowRefused(GetRemoteViewController());
    return;
  }
  if (!countdown_) return;
  countdown_->Start(Now());
  ++GetTally().countdowns;
  GetTally().countdownTicks = countdown_->GetTicks();
  // The end of the ticks alone does not bring the button back: the ready flag is now off, and
  // MarkRemoteReady has to set it again.
  SetRemoteReady(false);
  if (!quiet) battle::Hints::Show(kCountdownHint);
}

void ScoutDroneController::TakeBackFromSwitch() {
  IScoutDrone* car = pending_;
  pending_ = nullptr;
  ++GetTally().takeBackSwitches;
  // The any must hold exactly an IScoutDrone pointer, since the stowed state casts it back to that
  // type and a mismatch throws.
  HandleInputPhase(kTakeBackInput, std::any(car));
}

void ScoutDroneController::SwitchToRemote() {
  EquipmentController* remote = GetRemoteViewController();
  if (!remote) return;
  owner_->StartSwitchSequence({&remote->GetItem(), &item_}, 1, [this] { StartRemote(); });
}

void ScoutDroneController::StartRemote() {
  EquipmentController* remote = GetRemoteViewController();
  if (!remote) return;
  const auto& block = settings::BattleSettings::GetInstance().OperateTargets;
  std::function<void()> done = [this] { SendRemoteDone(); };
  // The done callback travels with the input and leads to SendRemoteDone, which reports the use.
  remote->HandleInputPhase(kRemoteViewInput, std::any(std::make_tuple(block.RemoteViewA, block.RemoteViewB, done)));
}

void ScoutDroneController::SendRemoteDone() {
  ++GetTally().remoteDone;
  // The use is marked pending before it is reported. When it ends, OnUseEnded clears the ready
  // flag, and that takes the button down.
  MarkUsePending();
  if (battle::RequestSender* sender = Sender()) sender->SendMessage139(item_.GetSlotId());
}

void ScoutDroneController::UpdateStates() {
  EquipmentController::UpdateStates();
  if (!owner_) return;
  IScoutDrone* car = nullptr;
  // When the held item does not allow use, the search is skipped and car stays null, so the button
  // goes down and the look target is cleared below.
  const bool shown = owner_->HeldItemAllowsUse() && FindTakeBackTarget(car);
  if (shown && Input().ItemActionPressed && takeBackState_) {
    // Set before the switch begins, because the take-back state may be entered during it and reads
    // the pending car in OnEnter.
    pending_ = car;
    owner_->BeginSwitch([this] { TakeBackFromSwitch(); }, takeBackState_, owner_->GetActivePair(&item_).Second, 1);
  }
  if (!shown)
    if (ItemUseBinding* use = GetStateSlotB()) use->ResetTarget();
  EquipmentController* remote = GetRemoteViewController();
  if (remoteReady_ && remoteOperation_ && Input().DeviceActionPressed && remote && remote->CanUseNow()) {
    // A disabling effect blocks the opening: the player sees the hint, and the server is told with
    // message 142 instead of the hands switching.
    if (owner_->HasDisablingEffect()) {
      ShowRefused(remote);
      if (battle::RequestSender* sender = Sender()) sender->SendMessage142(0, remote->GetItem().GetSlotId(), 1);
    } else if (ActionState* primary = remote->GetPrimaryState()) {
      ++GetTally().remoteOpened;
      owner_->BeginSwitch([this] { StartRemote(); }, primary, owner_->GetActivePair(&remote->GetItem()).Second,
                          1);
    }
  }
  owner_->TestLookTarget(*takeBack_, car ? std::optional(car->GetCarPosition()) : std::nullopt);
  // The channel is told only when the button changes, not on every update.
  if (shown != takeBackShown_) owner_->SetChannelRequest(takeBack_.get(), shown);
  takeBackShown_ = shown;
  // Runs after the press was tested, so a button put up by the last tick can be acted on in the
  // next update at the earliest.
  if (countdown_) countdown_->Update();
  ShowPlacementPreview();
}

// ---- states ----

void ScoutDroneStowedState::HandleInput(int32_t code, const std::any& argument) {
  if (code != ScoutDroneController::kTakeBackInput) return;
  auto* drone = dynamic_cast<ScoutDroneController*>(GetController());
  auto* take = drone ? dynamic_cast<ScoutDroneTakeBackState*>(drone->GetTakeBackState()) : nullptr;
  // Begin keeps the car before entering, so OnEnter already finds it.
  if (take) take->Begin(std::any_cast<IScoutDrone*>(argument));
}

// The pending callback captures this state, so it must not outlive it.
ScoutDronePlaceState::~ScoutDronePlaceState() { BattleTimer::Stop(timer_); }

void ScoutDronePlaceState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  car_ = nullptr;
  LocalCharacterAgent* agent = Owner();
  const settings::ScoutDroneSettings* cfg = Drone() ? Drone()->GetConfig() : nullptr;
  const float total = cfg ? cfg->PlaceTotalTime : 0;
  if (agent) agent->SetLeanState(1);
  if (Character* c = agent ? agent->GetCharacterRef() : nullptr)
    battle::CommandCenter::PlayActionWith(c, kPlaceAction, total, 1.0f);
  if (battle::RequestSender* sender = Sender()) sender->SendActionState(kPlaceAction, total, 1.0f);
  // The first of two timed parts, sharing one timer. With a total of 1.2 s and a release time of
  // 0.5 s, the car leaves at 0.5 s and End follows 0.7 s later. Without settings the times are 0.
  BattleTimer::Start(timer_, std::nullopt, cfg ? cfg->PlaceReleaseTime : 0)->OnComplete([this] { Release(); });
}

void ScoutDronePlaceState::Release() {
  BattleTimer::Stop(timer_);
  ScoutDroneController* drone = Drone();
  LocalCharacterAgent* agent = Owner();
  Character* c = agent ? agent->GetCharacterRef() : nullptr;
  if (!drone || !c) return;
  battle::CommandCenter::SetActive(&drone->GetItem(), false);
  const engine::Quaternion aim = c->GetAimRotationValue();
  // The car stands upright with the character's heading only, while the position and the throw
  // below use the full aim, pitch included.
  const float yaw = aim.eulerAngles().y;
  const float ahead = settings::BattleSettings::GetInstance().OperateTargets.PlacementDistance;
  // The offset is turned by the aim: with the eye at (0, 1.6, 0), no rotation and a distance of 2,
  // the car starts at (0, 1.6, 2).
  const engine::Vector3 position = c->GetViewEyePosition() + aim * engine::Vector3(0, 0, ahead);
  car_ = drone->Place(position, {0, yaw, 0});
  if (!car_) {
    // Nothing to set down: the sequence ends here rather than leave the hands empty in this state.
    drone->EnterIdleState();
    agent->SwitchToSlotEquipment(1, {});
    return;
  }
  car_->Launch();
  // The forward vector is scaled by the launch speed and then turned, so the throw has that speed
  // whichever way the character looks.
  car_->SetLaunchVelocity(aim * engine::Vector3(0, 0, car_->GetLaunchSpeed()));
  const settings::ScoutDroneSettings* cfg = drone->GetConfig();
  const float rest = cfg ? cfg->PlaceTotalTime - cfg->PlaceReleaseTime : 0;
  BattleTimer::Start(timer_, std::nullopt, rest)->OnComplete([this] { End(); });
}

void ScoutDronePlaceState::End() {
  BattleTimer::Stop(timer_);
  ScoutDroneController* drone = Drone();
  LocalCharacterAgent* agent = Owner();
  if (!drone || !agent) return;
  drone->EnterIdleState();
  EquipmentController* remote = drone->GetRemoteViewController();
  IScoutDrone* car = car_;
  const int32_t remoteSlot = remote ? remote->GetItem().GetSlotId() : 0;
  // Without a remote view, or with the action reported as disabled, the hands go back to slot 1
  // and the car stays where it is.
  if (!remote || agent->TryReportDisabledAction(remoteSlot, car ? car->GetCarId().value : 0)) {
    agent->SwitchToSlotEquipment(1, {});
    return;
  }
  agent->SwitchToThen(&remote->GetItem(), 1, [agent, car, remoteSlot] {
    // Asked again once the switch is done, since the car may have been destroyed or an effect may
    // have started in the meantime. Message 86 is sent only if both checks still pass.
    if (IsPresent(car) && !agent->TryReportDisabledAction(remoteSlot, car->GetCarId().value)) {
      if (battle::RequestSender* sender = Sender()) sender->SendMessage86(car->GetCarId().value);
    } else {
      agent->SwitchToSlotEquipmentThen(1, {});
    }
  });
}

void ScoutDronePlaceState::OnUpdate() {
  ActionState::OnUpdate();
  if (timer_) timer_->Update();
}

void ScoutDronePlaceState::OnExit() {
  ActionState::OnExit();
  // Leaving early must not let a pending release or end run later. car_ is kept here and reset on
  // the next entry.
  BattleTimer::Stop(timer_);
}

ScoutDroneTakeBackState::~ScoutDroneTakeBackState() { BattleTimer::Stop(timer_); }

void ScoutDroneTakeBackState::Begin(IScoutDrone* car) {
  car_ = car;
  Enter();
}

void ScoutDroneTakeBackState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  ScoutDroneController* drone = Drone();
  // The hands' switch enters this state before its completion hands the pending car on: without the car
  // the take-back would run and send nothing, leaving the hands on the drone.
  if (!car_ && drone) car_ = drone->GetPendingTarget();
  LocalCharacterAgent* agent = Owner();
  const settings::ScoutDroneSettings* cfg = drone ? drone->GetConfig() : nullptr;
  const float time = cfg ? cfg->TakeBackTime : 0;
  if (drone) battle::CommandCenter::Deactivate(&drone->GetItem());
  if (Character* c = agent ? agent->GetCharacterRef() : nullptr)
    battle::CommandCenter::PlayActionWith(c, kTakeBackAction, time, 1.0f);
  if (battle::RequestSender* sender = Sender()) sender->SendActionState(kTakeBackAction, time, 1.0f);
  BattleTimer::Start(timer_, std::nullopt, time)->OnComplete([this] { Complete(); });
}

void ScoutDroneTakeBackState::Complete() {
  BattleTimer::Stop(timer_);
  ScoutDroneController* drone = Drone();
  if (!drone || !IsPresent(car_)) return;
  if (battle::RequestSender* sender = Sender()) sender->SendMessage94(car_->GetCarId().value);
  ++ScoutDroneController::GetTally().takenBack;
  // The car is used up to TakeBack and only then is the idle state entered, because OnExit clears
  // car_.
  drone->CarReturned();
  car_->TakeBack();
  drone->EnterIdleState();
  if (LocalCharacterAgent* agent = Owner()) agent->SwitchToSlotEquipment(1, {});
}

void ScoutDroneTakeBackState::OnUpdate() {
  ActionState::OnUpdate();
  if (timer_) timer_->Update();
}

void ScoutDroneTakeBackState::OnExit() {
  ActionState::OnExit();
  BattleTimer::Stop(timer_);
  // OnEnter asks for the pending car only when car_ is null, so a car left here would be used
  // again by the next take-back.
  car_ = nullptr;
}

}  // namespace kestrel::character
