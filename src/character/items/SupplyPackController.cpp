/*
 * Runs two items around one kind of pack by filling the place and recall state slots of a shared
 * tool base before that base finishes its own setup. Setting down goes through the place slot: a
 * start state poses the hands from an anchor model at the placement, and SpawnObject creates the
 * pack and links its view to the character. Using goes through the recall slots: the start state
 * poses the hands at the pack and copies its pose into the placement record, then the use state
 * sends the request and runs two timers. Without a config, posing and preloading are skipped.
 */
#include "character/items/SupplyPackController.h"

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/context/BattleObjects.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "net/lobby/NetworkManager.h"
#include "settings/PlacedToolConfigs.h"

namespace kestrel::character {

namespace {
/// The second hand's anchor: crouching in motion state 3, else standing.
int StanceAnchor(const settings::SupplyPackConfig& config, const LocalCharacterAgent* agent) {
  // A null agent counts as standing, so callers may pass the owner on untested.
  return agent && agent->GetMotionState() == 3 ? config.CrouchAnchor : config.StandAnchor;
}

/// The hands at the model's body and stance anchors (the root turned to `root` while they are read).
void PoseAtAnchors(LerpData& pose, const world::AnchorSet& model, const settings::SupplyPackConfig& config,
                   const LocalCharacterAgent* agent, float duration, std::optional<engine::Quaternion> root) {
  // Both anchors are read with the same root value, so the two hands stay consistent with each
  // other.
  const AnchorPose body = ReadAnchor(model, config.BodyAnchor, root);
  const AnchorPose stance = ReadAnchor(model, StanceAnchor(config, agent), root);
  pose.Duration = duration;
  pose.Position = body.position;
  pose.Rotation = body.rotation;
  // ViewPoint and AimRotationB carry the second hand here, not a view or an aim.
  pose.ViewPoint = stance.position;
  pose.AimRotationB = stance.rotation;
}
}  // namespace

// ---- SupplyPackController ----

const settings::SupplyPackConfig* SupplyPackController::GetConfig() const {
  // The result can be null; callers that read a field test it first, and FloorConfig passes it on
  // as it is.
  return ReadConfig<settings::SupplyPackConfig>([this] { return item_.GetSupplyPackConfig(); },
                                                "SupplyPackController");
}

const settings::FloorToolConfig* SupplyPackController::FloorConfig() const { return GetConfig(); }

void SupplyPackController::Initialize() {
  FloorToolController::Initialize();
  // The models are preloaded under the same kind that FillPose later gives to PlaceAnchorModel, so
  // the two must stay equal.
  if (const settings::SupplyPackConfig* config = GetConfig())
    PreloadToolModels(kObjectKind, config->AnchorModelPrefab, config->PreviewModelPrefab, "");
}

void SupplyPackController::SetupStates() {
  // The null test keeps an existing state when setup runs again, and both slots are filled before
  // the base does its own setup.
  if (!placeStart_) placeStart_ = CreateStateFromColumn<SupplyPackPlaceStartState>(kPlaceColumn);
  // A pack is not called back: the recall starts nothing.
  if (!recallStart_) recallStart_ = AddState<DeployableToolSkipState>(nullptr);
  FloorToolController::SetupStates();
}

battle::IWorldObject* SupplyPackController::SpawnObject() {
  // The overlaps are collected before the object is spawned. A missing config skips only this
  // step, and the spawn still runs.
  if (const settings::SupplyPackConfig* config = GetConfig())
    CollectOverlaps(config->OverlapBox.Centre, config->OverlapBox.HalfExtents, true);
  battle::IWorldObject* object = SpawnPlacedObject();
  Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  // The cast gives null for a failed spawn as well as for an object of another class, so in both
  // cases the character's link stays as it was.
  if (auto* pack = dynamic_cast<ISupplyPackObject*>(object); pack && c)
    c->SetLinkedPlacedObject(pack->GetLinkedViewObject());
  return object;
}

void SupplyPackController::SendPoseFromRecord() {
  // The pose is copied out before the pending record is emptied: the copy feeds the two steps
  // below, and the same pose cannot be sent a second time.
  LerpData pose = GetPendingLerpData();
  SetPendingLerpData({});
  if (CharacterCommander* commander = owner_ ? owner_->GetCommander() : nullptr)
    ApplyLerpData(*commander, pose, pose.Duration);
  // The request goes out even when there is no commander; only the local move is skipped then.
  SendDeployRequest(pose);
}

void SupplyPackPlaceStartState::FillPose(LerpData& own) {
  // Cleared first, so that an early return leaves an empty pose and not the values of an earlier
  // entry.
  own.Reset();
  auto* tool = dynamic_cast<SupplyPackController*>(GetController());
  const settings::SupplyPackConfig* config = tool ? tool->GetConfig() : nullptr;
  if (!config) return;
  const world::PoseRecord& placement = tool->GetPlacementPose();
  const world::AnchorSet* model =
      PlaceAnchorModel(SupplyPackController::kObjectKind, placement.GetPosition(), placement.GetRotation());
  // The model has just been put at the placement's rotation, so no further turn of its root is
  // passed.
  if (model) PoseAtAnchors(own, *model, *config, Owner(), GetBlendDuration(), std::nullopt);
}

// ---- SupplyPackUseController ----

const settings::SupplyPackConfig* SupplyPackUseController::GetConfig() const {
  // This item reads through GetSupplyPackConfigB, not the getter of the placing item, although
  // both give the same config type.
  return ReadConfig<settings::SupplyPackConfig>([this] { return item_.GetSupplyPackConfigB(); },
                                                "SupplyPackUseController");
}

const settings::PlacedToolConfig* SupplyPackUseController::ToolConfig() const { return GetConfig(); }

void SupplyPackUseController::Initialize() {
  ConfiguredToolController::Initialize();
  if (const settings::SupplyPackConfig* config = GetConfig())
    PreloadToolModels(kObjectKind, config->AnchorModelPrefab, "", "");
}

void SupplyPackUseController::SetupStates() {
  // Nothing is placed by this item: its place step starts nothing; its recall steps are the use.
  if (!placeStart_) placeStart_ = AddState<DeployableToolSkipState>(nullptr);
  if (!recallStart_) recallStart_ = CreateStateFromColumn<SupplyPackUseStartState>(kRecallColumn);
  if (!recall_) recall_ = CreateStateFromColumn<SupplyPackUseState>(kRecallColumn);
  ConfiguredToolController::SetupStates();
}

void SupplyPackUseController::SendRecall() {
  // The target id must have been stored before this call, as it is not passed in.
  const std::optional<ecs::PackedId> target = GetRecallTargetId();
  if (!target) return;
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
    sender->SendMessage374(static_cast<uint32_t>(item_.GetSlotId()), target->ToUInt64());
}

void SupplyPackUseStartState::FillPose(LerpData& own) {
  own.Reset();
  auto* tool = dynamic_cast<SupplyPackUseController*>(GetController());
  LocalCharacterAgent* agent = Owner();
  const Character* c = agent ? agent->GetCharacterRef() : nullptr;
  if (!tool || !c) return;
  // The character's pose is the starting value; a found pack overwrites both parts below.
  engine::Vector3 position = c->GetPosition();
  engine::Quaternion rotation = c->GetRotation();
  // A pack the battle no longer knows (or one without a pose): the character's own pose stands in.
  if (auto* pack = dynamic_cast<ILocatedObject*>(Target())) {
    position = pack->GetPosition();
    rotation = pack->GetRotation();
    const settings::SupplyPackConfig* config = tool->GetConfig();
    // Without a config or a model the hand pose stays cleared, but the pack's position and
    // rotation are still used further down.
    if (const world::AnchorSet* model = config ? PlaceAnchorModel(SupplyPackUseController::kObjectKind, position,
                                                                  rotation)
                                               : nullptr) {
      // The position is already the pack's here, so the difference points from the character to
      // the pack: (1,0,1) and (1,0,4) give (0,0,3).
      const engine::Quaternion facing = engine::Quaternion::LookRotation(position - c->GetPosition());
      PoseAtAnchors(own, *model, *config, agent, GetBlendDuration(), facing);
    }
  }
  // Runs with or without a pack, so ids and pose left from an earlier placement never remain in
  // the record.
  tool->GetPlacementIds().clear();
  tool->GetPlacementPose().SetPosition(position);
  tool->GetPlacementPose().SetRotation(rotation);
}

void SupplyPackUseState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  auto* tool = dynamic_cast<DeployableToolController*>(GetController());
  if (!tool) return;
  battle::CommandCenter::SetActive(&tool->GetItem(), true);
  const float t = tool->GetRecallTime();
  // The callbacks use this state and its tool, which is why OnExit has to stop both timers.
  StartToolProgress(timer_, Owner(), tool->GetItem(), t)->OnComplete([this] {
    GetHandlers().Trigger(TransitionTrigger::Done);
  });
  // Sent on entry, before the use time has passed, not when it completes.
  tool->SendRecall();
  // With a use time of 4 the mark falls at 3.6, and the stance gets the remaining 0.4 to come
  // back.
  BattleTimer::Start(stanceMark_, std::nullopt, t * 0.9f)->OnComplete([tool, t] {
    SendDeployPoseFlag(0);
    tool->RestoreStance(t * 0.1f);
  });
}

void SupplyPackUseState::OnUpdate() {
  ActionState::OnUpdate();
  // The mark first, so a stance mark at the end still runs.
  if (stanceMark_) stanceMark_->Update();
  if (timer_) timer_->Update();
}

void SupplyPackUseState::OnExit() {
  ActionState::OnExit();
  BattleTimer::Stop(timer_);
  // Also reached on an early exit, so the progress does not stay open after an interrupted use.
  if (LocalCharacterAgent* agent = Owner()) agent->EndActionProgress();
  BattleTimer::Stop(stanceMark_);
}

}  // namespace kestrel::character
