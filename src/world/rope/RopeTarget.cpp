/*
 * Answers a target's questions about its wall by casting the stored owner to RopeWall, and
 * measures the ends of its box and the room for a jump through its window. Forwarders that go
 * through Wall() throw without a wall owner, while those that go through OwnerPoint give zero.
 * Neither kind looks the owner up, so Start, FindOwner or FindWall has to have found it before.
 */
#include "world/rope/RopeTarget.h"

#include <cmath>

#include "core/CollectionErrors.h"
#include "engine/physics/Collider.h"
#include "render/CollisionQuery.h"
#include "settings/BattleSettings.h"
#include "world/rope/RopeWall.h"

namespace kestrel::world {

using engine::Ref;
using engine::Vector3;

namespace {
constexpr int kWindowCapsuleBuffer = 16;
}

Ref<RopeWall> RopeTarget::FindWall() {
  FindOwner();
  return Ref<RopeWall>(dynamic_cast<RopeWall*>(owner_.get()));
}

const RopeWall& RopeTarget::Wall() const {
  const auto* wall = dynamic_cast<const RopeWall*>(owner_.get());
  if (!wall) throw NullReferenceError("RopeTarget: no rope wall owns the target");
  return *wall;
}

RopeWallData& RopeTarget::GetWallData() { return const_cast<RopeWall&>(Wall()).GetData(); }

void RopeTarget::OnDestroy() {
  if (!owner_) FindOwner();
  if (auto* wall = dynamic_cast<RopeWall*>(owner_.get())) wall->UnregisterTarget(*this);
}

int RopeTarget::Add(std::map<int, Handler>& list, Handler h) {
  // One counter serves both events of all targets, so an id from one list never matches a handler
  // in another, and removing it there does nothing.
  const int id = nextHandlerId_++;
  list.emplace(id, std::move(h));
  return id;
}

// Since the copy is what runs, a handler removed during the raise is still called in this round,
// and one added waits for the next.
void RopeTarget::Raise(std::map<int, Handler>& list) {
  const std::map<int, Handler> copy = list;  // handlers may remove themselves
  for (const auto& [id, h] : copy) {
    if (h) h();
  }
}

Vector3 RopeTarget::GetFacing() const { return Wall().GetFacing(); }
Vector3 RopeTarget::GetWallOrigin() const { return Wall().GetOrigin(); }
float RopeTarget::GetYaw() const { return Wall().GetYaw(); }
engine::Matrix4x4 RopeTarget::GetWallLocalToWorld() const { return Wall().GetLocalToWorld(); }
engine::Plane RopeTarget::GetPlane() const { return Wall().GetPlane(); }
const WallLine& RopeTarget::GetSpan() const { return Wall().GetSpan(); }
const WallLine& RopeTarget::GetEave() const { return Wall().GetEave(); }
const WallLine& RopeTarget::GetRail() const { return Wall().GetRail(); }
float RopeTarget::GetSpanOffset() const { return Wall().GetSpanOffset(); }

std::shared_ptr<RopeWallFrame> RopeTarget::GetWallFrame() {
  auto& wall = const_cast<RopeWall&>(Wall());
  // The frame is stored in the wall, so its targets share the one that the first request made.
  if (!wall.frame_) wall.frame_ = wall.CreateFrame();
  return wall.frame_;
}

Vector3 RopeTarget::OwnerPoint(Vector3 (RopeWall::*point)() const) const {
  const auto* wall = dynamic_cast<const RopeWall*>(owner_.get());
  return wall ? (wall->*point)() : Vector3::zero();
}
Vector3 RopeTarget::GetSpanStart() const { return OwnerPoint(&RopeWall::GetSpanStart); }
Vector3 RopeTarget::GetSpanEnd() const { return OwnerPoint(&RopeWall::GetSpanEnd); }
Vector3 RopeTarget::GetRailStart() const { return OwnerPoint(&RopeWall::GetRailStart); }
Vector3 RopeTarget::GetRailEnd() const { return OwnerPoint(&RopeWall::GetRailEnd); }

void RopeTarget::GetBoxEnds(Vector3& first, Vector3& second, Vector3 planeNormal) {
  const Ref<engine::Transform> t = GetTransform();
  const Ref<engine::BoxCollider> box = GetBoxCollider();
  // A target without a box collider is measured as a unit cube under its scale.
  const Vector3 size = Vector3::Scale(box ? box->size() : Vector3::one(), t->lossyScale());
  const engine::Quaternion rotation = t->rotation();
  const Vector3 along = Vector3::Cross(Vector3::up(), planeNormal);
  const Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
  float weight[3];
  // The weight is the box's extent along the wall, so length counts as well as direction. For
  // normal (0, 0, 1) the wall runs along (1, 0, 0); an unrotated box of size (3, 1, 0.2) weighs 3,
  // 0 and 0, and its ends lie 1.5 to either side in x.
  for (int k = 0; k < 3; ++k) weight[k] = std::fabs(Vector3::Dot(rotation * Vector3::Scale(axes[k], size), along));
  int chosen = weight[0] < weight[1] ? 1 : 0;
  if (weight[chosen] < weight[2]) chosen = 2;
  const Vector3 half = rotation * Vector3::Scale(axes[chosen], size) * 0.5f;
  first = t->position() - half;
  second = t->position() + half;
}

const IRopeWindow* RopeTarget::Window() const {
  return linkedObject ? dynamic_cast<const IRopeWindow*>(linkedObject.get()) : nullptr;
}

bool RopeTarget::HasWindowRoom() const {
  // A linked window decides alone, by either answer; the capsule test is only for targets without
  // one.
  if (const IRopeWindow* window = Window()) return window->IsUsable() || window->IsPassable();
  const auto& w = settings::BattleSettings::GetInstance().WindowSettings;
  const Vector3 a = firstPose.position;
  const Vector3 b = secondPose.position;
  Vector3 h = b - a;
  h.y = 0;
  h = h.normalized();
  const Vector3 e = b + h * w.JumpEndExtension;
  // The extension is level, but the capsule keeps the slope between the poses. With a at 0 and b
  // at 2 on x, an extension of 1 and a fraction of 0.5, e is at 3 and the capsule ends at 1.5.
  const Vector3 m = a + (e - a) * w.JumpCapsuleLengthFraction;
  return !render::CollisionQuery::CapsuleOverlaps(w.JumpLayers, kWindowCapsuleBuffer, a, m, w.JumpCapsuleRadius);
}

bool RopeTarget::IsUsable() const {
  const IRopeWindow* window = Window();
  // A linked object that is no IRopeWindow counts as no link, so the target is usable.
  return !window || window->IsUsable();
}

}  // namespace kestrel::world
