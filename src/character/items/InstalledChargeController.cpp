/*
 * Drives a charge from the placement test through its spawn to the moment it is set off or
 * recalled. The spawned object's id is kept in the entry table, and that entry decides which
 * operation the item offers and whether the trigger button is shown. TriggerCharge moves the hands
 * to the linked trigger item, whose callbacks run FireStep and then switch back to slot 1. Delayed
 * callbacks share a flag that the destructor clears, and they test it before they touch the
 * controller.
 */
#include "character/items/InstalledChargeController.h"

#include <cmath>
#include <string>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/context/BattleObjects.h"
#include "battle/ports/Hints.h"
#include "battle/requests/NetConvert.h"
#include "battle/session/ActiveBattle.h"
#include "battle/systems/BattleHints.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/core/ItemClasses.h"
#include "character/items/HeatChargeController.h"
#include "character/items/PlacedToolBase.h"
#include "character/items/PlantedChargeController.h"
#include "character/items/ThrownObjectInterfaces.h"
#include "character/items/TriggerItemController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/operations/TimedOperation.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "engine/physics/CharacterController.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "settings/InstalledChargeConfigs.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {

namespace {
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

// An empty id or a missing battle context gives null, which callers handle just like an object
// that is no longer there.
battle::IWorldObject* Registered(ecs::PackedId id) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  return context && id != ecs::PackedId{} ? context->FindWorldObject(id) : nullptr;
}

// Built on first use and kept for the rest of the run, so the reference stays valid. A kind
// without a config gets the planted charge's values, whichever kind it is.
const settings::InstalledChargeConfig& Defaults() {
  static const settings::PlantedChargeConfig defaults;
  return defaults;
}

// Null when the state's controller is of another type, so the states below test the result before
// using it.
InstalledChargeController* ChargeOf(const ActionState& state) {
  return dynamic_cast<InstalledChargeController*>(state.GetController());
}

// In these motion states ComputeBodyPose also works out a body position; in others it leaves that
// position empty.
bool IsLowPose(int32_t state) { return state == 18 || state == 19 || state == 27 || state == 28; }

float Yaw(const engine::Quaternion& q) { return q.eulerAngles().y; }

// Kept so an item whose config is missing still answers its timings.
const settings::InstalledChargeConfig& ConfigOf(const InstalledChargeController& c) {
  const settings::InstalledChargeConfig* config = c.GetChargeConfig();
  return config ? *config : Defaults();
}
}  // namespace

namespace {
// Allocated on first use and never deleted, so it still exists while other statics are being
// destroyed. It starts out empty, which IsPlacementValid tests before calling it.
InstalledChargeController::InstallCheck& Check() {
  static auto* check = new InstalledChargeController::InstallCheck();
  return *check;
}
}  // namespace

// The order of steps matters. Find is dereferenced directly, so RegisterPlain has to add the stem
// first. The item factory is then set on a copy taken after add has run; a copy taken earlier
// would lack the controller factory and would drop it when registered.
void RegisterInstalledChargeKinds() {
  const auto add = [](const char* stem, auto make) {
    ItemClasses::RegisterPlain(stem);
    ItemClass c = *ItemClasses::Find(stem);
    c.MakeController = make;
    ItemClasses::Register(std::move(c));
  };
  add("PlantedCharge", [](LocalCharacterAgent& agent, Equipment& item) -> std::unique_ptr<EquipmentController> {
    return std::make_unique<PlantedChargeController>(agent, item);
  });
  {
    // Its item links the trigger item its rows name.
    ItemClass planted = *ItemClasses::Find("PlantedCharge");
    planted.MakeItem = [](int32_t id, Character* owner) -> std::unique_ptr<Equipment> {
      return std::make_unique<PlantedChargeItem>(id, owner);
    };
    ItemClasses::Register(std::move(planted));
  }
  add("HeatCharge", [](LocalCharacterAgent& agent, Equipment& item) -> std::unique_ptr<EquipmentController> {
    return std::make_unique<HeatChargeController>(agent, item);
  });
  {
    ItemClass heat = *ItemClasses::Find("HeatCharge");
    heat.MakeItem = [](int32_t id, Character* owner) -> std::unique_ptr<Equipment> {
      return std::make_unique<HeatChargeItem>(id, owner);
    };
    ItemClasses::Register(std::move(heat));
  }
}

