/*
 * Lets the local character place a carried device and later operate one that lies in the world.
 * While the device is in hand, the equip and aim states check the placement and, on confirm, enter
 * the deploy state, which runs a lead time and two phases on one timer. While another item is
 * held, UpdateStates searches for a target and offers a prompt; pressing it stores the target and
 * sends the operate input, which the stowed state turns into the operate state. The busy flag
 * marks a deployment that can still be cancelled, and the progress view and the battle server are
 * told of the steps along the way.
 */
#include "character/items/PlaceableDeviceController.h"

#include <algorithm>

#include "battle/RequestSender.h"
#include "battle/commands/TargetInterfaces.h"
#include "battle/commands/CommandCenter.h"
#include "battle/systems/BattleHints.h"
#include "character/OrderKey.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/CharacterValues.h"
#include "character/core/Equipment.h"
#include "character/core/PlaceableItem.h"
#include "character/items/DeployableToolController.h"
#include "character/items/PlaceableDeviceItem.h"
#include "character/items/ThrownObjectInterfaces.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "settings/PlaceableDeviceConfig.h"
#include "world/queries/BodyQuery.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {

namespace {
battle::RequestSender* Sender() {
  // Null when the network manager's sender is of another class, so callers test it before sending.
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

PlaceableDeviceController* DeviceOf(const ActionState& state) {
  // Null for a state whose controller is of another class; the states then skip their device work.
  return dynamic_cast<PlaceableDeviceController*>(state.GetController());
}

engine::Bounds BoundsOf(const settings::ToolBounds& b) { return engine::Bounds(b.Center, b.Size); }

/// Excluded from queries for the scope, restored on every way out.
struct Excluded {
  explicit Excluded(IPlacedObject& o) : object(o) { object.ExcludeFromQueries(); }
  ~Excluded() { object.RestoreQueries(); }
  // A copy would restore the object a second time, and the first restore would come while the
  // other guard still needs it left out.
  Excluded(const Excluded&) = delete;
  Excluded& operator=(const Excluded&) = delete;
  IPlacedObject& object;
};
}  // namespace


PlaceableDeviceController::PlaceableDeviceController(LocalCharacterAgent& owner, Equipment& item)
    : PlaceableItemController(owner, item) {
  // Without a config row the ids keep their initial values. The third one, index 2, becomes the
  // prompt's operation in Setup.
  if (const config::EquipmentRow* row = item.GetConfig())
    operationIds_ = {row->GetOperationId33(), row->GetOperationId34(), row->GetOperationId40()};
}

PlaceableDeviceController::~PlaceableDeviceController() {
  // The agent was handed the prompt's address, so the request is withdrawn before the prompt is
  // destroyed with this controller.
  if (owner_ && prompt_) owner_->SetChannelRequest(prompt_.get(), false);
}

void PlaceableDeviceController::Setup() {
  PlaceableItemController::Setup();
  // Made once, so a repeated Setup keeps the prompt whose address the agent may already hold.
  if (!prompt_) prompt_ = std::make_unique<OfferedOperation>(operationIds_[2], [this] { OnOperatePressed(); });
}

void PlaceableDeviceController::SetupStates() {
  PlaceableItemController::SetupStates();
  // Each slot is filled only while empty, so a state the base call has already put there stays.
  if (!GetDefaultState()) SetDefaultState(AddState<PlaceableDeviceStowedState>(nullptr));
  if (!GetPrimaryState()) SetPrimaryState(CreateStateFromColumn<PlaceableDeviceEquipState>(kEquipColumn));
  if (!GetDrawState()) SetDrawState(CreateStateFromColumn<PlaceableDeviceDrawState>(kDrawColumn));
  if (!GetStateSlotC()) SetStateSlotC(CreateStateFromColumn<PlaceableDeviceAimState>(kReadyColumn));
  if (!deploy_) deploy_ = CreateStateFromColumn<PlaceableDeviceDeployState>(kDeployColumn);
  if (!operate_) operate_ = CreateStateFromColumn<PlaceableDeviceOperateState>(kOperateColumn);
}

void PlaceableDeviceController::SetupTransitions() {
  using T = TransitionTrigger;
  ActionState* primary = GetPrimaryState();
  auto* equip = dynamic_cast<PlaceableDeviceEquipState*>(primary);
  if (!primary) return;
  // When the equip is done, a confirm already given on a valid placement goes straight to
  // deploying; otherwise the device goes on to the aim state. An equip state of another class
  // leaves the pointer null, and the condition is then false. The deploy state must exist by now,
  // so SetupStates has to run first.
  AddTransitionWhen(*primary, deploy_, T::Done, [equip] { return equip && equip->CanConfirm(); });
  AddSwitchWhenFlag(*primary, T::Done, 0);
  Forward(*primary, GetStateSlotC(), T::Done);
}

bool PlaceableDeviceController::IsCheckFrame(int32_t interval) {
  // Intervals below 2 mean every frame, which also keeps a zero out of the modulo. With an
  // interval of 5, the frames 0, 5, 10 and so on are check frames.
  return interval < 2 || engine::Time::frameCount() % interval == 0;
}

void PlaceableDeviceController::UpdateStates() {
  PlaceableItemController::UpdateStates();
  if (!owner_ || !prompt_) return;
  // Every frame, gated or not: the prompt's place among the channel's requests follows the aim.
  owner_->TestLookTarget(*prompt_, selected_ ? std::optional<engine::Vector3>(selected_->GetAimPoint()) : std::nullopt);
  bool wanted = false;
  // While this device is itself in hand the search is skipped and the prompt is withdrawn at once,
  // without waiting for a check frame.
  if (owner_->GetHeldController() != this && CanUseNow()) {
    const settings::PlaceableDeviceConfig* config = GetDeviceConfig();
    // Between searches the prompt stays offered or withdrawn as it was.
    if (config && !IsCheckFrame(config->SearchInterval)) return;
    wanted = owner_->HeldItemAllowsUse() && CanOperate();
  }
  promptWanted_ = wanted;
  owner_->SetChannelRequest(prompt_.get(), wanted);
}

IPlaceableDevice* PlaceableDeviceController::GetTool() const {
  auto* device = dynamic_cast<IPlaceableDevice*>(&item_);
  // Logged once per controller, because this is asked several times a frame.
  if (!device && !loggedNoDevice_) {
    loggedNoDevice_ = true;
    Log::ErrorFormat("PlaceableDeviceController: item {0} is not a placeable device", item_.GetEquipmentId());
  }
  return device;
}

void PlaceableDeviceController::OnObjectRemoved(ecs::PackedId id) {
  // Forgotten first: the pool takes the object's id away.
  if (selected_ && selected_->GetId() == id) selected_ = nullptr;
  if (pending_ && pending_->GetId() == id) pending_ = nullptr;
  if (auto* device = dynamic_cast<PlaceableDeviceItem*>(&item_)) device->OnObjectRemoved(id);
}

const settings::PlaceableDeviceConfig* PlaceableDeviceController::GetDeviceConfig() const {
  IPlaceableDevice* device = GetTool();
  // Null for an item that is no placeable device, so callers test the result or fall back to
  // defaults.
  return device ? device->GetDeviceConfig() : nullptr;
}

int32_t PlaceableDeviceController::GetValidHintId() const {
  IPlaceableDevice* device = GetTool();
  const config::EquipmentRowC* row = device ? device->GetHintRow() : nullptr;
  // The id is 0 when the item has no hint row.
  return row ? row->GetColumn2() : 0;
}

int32_t PlaceableDeviceController::GetInvalidHintId() const {
  IPlaceableDevice* device = GetTool();
  const config::EquipmentRowC* row = device ? device->GetHintRow() : nullptr;
  return row ? row->GetColumn3() : 0;
}

// ---- target search ----

bool PlaceableDeviceController::SearchWalkableTarget() { return SearchTarget(true); }
bool PlaceableDeviceController::SearchVisibleTarget() { return SearchTarget(false); }

bool PlaceableDeviceController::SearchTarget(bool walkable) {
  // Cleared before the guards, so a search that cannot run leaves no target from an earlier one.
  // Of the candidates that pass the reach, path and sight tests, the one with the lowest key is
  // then selected.
  selected_ = nullptr;
  IPlaceableDevice* device = GetTool();
  const settings::PlaceableDeviceConfig* config = device ? device->GetDeviceConfig() : nullptr;
  if (!device || !config || !owner_ || !device->IsSearchEnabled()) return false;
  const engine::Vector3 eye = owner_->GetViewPointRef();
  const engine::Vector3 aim = owner_->GetAimDirection();
  const engine::Vector3 from = owner_->GetPosition();
  const float height = owner_->GetStateHeight().y;
  const engine::Bounds targetBounds = BoundsOf(config->TargetBounds);
  // The same for every candidate of one search, so among them only the distance score decides.
  const int16_t major = prompt_ ? prompt_->GetMajor() : 0;
  OrderKey best = OrderKey::MaxValue();
  for (IPlacedObject* candidate : device->GetPlacedObjects()) {
    if (!candidate || !IsCandidate(*candidate)) continue;
    const engine::Ref<engine::Transform> transform = candidate->GetTransform();
    if (!transform) continue;
    bool seen = false;
    {
      std::optional<Excluded> early;
      // When walking does not matter, the candidate is out of the queries from the reach test on.
      // A walkable search keeps it in for that test and takes it out only afterwards. Both have it
      // out for the sight test, so its own body cannot block the view to it. The guards also
      // restore it when a continue leaves this block.
      if (!walkable) early.emplace(*candidate);
      if (!world::PhysicsQuery::IsTargetInReach(eye, aim, *transform, targetBounds, std::nullopt,
                                                config->GetReachDistanceSq(), config->GetReachLineDistanceSq(),
                                                config->ReachEdgeAngle))
        continue;
      std::optional<Excluded> late;
      if (walkable) late.emplace(*candidate);
      bool pathFree = true;
      if (walkable) {
        const engine::Vector3 approach = GetApproachPoint(*candidate);
        // A walkable target needs both a reachable approach point and a free path to it. Failing
        // the first drops the candidate here; failing the second makes it count as unseen below.
        if (!world::PhysicsQuery::CanWalkTo(from, approach, height, 1)) continue;
        pathFree = world::PhysicsQuery::IsPathFree(from, approach, height, 1);
      }
      seen = world::PhysicsQuery::HasLineOfSight(eye, candidate->GetAimPoint()) && pathFree;
    }
    // By now the guards are gone and the candidate is back in the queries, whether it is kept or
    // dropped.
    if (!seen) continue;
    // Sight is tested to the aim point, but the score uses the object's position: its squared
    // distance from the aim ray and its squared distance from the eye, weighted into one number
    // where smaller is better.
    const world::ReachCandidate distance = world::PhysicsQuery::GetRayPointDistance(eye, aim, candidate->GetPosition());
    const OrderKey key{major, WeightedSum::Compute(distance.lineDistanceSq, distance.distanceSq)};
    // Equal keys keep the earlier candidate.
    if (key < best) {
      best = key;
      selected_ = candidate;
    }
  }
  return selected_ != nullptr;
}

void PlaceableDeviceController::OnOperatePressed() {
  // Asked again at the press, because between check frames the prompt keeps its earlier state and
  // the target may have been lost since.
  if (!CanOperate()) return;
  // Stored before the input goes out, since the input can enter the operate state at once and that
  // state shows the pending target.
  pending_ = selected_;
  HandleInputPhase(kOperateInput);
}

// ---- placement ----

void PlaceableDeviceController::CheckPlacement() {
  const settings::PlaceableDeviceConfig* config = GetDeviceConfig();
  // Skipped frames leave the aim blend, preview and hint as they were. Without a config the check
  // runs every frame.
  if (config && !IsCheckFrame(config->PlacementCheckInterval)) return;
  UpdatePlacement();
  const bool valid = IsPlacementValid();
  if (valid) AimOn();
  else AimOff();
  // The equip state runs this check too, but only the aim blend follows it there; the preview and
  // the hint wait for the aim state.
  if (GetStateMachine().GetCurrent() != GetStateSlotC()) return;
  if (valid) ShowPreview(GetPreviewPosition(), GetPreviewRotation());
  else HidePreview();
  battle::BattleHints::GetInstance().ShowHint(valid, GetValidHintId(), GetInvalidHintId());
}

void PlaceableDeviceController::AimOn() {
  const settings::PlaceableDeviceConfig* config = GetDeviceConfig();
  // The blend takes 0.2 when there is no config to give its time.
  if (owner_) owner_->SetAimBlend(true, 0, config ? config->AimOnSeconds : 0.2f);
}

void PlaceableDeviceController::AimOff() {
  const settings::PlaceableDeviceConfig* config = GetDeviceConfig();
  if (owner_) owner_->SetAimBlend(false, 0, config ? config->AimOffSeconds : 0.2f);
}

void PlaceableDeviceController::ShowPreview(engine::Vector3 position, engine::Quaternion rotation) {
  IPlaceableDevice* device = GetTool();
  // A placeable item makes its preview from the battle settings' prefab on the first show, sized to
  // its tool config's bounds.
  if (auto* item = dynamic_cast<PlaceableItemBase*>(device)) {
    item->ShowPreview(position, rotation);
    return;
  }
  // Other devices bring their own preview object, which is only switched on and moved here. A
  // device without one shows nothing.
  engine::Ref<engine::GameObject> preview = device ? device->GetPreviewObject() : nullptr;
  if (!preview) return;
  preview->SetActive(true);
  preview->transform()->SetPosition(position);
  preview->transform()->SetRotation(rotation);
}

void PlaceableDeviceController::HidePreview() {
  IPlaceableDevice* device = GetTool();
  engine::Ref<engine::GameObject> preview = device ? device->GetPreviewObject() : nullptr;
  if (preview) preview->SetActive(false);
}

void PlaceableDeviceController::CancelDeploy(bool returnToDefault) {
  // Only a running deployment can be cancelled, and the flag is cleared before anything else.
  // Entering the default state below runs the deploy state's OnExit, which calls this again; that
  // inner call must stop here, or the cancel would be sent twice.
  if (!busy_) return;
  busy_ = false;
  IPlaceableDevice* device = GetTool();
  if (IPlacementProgressView* view = device ? device->GetProgressView() : nullptr) view->CancelDeploy();
  battle::CommandCenter::SetActive(&item_, false);
  if (owner_) owner_->ApplyStateHeight(0.2f);
  // The closing 2 marks the cancel, where AnnounceDeployStart sends 1; no overlapped ids and an
  // empty pose go with it.
  if (battle::RequestSender* sender = Sender())
    sender->SendMessage360(item_.GetSlotId(), {}, std::nullopt, PoseDelta::ToNetPoseDelta({}), 2);
  Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  // The agent changes to slot 1 only when its body is not overridden and it is not blocked, as
  // some other action then has hold of the character.
  if (owner_ && c && !c->GetBodyOverride() && !owner_->IsBlocked()) owner_->SwitchToSlotEquipment(1, {});
  // Callers that are already leaving the deploy state pass false, so that the cancel does not
  // start a second state change.
  if (returnToDefault && GetDefaultState()) GetDefaultState()->Enter();
}

void PlaceableDeviceController::CancelIfInvalid() {
  if (!IsPlacementValid()) CancelDeploy(true);
}

void PlaceableDeviceController::CancelOperate() {
  IPlaceableDevice* device = GetTool();
  if (IPlacementProgressView* view = device ? device->GetProgressView() : nullptr) view->CancelOperate();
  if (selected_)
    if (battle::RequestSender* sender = Sender())
      sender->SendMessage364(selected_->GetId().ToUInt64(), 2, PoseDelta::ToNetPoseDelta({}));
  if (GetDefaultState()) GetDefaultState()->Enter();
  if (owner_) owner_->SwitchToSlotEquipment(1, {});
}

// ---- requests ----

void PlaceableDeviceController::AnnounceDeployStart() {
  // Freezes the live pose as the deploy pose, even when nothing can be sent. The overlap query and
  // the placement request read this pose, so the device goes where the deployment began, not where
  // the aim has moved since.
  SetDeployPose(GetLivePose());
  IPlaceableDevice* device = GetTool();
  battle::RequestSender* sender = Sender();
  Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  if (!sender || !device) return;
  world::PoseRecord& pose = GetDeployPose();
  // Targets 4 to 7 of the record: the deploy pose, then the character's pose.
  LerpData lerp;
  lerp.ViewPoint = pose.GetPosition();
  lerp.AimRotationB = pose.GetRotation();
  if (c) {
    lerp.Position = c->GetPosition();
    lerp.Rotation = c->GetRotation();
  }
  battle::RequestSender::Ids ids;
  // The ids go out as CollectOverlaps last left them.
  for (const ecs::PackedId& id : deployIds_) ids.push_back(id.ToUInt64());
  sender->SendMessage360(static_cast<uint32_t>(device->GetItemId()), ids, std::nullopt, PoseDelta::ToNetPoseDelta(lerp),
                         1);
}

void PlaceableDeviceController::CollectOverlaps() {
  // Cleared first, so that without a config the list is empty and not left over from an earlier
  // deployment.
  deployIds_.clear();
  const settings::PlaceableDeviceConfig* config = GetDeviceConfig();
  if (!config) return;
  const world::PoseRecord& pose = GetDeployPose();
  const engine::Bounds box = BoundsOf(config->DeviceBounds);
  std::vector<battle::IBattleObject*> found;
  // The configured bounds are local to the device, so their centre is turned by the deploy
  // rotation and added to the deploy position. With the pose at (2, 0, 3), no rotation and a
  // centre of (0, 0.5, 0), the box is centred on (2, 0.5, 3). Objects whose id is of kind 5 are
  // left out.
  world::BodyQuery::CollectObjectsInBox(
      found, settings::BattleSettings::GetInstance().DeployPlacement.PlacementMask,
      [](battle::IBattleObject* o) { return o && PackedIdUtil::GetKind(o->GetId().ToUInt64()) != 5; }, 16,
      pose.GetPosition() + pose.GetRotation() * box.center, box.extents, pose.GetRotation());
  for (battle::IBattleObject* o : found) deployIds_.push_back(o->GetId());
}

void PlaceableDeviceController::RequestPlacementDefault() {
  IPlaceableDevice* device = GetTool();
  if (!device) return;
  const world::PoseRecord& pose = GetDeployPose();
  // Sends the pose frozen at the start with the overlaps gathered for it; the rotation travels as
  // Euler angles.
  RequestPlacement(device->GetDeviceId(), deployIds_, std::nullopt, pose.GetPosition(), pose.GetRotation().eulerAngles());
}

void PlaceableDeviceController::RequestPlacement(ecs::PackedId deviceId, const std::vector<ecs::PackedId>& ids,
                                                 std::optional<ecs::PackedId> id, engine::Vector3 position,
                                                 engine::Vector3 euler) {
  IPlaceableDevice* device = GetTool();
  // A placement still pending in the progress view holds back a second request, and the busy flag
  // then stays as it is.
  if (IPlacementProgressView* view = device ? device->GetProgressView() : nullptr)
    if (view->HasPendingPlacement()) return;
  if (battle::RequestSender* sender = Sender()) {
    battle::RequestSender::Ids wire;
    for (const ecs::PackedId& overlapped : ids) wire.push_back(overlapped.ToUInt64());
    std::optional<uint64_t> second;
    if (id) second = id->ToUInt64();
    sender->SendMessage362(deviceId.ToUInt64(), wire, second, position, euler);
  }
  // From here on the deployment can no longer be cancelled: CancelDeploy returns at once, and the
  // deploy state stops checking the placement.
  busy_ = false;
}

void PlaceableDeviceController::AnnounceOperateStart() {
  battle::RequestSender* sender = Sender();
  Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  // The start is reported only with both a target and a character, because the message carries the
  // target's id and the character's pose.
  if (!sender || !selected_ || !c) return;
  LerpData lerp;
  lerp.PositionB = c->GetPosition();
  lerp.RotationB = c->GetRotation();
  sender->SendMessage364(selected_->GetId().ToUInt64(), 1, PoseDelta::ToNetPoseDelta(lerp));
}

void PlaceableDeviceController::ShowOperatePrompt(float duration) {
  // A missing target is logged with the frame number and no prompt appears, as the view needs an
  // object to refer to.
  if (!selected_) {
    Log::ErrorFormat("PlaceableDeviceController: no target for the operate prompt at frame {0}",
                     engine::Time::frameCount());
    return;
  }
  IPlaceableDevice* device = GetTool();
  if (IPlacementProgressView* view = device ? device->GetProgressView() : nullptr)
    view->ShowOperatePrompt(*selected_, duration);
}

// ---- states ----

void PlaceableItemTakeState::HandleInput(int32_t code, const std::any& argument) {
  (void)argument;
  if (code != PlaceableDeviceController::kTakeInput) return;
  EquipmentController* c = GetController();
  // Takes this controller's own item in hand.
  if (LocalCharacterAgent* agent = Owner(); agent && c) agent->SwitchTo(&c->GetItem(), 1);
}

void PlaceableItemReturnState::HandleInput(int32_t code, const std::any& argument) {
  (void)argument;
  if (code != PlaceableDeviceController::kReturnInput) return;
  if (LocalCharacterAgent* agent = Owner()) agent->SwitchToSlotEquipmentThen(1, {});
}

void PlaceableDeviceStowedState::OnEnter(ActionState* previous) {
  PlaceableItemTakeState::OnEnter(previous);
  // Cancelled deployments and finished operations come back to this state too, so the preview and
  // the aim blend are cleared here whatever state came before.
  if (PlaceableDeviceController* device = DeviceOf(*this)) {
    device->HidePreview();
    device->AimOff();
  }
}

void PlaceableDeviceStowedState::HandleInput(int32_t code, const std::any& argument) {
  // The take input is handled by the base first. The operate input comes from OnOperatePressed,
  // once the pending target is set.
  PlaceableItemTakeState::HandleInput(code, argument);
  if (code != PlaceableDeviceController::kOperateInput) return;
  if (PlaceableDeviceController* device = DeviceOf(*this))
    if (ActionState* operate = device->GetOperateState()) operate->Enter();
}

namespace {
/// The confirm of the equip and aim states: deploy a valid placement, else the hint and the hands back.
void CheckAndConfirm(PlaceableDeviceController& device, LocalCharacterAgent* agent) {
  // Refreshed before the flag is read, so that on a check frame a confirm is judged by the
  // placement of that same frame.
  device.CheckPlacement();
  if (device.GetStateFlag(0) != 1) return;
  if (device.IsPlacementValid()) {
    if (ActionState* deploy = device.GetDeployState()) deploy->Enter();
    return;
  }
  // An invalid placement is not deployed: the hint is confirmed and the agent goes back to slot 1.
  battle::BattleHints::GetInstance().ConfirmHint();
  if (agent) agent->SwitchToSlotEquipmentThen(1, {});
}
}  // namespace

bool PlaceableDeviceEquipState::IsConfirmPressed() const {
  const PlaceableDeviceController* device = DeviceOf(*this);
  return device && device->GetStateFlag(0) == 1;
}

bool PlaceableDeviceEquipState::CanConfirm() const {
  PlaceableDeviceController* device = DeviceOf(*this);
  // The device cannot be null on the right-hand side, because IsConfirmPressed is false without
  // one.
  return IsConfirmPressed() && device->IsPlacementValid();
}

void PlaceableDeviceEquipState::OnUpdate() {
  EquipState::OnUpdate();
  // The confirm already counts during the equip, so a valid placement can be deployed before the
  // equip has finished.
  if (PlaceableDeviceController* device = DeviceOf(*this)) CheckAndConfirm(*device, Owner());
}

void PlaceableDeviceEquipState::OnEquipped() {
  EquipState::OnEquipped();
  PlaceableDeviceController* device = DeviceOf(*this);
  // Only the invalid case is answered here; a confirm on a valid placement is taken up by the Done
  // transition from SetupTransitions.
  if (device && IsConfirmPressed() && !device->IsPlacementValid()) battle::BattleHints::GetInstance().ConfirmHint();
}

void PlaceableDeviceAimState::OnUpdate() {
  SimpleActionState::OnUpdate();
  if (PlaceableDeviceController* device = DeviceOf(*this)) CheckAndConfirm(*device, Owner());
}

void PlaceableDeviceAimState::OnExit() {
  SimpleActionState::OnExit();
  if (PlaceableDeviceController* device = DeviceOf(*this)) {
    // The aim blend and the preview belong to aiming, so they end with it, whichever state
    // follows.
    device->AimOff();
    device->HidePreview();
  }
}

void PlaceableDeviceDeployState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  PlaceableDeviceController* device = DeviceOf(*this);
  IPlaceableDevice* tool = device ? device->GetTool() : nullptr;
  const settings::PlaceableDeviceConfig* config = device ? device->GetDeviceConfig() : nullptr;
  if (!device || !tool || !config) return;
  // Set before the hooks and the validity check, because CancelDeploy does nothing while the flag
  // is clear.
  device->SetBusy(true);
  finished_ = false;
  if (LocalCharacterAgent* agent = Owner()) agent->SignalMoveStateIfIdle();
  if (IPlacedObject* held = tool->GetHeldObject()) held->ExcludeFromQueries();
  // The hooks run before the view is shown, so a deploy pose they set is the one the view
  // receives.
  device->OnDeployStartA();
  device->OnDeployStartB();
  if (IPlacementProgressView* view = tool->GetProgressView())
    view->ShowDeployStart(device->GetDeployPose().GetPosition(), device->GetDeployPose().GetRotation());
  BattleTimer::Start(timer_, std::nullopt, config->DeployLeadTime)->OnComplete([this] { OnLeadOver(); });
  // Checked after the timer has started: the cancel leaves this state, and OnExit then stops that
  // timer. Started after the cancel, it would be left behind in a state no longer current.
  if (device->IsBusy() && !device->IsPlacementValid()) device->CancelDeploy(true);
  device->AimOff();
  device->HidePreview();
  battle::BattleHints::GetInstance().HideHint();
}

