#include "character/local_agent/LocalCharacterAgent.h"
#include "character/operations/ActionChannelButton.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>
#include <type_traits>

#include "battle/BattleContext.h"
#include "battle/buffs/StatusBoard.h"
#include "battle/commands/CommandCenter.h"
#include "battle/ports/Views.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "battle/session/OwnObjects.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/core/ItemClasses.h"
#include "character/items/BuiltInControllers.h"
#include "character/local_agent/LocalAgentFrameHooks.h"
#include "character/local_agent/SensorListener.h"
#include "character/movement/MovementState.h"
#include "character/movement/MovementStates.h"
#include "character/operations/AgentOperation.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/physics/CharacterController.h"
#include "settings/BattleSettings.h"
#include "settings/GameLayers.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {

LocalCharacterAgent::LocalCharacterAgent() = default;
LocalCharacterAgent::LocalCharacterAgent(const LocalCharacterAgent& other) : CharacterAgent(other) {}

void LocalCharacterAgent::TickAgent() {
  if (updateSuspended_) return;
  UpdateFrame();
  LateTick();
}

void LocalCharacterAgent::UpdateFrame() {
  if (IsReleased()) {
    channels_.Update();
    return;
  }
  ++frames_;
  // Once the battle has started, the local player's items get their controllers (at its first frame; a
  // player back at a round start has them from its revive, and still needs its body here).
  if (!itemControllersMade_ || frames_ == 1) {
    const battle::BattleSession* session = battle::ActiveBattle::GetSession();
    const battle::BattleContext* context = battle::ActiveBattle::GetContext();
    if (session && session->IsStarted() && context && context->GetLocalAgent() == this) {
      // The player's prefab carries the controller its movement drives; an agent on an object of its own
      // gets one, on the local player's own layer, which the stance and body space tests and its own shots do
      // not see.
      if (engine::GameObject* object = gameObject().get(); object && !GetController()) {
        object->SetLayer(settings::GameLayers::Get(2));
        object->AddComponent<engine::CharacterController>();
        ApplyCapsuleShape();
      }
      EnsureItemControllers();
    }
  }
  if (IsEditorKeyboardEnabled()) ReadEditorKeyboard();
  ReadMoveInput();
  ActionChannelButton::PollGunButton(*this);
  ActionChannelButton::PollReviveButton(*this);
  ClearModeToggleOnRequest();
  if (engine::Time::frameCount() % 2 == 0) UpdateInteractionTarget();
  pendingOverlap_.reset();
  UpdateMovementStates();
  UpdateListeners();
  UpdateControllers();
  UpdateLookTarget();
  for (const auto& operation : agentOperations_) operation->Update();
  RefreshViewBoolParam();
  ProcessActionInput();
  if (const Character* c = GetCharacterRef()) {
    if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) session->TickLocalTeam(c->GetTeamId());
  }
  if (const auto& hook = LocalAgentFrameHooks::InputStep()) hook(*this);
  LateTickControllers();
  FlushPendingReport();
  UpdateContextHint();
}

std::vector<std::string> LocalCharacterAgent::DescribeControllers() const {
  std::vector<std::string> lines;
  for (const auto& [slot, controller] : controllers_) {
    const Equipment& item = controller->GetItem();
    const config::EquipmentRow* row = item.GetConfig();
    std::string name = typeid(*controller).name();
    int status = 0;
    if (char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)) {
      if (status == 0) name = readable;
      std::free(readable);
    }
    if (const size_t colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    lines.push_back(std::to_string(item.GetEquipmentId()) + " " + (row ? row->GetClassName() : std::string("?")) +
                    " (slot " + std::to_string(slot) + "): " + name);
  }
  return lines;
}

void LocalCharacterAgent::LateTickControllers() {
  // By index: a late step may add a controller.
  for (size_t i = 0; i < controllers_.size(); ++i) controllers_[i].second->LateTick();
}

void LocalCharacterAgent::OnActivated() {
  const Character* c = GetCharacterRef();
  if (CharacterCommander* commander = GetCommander(); commander && c) {
    commander->SetStateHeightY(
        settings::BattleSettings::GetInstance().GetTuningValue(static_cast<uint32_t>(c->GetMotionState())));
  }
  EventMessenger::Broadcast<>(EventIds::At(kActivatedEvent));
  // An engine callback: a view the interface cannot give is logged, the agent still activates.
  try {
    battle::Views::Open(kControlsView, 0, std::any());
    for (int id : {19, 16, 25}) battle::Views::Hide(id);
  } catch (const std::exception& e) {
    Log::Error(std::string("LocalCharacterAgent: the activation's views: ") + e.what());
  }
}

