/*
 * Finds where the character can mount the device, poses the character to place or recall it, and
 * reports the placement without making an object. IsPlacementValid copies the character's
 * position, eye, aim and body height, picks floor or wall mode and writes the preview pose.
 * FloorTest and WallTest read those copies, so a search has to come before CanKeepPlacing repeats
 * one of them at the placement pose. The same mode decides which tally SpawnObject raises and
 * whether InterceptorPlaceStartState turns the aim down.
 */
#include "character/items/InterceptorController.h"

#include <cmath>

#include "battle/commands/CommandCenter.h"
#include "battle/context/BattleObjects.h"
#include "battle/requests/NetConvert.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "settings/PlacedToolConfigs.h"

namespace kestrel::character {

namespace {
using engine::Physics;
using engine::Quaternion;
using engine::Vector3;
using QTI = engine::QueryTriggerInteraction;

// The local axis turned onto the surface normal in both modes, so this side of the device faces
// out from the wall or up from the floor.
const Vector3 kBack{0, 0, -1};

bool Ray(Vector3 from, Vector3 direction, engine::RaycastHit& hit, float distance, int32_t mask) {
  return Physics::Raycast(from, direction, hit, distance, mask, QTI::Ignore);
}

// Null when the state runs under another kind of controller; the callers test for that before use.
InterceptorController* InterceptorOf(const ActionState& state) {
  return dynamic_cast<InterceptorController*>(state.GetController());
}
}  // namespace

const settings::InterceptorConfig* InterceptorController::GetConfig() const {
  return ReadConfig<settings::InterceptorConfig>([this] { return item_.GetInterceptorConfig(); },
                                                 "InterceptorController");
}

const settings::PlacedToolConfig* InterceptorController::ToolConfig() const { return GetConfig(); }

void InterceptorController::Initialize() {
  ConfiguredToolController::Initialize();
  if (const settings::InterceptorConfig* config = GetConfig())
    PreloadToolModels(kObjectKind, config->AnchorModelPrefab, config->PreviewModelPrefab, config->PlacedModelPrefab);
}

void InterceptorController::SetupStates() {
  // The own start states go in before the base setup runs, and the null tests keep a state already
  // there, so a repeated call makes no second one.
  if (!placeStart_) placeStart_ = CreateStateFromColumn<InterceptorPlaceStartState>(kPlaceColumn);
  if (!recallStart_) recallStart_ = CreateStateFromColumn<InterceptorRecallStartState>(kRecallColumn);
  ConfiguredToolController::SetupStates();
}

InterceptorController::Tally& InterceptorController::GetTally() {
  // One tally shared by all controllers of this kind, made on the first call.
  static Tally tally;
  return tally;
}

battle::IWorldObject* InterceptorController::SpawnObject() {
  // Without a config nothing is reported or counted; null is the normal result either way.
  if (const settings::InterceptorConfig* config = GetConfig()) {
    ReportPlacement(config->OverlapBox.Centre, config->OverlapBox.HalfExtents);
    ++(floorMode_ ? GetTally().onFloor : GetTally().onWall);
  }
  return nullptr;
}

void InterceptorController::PlayPlaceAction() {
  PlayToolAction(battle::NetConvert::IsPointingDown(GetPlacementPose().GetRotation()) ? 12 : kPlaceAction,
                 PlaceActionTiming());
}

void InterceptorController::PlayRecallAction() {
  // The facing is the one InterceptorRecallStartState::AfterPose last stored; the placement pose
  // belongs to placing and is not read here.
  PlayToolAction(recalledPointsDown_ ? 13 : kRecallAction, RecallActionTiming());
  battle::CommandCenter::SetActive(&item_, false);
}

float InterceptorController::PlaceObjectMark() const {
  const settings::InterceptorConfig* config = GetConfig();
  return config ? config->ObjectMark : 1.0f;
}

float InterceptorController::RecallMark() const {
  const settings::InterceptorConfig* config = GetConfig();
  return config ? config->RecallMark : 0.5f;
}

bool InterceptorController::CanKeepPlacing() {
  // The character values are not refreshed here: the re-test runs from where the character stood
  // at the last search. floorMode_ must still be that search's answer, or the point goes to the
  // wrong test.
  const Vector3 at = GetPlacementPose().GetPosition();
  return floorMode_ ? FloorTest(at, kPlacingPathScale) : WallTest(at, kPlacingPathScale);
}

bool InterceptorController::IsPlacementValid() {
  // Cleared first, so a failed search and a wall result both leave the floor mode off.
  floorMode_ = false;
  const settings::InterceptorConfig* config = GetConfig();
  Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  if (!config || !c) return false;
  // These copies must be made before either test runs: both start their path at position_, and
  // WallTest also casts from eye_ and compares the wall with aim_.
  position_ = owner_->GetPosition();
  eye_ = owner_->GetViewPointRef();
  aim_ = owner_->GetAimDirection();
  bodyHeight_ = BodyHeight();
  const Quaternion view = c->GetViewRotation();
  const Vector3 viewDirection = view * Vector3::forward();

  engine::RaycastHit hit;
  // The aim ray only chooses the mode; its hit point is not where the device goes.
  if (!Ray(eye_, aim_, hit, config->RayDistance, config->SurfaceMask)) return false;
  const float tolerance = settings::BattleSettings::GetInstance().DeployPlacement.HeightTolerance;
  // A floor is within about 25.8 degrees of level (cosine 0.9) and near the character's own
  // height. With a tolerance of 0.3 and the character at height 2, a hit at 2.2 is a floor, while
  // one at 2.5 goes on to the wall search.
  if (Vector3::Dot(hit.normal, Vector3::up()) > 0.9f && std::fabs(hit.point.y - position_.y) < tolerance) {
    // Only the length of FloorOffset counts, so (0.3, 0, 0.4) puts the device 0.5 ahead along the
    // view. If this spot fails, no wall is tried instead.
    const Vector3 candidate = position_ + viewDirection.normalized() * config->FloorOffset.magnitude();
    if (!FloorTest(candidate, kPreviewPathScale)) return false;
    GetPreviewPose().SetPosition(candidate);
    GetPreviewPose().SetRotation(view * Quaternion::FromToRotation(kBack, Vector3::up()));
    floorMode_ = true;
    return true;
  }
  engine::RaycastHit wall;
  // Cast along the view rotation, not the aim, so it can meet another surface than the first ray
  // did.
  if (!Ray(eye_, viewDirection, wall, config->RayDistance, config->SurfaceMask)) return false;
  if (!WallTest(wall.point, kPreviewPathScale)) return false;
  GetPreviewPose().SetPosition(wall.point + wall.normal * 0.01f);
  // Only the turn about the vertical is kept, so the device stays upright even on a wall that
  // leans.
  const float yaw = Quaternion::FromToRotation(kBack, wall.normal).eulerAngles().y;
  GetPreviewPose().SetRotation(Quaternion::Euler(0, yaw, 0));
  return true;
}

bool InterceptorController::WallTest(Vector3 point, float pathScale) const {
  const settings::InterceptorConfig* config = GetConfig();
  if (!config) return false;
  engine::RaycastHit hit;
  // The point is looked for again from the eye, so anything on the surface mask that stands in
  // front of it becomes the surface tested.
  if (!Ray(eye_, (point - eye_).normalized(), hit, config->RayDistance, config->SurfaceMask)) return false;
  // A hair over the limit still counts as the limit: the angle comes back through an arc cosine.
  if (Vector3::Angle(-hit.normal, aim_) > kMaxWallAngle + 1e-3f) return false;
  if (engine::GameObject* wall = hit.collider ? hit.collider->gameObject().get() : nullptr)
    for (const char* tag : kExcludedTags)
      if (wall->CompareTag(tag)) return false;
  // The wall must go on around the device: above, below and to both sides.
  const Vector3 p = hit.point + hit.normal * 0.04f;
  const Vector3 side = Vector3::Cross(hit.normal, Vector3::up()).normalized();
  const Vector3 probes[4] = {p + Vector3(0, 0.2f, 0), p - Vector3(0, 0.2f, 0), p + side * 0.15f, p - side * 0.15f};
  // Each probe starts 0.04 off the wall and reaches 0.08, so the face may lie at most 0.04 further
  // back there. An edge or a deeper recess gives no hit and refuses the spot.
  for (const Vector3& from : probes) {
    engine::RaycastHit behind;
    if (!Ray(from, -hit.normal, behind, 0.08f, config->SurfaceMask)) return false;
  }
  const Quaternion facing = Quaternion::FromToRotation(kBack, hit.normal);
  // A half depth of 0.035 around a centre 0.04 out spans 0.005 to 0.075 from the point, so the box
  // stays clear of the wall it hangs on.
  if (Physics::CheckBox(point + hit.normal * 0.04f, Vector3(0.2f, 0.2f, 0.035f), facing, config->BlockingMask,
                        QTI::Ignore))
    return false;
  const settings::BattleSettings& settings = settings::BattleSettings::GetInstance();
  const float radius = settings.ControllerRadius;
  // The spot the character must be able to reach and stand on, at its own height: a radius of 0.3
  // puts it 0.5 from the wall.
  Vector3 stand = hit.point + hit.normal * (radius + 0.2f);
  stand.y = position_.y;
  if (!world::PhysicsQuery::CanMoveTo(position_, stand, bodyHeight_, pathScale)) return false;
  // The lower sphere's centre is radius + 0.1 up, so the capsule ends 0.1 above the standing point
  // and level ground does not block it.
  return !Physics::CheckCapsule(stand + Vector3(0, settings.DeployPlacement.CapsuleTopHeight, 0),
                                stand + Vector3(0, radius + 0.1f, 0), radius, config->BlockingMask, QTI::Ignore);
}

bool InterceptorController::FloorTest(Vector3 point, float pathScale) const {
  const settings::InterceptorConfig* config = GetConfig();
  if (!config) return false;
  if (!world::PhysicsQuery::CanMoveTo(position_, point, bodyHeight_, pathScale)) return false;
  const Vector3 d = (point - position_).normalized();
  // Turned by the direction's components as degrees: close enough to axis-aligned for a flat box.
  if (Physics::CheckBox(point + Vector3(0, 0.04f, 0), Vector3(0.2f, 0.035f, 0.2f), Quaternion::Euler(d.x, d.y, d.z),
                        config->BlockingMask, QTI::Ignore))
    return false;
  // The stretch runs 0.2 to either side of the point, as far as the box's half width, so the
  // ground has to carry on under the device.
  return world::PhysicsQuery::HasGroundAlong(point - d * 0.2f, point + d * 0.2f, 0.4f, 0.2f, 0.02f, 0.02f);
}

// ---- states ----

void InterceptorPlaceStartState::FillPose(LerpData& own) {
  InterceptorController* tool = InterceptorOf(*this);
  const settings::InterceptorConfig* config = tool ? tool->GetConfig() : nullptr;
  if (!config) return;
  const world::PoseRecord& placement = tool->GetPlacementPose();
  world::AnchorSet* model =
      PlaceAnchorModel(InterceptorController::kObjectKind, placement.GetPosition(), placement.GetRotation());
  if (!model) return;
  const bool down = battle::NetConvert::IsPointingDown(placement.GetRotation());
  int anchor = 0;
  // The anchor follows the stance and the device's facing: state 3 with a device pointing down
  // takes CrouchDownAnchor. Without an owner, or in another state, it stays 0.
  switch (Owner() ? Owner()->GetMotionState() : 0) {
    case 1:
    case 2:
      anchor = down ? config->StandDownAnchor : config->StandLevelAnchor;
      break;
    case 3:
      anchor = down ? config->CrouchDownAnchor : config->CrouchLevelAnchor;
      break;
    default:
      break;
  }
  const AnchorPose body = ReadAnchor(*model, anchor);
  const AnchorPose hands = ReadAnchor(*model, config->SecondAnchor);
  own.Duration = GetBlendDuration();
  own.Position = body.position;
  own.Rotation = body.rotation;
  own.LookRotation = body.rotation;
  own.ViewPoint = hands.position;
  own.AimRotationB = hands.rotation;
}

void InterceptorPlaceStartState::FillPoseMore(LerpData& pose) {
  InterceptorController* tool = InterceptorOf(*this);
  // A wall placement leaves the pose as it is; on the floor the second aim rotation gives way to a
  // fixed 70 degree pitch.
  if (!tool || !tool->IsFloorMode()) return;
  pose.AimRotationB.reset();
  pose.AimRotation = engine::Quaternion::Euler(70, 0, 0);
}

void InterceptorRecallStartState::FillPose(LerpData& own) { KeepCharacterPose(own, Owner()); }

void InterceptorRecallStartState::AfterPose() {
  DeployableToolRecallStartState::AfterPose();
  InterceptorController* tool = InterceptorOf(*this);
  auto* located = dynamic_cast<ILocatedObject*>(Target());
  // Without a located target the flag keeps its earlier value.
  if (!tool || !located) return;
  tool->SetRecalledPointsDown(battle::NetConvert::IsPointingDown(located->GetRotation()));
}

}  // namespace kestrel::character
