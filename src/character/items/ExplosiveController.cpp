/*
 * Finds where a charge can stick along the character's aim and turns that spot into a preview pose
 * and a placement request. UpdatePlacement stores the aim and IsPlacementValid probes it with up
 * to three rays, so the aim has to be refreshed first. An accepted probe sets the linked id and an
 * accepted placement the live pose; the outcome also decides whether the random yaw is drawn
 * again. When a deploy starts, CacheDeployPose freezes position and angles, which RequestPlacement
 * later sends with the objects found around the deploy pose.
 */
#include "character/items/ExplosiveController.h"

#include <algorithm>
#include <cmath>

#include "battle/ObjectOwner.h"
#include "battle/commands/TargetInterfaces.h"
#include "battle/systems/BattleHints.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/PackedIdUtil.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "settings/BattleSettings.h"
#include "settings/PlaceableDeviceConfig.h"
#include "world/queries/BodyQuery.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {

namespace {
using engine::Quaternion;
using engine::Vector3;

bool Contains(const std::vector<int32_t>& kinds, uint32_t kind) {
  return std::find(kinds.begin(), kinds.end(), static_cast<int32_t>(kind)) != kinds.end();
}

// Empty for a hit without a collider and for a collider that belongs to no battle object;
// ProbeSurface passes over such hits.
std::optional<ecs::PackedId> IdOfHit(const engine::RaycastHit& hit) {
  battle::IBattleObject* object = hit.collider ? battle::ObjectOwner::FromCollider(hit.collider) : nullptr;
  return object ? std::optional<ecs::PackedId>(object->GetId()) : std::nullopt;
}

uint32_t KindOf(ecs::PackedId id) { return PackedIdUtil::GetKind(id.ToUInt64()); }
uint32_t NumberOf(ecs::PackedId id) { return PackedIdUtil::GetOwner(id.ToUInt64()); }

const settings::BattleSettings::DeployPlacementGroup& Placement() {
  return settings::BattleSettings::GetInstance().DeployPlacement;
}
}  // namespace

ExplosiveController::ExplosiveController(LocalCharacterAgent& owner, Equipment& item)
    : PlaceableDeviceController(owner, item) {
  // Starting at the delay itself lets one invalid check push the time past it: a delay of 0.5 and
  // a frame of 0.02 give 0.52, which already counts as a long enough pause.
  if (const settings::ExplosiveConfig* config = GetConfig()) invalidTime_ = config->YawRerollDelay;
}

// An item with a config of another class gives null instead of an exception, so callers test the
// pointer before using it.
const settings::ExplosiveConfig* ExplosiveController::GetConfig() const {
  try {
    return item_.GetExplosiveConfig();
  } catch (const std::bad_cast&) {
    return nullptr;
  }
}

void ExplosiveController::SetDeployPose(const world::PoseRecord& pose) { deployPose_ = pose; }

// Taken from the live pose even when SetDeployPose has given a separate record; later preview
// movement does not shift these values.
void ExplosiveController::CacheDeployPose() {
  deployPosition_ = previewPose_.GetPosition();
  deployAngles_ = previewPose_.GetRotation().eulerAngles();
}

// Without an owner or a character the last aim stays in place.
void ExplosiveController::UpdatePlacement() {
  Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  if (!c) return;
  aimPosition_ = owner_->GetViewPointRef();
  aimRotation_ = c->GetAimRotationRef();
}

bool ExplosiveController::IsPlacementValid() {
  bool valid = PlaceOnSurface(aimPosition_, aimRotation_);
  // The sight line ends at the preview position, half the charge's height off the surface, so it
  // can only be tested after PlaceOnSurface has succeeded.
  if (valid) valid = world::PhysicsQuery::HasLineOfSight(aimPosition_, previewPose_.GetPosition());
  // A rejected ray leaves the linked id alone, so looking away from a target and back at it does
  // not count as a new target.
  const std::optional<ecs::PackedId> target = previewPose_.GetLinkedId();
  const uint32_t number = target ? NumberOf(*target) : 0;
  const settings::ExplosiveConfig* config = GetConfig();
  const float delay = config ? config->YawRerollDelay : 0;
  // A new target always draws again; coming back to a valid place does only after a long enough pause.
  if (valid != lastValid_) reroll_ = invalidTime_ > delay || number != lastTargetNumber_;
  else reroll_ = number != lastTargetNumber_;
  invalidTime_ = valid ? 0 : invalidTime_ + engine::Time::deltaTime();
  lastValid_ = valid;
  lastTargetNumber_ = number;
  return valid;
}

