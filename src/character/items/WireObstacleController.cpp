/*
 * Fits the shared floor tool to one kind of placed object: it supplies the config, preloads the
 * models and builds the place and recall states before the base set-up runs. Placement is reported
 * rather than carried out locally, and the recall request goes out on entering the last recall
 * state.
 */
#include "character/items/WireObstacleController.h"

#include "battle/commands/CommandCenter.h"
#include "character/core/Equipment.h"
#include "settings/PlacedToolConfigs.h"

namespace kestrel::character {

const settings::WireObstacleConfig* WireObstacleController::GetConfig() const {
  return ReadConfig<settings::WireObstacleConfig>([this] { return item_.GetWireObstacleConfig(); },
                                                  "WireObstacleController");
}

// Hands the base the same config under its floor type, so the base and this class read one object.
const settings::FloorToolConfig* WireObstacleController::FloorConfig() const { return GetConfig(); }

void WireObstacleController::Initialize() {
  FloorToolController::Initialize();
  if (const settings::WireObstacleConfig* config = GetConfig())
    PreloadToolModels(kObjectKind, config->AnchorModelPrefab, config->PreviewModelPrefab, config->PlacedModelPrefab);
}

void WireObstacleController::SetupStates() {
  if (!placeStart_) placeStart_ = CreateStateFromColumn<WireObstaclePlaceStartState>(kPlaceColumn);
  // The three recall states share one column and differ only by class.
  if (!recallStart_) recallStart_ = CreateStateFromColumn<WireObstacleRecallStartState>(kRecallColumn);
  if (!recall_) recall_ = CreateStateFromColumn<WireObstacleRecallState>(kRecallColumn);
  if (!recallEnd_) recallEnd_ = CreateStateFromColumn<WireObstacleRecallEndState>(kRecallColumn);
  FloorToolController::SetupStates();
}

battle::IWorldObject* WireObstacleController::SpawnObject() {
  if (const settings::WireObstacleConfig* config = GetConfig())
    ReportPlacement(config->OverlapBox.Centre, config->OverlapBox.HalfExtents);
  // Null in both cases: no local object is made, and without a config nothing is reported either.
  return nullptr;
}

void WireObstacleController::PlayRecallAction() {
  DeployableToolController::PlayRecallAction();
  battle::CommandCenter::SetActive(&item_, false);
}

void WireObstaclePlaceStartState::FillPose(LerpData& own) {
  own.Duration = GetBlendDuration();
  KeepCharacterPose(own, Owner());
}

void WireObstacleRecallStartState::FillPose(LerpData& own) {
  own.Duration = GetBlendDuration();
  KeepCharacterPose(own, Owner());
}

void WireObstacleRecallEndState::OnEnter(ActionState* previous) {
  DeployableToolFinishState::OnEnter(previous);
  if (auto* tool = dynamic_cast<DeployableToolController*>(GetController())) {
    tool->ShowPlacedPreview(false);
    // Sent on entering this last step, so a recall broken off earlier sends nothing from here.
    tool->SendRecall();
  }
}

}  // namespace kestrel::character
