/*
 * Lets the character set a device on a resolved spot, drop one directly, and take a dropped one
 * back. The idle state steers this on each update: it refreshes the check record, asks whether the
 * placement is valid, and switches the use and quick-action offers on the agent. The place states
 * then pose the hands and move the shared device phase from 0 to 1 and on to 3, or back to 0.
 * DeployDirect skips those states and sets phase 5, which RecallWhenNear waits for once no uses
 * are left. UpdatePlacement has to run before IsPlacementValid, which works on the record it
 * fills.
 */
#include "character/items/SurfaceDeviceController.h"

#include <string>

#include "core/Log.h"

#include <cmath>

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/context/BattleObjects.h"
#include "battle/ports/Hints.h"
#include "battle/ports/Texts.h"
#include "battle/session/ActiveBattle.h"
#include "battle/systems/BattleHints.h"
#include "battle/systems/FeedbackEvents.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/ItemView.h"
#include "character/core/UseBindings.h"
#include "character/items/PlacedToolBase.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/PackedIdUtil.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "settings/DeviceToolConfigs.h"

namespace kestrel::character {

namespace {
const settings::DeviceToolConfig& DefaultConfig() {
  // Built on first use and kept until the program ends, so the reference from GetDeviceConfig
  // stays valid for an item without a config.
  static const settings::DeviceToolConfig defaults;
  return defaults;
}

battle::RequestSender* Sender() {
  // Null when the current sender is missing or of another class; callers test it and then send
  // nothing.
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

SurfaceDeviceController* SurfaceOf(const ActionState& state) {
  // Null when the state belongs to a controller of another class, so each state tests the result
  // before using it.
  return dynamic_cast<SurfaceDeviceController*>(state.GetController());
}
}  // namespace

SurfaceDeviceQuickAction::SurfaceDeviceQuickAction(SurfaceDeviceController& controller) : controller_(controller) {
  SetOperationId(kOperationId);
}

bool SurfaceDeviceQuickAction::IsUsable() const { return controller_.CheckMotionStateAllowed(); }

void SurfaceDeviceQuickAction::Trigger() { controller_.DeployDirect(); }

// The quick action receives a controller that is still being built. Its constructor only stores
// the reference and must not call back into it.
SurfaceDeviceController::SurfaceDeviceController(LocalCharacterAgent& owner, Equipment& item)
    : DeployableToolController(owner, item), quickAction_(*this) {}

// Inside a destructor the call resolves to this class's Release, even for an object of a derived
// class. It may follow an earlier Release, so the steps there must bear repeating.
SurfaceDeviceController::~SurfaceDeviceController() { Release(); }

const settings::DeviceToolConfig& SurfaceDeviceController::GetDeviceConfig() const {
  const settings::DeviceToolConfig* config = item_.GetDeviceToolConfig();
  return config ? *config : DefaultConfig();
}

std::string SurfaceDeviceController::GetDisplayText() const { return battle::Texts::Get(kTextId); }

void SurfaceDeviceController::Initialize() {
  DeployableToolController::Initialize();
  const settings::DeviceToolConfig& config = GetDeviceConfig();
  PreloadToolModels(kObjectKind, config.PrefabA, config.PrefabB, config.PrefabC);
  // Assigning replaces the content, so the list holds exactly one box even if this runs again.
  boxes_.assign(1, MakeCheckBox(config.CheckBox));
  tracker_.Follow();
}

void SurfaceDeviceController::Release() {
  tracker_.Unfollow();
  // The agent was given the address of a member, so the request is withdrawn before the controller
  // goes away.
  if (owner_) owner_->SetChannelRequest(&quickAction_, false);
  DeployableToolController::Release();
}

void SurfaceDeviceController::SetupStates() {
  // A default state that is already set is kept, which lets a derived class supply its own before
  // calling this.
  if (!GetDefaultState()) SetDefaultState(AddState<SurfaceDeviceIdleState>(nullptr));
  if (!placeStart_) placeStart_ = CreateStateFromColumn<SurfaceDevicePlaceStartState>(kPlaceColumn);
  if (!place_) place_ = CreateStateFromColumn<SurfaceDevicePlaceState>(kPlaceColumn);
  DeployableToolController::SetupStates();
}

void SurfaceDeviceController::OnTriggerEnter(const std::any& component) {
  DeployableToolController::OnTriggerEnter(component);
  tracker_.OnTriggerEnter(component);
}

void SurfaceDeviceController::OnTriggerExit(const std::any& component) {
  DeployableToolController::OnTriggerExit(component);
  tracker_.OnTriggerExit(component);
}

bool SurfaceDeviceController::BothReadyFlags() const { return owner_ && DeviceAgentReady(*owner_); }

void SurfaceDeviceController::RefreshPlacementInput() {
  // Without a character the record keeps the values of the last refresh.
  if (const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr) FillPlacementRequest(*c, boxes_, check_);
}

bool SurfaceDeviceController::IsPlacementValid() {
  // Refused without setting a hint; hints are left for the cases where the spot itself is the
  // problem.
  if (!BothReadyFlags()) return false;
  battle::BattleHints& hints = battle::BattleHints::GetInstance();
  // The second test matters before the states exist: a null current state would otherwise equal a
  // null place_ and count as placing.
  if (GetStateMachine().GetCurrent() == place_ && place_) {
    // Placing: the spot is taken; only the walk to it must stay open.
    if (world::PhysicsQuery::CanWalkTo(check_.position, GetPlacementPose().GetPosition(), check_.halfHeight, 0.6f))
      return true;
    hints.SetPendingHint(settings::BattleSettings::GetInstance().DeployPlacement.UnreachableHint);
    return false;
  }
  world::PlacementResult result;
  world::PhysicsQuery::ResolvePlacement(check_, result, 1);
  if (!result.found) {
    hints.SetPendingHint(result.hintTextId);
    return false;
  }
  // The offset is given in the device's own axes and turned with it: (0,0.1,0.5) becomes
  // (0,0.1,-0.5) after a half turn about the vertical. Only the preview pose is written here.
  GetPreviewPose().SetPosition(result.position + check_.rotation * GetDeviceConfig().DeviceOffset);
  GetPreviewPose().SetRotation(check_.rotation);
  return true;
}

void SurfaceDeviceController::OnPlaceMark() {
  const settings::DeviceOverlapBox& box = GetDeviceConfig().OverlapBox;
  CollectOverlaps(box.Center, box.HalfExtents, false);
}

ecs::PackedId SurfaceDeviceController::NewObjectId() {
  // The character's own sequence: a fixed one would give a kit's second device the first one's id, which
  // the battle and the server already hold.
  return MakeObjectId();
}

void SurfaceDeviceController::RestoreStance(float duration) {
  if (owner_) owner_->ApplyStateHeight(duration);
}

engine::Vector2 SurfaceDeviceController::PlaceActionTiming() const {
  // The first value is the place time, the second a factor from the item's row, which is 1 when
  // there is no row.
  return {GetDeviceConfig().PlaceTime, item_.GetConfigE() ? item_.GetConfigE()->GetColumn2() : 1.0f};
}

// The fraction is taken of the whole place time: a time of 3 and a fraction of 0.8 put the mark at
// 2.4.
float SurfaceDeviceController::PlaceStanceMark() const { return GetPlaceTime() * GetDeviceConfig().PlaceMarkFraction; }

// Returned as configured, not scaled by the place time as the stance mark is.
float SurfaceDeviceController::PlaceObjectMark() const { return GetDeviceConfig().ObjectMarkValue; }

std::pair<int32_t, int32_t> SurfaceDeviceController::GetStanceAnchors(bool behind) const {
  return PickDeviceAnchors(GetDeviceConfig().Anchors, behind, GetMotionState(), true, "SurfaceDeviceController");
}

void SurfaceDeviceController::SetViewValue(float value) {
  // The comparison is with the last accepted value, so small steps add up: after 0.5, a value of
  // 0.5004 is ignored but 0.5012 goes through.
  if (std::fabs(value - viewValue_) < 0.001f) return;
  viewValue_ = value;
  if (auto* view = dynamic_cast<IItemViewAgent*>(item_.GetView())) view->SetItemViewValue(value);
}

void SurfaceDeviceController::DeployDirect() {
  if (GetItemCount() == 0) return;
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  if (!c) return;
  // The character stands right at the device now. This mark keeps RecallWhenNear from taking it
  // back before the character has gone away once.
  dropped_ = true;
  if (battle::RequestSender* sender = Sender()) sender->SendMessage660();
  // Halfway between the two points: feet at height 0 and a view point at 1.6 give a height of 0.8.
  GetPlacementPose().SetPosition((c->GetPosition() + c->GetViewPoint()) * 0.5f);
  // On a rope the body keeps the rope's rotation.
  GetPlacementPose().SetRotation(c->IsInStateGroupA() ? const_cast<Character*>(c)->GetRopeRotationRef()
                                                      : c->GetRotation());
  // Nothing is collected for a drop, and ids from an earlier placement must not go along with it.
  GetPlacementIds().clear();
  battle::IWorldObject* object = SpawnObject();
  if (auto* thrown = dynamic_cast<battle::ILaunchable*>(object))
    thrown->Launch(GetPlacementPose().GetPosition(), GetPlacementPose().GetRotation(), {});
  SetDevicePhase(5);
}

void SurfaceDeviceController::RecallWhenNear() {
  // Phase 5 is the only one handled here; in another phase a leftover mark is cleared.
  if (GetDevicePhase() != 5) {
    dropped_ = false;
    return;
  }
  PackedIdHolder* target = tracker_.GetTarget();
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  if (!target || !c) return;
  // Squared distances are compared throughout, so both config limits must be squares too.
  const float d2 = (c->GetPosition() - target->transform()->position()).sqrMagnitude();
  const settings::DeviceToolConfig& config = GetDeviceConfig();
  if (dropped_) {
    // With limits of 9 for leaving and 4 for picking up, a distance of 2 after the drop changes
    // nothing, 3.5 (12.25) clears the mark, and a return to 1.5 (2.25) takes the device back on a
    // later update.
    if (d2 > config.LeaveDistanceSq) dropped_ = false;
    return;
  }
  if (c->GetBodyOverride() || d2 > config.PickUpDistanceSq) return;
  if (target->GetId())
    Log::Info("SurfaceDeviceController: picking up the device " + target->GetId()->ToString() + " at its feet");
  // SendRecall takes no argument, so the id has to be stored before it is called.
  SetRecallTargetId(target->GetId());
  SendRecall();
  if (battle::RequestSender* sender = Sender()) sender->SendMessage659();
  // Back at 0, the next update stops at the first test and the recall is not sent twice.
  SetDevicePhase(0);
}

// ---- states ----

void SurfaceDeviceIdleState::OnUpdate() {
  TimedActionState::OnUpdate();
  SurfaceDeviceController* tool = SurfaceOf(*this);
  LocalCharacterAgent* agent = Owner();
  if (!tool || !agent) return;
  const bool ready = tool->BothReadyFlags();
  if (!ready) {
    // Losing readiness arms the hint again, so it appears once for each time the device becomes
    // ready with phase 0.
    hintShown_ = false;
  } else if (!hintShown_ && GetDevicePhase() == 0) {
    battle::Hints::Show(SurfaceDeviceController::kReadyHint);
    battle::FeedbackEvents::Post(SurfaceDeviceController::kReadyFeedback, 0,
                                 SurfaceDeviceController::kReadyFeedbackSeconds);
    hintShown_ = true;
  }
  ItemUseBinding* use = tool->GetStateSlotB();
  SurfaceDeviceQuickAction& quick = tool->GetQuickAction();
  // With no uses left both offers are withdrawn, and the update only looks out for the dropped
  // device.
  if (tool->GetItemCount() == 0) {
    if (use) agent->SetChannelRequest(use, false);
    agent->SetChannelRequest(&quick, false);
    tool->RecallWhenNear();
    return;
  }
  if (ready) {
    agent->SetChannelRequest(&quick, false);
    // Refreshed before the validity test, which would otherwise judge the character's previous
    // position.
    tool->UpdatePlacement();
    const bool valid = tool->IsPlacementValid();
    // When ready but without a valid spot, neither action is offered: the quick drop belongs to
    // the branch for not being ready.
    if (use) agent->SetChannelRequest(use, valid);
    return;
  }
  const int32_t motion = tool->GetMotionState();
  const Character* c = agent->GetCharacterRef();
  const uint8_t action = c ? c->GetActionId() : 0;
  // The motion range includes both ends, so 37 and 41 are busy while 36 and 42 are not. A missing
  // character gives action 0, which matches none of the listed values.
  const bool busy = (motion >= 37 && motion <= 41) || action == 12 || action == 22 || action == 32 || action == 33;
  agent->SetChannelRequest(&quick, !busy);
  if (use) agent->SetChannelRequest(use, false);
}

void SurfaceDevicePlaceStartState::FillPose(LerpData& own) {
  SurfaceDeviceController* tool = SurfaceOf(*this);
  const Character* c = Owner() ? Owner()->GetCharacterRef() : nullptr;
  if (!tool || !c) return;
  const world::PoseRecord& placement = tool->GetPlacementPose();
  world::AnchorSet* model =
      PlaceAnchorModel(SurfaceDeviceController::kObjectKind, placement.GetPosition(), placement.GetRotation());
  if (!model) return;
  // The side is judged from where the character stands relative to the placed model, and it
  // selects the anchor pair.
  const bool behind = world::PhysicsQuery::IsPointBehind(*model, c->GetPosition());
  FillAnchorPose(own, GetBlendDuration(), *model, tool->GetStanceAnchors(behind));
}

void SurfaceDevicePlaceState::OnEnter(ActionState* previous) {
  DeployableToolPlaceState::OnEnter(previous);
  SurfaceDeviceController* tool = SurfaceOf(*this);
  if (!tool) return;
  if (GetDevicePhase() != 0) {
    // A device is out already: this placement is abandoned.
    Log::Info("SurfaceDeviceController: the device phase is " + std::to_string(GetDevicePhase()) +
              "; the placement is abandoned");
    // The return below comes before phase 1 is set, so a device that is out keeps its phase.
    // OnExit changes only phase 1 and leaves a 5 as it is.
    if (ActionState* idle = tool->GetIdleState()) idle->Enter();
    if (LocalCharacterAgent* agent = Owner()) agent->SwitchToSlotEquipment(1, {});
    return;
  }
  SetDevicePhase(1);
}

void SurfaceDevicePlaceState::OnUpdate() {
  DeployableToolPlaceState::OnUpdate();
  SurfaceDeviceController* tool = SurfaceOf(*this);
  if (tool && Owner()) tool->SetViewValue(Owner()->GetActionProgress());
}

void SurfaceDevicePlaceState::OnExit() {
  DeployableToolPlaceState::OnExit();
  SurfaceDeviceController* tool = SurfaceOf(*this);
  LocalCharacterAgent* agent = Owner();
  if (!tool || !agent) return;
  // Reset before the early return below, so the view falls back to 0 in that case too.
  tool->SetViewValue(0);
  const Character* c = agent->GetCharacterRef();
  if (agent->IsBlocked() || (c && c->GetBodyOverride())) return;
  // A placement that ran to its end becomes 3, and an interrupted one returns to 0. The test for 1
  // protects a phase that something else has set meanwhile.
  if (GetDevicePhase() == 1) SetDevicePhase(IsFinished() ? 3 : 0);
}

}  // namespace kestrel::character