void InstalledChargeController::SetInstallCheck(InstallCheck check) { Check() = std::move(check); }

// The key is the address of the array and not its text, so it is the same on every call, while an
// equal string elsewhere would have another address.
const void* InstalledChargeController::ChargeKey() {
  static const char key[] = "InstalledCharge";
  return key;
}

InstalledChargeController::InstalledChargeController(LocalCharacterAgent& owner, Equipment& item)
    : DeployableToolController(owner, item) {
  trigger_ = FindOrMakeTriggerController(owner_, item_, "InstalledChargeController");
  const config::EquipmentRow* row = item_.GetConfig();
  // The lambdas hold their own share of the flag, so it can still be read after this controller is
  // gone. The test has to come before any use of this. The last lambda tells the operation whether
  // it is available; without a config row the operation id is 0.
  operation_ = std::make_unique<TimedOperation>(
      row ? row->GetOperationId42() : 0,
      [this, alive = alive_] {
        if (*alive) TriggerCharge();
      },
      TimedOperation::Action{}, TimedOperation::Action{}, [this, alive = alive_] { return *alive && IsTriggerAvailable(); });
  // The button refers to the operation. It is declared after it in the class, so it is also
  // destroyed before it.
  button_ = std::make_unique<TimedOperationButton>(owner, *operation_);
}

// The agent may be gone by now (it destroys its controllers last): nothing of it is touched here.
InstalledChargeController::~InstalledChargeController() { *alive_ = false; }

// The destructor leaves the panel alone, so a shown button has to be taken off here. Clearing the
// flag keeps a second call from hiding it again.
void InstalledChargeController::Release() {
  if (owner_ && operationShown_) owner_->HideOperation(operationSlot_, *button_);
  operationShown_ = false;
  DeployableToolController::Release();
}

// The old index is needed to hide the button, so the member is written last. For example, a button
// shown in slot 2 and moved to 4 is hidden in 2, shown in 4, and only then is 4 stored. When
// nothing is shown, just the index changes and UpdateStates uses it later.
void InstalledChargeController::SetChannelIndex(int32_t index) {
  if (index == operationSlot_) return;
  // A trigger already shown moves with its slot.
  if (owner_ && operationShown_) {
    owner_->HideOperation(operationSlot_, *button_);
    owner_->ShowOperation(index, *button_);
  }
  operationSlot_ = index;
}

void InstalledChargeController::SetupStates() {
  // Both states are made from the recall column. They are created only when empty, so a state set
  // earlier is kept.
  if (!recall_) recall_ = CreateStateFromColumn<InstalledChargeRecallState>(kRecallColumn);
  if (!recallEnd_) recallEnd_ = CreateStateFromColumn<InstalledChargeRecallEndState>(kRecallColumn);
  DeployableToolController::SetupStates();
}

// The button needs a panel slot of 0 or above, a remembered charge, a trigger controller and a
// motion state the trigger item accepts. When one of these is lost, for instance because FireStep
// cleared the entry, the next update hides it.
void InstalledChargeController::UpdateStates() {
  DeployableToolController::UpdateStates();
  if (!owner_) return;
  // Shown and hidden on a change only: showing makes the panel's view anew.
  const bool show =
      operationSlot_ >= 0 && GetRememberedCharge() && trigger_ && trigger_->TryUseInMotionState(false);
  if (show == operationShown_) return;
  if (show) owner_->ShowOperation(operationSlot_, *button_);
  else owner_->HideOperation(operationSlot_, *button_);
  operationShown_ = show;
}

int32_t InstalledChargeController::SelectOperationId() {
  if (GetRememberedCharge()) {
    const config::EquipmentRow* row = item_.GetConfig();
    // With a charge remembered, a missing row gives 0 and does not fall back to the base's choice.
    return row ? row->GetOperationId35() : 0;
  }
  return DeployableToolController::SelectOperationId();
}

