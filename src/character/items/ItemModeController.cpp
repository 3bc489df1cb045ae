/*
 * Runs the install and retrieve of a mountable item as a chain of timed steps on one timer that
 * the controller owns and its states share. A release claims a spawn slot on the mount point, and
 * the install state then walks the character in, plays the action, places the object and returns.
 * The retrieve state takes an object handed over by the stowed state and undoes the placing in the
 * same stepped way. The states must be set up before the transitions, which read the state
 * pointers. Both paths end in the shared return step, which re-enters the stowed state.
 */
#include "character/items/ItemModeController.h"

#include <algorithm>
#include <typeinfo>

#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/systems/BattleHints.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/StateHandlers.h"
#include "character/items/MountPoint.h"
#include "character/items/MountedObject.h"
#include "character/items/SceneToolItems.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "config/tables/SetupRules.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "settings/MountDeployableConfig.h"

namespace kestrel::character {

namespace {
// Null when the current sender is of another class; each caller tests for that, so the steps still
// run locally and only the report is left out.
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}
const settings::BattleSettings::MountPointGroup& MountSettings() {
  return settings::BattleSettings::GetInstance().MountPointSettings;
}
const settings::MountDeployableConfig& ConfigOr(const ItemModeController& c) {
  // Static, so that the reference handed out stays valid after the call when the item has no
  // config of its own.
  static const settings::MountDeployableConfig defaults;
  const settings::MountDeployableConfig* config = c.GetMountConfig();
  return config ? *config : defaults;
}
constexpr int32_t kCrouchState = 3, kStandState = 1;

/// The placed object's activation window from its timing row; without the row (logged) it opens at once.
engine::Vector2 ActivationWindow(const MountedObject& object, float now) {
  const float length = MountSettings().ActivationDelay;
  const config::PhysicsObjectRow* physics = object.GetPhysicsObjectRow();
  const std::optional<std::pair<float, float>> window =
      physics ? config::ObjectTimeWindow(*physics, now, length) : std::nullopt;
  // The fallback also covers a row that yields no window: with now = 20 and a delay of 3 it runs
  // from 20 to 23.
  return window ? engine::Vector2{window->first, window->second} : engine::Vector2{now, now + length};
}

}  // namespace

// ---- controller ----

ItemModeController::~ItemModeController() { BattleTimer::Stop(timer_); }

LaunchDataToolItem& ItemModeController::GetMountItem() const {
  auto* item = dynamic_cast<LaunchDataToolItem*>(&item_);
  if (!item) throw std::bad_cast();
  return *item;
}

const settings::MountDeployableConfig* ItemModeController::GetMountConfig() const {
  return item_.GetAssetAs<settings::MountDeployableConfig>().get();
}

namespace {
int& NoPlaceCount() {
  static int count = 0;
  return count;
}
}  // namespace

int ItemModeController::NoPlaceReleases() { return NoPlaceCount(); }

// A slot without data is skipped silently.
void ItemModeController::SetSpawnStage(int32_t slot, int32_t stage) {
  if (LaunchData* data = GetMountItem().GetSpawnData(slot)) battle::CommandCenter::SetStageB(data, stage);
}

void ItemModeController::ResetSpawnStages() { GetMountItem().ResetLaunches(); }

bool ItemModeController::IsReady() const {
  // The null test comes first, since otherwise a missing ready state would compare equal to a
  // machine that has no current state.
  return GetStateSlotC() && const_cast<ItemModeController*>(this)->GetStateMachine().GetCurrent() == GetStateSlotC();
}

bool ItemModeController::ClaimFreeSlot() {
  if (!mountPoint_) return false;
  // The old hint goes before the slot search, because the search may leave a new one pending,
  // which the switch-back handler then confirms.
  battle::BattleHints::GetInstance().HideHint();
  const int32_t slot = GetMountItem().FindFreeSpawnSlot();
  if (slot < 0) return false;
  // The slot travels on the mount point: the install state asks the point for its slot index and
  // never receives it from here.
  mountPoint_->SetSlotByte(slot);
  return true;
}