void PlaceableDeviceDeployState::OnLeadOver() {
  PlaceableDeviceController* device = DeviceOf(*this);
  IPlaceableDevice* tool = device ? device->GetTool() : nullptr;
  const settings::PlaceableDeviceConfig* config = device ? device->GetDeviceConfig() : nullptr;
  // This also covers a missing device, since the tool is null without one.
  if (!tool || !config) return;
  device->OnDeployPhase1();
  if (IPlacementProgressView* view = tool->GetProgressView())
    view->ShowDeployPhase1(device->GetDeployPose().GetPosition(), device->GetDeployPose().GetRotation());
  // The first phase takes the DeploySplit share of the deploy time and the second the rest. With a
  // time of 4 and a split of 0.25, they last 1 and 3 seconds; the lead time comes on top.
  BattleTimer::Start(timer_, std::nullopt, config->DeployTime * config->DeploySplit)->OnComplete([this] {
    OnPhase1Over();
  });
}

void PlaceableDeviceDeployState::OnPhase1Over() {
  PlaceableDeviceController* device = DeviceOf(*this);
  IPlaceableDevice* tool = device ? device->GetTool() : nullptr;
  const settings::PlaceableDeviceConfig* config = device ? device->GetDeviceConfig() : nullptr;
  if (!tool || !config) return;
  if (battle::RequestSender* sender = Sender())
    sender->SendMessage191(static_cast<uint16_t>(tool->GetItemId()), PlaceableDeviceController::kDeployPhaseCode);
  const float p2 = config->DeployTime * (1 - config->DeploySplit);
  if (IPlacementProgressView* view = tool->GetProgressView()) view->ShowDeployPhase2(p2);
  device->OnDeployPhase2();
  BattleTimer::Start(timer_, std::nullopt, p2)->OnComplete([this] { OnPhase2Over(); });
}

