/*
 * Moves a character's capsule through the physics world by collide-and-slide, without simulating
 * it as a body. Move scales the capsule, deals with existing overlaps, and lets a Mover run its
 * up, side and down passes over a copy of the position. If the step ends on a steep slope, the
 * passes run again from the same place without it. The transform, flags and velocity are settled
 * before hit callbacks run, because a callback may itself call Move. Working lists come from a
 * per-thread stack, one set for each nesting level.
 */
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace kestrel::engine {

using detail::ColliderRecord;
using detail::FromBt;
using detail::PhysicsWorld;
using detail::ToBt;

Ref<GameObject> ControllerColliderHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Ref<Transform> ControllerColliderHit::transform() const { return collider ? collider->transform() : nullptr; }
Ref<Rigidbody> ControllerColliderHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

namespace {

constexpr float kEps = 1e-5f;

struct Contact {
  ColliderRecord* record = nullptr;
  // Travel along the swept direction up to the contact, before the skin is taken off.
  float distance = 0;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 0, 0};
};

// The lists one move fills, kept from move to move so a warm move allocates
// nothing. A move made from inside another's hit callback takes the next set.
struct MoveScratch {
  std::vector<Contact> touched;
  std::vector<detail::RawHit> hits;
  std::vector<PhysicsWorld::Penetration> pens;
  std::vector<ColliderRecord*> ignored;
  std::vector<ControllerColliderHit> delivered;
  std::vector<Component*> components;
  std::vector<Ref<Behaviour>> behaviours;
};

// Borrows the set at the current depth for one scope. Leases must end in reverse order of their
// start, which scoped locals guarantee; that is why copying is disabled.
class ScratchLease {
 public:
  ScratchLease() {
    if (depth_ == stack_.size()) stack_.push_back(std::make_unique<MoveScratch>());
    scratch_ = stack_[depth_++].get();
  }
  ~ScratchLease() { --depth_; }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  MoveScratch& operator*() const { return *scratch_; }

 private:
  // Held by pointer so that growing the vector for a nested move leaves the outer move's set at
  // its address, where its Mover still refers to it.
  static thread_local std::vector<std::unique_ptr<MoveScratch>> stack_;
  static thread_local size_t depth_;
  MoveScratch* scratch_;
};

thread_local std::vector<std::unique_ptr<MoveScratch>> ScratchLease::stack_;
thread_local size_t ScratchLease::depth_ = 0;

// The collide-and-slide passes of one move: up (the step offset and any
// upward motion), side (sliding along what blocks), down (the downward
// motion and the way back from the step).
class Mover {
 public:
  // SteepAfterStep means the down pass met unwalkable ground after a step up; position, flags and
  // contacts are then half-finished and must be reset by the caller.
  enum class Result { Done, SteepAfterStep };

  Mover(PhysicsWorld& w, MoveScratch& scratch, ColliderRecord* self, float radius, float half, float skin,
        float slopeLimit, float step)
      : touched(scratch.touched),
        w_(w),
        shape_(radius, 2 * half),
        radius_(radius),
        half_(half),
        skin_(skin),
        step_(step),
        hits_(scratch.hits),
        pens_(scratch.pens),
        ignored_(scratch.ignored) {
    touched.clear();
    hits_.clear();
    pens_.clear();
    ignored_.clear();
    // The limit becomes the smallest upward part of a walkable normal: 45 degrees gives about
    // 0.707.
    slopeCos_ = std::cos(slopeLimit * 3.14159265f / 180.0f);
    filter_.hitTriggers = false;
    filter_.exclude = self;
    filter_.collidesWith = self;
  }

  CollisionFlags flags = CollisionFlags::None;
  std::vector<Contact>& touched;

  void Reset() {
    flags = CollisionFlags::None;
    touched.clear();
  }

  /// Pushes the capsule out of what it overlaps, deepest first.
  void Recover(btVector3& pos) {
    // One push at a time, since each changes the other depths. After four rounds some overlap may
    // remain.
    for (int i = 0; i < 4; ++i) {
      w_.Penetrations(shape_, Pose(pos), filter_, pens_);
      const PhysicsWorld::Penetration* deepest = nullptr;
      for (const auto& p : pens_) {
        if (p.depth > 1e-4f && (!deepest || p.depth > deepest->depth)) deepest = &p;
      }
      if (!deepest) return;
      pos += deepest->normal * (deepest->depth + 1e-4f);
    }
  }

  /// Without recovery, what the capsule already overlaps does not block it.
  void IgnoreOverlaps(const btVector3& pos) {
    w_.Penetrations(shape_, Pose(pos), filter_, pens_);
    for (const auto& p : pens_) {
      // Overlaps of 0.01 or less keep blocking. The ignored ones stay ignored for the whole move,
      // a second Run included.
      if (p.depth > 0.01f) ignored_.push_back(p.record);
    }
  }

  Result Run(btVector3& pos, const btVector3& motion, float stepUp, bool mayRedo) {
    const btVector3 up(0, 1, 0);
    const float vertical = motion.y();
    const btVector3 side(motion.x(), 0, motion.z());
    // The capsule's lowest point before any step up, from which step heights are measured.
    const float feet = pos.y() - half_ - radius_;

    float stepDone = stepUp;
    float upLength = std::max(vertical, 0.0f) + stepUp;
    if (upLength > kEps) {
      Contact c;
      float moved = 0;
      if (Advance(pos, up, upLength, c, moved)) {
        if (vertical > 0 && moved < vertical - kEps) flags = flags | CollisionFlags::Above;
        // Only the part of the climb beyond the requested upward motion counts as step. With
        // vertical 0.1 and stepUp 0.3, a stop at 0.25 leaves a step of 0.15 and sets no Above
        // flag.
        stepDone = std::max(0.0f, moved - std::max(vertical, 0.0f));
      }
    }

    // Each round removes the part of the remaining motion that runs into the surface. With 0.6
    // left along x and a wall normal of (-0.707, 0, 0.707), the rest becomes (0.3, 0, 0.3). A
    // walkable normal keeps its y, so the slide climbs the slope.
    btVector3 rest = side;
    for (int i = 0; i < 4 && rest.length2() > kEps * kEps; ++i) {
      float length = rest.length();
      btVector3 dir = rest / length;
      Contact c;
      float moved = 0;
      if (!Advance(pos, dir, length, c, moved)) break;
      btVector3 n = c.normal;
      if (!Walkable(n)) {
        // Too steep to walk: it blocks like a wall, and is not climbed.
        flags = flags | CollisionFlags::Sides;
        n.setY(0);
        if (n.length2() < 1e-8f) break;
        n.normalize();
      }
      btVector3 left = dir * (length - moved);
      rest = left - n * left.dot(n);
      // Stops once the slide no longer advances in the requested direction, which prevents
      // bouncing back and forth in a corner.
      if (rest.dot(side) <= 0) break;
    }

    // Gives back the height the step really gained, on top of the downward motion: -0.05 with a
    // step of 0.3 probes 0.35 down.
    float downLength = std::max(-vertical, 0.0f) + stepDone;
    btVector3 dir(0, -1, 0);
    for (int i = 0; i < 3 && downLength > kEps; ++i) {
      Contact c;
      float moved = 0;
      if (!Advance(pos, dir, downLength, c, moved)) break;
      if (Walkable(c.normal) || (stepDone > 0 && IsStepEdge(c, pos, feet))) {
        flags = flags | CollisionFlags::Below;
        break;
      }
      if (stepUp > 0 && mayRedo) return Result::SteepAfterStep;
      // Slide down what is too steep to stand on.
      flags = flags | CollisionFlags::Sides;
      btVector3 left = dir * (downLength - moved);
      btVector3 slide = left - c.normal * left.dot(c.normal);
      // Continues only while the slide still descends. On a 60 degree slope, 0.2 left straight
      // down turns into about 0.173 along the slope.
      if (slide.y() >= -kEps) break;
      downLength = slide.length();
      dir = slide / downLength;
    }
    return Result::Done;
  }

 private:
  btTransform Pose(const btVector3& pos) const { return btTransform(btQuaternion::getIdentity(), pos); }

  bool Walkable(const btVector3& n) const { return n.y() >= slopeCos_ - 1e-5f; }

  bool Ignored(const ColliderRecord* r) const {
    return std::find(ignored_.begin(), ignored_.end(), r) != ignored_.end();
  }

  /// The nearest hit along `dir` within `length` that faces the motion.
  bool Sweep(const btVector3& pos, const btVector3& dir, float length, Contact& best) {
    w_.SweepAll(shape_, Pose(pos), Pose(pos + dir * length), filter_, false, hits_);
    bool found = false;
    for (const detail::RawHit& h : hits_) {
      // Surfaces parallel to the motion or facing away from it are skipped, so the floor does not
      // stop a capsule gliding along it.
      if (Ignored(h.record) || h.normal.dot(dir) > -1e-4f) continue;
      float d = h.fraction * length;
      if (!found || d < best.distance) {
        best = {h.record, d, h.point, h.normal};
        found = true;
      }
    }
    return found;
  }

  /// Moves up to `length` along `dir`, stopping where the capsule is `skin`
  /// away from what it meets. True when something stopped it short.
  bool Advance(btVector3& pos, const btVector3& dir, float length, Contact& hit, float& moved) {
    moved = length;
    Contact c;
    if (!Sweep(pos, dir, length + skin_, c)) {
      pos += dir * length;
      return false;
    }
    float facing = -c.normal.dot(dir);
    // Backs off further on slanted hits to keep the gap perpendicular to the surface. With skin
    // 0.08 and distance 0.5, a head-on hit allows 0.42 and a facing of 0.5 allows 0.34. The 0.1
    // floor caps the back-off at ten skins.
    float allowed = c.distance - skin_ / std::max(facing, 0.1f);
    if (allowed >= length) {
      pos += dir * length;
      return false;
    }
    moved = std::max(0.0f, allowed);
    pos += dir * moved;
    hit = c;
    // A collider is listed once per run, with its first contact, so it yields one hit callback.
    if (std::none_of(touched.begin(), touched.end(), [&](const Contact& t) { return t.record == c.record; }))
      touched.push_back(c);
    return true;
  }

  /// A contact with the edge of a step (something walkable just beyond it)
  /// rather than with a steep slope.
  bool IsStepEdge(const Contact& c, const btVector3& pos, float feet) {
    if (c.point.y() - feet > step_ + skin_) return false;
    btVector3 away(c.point.x() - pos.x(), 0, c.point.z() - pos.z());
    if (away.length2() < 1e-8f) return false;
    away.normalize();
    // The ray starts 0.02 beyond the contact and 0.05 above it, and ends 0.05 below it.
    btVector3 from = c.point + away * 0.02f + btVector3(0, 0.05f, 0);
    w_.RayAll(from, from - btVector3(0, 0.1f, 0), filter_, true, hits_);
    return !hits_.empty() && Walkable(hits_.front().normal);
  }

  PhysicsWorld& w_;
  btCapsuleShape shape_;
  float radius_, half_, skin_, step_, slopeCos_ = 0;
  detail::QueryFilter filter_;
  std::vector<detail::RawHit>& hits_;
  std::vector<PhysicsWorld::Penetration>& pens_;
  std::vector<ColliderRecord*>& ignored_;
};

}  // namespace