void LocalCharacterAgent::OnDeactivated() {
  try {
    battle::Views::Hide(kControlsView);
  } catch (const std::exception& e) {
    Log::Error(std::string("LocalCharacterAgent: the deactivation's view: ") + e.what());
  }
}

void LocalCharacterAgent::LateTick() {
  CharacterAgent::TickAgent();
  if (IsReleased()) return;
  for (const auto& operation : agentOperations_) operation->LateUpdate();
  ApplyLeanState();
  TickChargeTimers();
  TickSensorListenersLate();
  // No late fall while the camera follows this character's focus elsewhere, nor on a planar traversal.
  const Character* c = GetCharacterRef();
  if (c && c->IsFocused()) return;
  if (movement_ && GetCurrentMovementState() == &movement_->rappel) return;
  ApplyGravity();
  FlushPendingReport();
}
LocalCharacterAgent::~LocalCharacterAgent() {
  // The operations go first, while the controllers they watch still live; then the controllers, whose
  // binding may take a timed use still running off this agent as it goes (the agent can go mid-use, at a
  // death), while the agent's own lists still live.
  agentOperations_.clear();
  controllers_.clear();
  held_ = nullptr;
  owned_.clear();
}

void LocalCharacterAgent::SetMode(int32_t mode) {
  if (mode == mode_) return;
  mode_ = mode;
  ModeChanged.Raise();
}

bool LocalCharacterAgent::Equip(int32_t itemConfigId) {
  Character* c = GetCharacter();
  if (!c) return false;
  for (Equipment* item : {c->GetFixedEquipment3(), c->GetFixedEquipment4(), c->GetFixedEquipment5()}) {
    if (item && item->GetEquipmentId() == itemConfigId) {
      battle::CommandCenter::SetActiveItemId(c, item->GetSlotId());
      return true;
    }
  }
  Log::ErrorFormat("LocalCharacterAgent: no fixed item {0} to equip", itemConfigId);
  return false;
}

void LocalCharacterAgent::EnterDown(int32_t a, int32_t b, const engine::Vector3& direction) {
  CharacterAgent::EnterDown(a, b, direction);
  Equip(kDownItemConfigId);
}

EquipmentController* LocalCharacterAgent::AdoptController(std::unique_ptr<EquipmentController> controller) {
  owned_.push_back(std::move(controller));
  return owned_.back().get();
}

bool LocalCharacterAgent::RegisterController(uint16_t slotId, EquipmentController* controller) {
  if (FindController(slotId)) return false;
  controllers_.emplace_back(slotId, controller);
  return true;
}

EquipmentController* LocalCharacterAgent::FindController(uint16_t slotId) const {
  for (const auto& [slot, controller] : controllers_)
    if (slot == slotId) return controller;
  return nullptr;
}

EquipmentController* LocalCharacterAgent::GetActiveEquipmentController() const {
  const Character* c = GetCharacterRef();
  const Equipment* inUse = c ? c->GetActiveEquipment() : nullptr;
  return inUse ? FindController(inUse->GetSlotId()) : nullptr;
}

EquipmentController* LocalCharacterAgent::GetCurrentController() const {
  const Character* c = GetCharacterRef();
  Equipment* selected = c ? c->GetSelectedEquipment() : nullptr;
  if (!selected) return nullptr;
  const ItemPair pair = GetSwapPair(selected);
  return pair.First ? FindController(pair.First->GetSlotId()) : nullptr;
}

namespace {
ActionState* HeldState(const EquipmentController* held) {
  return held ? const_cast<EquipmentController*>(held)->GetStateMachine().GetCurrent() : nullptr;
}
}  // namespace

bool LocalCharacterAgent::HeldItemAllowsUse() const {
  const ActionState* s = HeldState(held_);
  return s && !s->IsBusy() && s->GetRule17();
}

bool LocalCharacterAgent::ActiveStateAllowsUse() const {
  if (IsHeldItemBusy()) return false;
  const ActionState* s = HeldState(held_);
  return s && s->GetRule2();
}

bool LocalCharacterAgent::IsHeldItemBusy() const {
  const ActionState* s = HeldState(held_);
  return s && s->IsBusy();
}

