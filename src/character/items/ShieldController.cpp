/*
 * Finds a spot for the shield, spawns it there and poses the character and the item's model for
 * placing and recalling. The candidate placement is the shared state: UpdatePlacement fills it
 * from the character, and IsPlacementValid tests it and may overwrite it with the last pose that
 * passed. For a recall, OnRecallTarget stores the object's pose and PlayRecallAction later hands
 * it to the model. The two start states at the end pass a shield pose and the anchor choice made
 * here to FillDevicePose.
 */
#include "character/items/ShieldController.h"

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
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
// Built on the first call and kept until the program ends, so a reference to it stays valid.
const settings::ShieldConfig& DefaultConfig() {
  static const settings::ShieldConfig defaults;
  return defaults;
}

// Null when the state has no controller or one of another class; the pose methods below then leave
// the pose as it was.
ShieldController* ShieldOf(const ActionState& state) { return dynamic_cast<ShieldController*>(state.GetController()); }
}  // namespace

const settings::ShieldConfig& ShieldController::GetShieldConfig() const {
  const settings::ShieldConfig* config = item_.GetShieldConfig();
  return config ? *config : DefaultConfig();
}

// The check boxes are converted only here, so a later change of the config does not reach them.
// Clearing first keeps a repeated call from doubling the list: with four boxes it stays at four.
void ShieldController::Initialize() {
  DeployableToolController::Initialize();
  const settings::ShieldConfig& config = GetShieldConfig();
  PreloadToolModels(kObjectKind, config.AnchorPrefab, config.PreviewPrefab, config.PlacedPrefab);
  boxes_.clear();
  for (const settings::DeviceCheckBox& box : config.CheckBoxes) boxes_.push_back(MakeCheckBox(box));
}

// Both start states are in place before the base setup runs, and one that already exists is kept.
void ShieldController::SetupStates() {
  if (!recallStart_) recallStart_ = CreateStateFromColumn<ShieldRecallStartState>(kRecallColumn);
  if (!placeStart_) placeStart_ = CreateStateFromColumn<ShieldPlaceStartState>(kPlaceColumn);
  DeployableToolController::SetupStates();
}

std::pair<int32_t, int32_t> ShieldController::GetAnchorIndices(bool behind) const {
  return PickDeviceAnchors(GetShieldConfig().Anchors, behind, GetMotionState(), true, "ShieldController");
}

// Without a character the candidate keeps its old contents, and a following validity test works on
// those.
void ShieldController::UpdatePlacement() {
  if (const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr) FillPlacementRequest(*c, boxes_, candidate_);
}

bool ShieldController::KeepsLastPlacement() const {
  // An equal position means that this very spot has just been refused, so there is nothing else to
  // fall back to.
  if (!lastPosition_ || *lastPosition_ == candidate_.position) return false;
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  if (!c) return false;
  const engine::Vector3 position = c->GetPosition();
  // Measured from the character, not from the candidate, and squared: 0.5 along both ground axes
  // gives 0.25 + 0.25 = 0.5 and passes, while exactly 1 is refused.
  if ((position - *lastPosition_).sqrMagnitude() >= kKeepDistanceSq) return false;
  const engine::Vector3 view = c->GetViewRotation() * engine::Vector3::forward();
  if (engine::Vector3::Angle(lastRotation_ * engine::Vector3::forward(), view) >= kKeepAngle) return false;
  return world::PhysicsQuery::CanMoveTo(position, *lastPosition_, c->GetStateHeight().y, 0.6f);
}

// Resolves the candidate and, if that fails, tries once more with the last valid pose when
// KeepsLastPlacement allows it.
bool ShieldController::IsPlacementValid() {
  world::PlacementResult result;
  world::PhysicsQuery::ResolvePlacement(candidate_, result, 1);
  if (result.found) {
    lastPosition_ = candidate_.position;
    lastRotation_ = candidate_.rotation;
  } else if (KeepsLastPlacement()) {
    // The candidate itself is replaced, so the second query, the preview rotation and GetCandidate
    // agree on the kept pose.
    candidate_.position = *lastPosition_;
    candidate_.rotation = lastRotation_;
    world::PhysicsQuery::ResolvePlacement(candidate_, result, 1);
  }
  // Forgetting the pose stops later calls from returning to it until a candidate passes again. The
  // hint comes from the last query run, which is the retry if there was one.
  if (!result.found) {
    lastPosition_.reset();
    battle::BattleHints::GetInstance().SetPendingHint(result.hintTextId);
    return false;
  }
  // The offset is turned by the shield's rotation, so it is given in the shield's own axes, and it
  // is added to the resolved position rather than the candidate's.
  GetPreviewPose().SetPosition(result.position + candidate_.rotation * GetShieldConfig().PreviewOffset);
  GetPreviewPose().SetRotation(candidate_.rotation);
  return true;
}

