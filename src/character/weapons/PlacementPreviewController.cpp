/*
 * Finds a spot for the item being placed, keeps a preview pose there and, on confirm, hands the
 * objects swept around that pose to the placement step. UpdatePreview queries from the character's
 * position and falls back on the last good point. Both attempts go through TryPlace, which
 * resolves a spot and then tests its footprint against placed objects. The preview pose links the
 * two halves: ConfirmPlacement reads what the latest UpdatePreview stored and searches for no spot
 * itself. The button offer and the operable target test stand apart from this path.
 */
#include "character/weapons/PlacementPreviewController.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/context/BattleObjects.h"
#include "battle/context/SceneObjectInterfaces.h"
#include "battle/session/ActiveBattle.h"
#include "battle/systems/BattleHints.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/PlaceableItem.h"
#include "character/core/RemoteStationModule.h"
#include "character/core/WeaponItem.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/PackedIdUtil.h"
#include "world/queries/BodyQuery.h"

namespace kestrel::character {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// Ignores the value and the pose. The count starts at -1, so a stored 0 means a placement whose
// sweep found nothing.
void PlacementPreviewController::Place(int32_t, int32_t objectCount, Vector3, Quaternion, const std::any& target) {
  placedCount_ = objectCount;
  placedTarget_ = target;
}

PlacementPreviewController::PlacementPreviewController(LocalCharacterAgent& owner, Equipment& item,
                                                       const PlacementRangeView& view)
    : PlaceableItemController(owner, item), view_(view) {
  GetPlacedItem();  // the strict cast: another item class places nothing
}

PlaceableItemBase& PlacementPreviewController::GetPlacedItem() const {
  return dynamic_cast<PlaceableItemBase&>(GetItem());
}

int32_t PlacementPreviewController::GetPlacementValue() const { return GetPlacedItem().GetEquipmentId(); }

world::PlacementRequest PlacementPreviewController::Query(Vector3 origin, Quaternion rotation) const {
  world::PlacementRequest q;
  q.position = origin;
  q.rotation = rotation;
  const Character* c = GetOwner() ? GetOwner()->GetCharacterRef() : nullptr;
  q.halfHeight = c ? c->GetVelocity().y : 0.0f;
  q.boxes = std::vector<world::PlacementCheckBox>{{view_.box0, view_.box0Mask}, {view_.box1, view_.box1Mask}};
  return q;
}

// Without a character it returns early and leaves the preview pose and the last point as they
// were.
bool PlacementPreviewController::UpdatePreview() {
  const Character* c = GetOwner() ? GetOwner()->GetCharacterRef() : nullptr;
  if (!c) return false;
  const Vector3 origin = c->GetPosition();
  const Quaternion view = c->GetViewRotation();
  Vector3 position;
  Quaternion rotation = Quaternion::identity();
  world::PlacementRequest query = Query(origin, view);
  bool found = TryPlace(query, position, rotation);
  if (found) {
    SetLastPlacementPoint(position);
    SetPlacementRotation(query.rotation);
    // Set only when the direct attempt succeeds, so the turn is measured from that view and small
    // turns add up. With a limit of 30 degrees, turning 20 and then 15 the same way makes 35 and
    // gives up the spot.
    lastRotation_ = view;
  } else if (const std::optional<Vector3> last = GetLastPlacementPoint()) {
    const bool near = (*last - origin).sqrMagnitude() < view_.reach * view_.reach;
    const bool turned = Vector3::Angle(lastRotation_ * Vector3::forward(), view * Vector3::forward()) >= view_.maxTurnAngle;
    if (near && !turned && world::PhysicsQuery::CanMoveTo(origin, *last, c->GetVelocity().y, kWalkRadiusScale)) {
      // The retry uses the stored rotation, not the current view, so the kept footprint does not
      // swing with the player.
      world::PlacementRequest retry = Query(*last, GetPlacementRotation());
      found = TryPlace(retry, position, rotation);
    }
    // Any failure here forgets the point, so turning back later does not bring the old spot back.
    if (!found) SetLastPlacementPoint(std::nullopt);
  }
  // Written on failure too: a blocked spot keeps its pose, an unresolved one gives zero and
  // identity. Only the return value tells whether the pose is usable.
  previewPose_.SetPosition(position);
  previewPose_.SetRotation(rotation);
  return found;
}

// The offset is applied in the rotated frame. Spot (5, 0, 5) with offset (0, 0, 1) gives (5, 0, 6)
// unrotated, and (5, 0, 4) after a half turn about y.
Matrix4x4 PlacementPreviewController::GetFootprintMatrix(Vector3 spot, Quaternion rotation, Vector3 offset) {
  return Matrix4x4::TRS(spot, rotation, Vector3::one()) * Matrix4x4::TRS(offset, Quaternion::identity(), Vector3::one());
}

bool PlacementPreviewController::TryPlace(const world::PlacementRequest& query, Vector3& position,
                                          Quaternion& rotation) {
  position = Vector3::zero();
  rotation = Quaternion::identity();
  world::PlacementResult result;
  world::PhysicsQuery::ResolvePlacement(query, result, 1);
  if (!result.found) {
    battle::BattleHints::GetInstance().SetPendingHint(result.hintTextId);
    return false;
  }
  const Matrix4x4 footprint = GetFootprintMatrix(result.position, query.rotation, view_.footprintOffset);
  const engine::Vector4 centre = footprint * PlanePoint(0, 0);
  position = Vector3(centre.x, centre.y, centre.z);
  rotation = footprint.rotation();
  if (IsFootprintClear(footprint)) return true;
  battle::BattleHints::GetInstance().SetPendingHint(view_.blockedHintId);
  return false;
}

// Gathers the model positions of placed objects. With no active battle the list stays empty and
// the footprint counts as clear.
bool PlacementPreviewController::IsFootprintClear(const Matrix4x4& footprint) const {
  std::vector<Vector3> points;
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    context->ForEachWorldObject([&points](battle::IWorldObject* object) {
      if (!object || PackedIdUtil::GetKind(object->GetId().value) != kPlacedKind) return;
      if (const battle::ISceneObject* model = object->GetModel()) points.push_back(model->GetPosition());
    });
  }
  return IsFootprintClear(footprint, view_.footprintSize, view_.spacingRadius, points);
}