void PlaceableDeviceDeployState::OnPhase2Over() {
  PlaceableDeviceController* device = DeviceOf(*this);
  IPlaceableDevice* tool = device ? device->GetTool() : nullptr;
  if (!tool) return;
  // The carried model is switched off once the deployment has run its full time.
  if (auto* model = tool->GetCarriedModel()) battle::CommandCenter::SetActive(model, false);
  if (IPlacedObject* held = tool->GetHeldObject()) held->RestoreQueries();
  LocalCharacterAgent* agent = Owner();
  if (agent) agent->ForcePoseReport();
  // Set before the idle state is entered, because that runs OnExit, which takes an unfinished
  // deployment for a cancelled one.
  finished_ = true;
  if (ActionState* idle = device->GetDefaultState()) idle->Enter();
  if (agent) agent->SwitchToSlotEquipment(1, {});
}

void PlaceableDeviceDeployState::OnUpdate() {
  ActionState::OnUpdate();
  // This tick can run the last phase and leave the state, so the check below also looks at the
  // busy and finished flags.
  if (timer_) timer_->Update();
  PlaceableDeviceController* device = DeviceOf(*this);
  // The placement must stay valid until it has been requested or the last phase is over; losing it
  // earlier cancels the deployment.
  if (device && device->IsBusy() && !finished_ && !device->IsPlacementValid()) device->CancelDeploy(true);
}