battle::IWorldObject* ShieldController::SpawnObject() {
  const settings::DeviceOverlapBox& box = GetShieldConfig().OverlapBox;
  // Collected before the spawn, so the new shield is not there yet to be counted.
  CollectOverlaps(box.Center, box.HalfExtents, true);
  return SpawnPlacedObject();
}

void ShieldController::OnRecallTarget(battle::IWorldObject& object) {
  DeployableToolController::OnRecallTarget(object);
  // An object without a location leaves the previous recall pose in place.
  if (const auto* located = dynamic_cast<const ILocatedObject*>(&object)) {
    recallPosition_ = located->GetPosition();
    recallRotation_ = located->GetRotation();
  }
}

// Undoes the recall pose that PlayRecallAction set on the model.
void ShieldController::OnRecallEnd() {
  DeployableToolController::OnRecallEnd();
  if (IRecallingModel* model = RecallingModelOf(item_)) model->ResetModel();
}

void ShieldController::PlayRecallAction() {
  if (IRecallingModel* model = RecallingModelOf(item_)) model->SetRecallPose(recallPosition_, recallRotation_);
  const engine::Ref<world::AnchorSet> anchors = StateRegistry::Get<world::AnchorSet>(kObjectKind);
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  // Without the anchor set or the character the recall counts as not from behind.
  PlayDeviceRecall(*this, anchors && c && world::PhysicsQuery::IsPointBehind(*anchors, c->GetPosition()));
}

engine::Vector2 ShieldController::RecallActionTiming() const { return {GetShieldConfig().RecallTime, 1.0f}; }

engine::Vector2 ShieldController::PlaceActionTiming() const {
  return {GetShieldConfig().PlaceTime, item_.GetConfigE() ? item_.GetConfigE()->GetColumn2() : 1.0f};
}

float ShieldController::PlaceStanceMark() const { return GetPlaceTime() * GetShieldConfig().StanceMarkFactor; }

// A factor of the place time (the place state multiplies): the object is made at that part of placing.
float ShieldController::PlaceObjectMark() const { return GetShieldConfig().ObjectMarkFactor; }

// ---- states ----

void ShieldPlaceStartState::FillPose(LerpData& own) {
  ShieldController* tool = ShieldOf(*this);
  const Character* c = CharacterOf(*this);
  if (!tool || !c) return;
  const world::PoseRecord& placement = tool->GetPlacementPose();
  // The side is not known yet, so the anchor choice goes in as a function that is given the side.
  FillDevicePose(own, GetBlendDuration(), ShieldController::kObjectKind, placement.GetPosition(),
                 placement.GetRotation(), *c, [tool](bool behind) { return tool->GetAnchorIndices(behind); });
}

void ShieldRecallStartState::PreparePose(float duration) {
  DeployableToolRecallStartState::PreparePose(duration);
  // The recalled shield's triggers no longer hold the character.
  battle::IWorldObject* target = Target();
  LocalCharacterAgent* agent = Owner();
  // The cast gives null for a missing target as well as for one without triggers, and the loop is
  // then skipped.
  if (const auto* owner = dynamic_cast<const ITriggerOwner*>(target); owner && agent)
    for (IRopeTrigger* trigger : owner->GetTriggers()) agent->ExitTrigger(trigger);
}

void ShieldRecallStartState::FillPose(LerpData& own) {
  ShieldController* tool = ShieldOf(*this);
  const Character* c = CharacterOf(*this);
  if (!tool || !c) return;
  engine::Vector3 position;
  engine::Quaternion rotation;
  // The reference pose of the recall stands in for the placement pose used when placing; the rest
  // matches ShieldPlaceStartState.
  RecallReferencePose(*tool, *c, position, rotation);
  FillDevicePose(own, GetBlendDuration(), ShieldController::kObjectKind, position, rotation, *c,
                 [tool](bool behind) { return tool->GetAnchorIndices(behind); });
}

}  // namespace kestrel::character