void ItemModeController::SetupStates() {
  EquipmentController::SetupStates();
  // The stowed state is the one built without a config row. It is also the fallback that a failed
  // or finished install or retrieve enters.
  SetDefaultState(AddState<MountStowedState>(nullptr));
  SetPrimaryState(CreateStateFromColumn<MountArmedState>(kEquipColumn));
  SetStateSlotC(CreateStateFromColumn<MountReadyState>(kReadyColumn));
  SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
  install_ = CreateStateFromColumn<MountInstallState>(kInstallColumn);
  retrieve_ = CreateStateFromColumn<MountRetrieveState>(kRetrieveColumn);
}

void ItemModeController::SetupTransitions() {
  // Flag 0 at 1 is the pending release. The handlers below copy this lambda, because they run long
  // after this function has returned.
  const auto wants = [this] { return GetStateFlag(0) == 1; };
  const auto add = [&](ActionState* state, int32_t key) {
    if (!state) return;
    // The flag is tested before the claim because claiming is no pure test: it hides the hint and
    // writes a slot to the point, which must not happen on frames without a release.
    AddTransitionWhen(*state, install_, key, [this, wants] { return wants() && ClaimFreeSlot(); });
    // No slot or no point: the hands go back; the hint the search left pending is the one shown. The release
    // is used up, so that the ready state's every-frame test does not ask for the switch again.
    state->AddHandler(key, std::make_shared<SwitchAfterCallback>(wants, owner_, [this] {
      battle::BattleHints::GetInstance().ConfirmHint();
      SetStateFlag(0, 0);
      ++NoPlaceCount();
    }));
  };
  // The ready state is tested on every update, while the armed state is tested only when its equip
  // ends, so a release made during the equip waits until then.
  add(GetStateSlotC(), TransitionTrigger::Updated);
  add(GetPrimaryState(), TransitionTrigger::Done);
  EquipmentController::SetupTransitions();
}

// Offsets are turned by q before they are added, so they are given in the mount's own axes. With q
// as identity, t = (10, 0, 5) and a stand offset of (0, 0, -1), the body goes to (10, 0, 4).
MountPose ItemModeController::ComputeMountPose(engine::Vector3 t, engine::Quaternion q, bool variant, bool standing) {
  const auto& s = MountSettings();
  MountPose pose;
  pose.body = t + q * (standing ? s.OffsetOther : s.OffsetKind0);
  pose.eye = t + q * (variant ? s.EyeOffsetVariant : s.EyeOffsetPlain);
  pose.bodyRotation = q * s.BodyRotationOffset;
  pose.aimRotation = q * s.AimRotationOffset;
  return pose;
}

// Repeats the arithmetic that the install's entry and ComputeMountPose do between them for the
// body, with kind 0 matching a crouching pose. A change to the offsets or their order in one place
// has to be made in the other, or the stand point and the walked pose drift apart.
engine::Vector3 ItemModeController::GetStandPoint(int32_t kind, engine::Vector3 position, engine::Quaternion rotation) {
  const auto& s = MountSettings();
  const engine::Vector3 p = position + rotation * s.OffsetA;
  const engine::Quaternion r = rotation * s.RotationOffset;
  return p + r * (kind == 0 ? s.OffsetKind0 : s.OffsetOther);
}

// Odd modes carry the variant flag and even ones do not, which Install relies on when it picks the
// action. Standing and plain gives 1 + 1 = 2; crouching with the variant gives 3 + 0 = 3.
int32_t ItemModeController::InstallModeOf(bool standing, bool variant) { return (standing ? 1 : 3) + (variant ? 0 : 1); }

// ---- stowed, ready ----

void MountStowedState::HandleInput(int32_t code, const std::any& argument) {
  if (code != ItemModeController::kRetrieveInput) return;
  auto* c = dynamic_cast<ItemModeController*>(GetController());
  // The cast matches the exact type only, so the argument must hold a MountedObject pointer.
  // Another type is logged, while a pointer that is null is ignored quietly further down.
  const auto* object = std::any_cast<MountedObject*>(&argument);
  if (!object) {
    Log::Error("MountStowedState: input 10 needs an installed object");
    return;
  }
  if (!c || !*object || !c->GetRetrieveState()) return;
  // The object is set before entering, because the retrieve state's entry reads it at once and
  // falls back to stowed without one.
  c->GetRetrieveState()->SetObject(*object);
  c->GetRetrieveState()->Enter();
}

