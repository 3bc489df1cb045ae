/*
 * Supplies the heat charge's own config, models, states and body poses to the installed-charge
 * sequence. The item links a trigger while it is prepared, and the controller hands its config to
 * the base class through GetChargeConfig. When a placement starts, FillPose reads the body and aim
 * from an anchor model set at the placement pose, and FillPoseMore then adjusts both for a
 * character in state group A.
 */
#include "character/items/HeatChargeController.h"

#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/items/PlacedToolBase.h"
#include "character/items/SceneToolItems.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "settings/InstalledChargeConfigs.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {

namespace {
// One shared object that lives until the process ends, so GetConfig can return a reference to it.
const settings::HeatChargeConfig& Defaults() {
  static const settings::HeatChargeConfig defaults;
  return defaults;
}

HeatChargeController* HeatOf(const ActionState& state) {
  return dynamic_cast<HeatChargeController*>(state.GetController());
}
}  // namespace

void HeatChargeItem::Prepare() {
  // The base prepares the item first; the link is set only when a trigger comes back.
  Equipment::Prepare();
  // Made before the charge's controller, which finds or makes the trigger's controller for it.
  if (Equipment* trigger = MakeCompanion(*this, ownTrigger_, "heat charge", false)) SetLinkedItem(trigger);
}

HeatChargeController::HeatChargeController(LocalCharacterAgent& owner, Equipment& item)
    : InstalledChargeController(owner, item) {}

const settings::HeatChargeConfig& HeatChargeController::GetConfig() const {
  const settings::HeatChargeConfig* config = item_.GetHeatChargeConfig();
  return config ? *config : Defaults();
}

// Not null here, because GetConfig falls back to the defaults for an item without a config.
const settings::InstalledChargeConfig* HeatChargeController::GetChargeConfig() const { return &GetConfig(); }

void HeatChargeController::Initialize() {
  InstalledChargeController::Initialize();
  const settings::HeatChargeConfig& config = GetConfig();
  PreloadToolModels(kObjectKind, config.PreviewPrefabC, config.PreviewPrefabA, config.PreviewPrefabB);
}

void HeatChargeController::SetupStates() {
  // Both states are made before the base's set-up so that it finds them in place. The null tests
  // keep a state that is already there.
  if (!placeStart_) placeStart_ = CreateStateFromColumn<HeatChargePlaceStartState>(kPlaceColumn);
  if (!recallStart_) recallStart_ = CreateStateFromColumn<HeatChargeRecallStartState>(kRecallColumn);
  InstalledChargeController::SetupStates();
}

void HeatChargeController::FillInstallInput(world::ExplosiveInstallInput& input) {
  const settings::HeatChargeConfig& config = GetConfig();
  FillInstallHead(input);
  FillInstallTail(input, config.GetCheckMask(), config.InstallTemplate.Values, config.GetSizeVector());
}

battle::IWorldObject* HeatChargeController::SpawnObject() {
  const settings::ToolBounds& box = GetConfig().OverlapBounds;
  // The query takes half sizes, so a box 0.4 wide is passed as 0.2. It runs before the spawn,
  // which then has the overlaps ready.
  CollectOverlaps(box.Center, box.Size * 0.5f, true);
  return InstalledChargeController::SpawnPlacedObject();
}

// In motion state 3 a wall placement gives AnchorCrouchWall and a floor placement
// AnchorCrouchFloor; in state 18 the surface makes no difference.
int32_t HeatChargeController::GetBodyAnchorIndex(bool onFloor) const {
  const settings::HeatChargeConfig& c = GetConfig();
  switch (GetMotionState()) {
    case 1:
    case 2:
      return onFloor ? c.AnchorStandFloor : c.AnchorStandWall;
    case 3:
      return onFloor ? c.AnchorCrouchFloor : c.AnchorCrouchWall;
    case 18:
    case 19:
    case 27:
    case 28:
      return c.AnchorLowPose;
    default:
      return 0;
  }
}

// ---- states ----

void HeatChargePlaceStartState::FillPose(LerpData& own) {
  // Reset first, so that an early return leaves an empty pose, which FillPoseMore recognises by
  // its missing position.
  own.Reset();
  HeatChargeController* tool = HeatOf(*this);
  const Character* c = Owner() ? Owner()->GetCharacterRef() : nullptr;
  if (!tool || !c) return;
  const world::PoseRecord& placement = tool->GetPlacementPose();
  const bool onFloor = placement.IsPointingDown();
  const settings::HeatChargeConfig& config = tool->GetConfig();
  tool->ComputeBodyPose(onFloor, placement.GetPosition(), placement.GetRotation(), config.GripOffset,
                        config.AimPitch);
  world::AnchorSet* model =
      PlaceAnchorModel(HeatChargeController::kObjectKind, placement.GetPosition(), placement.GetRotation());
  if (!model) return;
  const AnchorPose body = ReadAnchor(*model, tool->GetBodyAnchorIndex(onFloor));
  const AnchorPose aim = ReadAnchor(*model, config.AimAnchor);
  own.Duration = GetBlendDuration();
  own.Position = body.position;
  own.Rotation = body.rotation;
  // In state group A the look rotation stays unset, while position and view point are still filled
  // for FillPoseMore.
  if (!c->IsInStateGroupA()) own.LookRotation = body.rotation;
  own.ViewPoint = aim.position;
  own.AimRotationB = aim.rotation;
}

// Works on what FillPose left and needs both points, since they are dereferenced below. The
// anchors' own distances from the charge are discarded: normalizing keeps only the direction,
// which is scaled to 0.52225 for the body and 1.52225 for the aim.
void HeatChargePlaceStartState::FillPoseMore(LerpData& pose) {
  HeatChargeController* tool = HeatOf(*this);
  const Character* c = Owner() ? Owner()->GetCharacterRef() : nullptr;
  if (!tool || !c || !c->IsInStateGroupA() || !pose.Position || !pose.ViewPoint) return;
  const engine::Vector3 p = tool->GetPlacementPose().GetPosition();
  pose.Position = p - (*pose.Position - p).normalized() * HeatChargeController::kLowBodyDistance;
  pose.ViewPoint = p - (*pose.ViewPoint - p).normalized() * HeatChargeController::kLowAimDistance;
}

}  // namespace kestrel::character