void PlaceableDeviceDeployState::OnExit() {
  ActionState::OnExit();
  PlaceableDeviceController* device = DeviceOf(*this);
  // Must come before the busy flag is cleared below, or the cancel would do nothing. It passes
  // false because the state is already being left.
  if (device && !finished_) device->CancelDeploy(false);
  BattleTimer::Stop(timer_);
  if (device) device->SetBusy(false);
}

void PlaceableDeviceOperateState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  PlaceableDeviceController* device = DeviceOf(*this);
  LocalCharacterAgent* agent = Owner();
  if (!device || !agent) return;
  device->OnOperateBegin();
  BattleTimer::Renew(timer_);
  // The timed part starts in OnSwitched, once the switch is over; the duration returned here is
  // how long the prompt is told to show.
  const float duration = agent->BeginTimedSwitch(timer_, this, [this] { OnSwitched(); });
  device->OnOperatePrompt(duration);
  device->AimOff();
  battle::BattleHints::GetInstance().HideHint();
}

void PlaceableDeviceOperateState::OnSwitched() {
  PlaceableDeviceController* device = DeviceOf(*this);
  IPlaceableDevice* tool = device ? device->GetTool() : nullptr;
  const settings::PlaceableDeviceConfig* config = device ? device->GetDeviceConfig() : nullptr;
  if (!tool || !config) return;
  // The request to the target runs on its own clock beside the two phases. With an operate time of
  // 5 and a countdown scale of 0.8, it is due after 4 seconds. BattleHints holds the callback,
  // which may outlive this state, so it acts only while alive_ still exists.
  battle::BattleHints::GetInstance().PostTimedEntry(config->OperateTime * config->CountdownScale,
                                                    [this, alive = std::weak_ptr<int>(alive_)] {
                                                      if (alive.lock()) RequestTargetAction();
                                                    });
  if (IPlacementProgressView* view = tool->GetProgressView()) view->ShowOperateTarget(device->GetPendingTarget());
  // The two phases share the operate time: with a time of 5 and a split of 0.4, they last 2 and 3
  // seconds.
  BattleTimer::Start(timer_, std::nullopt, config->OperateTime * config->OperateSplit)->OnComplete([this] {
    OnPhase1Over();
  });
}