bool PlacementPreviewController::IsFootprintClear(const Matrix4x4& footprint, Vector3 size, float spacingRadius,
                                                  const std::vector<Vector3>& points) {
  // Working in the footprint's own axes turns a rotated rectangle test into a plain comparison
  // with its half sizes.
  const Matrix4x4 inverse = footprint.inverse();
  const float hx = size.x * 0.5f, hz = size.z * 0.5f;
  for (const Vector3& world : points) {
    const Vector3 p = inverse.MultiplyPoint3x4(world);
    if (std::fabs(p.y) > kHeightTolerance) continue;
    // Horizontal distance from the point to the footprint rectangle (0 inside it).
    const engine::Vector2 gap = FlatVector(std::max(std::fabs(p.x) - hx, 0.0f), std::max(std::fabs(p.z) - hz, 0.0f));
    // With size x 2 and z 1, a local point at x 1.3, z 0.9 has a gap of (0.3, 0.4), length 0.5: a
    // radius of 0.6 rejects it, 0.4 accepts it.
    if (gap.magnitude() < spacingRadius) return false;
  }
  return true;
}

void PlacementPreviewController::UpdateStates() {
  EquipmentController::UpdateStates();
  LocalCharacterAgent* agent = GetOwner();
  if (!agent) return;
  const bool offer = agent->GetHeldController() != this && CanUseNow() && IsPlacementAvailable();
  // Runs with false as well, so an earlier offer is withdrawn once a condition fails.
  agent->SetChannel9Request(&button_, offer);
}

bool PlacementPreviewController::CanOperateTarget(Vector3 aimPoint, const engine::Transform& target,
                                                  const IOperableObject* operable) const {
  const Character* c = GetOwner() ? GetOwner()->GetCharacterRef() : nullptr;
  if (!c) return false;
  const Vector3 eye = c->GetViewPoint();
  if (!world::PhysicsQuery::IsWithinAngle(eye, aimPoint, c->GetAimDirection(), kOperateCone)) return false;
  if (operable && MountedWeaponItem::IsHandlerTaken(operable->GetOperationHandler())) return false;
  Vector3 d = target.position() - c->GetPosition();
  d.y = 0;
  d = d.normalized();
  // The cone angle is the full width in degrees, hence the half: 90 allows 45 to either side, a
  // limit of about 0.707.
  const float limit = std::cos(view_.frontConeAngle * 0.017453292f * 0.5f);
  return Vector3::Dot(d, target.rotation() * Vector3::back()) > limit;
}

Vector3 PlacementPreviewController::TransformForItem(Vector3 position, Quaternion) const { return position; }

void PlacementPreviewController::ConfirmPlacement() {
  PrepareConfirm();
  const Vector3 position = previewPose_.GetPosition();
  const Quaternion rotation = previewPose_.GetRotation();
  const Vector3 center = position + rotation * view_.sweepBounds.center;
  // One filter for every controller of this kind.
  static const std::function<bool(battle::IBattleObject*)> notKind5 = [](battle::IBattleObject* object) {
    return object && PackedIdUtil::GetKind(object->GetId().value) != kSweepExcludedKind;
  };
  // The member list is reused, so it is emptied first to keep the previous confirm's objects out
  // of the count.
  sweep_.clear();
  world::BodyQuery::CollectObjectsInBox(sweep_, view_.box1Mask, notKind5, kSweepCapacity, center,
                                        view_.sweepBounds.extents, rotation);
  Place(GetPlacementValue(), static_cast<int32_t>(sweep_.size()), position, rotation, confirmTarget_);
}

}  // namespace kestrel::character