// An accepted centre ray decides alone and the side rays are not cast. Otherwise its hint is
// posted, and both side rays must be accepted.
bool ExplosiveController::PlaceOnSurface(Vector3 p, Quaternion q) {
  const settings::ExplosiveConfig* config = GetConfig();
  if (!config) return false;
  const Vector3 side = (q * Vector3::right()) * config->SideProbeOffset;
  const Vector3 forward = q * Vector3::forward();
  const Vector3 origins[3] = {p, p + side, p - side};
  engine::RaycastHit sideHits[2];
  int sides = 0;
  for (int i = 0; i < 3; ++i) {
    Probe probe;
    const bool accepted = ProbeSurface(origins[i], forward, probe);
    if (i == 0) {
      if (accepted) {
        Vector3 position;
        Quaternion rotation;
        PoseFromHit(probe.hit, position, rotation);
        previewPose_.SetPosition(position);
        previewPose_.SetRotation(rotation);
        return true;
      }
      battle::BattleHints::GetInstance().SetPendingHint(probe.hint);
      continue;
    }
    if (accepted) sideHits[sides++] = probe.hit;
    // More than half of the three rays: both side rays.
    if (sides > 1) {
      // The position is the mean of the two side poses (x of 1.0 and 1.4 give 1.2), while the
      // rotation is the second hit's, since each pass overwrites it.
      Vector3 sum;
      for (int s = 0; s < sides; ++s) {
        Vector3 position;
        Quaternion rotation;
        PoseFromHit(sideHits[s], position, rotation);
        previewPose_.SetRotation(rotation);
        sum = sum + position;
      }
      previewPose_.SetPosition(sum * (1.0f / static_cast<float>(sides)));
      return true;
    }
  }
  return false;
}

// Walks the hits from near to far until one is accepted or fails the ray. The blocking list is
// tested before the surface list, and kinds on neither are looked through. The nearest hit can be
// accepted directly, a farther one only through a join list.
bool ExplosiveController::ProbeSurface(Vector3 origin, Vector3 direction, Probe& out) {
  out = Probe{};
  const settings::ExplosiveConfig* config = GetConfig();
  if (!config) return false;
  const settings::BattleSettings::DeployPlacementGroup& hints = Placement();
  // The vector's length caps the hits of the cast: a configured 0 becomes 1, and 100 becomes 64.
  hits_.resize(static_cast<size_t>(std::clamp(config->MaxProbeHits, 1, kMaxProbeHits)));
  const int n = engine::Physics::RaycastNonAlloc(origin, direction, hits_, config->ProbeDistance, config->SurfaceMask,
                                                 engine::QueryTriggerInteraction::Ignore);
  if (n <= 0) {
    out.hint = hints.NoSurfaceHint;
    return false;
  }
  // Stable, so hits at one distance keep their cast order; an insertion sort needs no buffer (a probe
  // keeps few hits).
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && RaycastHitDistanceComparer::Instance().Compare(hits_[static_cast<size_t>(j)],
                                                                            hits_[static_cast<size_t>(j - 1)]) < 0;
         --j)
      std::swap(hits_[static_cast<size_t>(j)], hits_[static_cast<size_t>(j - 1)]);
  out.hit = hits_[0];
  std::optional<ecs::PackedId> accepted;
  bool failed = false;
  for (int i = 0; i < n && !accepted && !failed; ++i) {
    const engine::RaycastHit& hit = hits_[static_cast<size_t>(i)];
    const std::optional<ecs::PackedId> id = IdOfHit(hit);
    if (!id) continue;
    const uint32_t kind = KindOf(*id);
    if (Contains(config->BlockingKinds, kind)) {
      failed = true;
    } else if (!Contains(config->SurfaceKinds, kind)) {
      continue;
    } else if (CarriesOwnCharge(*id)) {
      // This neither accepts nor fails the ray: a farther hit may still be accepted, and the hint
      // matters only if none is.
      out.hint = hints.OwnChargeHint;
    } else if (i == 0) {
      accepted = id;
    } else if (Contains(config->NearJoinKinds, kind)) {
      // The charge links to this farther object, but its pose stays on the nearest hit because
      // out.hit is not changed. With a JoinDistance of 0.1, points 0.08 apart join and points 0.12
      // apart fail the ray.
      if (IsNearFirstHit(hits_[0], hit)) accepted = id;
      else failed = true;
    } else if (Contains(config->SameKindJoinKinds, kind)) {
      // Here the pose moves along with the link to the farther hit. A nearest hit without a battle
      // object has no kind to match and fails the ray.
      const std::optional<ecs::PackedId> first = IdOfHit(hits_[0]);
      if (first && KindOf(*first) == kind) {
        accepted = id;
        out.hit = hit;
      } else {
        failed = true;
      }
    } else {
      failed = true;
    }
  }
  // The result was copied out, so resetting the buffer does not touch it; the loop above still
  // needed the first hit for its comparisons.
  for (int i = 0; i < n; ++i) hits_[static_cast<size_t>(i)] = {};
  if (accepted) {
    previewPose_.SetLinkedId(accepted);
    return true;
  }
  if (out.hint != hints.OwnChargeHint) out.hint = hints.BadSurfaceHint;
  return false;
}