void MountReadyState::OnEnter(ActionState* previous) {
  SimpleActionState::OnEnter(previous);
  if (auto* c = dynamic_cast<ItemModeController*>(GetController())) c->Changed.Raise();
}

// ---- install and retrieve ----

ItemModeController& MountActionState::Mount() const { return dynamic_cast<ItemModeController&>(*GetController()); }

void MountActionState::OnUpdate() {
  ActionState::OnUpdate();
  // The shared timer is advanced from here, so the chained steps move on only while an install or
  // retrieve state is being updated.
  if (BattleTimer* timer = Mount().GetSharedTimer()) timer->Update();
}

void MountActionState::OnExit() {
  // Stops whatever step is pending, so that an interrupted install or retrieve does not place,
  // take or return anything after the state has been left.
  BattleTimer::Stop(Mount().GetSharedTimer());
  ActionState::OnExit();
}

void MountActionState::BlendTo(const MountPose& pose, float duration, float settle) {
  LocalCharacterAgent* agent = Owner();
  CharacterCommander* commander = agent ? agent->GetCommander() : nullptr;
  if (!commander) return;
  commander->BlendPositionTo(pose.body, duration);
  commander->BlendRotationTo(pose.bodyRotation, duration);
  commander->BlendLookRotationTo(pose.bodyRotation, duration);
  commander->BlendStateHeightTo(duration, pose.eye.x, pose.eye.y, pose.eye.z);
  const engine::Quaternion& a = pose.aimRotation;
  commander->BlendAimRotationToB(duration, a.x, a.y, a.z, a.w);
  // Once the walk is over the body and eyes settle into the pose over the next step.
  agent->GetPresenter().StartTimer(duration).OnComplete([agent, pose, settle] {
    if (CharacterCommander* c = agent->GetCommander()) {
      c->BlendPositionTo(pose.body, settle);
      c->BlendStateHeightTo(settle, pose.eye.x, pose.eye.y, pose.eye.z);
    }
  });
}

void MountActionState::Return(float duration) {
  LocalCharacterAgent* agent = Owner();
  Character* c = agent ? agent->GetCharacterRef() : nullptr;
  if (CharacterCommander* commander = agent ? agent->GetCommander() : nullptr) {
    // Only the height goes back to the value noted on entry; x and z stay at the mount pose, so
    // the character does not walk back to where it started.
    engine::Vector3 back = pose_.body;
    back.y = height_;
    commander->BlendPositionTo(back, duration);
    const int32_t motion = c ? c->GetMotionState() : kStandState;
    commander->BlendStateHeightToY(duration,
                                   settings::BattleSettings::GetInstance().GetTuningValue(static_cast<uint32_t>(motion)));
  }
  ItemModeController& mount = Mount();
  if (ActionState* stowed = mount.GetDefaultState()) stowed->Enter();
  if (!agent) return;
  agent->SwitchToSlotEquipment(1, {});
  // Only crouching is remembered from the entry. A character that came in with motion state 3
  // leaves with 3, and one in any other state leaves with 1. The report is queued after this so
  // that it follows the restored state.
  if (c) battle::CommandCenter::SetMotionState(c, wasCrouching_ ? kCrouchState : kStandState);
  agent->QueueMotionStateReport();
}

