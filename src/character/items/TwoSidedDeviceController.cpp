/*
 * Supplies what is special to a device that can be worked from front or back, as overrides on the
 * deployable tool base. For placing, UpdatePlacement fills the shared request, and
 * IsPlacementValid resolves it and writes the preview pose, so the request has to be filled first.
 * The two start states turn a reference pose into a hand and body pose through FillOrClear, which
 * asks the controller for the anchors of the side in question. On a recall the side is worked out
 * again, to choose the action and what the model shows.
 */
#include "character/items/TwoSidedDeviceController.h"

#include "battle/systems/BattleHints.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/items/PlacedToolBase.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/StateRegistry.h"
#include "settings/DeviceToolConfigs.h"

namespace kestrel::character {

namespace {
// A single set made on first use and kept until the program ends, so a reference to it can be
// handed out freely.
const settings::TwoSidedDeviceConfig& DefaultConfig() {
  static const settings::TwoSidedDeviceConfig defaults;
  return defaults;
}

// Null for a state without a controller or with one of another class; the FillPose methods test
// for it.
TwoSidedDeviceController* DeviceOf(const ActionState& state) {
  return dynamic_cast<TwoSidedDeviceController*>(state.GetController());
}

/// Without the anchor model the record stays empty (the character counts as in front).
void FillOrClear(LerpData& pose, float duration, engine::Vector3 position, engine::Quaternion rotation,
                 const TwoSidedDeviceController& tool, const Character& c) {
  // The side is not known at this point, so a function from side to anchor indices is passed
  // instead of the indices.
  if (!FillDevicePose(pose, duration, TwoSidedDeviceController::kObjectKind, position, rotation, c,
                      [&tool](bool behind) { return tool.GetAnchorIndices(behind); }))
    pose.Reset();
}
}  // namespace

const settings::TwoSidedDeviceConfig& TwoSidedDeviceController::GetDeviceConfig() const {
  // An item without settings of its own gets the defaults, so callers can use the result without a
  // test.
  const settings::TwoSidedDeviceConfig* config = item_.GetToolConfigG();
  return config ? *config : DefaultConfig();
}

void TwoSidedDeviceController::Initialize() {
  DeployableToolController::Initialize();
  const settings::TwoSidedDeviceConfig& config = GetDeviceConfig();
  PreloadToolModels(kObjectKind, config.AnchorModelPrefab, config.PreviewModelPrefab, config.PlacedModelPrefab);
  // Assigning, not appending, keeps the list at one box if this runs again. FillPlacementInput
  // hands the list to each request, so it must be filled before placing begins.
  boxes_.assign(1, MakeCheckBox(config.CheckBox));
}

void TwoSidedDeviceController::SetupStates() {
  // Made before the base sets up its states, so that the device's own start states are already in
  // place; the tests keep a state that exists.
  if (!placeStart_) placeStart_ = CreateStateFromColumn<TwoSidedDevicePlaceStartState>(kPlaceColumn);
  if (!recallStart_) recallStart_ = CreateStateFromColumn<TwoSidedDeviceRecallStartState>(kRecallColumn);
  DeployableToolController::SetupStates();
}

void TwoSidedDeviceController::FillPlacementInput(world::PlacementRequest& record) const {
  // Without an owner or a character the record keeps its earlier contents.
  if (const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr) FillPlacementRequest(*c, boxes_, record);
}

std::pair<int32_t, int32_t> TwoSidedDeviceController::GetAnchorIndices(bool behind) const {
  return PickDeviceAnchors(GetDeviceConfig().Anchors, behind, GetMotionState(), false, "TwoSidedDeviceController");
}

bool TwoSidedDeviceController::IsPlacementValid() {
  world::PlacementResult result;
  world::PhysicsQuery::ResolvePlacement(input_, result, 2);
  // On failure the preview pose is not touched and the reason is left as the pending hint.
  if (!result.found) {
    battle::BattleHints::GetInstance().SetPendingHint(result.hintTextId);
    return false;
  }
  // The offset is turned with the device: a PlaceOffset of (0, 0, 0.5) under a quarter turn about
  // the vertical shifts the preview along the world's x axis, not its z axis.
  GetPreviewPose().SetPosition(result.position + input_.rotation * GetDeviceConfig().PlaceOffset);
  GetPreviewPose().SetRotation(input_.rotation);
  return true;
}

battle::IWorldObject* TwoSidedDeviceController::SpawnObject() {
  const settings::DeviceOverlapBox& box = GetDeviceConfig().OverlapBox;
  // Done before the spawn, so the new object cannot be among the overlaps.
  CollectOverlaps(box.Center, box.HalfExtents, true);
  return SpawnPlacedObject();
}

void TwoSidedDeviceController::OnRecallEnd() {
  DeployableToolController::OnRecallEnd();
  // Runs after a recall from either side, so what ShowBehindRecall changed does not stay on the
  // model; an item without such a model is skipped.
  if (IRecallingModel* model = RecallingModelOf(item_)) model->ResetModel();
}

void TwoSidedDeviceController::PlayRecallAction() {
  const engine::Ref<world::AnchorSet> anchors = StateRegistry::Get<world::AnchorSet>(kObjectKind);
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  // If the anchor set or the character is missing, the recall counts as one from the front.
  const bool behind = anchors && c && world::PhysicsQuery::IsPointBehind(*anchors, c->GetPosition());
  if (behind)
    if (IRecallingModel* model = RecallingModelOf(item_)) model->ShowBehindRecall();
  PlayDeviceRecall(*this, behind);
}

engine::Vector2 TwoSidedDeviceController::RecallActionTiming() const { return {GetDeviceConfig().RecallTime, 1.0f}; }

engine::Vector2 TwoSidedDeviceController::PlaceActionTiming() const {
  // A PlaceTime of 2 with a column 2 of 1.5 gives (2, 1.5); without row E the second value is 1,
  // which the recall timing uses in every case.
  return {GetDeviceConfig().PlaceTime, item_.GetConfigE() ? item_.GetConfigE()->GetColumn2() : 1.0f};
}

// Already a time, unlike the object mark below: a place time of 2 and a StanceFactor of 0.5 give
// 1.
float TwoSidedDeviceController::PlaceStanceMark() const { return GetPlaceTime() * GetDeviceConfig().StanceFactor; }

// A factor of the place time (the place state multiplies): the object is made at that part of placing.
float TwoSidedDeviceController::PlaceObjectMark() const { return GetDeviceConfig().ObjectFactor; }

// ---- states ----

void TwoSidedDevicePlaceStartState::FillPose(LerpData& own) {
  const TwoSidedDeviceController* tool = DeviceOf(*this);
  const Character* c = CharacterOf(*this);
  // Leaves the pose as it was, whereas a missing anchor model resets it in FillOrClear.
  if (!tool || !c) return;
  // GetPlacementPose is not const while the tool is held as const here; the pose is only read.
  const world::PoseRecord& placement = const_cast<TwoSidedDeviceController*>(tool)->GetPlacementPose();
  FillOrClear(own, GetBlendDuration(), placement.GetPosition(), placement.GetRotation(), *tool, *c);
}

void TwoSidedDeviceRecallStartState::FillPose(LerpData& own) {
  const TwoSidedDeviceController* tool = DeviceOf(*this);
  const Character* c = CharacterOf(*this);
  if (!tool || !c) return;
  engine::Vector3 position;
  engine::Quaternion rotation;
  // The reference comes from the recall helper instead of the placement pose; from there on the
  // anchors are chosen as they are for placing.
  RecallReferencePose(*tool, *c, position, rotation);
  FillOrClear(own, GetBlendDuration(), position, rotation, *tool, *c);
}

}  // namespace kestrel::character
