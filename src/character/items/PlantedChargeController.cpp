/*
 * Plants an installed charge on a surface: it fills the install check from the config, shows the
 * preview models, spawns the charge and works out where the character's body and aim go.
 * PlantedChargePlaceStartState takes the placement pose, passes it through ComputePlacePose and
 * copies the result into the blend data. ComputePlacePose also fills body members on the
 * controller, which FillPoseMore reads later. The preview models are drawn from the prefab caches
 * that Initialize fills under kObjectKind. After a spawn the character is linked to the owner
 * number of the first overlapped prop until Unlink sets it back to 0.
 */
#include "character/items/PlantedChargeController.h"

#include <string>

#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/items/PlacedToolBase.h"
#include "character/items/SceneToolItems.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/Transform.h"
#include "settings/BattleSettings.h"
#include "settings/InstalledChargeConfigs.h"
#include "world/queries/PrefabCaches.h"

namespace kestrel::character {

namespace {
// Stands in for an item without a config. It is static, so the references and pointers GetConfig
// and GetChargeConfig give out stay valid.
const settings::PlantedChargeConfig& Defaults() {
  static const settings::PlantedChargeConfig defaults;
  return defaults;
}

PlantedChargeController* PlantedOf(const ActionState& state) {
  return dynamic_cast<PlantedChargeController*>(state.GetController());
}

void PlaceModel(const engine::Ref<engine::GameObject>& model, engine::Vector3 position, engine::Quaternion rotation) {
  const auto& settings = settings::BattleSettings::GetInstance().DeployPlacement;
  engine::Transform* t = model->transform().get();
  t->SetRotation(rotation * engine::Quaternion::Euler(settings.PlantedModelRotation));
  // The offset is turned by the placement rotation alone; the model's own extra rotation does not
  // move it.
  t->SetPosition(position + rotation * settings.PlantedModelOffset);
}
}  // namespace

void PlantedChargeItem::Prepare() {
  Equipment::Prepare();
  // Made before the charge's controller, which finds or makes the trigger's controller for it.
  if (Equipment* trigger = MakeCompanion(*this, ownTrigger_, "planted charge", false)) SetLinkedItem(trigger);
}

PlantedChargeController::PlantedChargeController(LocalCharacterAgent& owner, Equipment& item)
    : InstalledChargeController(owner, item) {}

PlantedChargeController::~PlantedChargeController() = default;

const settings::PlantedChargeConfig& PlantedChargeController::GetConfig() const {
  const settings::PlantedChargeConfig* config = item_.GetPlantedChargeConfig();
  // Callers can use the result without a null test, because a missing config becomes the shared
  // defaults.
  return config ? *config : Defaults();
}

const settings::InstalledChargeConfig* PlantedChargeController::GetChargeConfig() const { return &GetConfig(); }

void PlantedChargeController::Initialize() {
  InstalledChargeController::Initialize();
  const settings::PlantedChargeConfig& config = GetConfig();
  // The anchor path is empty, so no anchor model is loaded for this kind.
  PreloadToolModels(kObjectKind, "", config.PreviewPrefabA, config.PreviewPrefabB);
}

void PlantedChargeController::SetupStates() {
  // A state that already exists is kept. Both are in place before the base's setup runs.
  if (!placeStart_) placeStart_ = CreateStateFromColumn<PlantedChargePlaceStartState>(kPlaceColumn);
  if (!recallStart_) recallStart_ = CreateStateFromColumn<PlantedChargeRecallStartState>(kRecallColumn);
  InstalledChargeController::SetupStates();
}

void PlantedChargeController::FillInstallInput(world::ExplosiveInstallInput& input) {
  const settings::PlantedChargeConfig& c = GetConfig();
  FillInstallHead(input);
  settings::ChargeInstallValues values;
  values.Limits = c.InstallLimits;
  // The same setting PlaceModel uses, so the install check and the shown model work with one
  // offset.
  values.ModelOffset = settings::BattleSettings::GetInstance().DeployPlacement.PlantedModelOffset;
  values.ExtraA = c.InstallExtraA;
  values.ExtraB = c.InstallExtraB;
  values.GripStandWall = c.GripStandWall;
  values.GripCrouchWall = c.GripCrouchWall;
  values.GripCrouchFloor = c.GripCrouchFloor;
  values.GripStandFloor = c.GripStandFloor;
  values.GripLowPose = c.GripLowPose;
  values.ExtraC = c.InstallExtraC;
  values.AimPitch = c.AimPitch;
  values.IgnoreTagList = c.IgnoreTagList;
  FillInstallTail(input, c.CheckMask, values, c.GetSizeVector());
}

void PlantedChargeController::ShowPreview(bool shown) {
  engine::Ref<engine::GameObject> model = world::PrefabCacheB::Get(kObjectKind);
  if (!model) return;
  // The model is moved before it is switched on, so it does not appear at its old place.
  PlaceModel(model, GetPreviewPose().GetPosition(), GetPreviewPose().GetRotation());
  model->SetActive(shown);
}

void PlantedChargeController::ShowPlacedPreview(bool shown, std::optional<engine::Vector3> position,
                                                std::optional<engine::Quaternion> rotation) {
  engine::Ref<engine::GameObject> model = world::PrefabCache::Get(kObjectKind);
  if (!model) return;
  if (shown)
    PlaceModel(model, position.value_or(GetPlacementPose().GetPosition()),
               rotation.value_or(GetPlacementPose().GetRotation()));
  model->SetActive(shown);
}

battle::IWorldObject* PlantedChargeController::SpawnObject() {
  const settings::ToolBounds& box = GetConfig().DeviceBounds;
  // Overlaps are collected before the spawn, and the link below reads them through
  // GetPlacementIds. The box is given as half extents: a size of 0.4 becomes 0.2.
  CollectOverlaps(box.Center, box.Size * 0.5f, true);
  battle::IWorldObject* object = InstalledChargeController::SpawnPlacedObject();
  // With nothing overlapped there is no prop to hold on to, so the charge gets neither a link nor
  // a callback.
  if (!object || GetPlacementIds().empty()) return object;
  if (owner_)
    owner_->SetLinkedPropNumber(
        static_cast<int32_t>(PackedIdUtil::GetOwner(GetPlacementIds().front().ToUInt64())));
  if (auto* link = dynamic_cast<IPlacedChargeLink*>(object)) {
    // The spawned object may keep the callback longer than this controller lives. The lambda
    // therefore shares ownership of the flag and tests it before it touches this.
    std::shared_ptr<bool> alive = Alive();
    link->SetUnlinkCallback([this, alive] {
      if (*alive) Unlink();
    });
  }
  return object;
}

void PlantedChargeController::Unlink() {
  if (owner_) owner_->SetLinkedPropNumber(0);
}

// Returns the planting pose for a placement at p turned by r, and fills the controller's body
// members on the way. Without a character, state is 0 and low is false, so the error is logged and
// a standing grip is used.
PlantPose PlantedChargeController::ComputePlacePose(bool onFloor, engine::Vector3 p, engine::Quaternion r) {
  const settings::PlantedChargeConfig& config = GetConfig();
  PlantPose pose;
  pose.aimPoint = p + r * config.AimPointOffset;
  pose.aimRotation = r * config.GetAimRotation();
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  const int32_t state = c ? c->GetMotionState() : 0;
  const bool low = c && c->IsInStateGroupA();
  // Must run before the low branch, which then replaces the body position with its own.
  ComputeBodyPose(onFloor, p, r, config.GripLowPose, config.AimPitch);
  if (low) {
    const engine::Vector3 g = p + r * config.GripLowPose;
    pose.bodyPosition = g;
    const engine::Vector3 u = c->GetRotation() * engine::Vector3::up();
    // Moves the grip point along the character's up axis to the character's own height. With up
    // (0, 1, 0), a grip at (2, 0.3, 5) and the character at (0, 1, 0), the dot product is 0.7 and
    // the body goes to (2, 1, 5). The returned bodyPosition stays at the grip itself.
    SetBodyPosition(g + u * engine::Vector3::Dot(c->GetPosition() - g, u));
  } else {
    if (state != 1 && state != 2 && state != 3)
      // Stopping here would leave the place sequence without a pose: the standing grip stands in.
      Log::Error("PlantedChargeController: no place pose for motion state " + std::to_string(state) +
                 "; the standing grip is used");
    // State 3 takes the crouch grips, any other state the standing ones, and onFloor then picks
    // floor or wall. A grip of (0, 0, -0.5) at p (0, 0, 3) without rotation puts the body at (0,
    // 0, 2.5).
    const engine::Vector3 grip = state == 3 ? (onFloor ? config.GripCrouchFloor : config.GripCrouchWall)
                                            : (onFloor ? config.GripStandFloor : config.GripStandWall);
    pose.bodyPosition = p + r * grip;
  }
  if (onFloor) {
    // Multiplied on the right, so the quarter turn is about the placement's own x axis and not the
    // world's.
    pose.bodyRotation = r * engine::Quaternion::Euler(-90, 0, 0);
    pose.lookRotation = pose.bodyRotation;
  } else if (!low) {
    pose.bodyRotation = r;
    pose.lookRotation = r;
  } else {
    // Here lookRotation stays empty; FillPose does not copy it in this stance anyway.
    pose.bodyRotation = r * engine::Quaternion::Euler(-90, 0, 0);
  }
  return pose;
}

// ---- states ----

void PlantedChargePlaceStartState::FillPose(LerpData& own) {
  // Reset comes before the checks, so a missing tool or character leaves an empty pose and not the
  // last one.
  own.Reset();
  PlantedChargeController* tool = PlantedOf(*this);
  const Character* c = Owner() ? Owner()->GetCharacterRef() : nullptr;
  if (!tool || !c) return;
  const world::PoseRecord& placement = tool->GetPlacementPose();
  const PlantPose pose = tool->ComputePlacePose(placement.IsPointingDown(), placement.GetPosition(),
                                                placement.GetRotation());
  own.Duration = GetBlendDuration();
  own.Position = pose.bodyPosition;
  own.Rotation = pose.bodyRotation;
  if (!c->IsInStateGroupA()) own.LookRotation = pose.lookRotation;
  own.ViewPoint = pose.aimPoint;
  own.AimRotationB = pose.aimRotation;
}

// Reads the body members that ComputePlacePose filled, so it relies on an earlier FillPose;
// without one it would use values from a previous placement. In state group A it sets the position
// and second rotation, otherwise just the look rotation.
void PlantedChargePlaceStartState::FillPoseMore(LerpData& pose) {
  PlantedChargeController* tool = PlantedOf(*this);
  const Character* c = Owner() ? Owner()->GetCharacterRef() : nullptr;
  if (!tool || !c) return;
  if (!c->IsInStateGroupA()) {
    pose.LookRotation = tool->GetBodyFacingCopy();
  } else {
    pose.Position = tool->GetBodyPosition();
    pose.RotationB = tool->GetBodyFacing();
  }
}

}  // namespace kestrel::character