void PlaceableDeviceOperateState::OnPhase1Over() {
  PlaceableDeviceController* device = DeviceOf(*this);
  IPlaceableDevice* tool = device ? device->GetTool() : nullptr;
  const settings::PlaceableDeviceConfig* config = device ? device->GetDeviceConfig() : nullptr;
  if (!tool || !config) return;
  if (battle::RequestSender* sender = Sender())
    sender->SendMessage191(static_cast<uint16_t>(tool->GetItemId()), PlaceableDeviceController::kOperatePhaseCode);
  const float p2 = config->OperateTime * (1 - config->OperateSplit);
  if (IPlacementProgressView* view = tool->GetProgressView()) view->ShowOperatePhase2(p2);
  BattleTimer::Start(timer_, std::nullopt, p2)->OnComplete([this] { OnPhase2Over(); });
}

void PlaceableDeviceOperateState::OnPhase2Over() {
  PlaceableDeviceController* device = DeviceOf(*this);
  IPlaceableDevice* tool = device ? device->GetTool() : nullptr;
  if (!tool) return;
  if (battle::RequestSender* sender = Sender())
    sender->SendMessage191(static_cast<uint16_t>(tool->GetItemId()), PlaceableDeviceController::kOperateDoneCode);
  if (IPlacementProgressView* view = tool->GetProgressView()) view->ShowOperateDone();
  LocalCharacterAgent* agent = Owner();
  if (agent) agent->ForcePoseReport();
  // Entering idle runs this state's OnExit, which clears the pending target, so the view and the
  // server are told before it.
  if (ActionState* idle = device->GetDefaultState()) idle->Enter();
  if (agent) agent->SwitchToSlotEquipment(1, {});
}

void PlaceableDeviceOperateState::RequestTargetAction() {
  PlaceableDeviceController* device = DeviceOf(*this);
  IPlacedObject* target = device ? device->GetSelectedTarget() : nullptr;
  // A target removed in the meantime has been cleared by OnObjectRemoved, and then nothing is
  // sent.
  if (!target) return;
  if (battle::RequestSender* sender = Sender()) sender->SendMessage366(target->GetId().ToUInt64());
}

void PlaceableDeviceOperateState::OnUpdate() {
  ActionState::OnUpdate();
  if (timer_) timer_->Update();
}

void PlaceableDeviceOperateState::OnExit() {
  ActionState::OnExit();
  BattleTimer::Stop(timer_);
  // Cleared on every way out, so the next operation has only the target its own press stored.
  if (PlaceableDeviceController* device = DeviceOf(*this)) device->SetPendingTarget(nullptr);
}

}  // namespace kestrel::character