battle::IWorldObject* InstalledChargeController::SpawnPlacedObject() {
  battle::IWorldObject* object = DeployableToolController::SpawnPlacedObject();
  // A failed spawn leaves the entry as it was.
  if (object) RememberCharge(object->GetId());
  return object;
}

void InstalledChargeController::RememberCharge(ecs::PackedId id) {
  charge_ = id;
  // GetRememberedCharge reads the entry back as a pointer to a PackedId, so whatever is set under
  // this key must be the address of one.
  SetEntry(ChargeKey(), &charge_);
}

void InstalledChargeController::ForgetCharge() {
  ResetFlags();
  // charge_ keeps its old value; the cleared entry alone means that no charge is remembered.
  ClearEntry(ChargeKey());
}

std::optional<ecs::PackedId> InstalledChargeController::GetRememberedCharge() const {
  const auto* id = static_cast<const ecs::PackedId*>(GetEntry(ChargeKey()));
  // An entry that holds the default id counts as none, so callers that get a value have a real id.
  if (!id || *id == ecs::PackedId{}) return std::nullopt;
  return *id;
}

bool InstalledChargeController::CanTrigger(battle::IWorldObject& object) const {
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  // Only exactly 1 blocks: a missing attribute reads as 0 and passes. This comes before the
  // object's own answer, so it also holds back a charge that is ready.
  if (c && c->GetAttribute(kNoTriggerAttribute, 0.0f) == 1.0f) return false;
  if (const auto* ready = dynamic_cast<const IChargeReadiness*>(&object)) return ready->CanSetOff();
  return true;
}

bool InstalledChargeController::IsTriggerAvailable() { return CheckMotionStateAllowed(); }

// Works in three steps: the object is triggered locally, message 31 is sent, and the hands switch
// to the trigger item. A missing or refusing charge does not stop the later steps; FireStep looks
// it up again and shows the hint, since things may have changed by then.
void InstalledChargeController::TriggerCharge() {
  if (!owner_ || !trigger_) {
    Log::Error("InstalledChargeController: no trigger controller; the trigger is dropped");
    return;
  }
  if (const std::optional<ecs::PackedId> id = GetRememberedCharge())
    if (battle::IWorldObject* object = Registered(*id))
      if (auto* triggered = dynamic_cast<IRemoteTriggered*>(object); triggered && CanTrigger(*object))
        triggered->TriggerRemotely();
  Equipment& triggerItem = trigger_->GetItem();
  // This message carries the trigger item's slot, while the one in FireStep carries the charge's
  // own slot.
  if (battle::RequestSender* sender = Sender()) sender->SendMessage31(static_cast<uint32_t>(triggerItem.GetSlotId()));
  TriggerItemController* trigger = trigger_;
  std::shared_ptr<bool> alive = alive_;
  // The controller may go away between the steps, so each callback tests the flag anew. The
  // trigger input gets an empty first callback, then the fire step, then the return to slot 1.
  owner_->BeginSwitch(
      [this, trigger, alive] {
        if (!*alive) return;
        trigger->HandleInputPhase(TriggerItemController::kTriggerInput,
                                  TriggerCallbacks{{},
                                                   [this, alive] {
                                                     if (*alive) FireStep();
                                                   },
                                                   [this, alive] {
                                                     if (*alive && owner_) owner_->SwitchToSlotEquipment(1, {});
                                                   }});
      },
      trigger_->GetFireState(), owner_->GetActivePair(&item_).Second, 0);
}