bool LocalCharacterAgent::HeldItemCanStartAction() const {
  const ActionState* s = HeldState(held_);
  return s && s->CanStartAction();
}

bool LocalCharacterAgent::HeldItemCanUse() const {
  const ActionState* s = HeldState(held_);
  return s && s->CanUseItem();
}

bool LocalCharacterAgent::HeldItemCanInteract() const {
  const ActionState* s = HeldState(held_);
  return s && s->CanInteract();
}

void LocalCharacterAgent::ApplyStatePhysics(bool notBusy, bool overlapRecovery) {
  if (overlapRecovery_ != overlapRecovery) overlapRecovery_ = overlapRecovery;
  if (!notBusy) carriedMovement_ = {};
}

void LocalCharacterAgent::RecordSwitch(SwitchRequest::Kind kind, int32_t mode, std::function<void()> completion,
                                       ActionState* state, Equipment* item, ItemPair pair) {
  if (recordDepth_ > 0) return;
  SwitchRequest& r = lastSwitch_.emplace(SwitchRequest{});  // clang 14: no default-construct of a nested class here
  r.RequestKind = kind;
  r.Mode = mode;
  r.Completion = std::move(completion);
  r.State = state;
  r.Item = item;
  r.Pair = pair;
  ++switchRequests_;
}

void LocalCharacterAgent::SetAimBlend(bool on, float second, float seconds) {
  (void)second;
  // Only a change of direction is news to the server.
  if (on != aimBlendOn_) ReportAimBlend(on, seconds);
  aimBlendOn_ = on;
  // The character's aim weight moves, which the look correction and the body view read.
  CharacterCommander* commander = GetCommander();
  if (!commander) return;
  if (seconds <= 0) {
    // At once: the item states that switch it read the weight in the same frame.
    commander->CancelWeightBlend();
    if (Character* c = GetCharacter()) c->SetWeight(on ? 1.0f : 0.0f);
    return;
  }
  if (on)
    commander->FadeWeightIn(seconds);
  else
    commander->FadeWeightOut(seconds);
}

float LocalCharacterAgent::GetAimBlend() const {
  const Character* c = GetCharacterRef();
  return c ? c->GetWeight() : 0.0f;
}

void LocalCharacterAgent::SetChannelRequest(IChannelRequester* requester, bool on) {
  SetOnChannel(kActionChannel, requester, on);
}

void LocalCharacterAgent::SetChannel9Request(IChannelRequester* requester, bool on) {
  SetOnChannel(kRemoteViewChannel, requester, on);
}

EquipmentController* LocalCharacterAgent::CreateController(Equipment& item) {
  // One controller per item: the listeners and the panel's buttons ask for the same items.
  if (EquipmentController* filed = FindController(item.GetSlotId()); filed && &filed->GetItem() == &item) return filed;
  std::unique_ptr<EquipmentController> controller = ItemClasses::CreateController(*this, item);
  if (!controller) return nullptr;
  EquipmentController* raw = AdoptController(std::move(controller));
  raw->Setup();
  raw->PrepareStates();
  return raw;
}

void LocalCharacterAgent::CreateBuiltInControllers() {
  const Character* c = GetCharacterRef();
  if (!c) return;
  // The fixed items' classes (the body item, the items held ready) come from the item kinds like any other.
  for (Equipment* item : {c->GetFixedEquipment3(), c->GetFixedEquipment4(), c->GetFixedEquipment5()}) {
    if (item && !FindController(item->GetSlotId())) CreateController(*item);
  }
}

AgentOperation* LocalCharacterAgent::AddOperation(std::unique_ptr<AgentOperation> operation) {
  if (!operation) return nullptr;
  agentOperations_.push_back(std::move(operation));
  return agentOperations_.back().get();
}

void LocalCharacterAgent::SetOperationRunning(TimedOperation& operation, bool start) {
  auto it = std::find(runningOperations_.begin(), runningOperations_.end(), &operation);
  if (start && it == runningOperations_.end()) runningOperations_.push_back(&operation);
  if (!start && it != runningOperations_.end()) runningOperations_.erase(it);
}

bool LocalCharacterAgent::IsOperationRunning(const TimedOperation& operation) const {
  return std::find(runningOperations_.begin(), runningOperations_.end(), &operation) != runningOperations_.end();
}

void LocalCharacterAgent::BeginActionProgress(const Equipment* source) {
  progressSource_ = source;
  progress_ = 0;
}

void LocalCharacterAgent::EndActionProgress() {
  progressSource_ = nullptr;
  progress_ = 0;
}