CollisionFlags CharacterController::Move(Vector3 motion) {
  if (!record()) {
    Debug::LogError("CharacterController.Move called on a controller that is not active ('" + name() + "').", this);
    return CollisionFlags::None;
  }
  PhysicsWorld& w = *record()->world;
  w.PrepareForQuery();
  Transform* t = transform().get();
  const Vector3 before = t->position();
  Vector3 s = t->lossyScale();
  float radius = std::max(std::fabs(radius_) * std::max(std::fabs(s.x), std::fabs(s.z)), 1e-5f);
  // Half the length between the cap centres: height 2 and radius 0.5 give 0.5. A height under
  // twice the radius gives 0, a sphere.
  float half = std::max(0.0f, std::fabs(height_) * std::fabs(s.y) * 0.5f - radius);
  const bool wasGrounded = isGrounded();

  const ScratchLease lease;
  MoveScratch& scratch = *lease;
  Mover mover(w, scratch, record(), radius, half, skinWidth_, slopeLimit_, stepOffset_);
  const btVector3 start = ToBt(t->TransformPoint(center_));
  btVector3 pos = start;
  if (overlapRecovery_) {
    mover.Recover(pos);
  } else {
    mover.IgnoreOverlaps(pos);
  }
  // Shorter motions skip the passes, yet overlap recovery still moves the transform and the flags
  // become None.
  if (motion.magnitude() >= minMoveDistance_) {
    btVector3 m = ToBt(motion);
    bool sideways = m.x() * m.x() + m.z() * m.z() > kEps * kEps;
    // Only sideways motion that began grounded may step, so an airborne controller is not lifted
    // onto ledges.
    float stepUp = sideways && wasGrounded ? stepOffset_ : 0.0f;
    btVector3 p = pos;
    if (mover.Run(p, m, stepUp, true) == Mover::Result::SteepAfterStep) {
      // Stepping up led onto ground too steep to stand on: move without the step.
      mover.Reset();
      p = pos;
      mover.Run(p, m, 0.0f, false);
    }
    pos = p;
  }
  flags_ = mover.flags;
  // Both values must be read before SetPosition, as they describe the poses without this move.
  const bool inSync = w.PosesInSync();
  const uint64_t epochBefore = Transform::PoseEpoch();
  // Applies the capsule's displacement rather than its position, which is offset by center_.
  t->SetPosition(before + FromBt(pos - start));
  w.SyncOwnMove(record(), epochBefore, inSync);
  double dt = gameObject()->player()->deltaTime();
  velocity_ = dt > 0 ? (t->position() - before) / static_cast<float>(dt) : Vector3();

  std::vector<ControllerColliderHit>& hits = scratch.delivered;
  hits.clear();
  for (const Contact& c : mover.touched) {
    ControllerColliderHit hit;
    hit.controller = Ref<CharacterController>(this);
    hit.collider = Ref<Collider>(c.record->collider);
    hit.point = FromBt(c.point);
    hit.normal = FromBt(c.normal);
    hit.moveDirection = motion.normalized();
    hit.moveLength = motion.magnitude();
    hits.push_back(hit);
  }
  // Copied because a callback that moves this controller again overwrites flags_.
  CollisionFlags result = flags_;
  for (const ControllerColliderHit& hit : hits) {
    // Checked anew for each hit, since an earlier callback may have destroyed either one.
    if (!hit.controller || !hit.collider) continue;
    w.DeliverControllerHit(hit, scratch.components, scratch.behaviours);
  }
  return result;
}

void CharacterController::SetCenter(Vector3 c) {
  center_ = c;
  MarkShapeChanged();
}
void CharacterController::SetRadius(float r) {
  radius_ = std::fabs(r);
  MarkShapeChanged();
}
void CharacterController::SetHeight(float h) {
  height_ = std::fabs(h);
  MarkShapeChanged();
}
// This and the setters below need no MarkShapeChanged: their values are read afresh by each Move
// and do not alter the capsule.
void CharacterController::SetSlopeLimit(float degrees) { slopeLimit_ = std::clamp(degrees, 0.0f, 180.0f); }
void CharacterController::SetStepOffset(float offset) { stepOffset_ = std::max(0.0f, offset); }
void CharacterController::SetSkinWidth(float width) { skinWidth_ = std::max(0.0001f, width); }
void CharacterController::SetMinMoveDistance(float d) { minMoveDistance_ = std::max(0.0f, d); }

}  // namespace kestrel::engine