void InstalledChargeController::FireStep() {
  const std::optional<ecs::PackedId> id = GetRememberedCharge();
  battle::IWorldObject* object = id ? Registered(*id) : nullptr;
  const config::EquipmentRow* row = item_.GetConfig();
  const std::vector<std::string> name{row ? EquipmentRowUtil::GetNameText(row) : std::string()};
  // The charge is gone, so the entry is dropped too; otherwise the trigger button would stay up
  // for nothing.
  if (!object) {
    battle::Hints::ShowWithArgs(kNoChargeHint, name);
    ClearEntry(ChargeKey());
    return;
  }
  // A refusal keeps the entry, so the charge stays remembered and can be tried again.
  if (!CanTrigger(*object)) {
    battle::Hints::ShowWithArgs(kRefusedHint, name);
    return;
  }
  // The id was returned by value, so it is still at hand for the message after the entry is
  // cleared. It has a value here because an object was found with it.
  ClearEntry(ChargeKey());
  if (battle::RequestSender* sender = Sender())
    sender->SendMessage374(static_cast<uint32_t>(item_.GetSlotId()), id->ToUInt64());
}

void InstalledChargeController::UpdatePlacement() {
  // Starts from a fresh input, because FillInstallHead returns without writing when there is no
  // character and old values would otherwise linger.
  input_ = {};
  FillInstallInput(input_);
}

bool InstalledChargeController::IsPlacementValid() {
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  if (!c) return false;
  world::ExplosiveInstallResult result;
  // Stays at 2 unless the check writes its own status, so with no check installed the general
  // failure hint is chosen; only status 1 selects the other one.
  result.status = 2;
  bool ok = Check() && Check()(input_, result) && result.ok;
  // The charge goes to the check's surface point; its second point, where the body stands to plant it, is the
  // surface point moved by the grip offsets the install input carries.
  const engine::Vector3 install = result.surfacePoint;
  const engine::Vector3 second = result.position;
  // With the ground fit skipped, the body only has to fit at the second point; no path or walk is
  // tested.
  if (input_.SkipGroundFit) {
    ok = ok && world::PhysicsQuery::IsBodyCapsuleFree(second, c->GetRotation());
  } else if (ok) {
    const bool onFloor = battle::NetConvert::IsPointingDown(result.rotation);
    // On a floor the path leads to the surface point moved by the stand-off along the result's own
    // Y axis. On a wall it leads to the point where the body stands.
    const engine::Vector3 target =
        onFloor ? install + result.rotation * engine::Vector3(0, GetStandOff(), 0) : second;
    const engine::Vector3 from = c->GetPosition();
    const float h = c->GetStateHeight().y;
    ok = world::PhysicsQuery::IsPathFree(from, target, h, kReachScale) &&
         world::PhysicsQuery::CanWalkTo(from, second, h, kReachScale);
    // For a wall, the stretch from the body's point to the surface must be clear as well, since
    // the path test above ended at the body.
    if (ok && !onFloor && !c->IsInStateGroupA())
      ok = world::PhysicsQuery::IsBoxPathFree(target, install,
                                               settings::BattleSettings::GetInstance().DeployPlacement.InstallMask, h,
                                               1);
  }
  if (!ok) {
    const auto& hints = settings::BattleSettings::GetInstance().DeployPlacement;
    battle::BattleHints::GetInstance().SetPendingHint(result.status == 1 ? hints.InstallCode1Hint
                                                                          : hints.InstallFailHint);
    return false;
  }
  // The preview moves before the facing test below, so it also follows a spot that fails only that
  // test.
  GetPreviewPose().SetRotation(result.rotation);
  GetPreviewPose().SetPosition(install);
  if (!input_.SkipGroundFit) return true;
  // On a rope the charge must face down the body's front.
  const engine::Vector3 forward = result.rotation * engine::Vector3::forward();
  // A cosine of 0.9 allows about 26 degrees between the two directions: 20 degrees gives 0.94 and
  // passes, 30 gives 0.87 and fails.
  return engine::Vector3::Dot(forward, c->GetRotation() * engine::Vector3::down()) >= kFacingCosine;
}

bool InstalledChargeController::CanDeploy() { return IsInstallPose() && DeployableToolController::CanDeploy(); }

bool InstalledChargeController::IsInstallPose() const {
  const int32_t s = GetMotionState();
  // The low poses 18, 19, 27 and 28 are not excluded, so a charge can be installed from them.
  return !((s >= 12 && s <= 17) || s == 20 || s == 21 || s == 29 || s == 30);
}