ObjectIdAllocator& LocalCharacterAgent::ObjectIds() {
  // The owner number is the character's id; the character is bound before the first object is made.
  // An agent made again after a death goes on from the battle's last sequence: ids stay unique.
  if (!objectIds_) objectIds_.emplace(GetCharacterId(), battle::OwnObjects::LastSequence(GetCharacterId()));
  return *objectIds_;
}

ecs::PackedId LocalCharacterAgent::NewObjectId(int32_t kind, int32_t slot) {
  const ecs::PackedId id = ObjectIds().NewId(static_cast<uint8_t>(kind), static_cast<uint16_t>(slot));
  battle::OwnObjects::NoteSequence(GetCharacterId(), static_cast<int>((id.value >> 16) & PackedIdUtil::kValueMask));
  return id;
}

bool LocalCharacterAgent::ContinuePendingSwitch() {
  if (!held_ || !held_->GetStateSlotC()) return false;
  // Already there: entering again would only cancel the change the state's own update just asked for
  // (a held item's ready state going on to its use while a second item waits to be taken into use).
  if (held_->GetStateMachine().GetCurrent() != held_->GetStateSlotC()) held_->EnterSecondaryState();
  return true;
}

int32_t LocalCharacterAgent::GetMotionState() const {
  const Character* c = GetCharacterRef();
  return c ? c->GetMotionState() : 0;
}

IOperationSource* LocalCharacterAgent::GetOperation(int32_t kind) const {
  auto it = operations_.find(kind);
  return it == operations_.end() ? nullptr : it->second;
}

void LocalCharacterAgent::SetOperation(int32_t kind, IOperationSource* operation) {
  if (operation)
    operations_[kind] = operation;
  else
    operations_.erase(kind);
}

void LocalCharacterAgent::SetVariant(int32_t variant) {
  if (variant == variant_) return;
  variant_ = variant;
  VariantChanged.Raise();
}

void LocalCharacterAgent::SetCounter(int which, TimedCounter counter) {
  if (which < 0 || which >= static_cast<int>(counters_.size())) return;
  counters_[static_cast<size_t>(which)] = counter;
}

// The screen's slot buttons ask as the selection requests do: only for a controller that can be used now.
void LocalCharacterAgent::RequestPrimarySlot() { RequestSelectLoadout1(); }
void LocalCharacterAgent::RequestAlternateSlot() { RequestSelectLoadout2(); }

void LocalCharacterAgent::PostPostureNotice() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  battle::ContextCommand command;
  command.kind = 2;
  command.command = 8;
  command.value = 1.5f;
  command.extra = 18;
  context->Dispatch(command);
}

void LocalCharacterAgent::OnReleasing() {
  for (const auto& operation : agentOperations_) operation->Release();
  for (const auto& listener : sensorListeners_) {
    if (listener) listener->Release();
  }
  UnsubscribeChargeNotices();
  ReleaseMovementStates();
  UnsubscribeCharacter();
  for (auto& controller : owned_) controller->Release();
  if (const auto& hook = LocalAgentFrameHooks::Teardown()) hook();
  CharacterAgent::OnReleasing();
}

bool LocalCharacterAgent::HasDisablingEffect() const {
  const Character* c = GetCharacterRef();
  if (!c || c->IsBlocked()) return false;
  const battle::StatusBoard& s = c->GetAttributes();
  return s.GetValue(battle::StatusBoard::kDisablingB, 0) != 0 || s.GetValue(battle::StatusBoard::kDisabling, 0) != 0;
}

bool LocalCharacterAgent::HasSlowingEffect() const {
  const Character* c = GetCharacterRef();
  return c && !c->IsBlocked() && c->GetAttributes().GetValue(battle::StatusBoard::kSlowed, 0) != 0;
}

float LocalCharacterAgent::GetDisablingEffectStart() const {
  const Character* c = GetCharacterRef();
  if (!c) return 0;
  const battle::StatusBoard& s = c->GetAttributes();
  return std::max(s.GetChangeTime(battle::StatusBoard::kDisabling), s.GetChangeTime(battle::StatusBoard::kDisablingB));
}

uint16_t LocalCharacterAgent::GetHeldItemSlot() const {
  const Character* c = GetCharacterRef();
  const Equipment* held = c ? c->GetSelectedEquipment() : nullptr;
  return held ? held->GetSlotId() : uint16_t{255};
}

}  // namespace kestrel::character