void MountInstallState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  ItemModeController& mount = Mount();
  LocalCharacterAgent* agent = Owner();
  Character* c = agent ? agent->GetCharacterRef() : nullptr;
  point_ = mount.GetMountPoint();
  if (!point_ || !c) {
    Log::Error("MountInstallState: no mount point to install on");
    if (ActionState* stowed = mount.GetDefaultState()) stowed->Enter();
    return;
  }
  // Pose and height are noted before anything below changes them; read after the crouch is set, a
  // standing character would be returned crouching.
  wasCrouching_ = c->GetMotionState() == kCrouchState;
  height_ = c->GetPosition().y;
  const bool standing = point_->IsStanding(), variant = point_->HasVariantFlag();
  if (standing) {
    agent->SignalMoveStatePrimary(false);
  } else {
    agent->SignalMoveStateSecondary(false);
    battle::CommandCenter::SetMotionState(c, kCrouchState);
  }
  mode_ = ItemModeController::InstallModeOf(standing, variant);
  const auto& s = MountSettings();
  const engine::Vector3 t = point_->GetPosition() + point_->GetRotation() * s.OffsetA;
  const engine::Quaternion q = point_->GetRotation() * s.RotationOffset;
  pose_ = ItemModeController::ComputeMountPose(t, q, variant, standing);
  const LaunchData* data = mount.GetMountItem().GetSpawnData(point_->GetSpawnSlotIndex());
  // Announced before the walk starts, with the offset mount transform rather than the point's own,
  // and with id 0 when the slot has no data.
  if (battle::RequestSender* sender = Sender())
    sender->SendMessage160(data ? data->GetId().value : 0, t, q, mode_);
  BlendTo(pose_, s.WalkInDuration, ConfigOr(mount).InstallBlend);
  // The timer takes the same duration as the walk blend, so the install action starts as the walk
  // ends, together with the settling blend.
  BattleTimer::Start(mount.GetSharedTimer(), std::nullopt, s.WalkInDuration)->OnComplete([this] { Install(); });
}

void MountInstallState::Install() {
  if (mode_ < 1 || mode_ > 4) {
    Log::ErrorFormat("MountInstallState: install mode {0} is none of 1 to 4", mode_);
    Return(0);
    return;
  }
  ItemModeController& mount = Mount();
  const settings::MountDeployableConfig& config = ConfigOr(mount);
  const config::EquipmentRowE* rowE = mount.GetItem().GetConfigE();
  if (Character* c = Owner() ? Owner()->GetCharacterRef() : nullptr)
    battle::CommandCenter::PlayActionWith(c, mode_ % 2 == 1 ? kVariantAction : kPlainAction, config.InstallDuration,
                                          rowE ? rowE->GetColumn2() : 0.0f);
  // The object appears partway through the action, InstallPoint after its start, and not when the
  // action ends.
  BattleTimer::Start(mount.GetSharedTimer(), std::nullopt, config.InstallPoint)->OnComplete([this] { Place(); });
}

void MountInstallState::Place() {
  ItemModeController& mount = Mount();
  LocalCharacterAgent* agent = Owner();
  Character* c = agent ? agent->GetCharacterRef() : nullptr;
  const settings::MountDeployableConfig& config = ConfigOr(mount);
  // Puts a body that is not exactly on the pose there, since the same position is stored on the
  // object and sent as the stand position. A character implies an agent, so the agent needs no
  // test of its own.
  if (c && c->GetPosition() != pose_.body)
    if (CharacterCommander* commander = agent->GetCommander()) commander->SetPositionTargetA(pose_.body);
  // A missing point, an empty slot and data of another class all end as null here. The item then
  // stays active, its count is untouched and no placement is sent, but the character still
  // returns.
  auto* object = dynamic_cast<MountedObject*>(point_ ? mount.GetMountItem().GetSpawnData(point_->GetSpawnSlotIndex())
                                                     : nullptr);
  if (object) {
    object->SetPosition(point_->GetPosition());
    object->SetRotation(point_->GetRotation());
    object->SetStandPosition(pose_.body);
    object->SetStateByte(point_->GetStateByte());
    object->SetLevelPropId(point_->GetLevelPropId());
    object->SetBounds(engine::Bounds(config.PlacementBounds.Center, config.PlacementBounds.Size));
    battle::CommandCenter::SetStageB(object, static_cast<int32_t>(MountedObject::kInstalledStage));
    battle::CommandCenter::SetActive(object, true);
    object->SetActivationWindow(ActivationWindow(*object, engine::Time::time()));
    object->SetInstallMode(mode_);
    point_->SetDevice(object);
    // The item in hand is switched off and one is taken from the count; the retrieve reverses
    // both.
    battle::CommandCenter::SetActive(&mount.GetItem(), false);
    battle::CommandCenter::DecrementItemCount(&mount.GetItem());
    // Sent last, because the message reads the transform, stand position and bounds back from the
    // object.
    if (battle::RequestSender* sender = Sender())
      sender->SendMessage162(object->GetRotation(), object->GetPosition(), object->GetStandPosition(),
                             object->GetBounds(), mode_, object->GetId().value,
                             static_cast<uint32_t>(object->GetLevelPropId()));
  } else {
    Log::Error("MountInstallState: the mount's spawn slot has no mounted object");
  }
  // The return waits for the settling blend, which began with the action, so that the two do not
  // pull the body at once. With InstallPoint 1, InstallBlend 1.5 and InstallDuration 2.5, the wait
  // is 0.5 and the way back 1, which ends with the action at 2.5.
  const float wait = std::max(config.InstallBlend - config.InstallPoint, 0.0f);
  const float back = std::max(config.InstallDuration - config.InstallBlend, 0.0f);
  if (wait <= 0) {
    Return(back);
    return;
  }
  BattleTimer::Start(mount.GetSharedTimer(), std::nullopt, wait)->OnComplete([this, back] { Return(back); });
}