void InstalledChargeController::PlayPlaceAction() {
  PlayToolAction(GetPlacementPose().IsPointingDown() ? kFloorPlaceAction : kWallPlaceAction, PlaceActionTiming());
}

void InstalledChargeController::PlayRecallAction() {
  DeployableToolController::PlayRecallAction();
  battle::CommandCenter::SetActive(&item_, false);
}

void InstalledChargeController::SendPoseFromRecord() {
  // Read before the base sends the pose, so the blend gets this pose's duration whatever the base
  // does with the record.
  const float duration = GetPendingLerpData().Duration;
  DeployableToolController::SendPoseFromRecord();
  BlendBodyAim(duration);
}

void InstalledChargeController::BlendBodyAim(float duration) {
  CharacterCommander* commander = owner_ ? owner_->GetCommander() : nullptr;
  // The aim is set only for a floor install; after a wall install it is empty and nothing is
  // blended.
  if (!bodyAim_ || !commander) return;
  commander->BlendAimRotationTo(duration, bodyAim_->x, bodyAim_->y, bodyAim_->z, bodyAim_->w);
}

void InstalledChargeController::ComputeBodyPose(bool onFloor, engine::Vector3 p, engine::Quaternion r,
                                                engine::Vector3 grip, float aimPitch) {
  // Cleared first so that no value of an earlier install remains. bodyFacing_ is not optional and
  // keeps its last value when there is no character.
  bodyPosition_.reset();
  bodyFacingCopy_.reset();
  bodyAim_.reset();
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  if (!c) return;
  if (IsLowPose(c->GetMotionState())) {
    // The grip point moved along the character's up axis to the character's height.
    const engine::Vector3 g = p + r * grip;
    const engine::Vector3 u = c->GetRotation() * engine::Vector3::up();
    // Only the part of the offset along the up axis is added. With up (0, 1, 0), a grip point at
    // (2, 1.5, 3) and the character at height 0.2, the dot product is -1.3 and the result is (2,
    // 0.2, 3).
    bodyPosition_ = g + u * engine::Vector3::Dot(c->GetPosition() - g, u);
  }
  if (onFloor) {
    // A floor charge points straight down, where yaw cannot be read reliably from Euler angles, so
    // the pitch is undone first. A rotation of pitch 90 and yaw 30 becomes pitch 0 and yaw 30, and
    // the body turns to 30.
    const engine::Quaternion q = r * engine::Quaternion::Euler(-90, 0, 0);
    bodyFacing_ = engine::Quaternion::Euler(0, Yaw(q), 0);
    bodyFacingCopy_ = bodyFacing_;
    bodyAim_ = engine::Quaternion::Euler(aimPitch, 0, 0);
    return;
  }
  if (!c->IsInStateGroupA()) {
    bodyFacing_ = engine::Quaternion::Euler(0, Yaw(r), 0);
    bodyFacingCopy_ = bodyFacing_;
  } else {
    // In state group A the body keeps its own rotation, and the facing copy stays empty.
    bodyFacing_ = c->GetRotation();
  }
}

float InstalledChargeController::GetStandOff() const { return ConfigOf(*this).GetStandOff(); }

engine::Vector2 InstalledChargeController::RecallActionTiming() const { return {ConfigOf(*this).RecallDuration, 1.0f}; }

engine::Vector2 InstalledChargeController::PlaceActionTiming() const {
  return {ConfigOf(*this).PlaceDuration, item_.GetConfigE() ? item_.GetConfigE()->GetColumn2() : 1.0f};
}

// The factor is a share of the place time: a time of 4 with a factor of 0.25 gives a delay of 1.
float InstalledChargeController::PlaceDelay() const { return GetPlaceTime() * ConfigOf(*this).PlaceDelayFactor; }

float InstalledChargeController::PlaceStanceMark() const {
  return GetPlaceTime() * ConfigOf(*this).StanceMarkFactor;
}