// Searches what this controller's device lists as placed. Objects that are not attached charges
// fail the cast and are skipped.
bool ExplosiveController::CarriesOwnCharge(ecs::PackedId hit) const {
  IPlaceableDevice* device = GetTool();
  if (!device) return false;
  for (IPlacedObject* placed : device->GetPlacedObjects())
    if (auto* charge = dynamic_cast<IAttachedCharge*>(placed); charge && IsAttachedTo(hit, *charge)) return true;
  return false;
}

bool ExplosiveController::IsAttachedTo(ecs::PackedId hit, const IAttachedCharge& charge) {
  const std::optional<ecs::PackedId> attached = charge.GetAttachedId();
  if (!attached) return false;
  // Any part of an object of kind 21 counts as the object.
  if (KindOf(hit) == 21) return NumberOf(*attached) == NumberOf(hit);
  return *attached == hit;
}

bool ExplosiveController::IsNearFirstHit(const engine::RaycastHit& a, const engine::RaycastHit& b) const {
  const settings::ExplosiveConfig* config = GetConfig();
  return config && Vector3::Distance(a.point, b.point) < config->JoinDistance;
}

void ExplosiveController::PoseFromHit(const engine::RaycastHit& hit, Vector3& position, Quaternion& rotation) {
  const settings::ExplosiveConfig* config = GetConfig();
  // A charge 0.2 high is placed 0.1 out along the surface normal.
  const float standOff = config ? config->ChargeBounds.Size.y * 0.5f : 0;
  position = hit.point + hit.normal * standOff;
  const engine::Ref<engine::Transform> surface = hit.transform();
  const float yawBase = surface ? surface->rotation().eulerAngles().y : 0;
  // The yaw is multiplied in on the right, so the charge turns about its own up axis and is then
  // tilted onto the surface. In the other order it would turn about the world's up axis and no
  // longer lie flat on a wall.
  const Quaternion onSurface = Quaternion::FromToRotation(Vector3::up(), hit.normal);
  if (!config || !config->RandomYaw) {
    rotation = onSurface * Quaternion::Euler(0, yawBase + (config ? config->YawOffset : 0), 0);
  } else if (reroll_) {
    rotation = onSurface * Quaternion::Euler(0, yawBase + engine::Random::Range(0.0f, 360.0f), 0);
    // Remembered so that the preview keeps still while the flag is off, instead of spinning with a
    // new draw at each check.
    randomRotation_ = rotation;
  } else {
    rotation = randomRotation_;
  }
}

bool ExplosiveController::IsChargeBoxFree(Vector3 position, Quaternion rotation) {
  const settings::ExplosiveConfig* config = GetConfig();
  if (!config) return false;
  engine::Bounds box(config->ChargeBounds.Center, config->ChargeBounds.Size);
  world::PhysicsQuery::PlaceBox(box, position, rotation);
  return world::PhysicsQuery::IsBoxFree(box, previewPose_.GetRotation(), config->ObstacleMask);
}

bool ExplosiveController::IsReportedOverlap(ecs::PackedId id) const {
  const settings::ExplosiveConfig* config = GetConfig();
  const uint32_t kind = KindOf(id);
  return kind == 2 || (config && Contains(config->SurfaceKinds, kind));
}

void ExplosiveController::RequestPlacement() {
  CancelIfInvalid();
  // A deploy the check just cancelled places nothing.
  if (!IsBusy()) return;
  const settings::ExplosiveConfig* config = GetConfig();
  IPlaceableDevice* device = GetTool();
  if (!config || !device) return;
  world::PoseRecord& pose = GetDeployPose();
  // The centre is an offset in the device's own frame, which is why it is rotated before the
  // pose's position is added.
  const engine::Bounds box(config->DeviceBounds.Center, config->DeviceBounds.Size);
  std::vector<battle::IBattleObject*> found;
  world::BodyQuery::CollectObjectsInBox(
      found, Placement().PlacementMask,
      [this](battle::IBattleObject* o) { return o && IsReportedOverlap(o->GetId()); }, 16,
      pose.GetPosition() + pose.GetRotation() * box.center, box.extents, pose.GetRotation());
  std::vector<ecs::PackedId>& ids = GetDeployIds();
  ids.clear();
  for (battle::IBattleObject* o : found) ids.push_back(o->GetId());
  // Position and angles are the ones frozen when the deploy started; the linked id and the
  // overlaps come from the deploy pose.
  PlaceableDeviceController::RequestPlacement(device->GetDeviceId(), ids, pose.GetLinkedId(), deployPosition_,
                                              deployAngles_);
}

}  // namespace kestrel::character