void MountInstallState::OnExit() {
  // The point is held for one install only; the next entry asks the controller for it again.
  point_ = nullptr;
  if (LocalCharacterAgent* agent = Owner())
    if (CharacterCommander* commander = agent->GetCommander()) commander->CancelAimRotationBlend();
  MountActionState::OnExit();
}

void MountRetrieveState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  ItemModeController& mount = Mount();
  LocalCharacterAgent* agent = Owner();
  Character* c = agent ? agent->GetCharacterRef() : nullptr;
  if (!object_ || !c) {
    if (ActionState* stowed = mount.GetDefaultState()) stowed->Enter();
    return;
  }
  wasCrouching_ = c->GetMotionState() == kCrouchState;
  height_ = c->GetPosition().y;
  const bool standing = object_->IsStandingMode();
  if (standing) {
    agent->SignalMoveStatePrimary(true);
    battle::CommandCenter::SetMotionState(c, kStandState);
  } else {
    agent->SignalMoveStateSecondary(true);
    battle::CommandCenter::SetMotionState(c, kCrouchState);
  }
  pose_ = ItemModeController::ComputeMountPose(object_->GetPosition(), object_->GetRotation(),
                                               object_->IsVariantMode(), standing);
  if (battle::RequestSender* sender = Sender()) sender->SendMessage164(object_->GetId().value);
  // The switch decides how long the walk lasts: its result is used as the blend time, and Retrieve
  // is its completion step.
  const float x = agent->BeginTimedSwitch(mount.GetSharedTimer(), this, [this] { Retrieve(); });
  BlendTo(pose_, x, ConfigOr(mount).RetrievePoint);
}

void MountRetrieveState::Retrieve() {
  ItemModeController& mount = Mount();
  const settings::MountDeployableConfig& config = ConfigOr(mount);
  // Tested again after the walk, as the object may have changed during it.
  if (!object_ || !object_->IsInstalled()) {
    // Taken meanwhile: no action and no messages, the character only returns.
    Return(0);
    return;
  }
  if (Character* c = Owner() ? Owner()->GetCharacterRef() : nullptr)
    battle::CommandCenter::PlayActionWith(c, ItemModeController::kRetrieveAction, config.RetrieveDuration, 1.0f);
  // Copied so that the step below acts on the object checked here, even if another is set on the
  // state before it runs.
  MountedObject* object = object_;
  const float back = std::max(config.RetrieveDuration - config.RetrievePoint, 0.0f);
  BattleTimer::Start(mount.GetSharedTimer(), std::nullopt, config.RetrievePoint)->OnComplete([this, object, back] {
    ItemModeController& m = Mount();
    if (battle::RequestSender* sender = Sender()) sender->SendMessage166(object->GetId().value);
    // Stage 1 marks the object's slot as free, undoing the installed stage that Place set.
    battle::CommandCenter::SetStageB(object, static_cast<int32_t>(ItemModeController::kFreeStage));
    battle::CommandCenter::SetActive(&m.GetItem(), true);
    battle::CommandCenter::IncrementItemCount(&m.GetItem());
    Return(back);
  });
}

}  // namespace kestrel::character