void InstalledChargeController::FillInstallHead(world::ExplosiveInstallInput& input) const {
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  if (!c) return;
  const settings::InstalledChargeConfig& config = ConfigOf(*this);
  input.aimRay = engine::Ray(c->GetViewPoint(), c->GetAimDirection());
  // The same flag later picks the capsule branch and the facing test in IsPlacementValid.
  input.SkipGroundFit = c->IsInStateGroupA();
  input.Variant = c->GetMotionState();
  const engine::Ref<engine::CharacterController> body = owner_->GetController();
  // Without a body controller the radius already in the input is kept.
  input.ProbeRadius = body ? body->radius() : input.ProbeRadius;
  input.RayLayers = config.SurfaceMask;
  input.BoxLayers = config.ObstacleMask;
}

void InstalledChargeController::FillInstallTail(world::ExplosiveInstallInput& input, int32_t checkMask,
                                                const settings::ChargeInstallValues& v, engine::Vector3 sizeVector) {
  // Writes none of the fields FillInstallHead sets, so the two can run in either order. Many names
  // differ between the two sides, so follow the assignments and not the names.
  input.AllowedSurfaceKinds = checkMask;
  const settings::ChargeInstallLimits& l = v.Limits;
  input.FlatReachA = l.FlatReachA;
  input.FlatRiseA = l.FlatRiseA;
  input.FlatReachB = l.FlatReachB;
  input.FlatRiseB = l.FlatRiseB;
  input.WallReach = l.ProbeDistance;
  input.MinGroundHeight = l.MinGroundHeight;
  input.HeightWindow = l.HeightWindow;
  input.MinGroundHeightB = l.MinGroundHeightB;
  input.BlockerLayers = l.BlockerLayers;
  input.ModelOffset = v.ModelOffset;
  // The size comes from the caller and not from the values struct.
  input.HalfExtents = sizeVector;
  input.SurfaceGap = v.ExtraA;
  input.GroundLift = v.ExtraB;
  // In these four lines the fields ending in B take the crouch grips and the plain ones the
  // standing grips.
  input.WallOffset = v.GripStandWall;
  input.WallOffsetB = v.GripCrouchWall;
  input.FloorOffsetB = v.GripCrouchFloor;
  input.FloorOffset = v.GripStandFloor;
  input.FreeWallOffset = v.GripLowPose;
  input.CornerRayExtra = v.ExtraC;
  input.AimPitch = v.AimPitch;
  input.IgnoreTagList = v.IgnoreTagList;
}

// ---- states ----

void InstalledChargeRecallState::OnEnter(ActionState* previous) {
  // The recall goes out when the recall ends, not at its mark.
  SetRecallMarkFlag(false);
  // The mark flag is already off when the base's entry runs.
  DeployableToolRecallState::OnEnter(previous);
}

void InstalledChargeRecallEndState::OnEnter(ActionState* previous) {
  DeployableToolFinishState::OnEnter(previous);
  if (InstalledChargeController* charge = ChargeOf(*this)) {
    charge->ShowPlacedPreview(false);
    charge->SendRecall();
  }
}

void InstalledChargeRecallStartState::FillPose(LerpData& own) {
  // The pose is emptied before the character's own is filled in, so nothing from an earlier one is
  // carried along.
  own.Reset();
  KeepCharacterPose(own, Owner());
}

void InstalledChargeRecallStartState::AfterPose() {
  DeployableToolRecallStartState::AfterPose();
  // From here on UpdateStates hides the trigger button, though the recall itself is sent only when
  // the end state is entered.
  if (InstalledChargeController* charge = ChargeOf(*this)) charge->ClearEntry(InstalledChargeController::ChargeKey());
}

InstalledChargeController* InstalledChargePlaceStartState::Charge() const { return ChargeOf(*this); }

void InstalledChargePlaceStartState::ApplyPose(float duration) {
  DeployableToolPlaceStartState::ApplyPose(duration);
  if (InstalledChargeController* charge = Charge()) charge->BlendBodyAim(duration);
}

}  // namespace kestrel::character
