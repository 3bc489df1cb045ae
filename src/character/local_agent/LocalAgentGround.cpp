// The local agent's ground movement: speed and gravity on the engine's
// character controller, the step-down probe, the push out of other
// characters' capsules, the position handed to the commander, and the
// capsule shape that follows the motion state.

#include <algorithm>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/buffs/BuffSet.h"
#include "battle/buffs/StatusBoard.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/InputState.h"
#include "character/core/ActionState.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalAgentShared.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementState.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/physics/CharacterController.h"
#include "settings/BattleSettings.h"
#include "world/queries/BodyQuery.h"

namespace kestrel::character {

namespace {
using local_agent_detail::HeldStateOf;
using local_agent_detail::Values;
/// Falling is allowed without a held state.
bool HeldAllowsFall(const EquipmentController* held) {
  const ActionState* s = HeldStateOf(held);
  return !s || s->GetRule20();
}
constexpr int32_t kSlowAttribute = 41;
}  // namespace

engine::Ref<engine::CharacterController> LocalCharacterAgent::GetController() const {
  engine::Ref<engine::GameObject> object = gameObject();
  if (!object) return {};
  // Asked for many times a frame, and a component search is a failing dynamic cast for every component before
  // the controller: the last one found is kept while its handle lives and it sits on this agent's object (a
  // destroyed controller's handle dies, and one added later comes after it, so the search would find it too).
  thread_local engine::Ref<engine::CharacterController> last;
  // The cached controller is shared by all agents on this thread, so the owner check is what stops
  // one agent from getting another's.
  if (const engine::CharacterController* c = last.get(); c && c->gameObject().get() == object.get()) return last;
  last = object->GetComponent<engine::CharacterController>();
  return last;
}

float LocalCharacterAgent::GetSlowFactor() const {
  const Character* c = GetCharacterRef();
  return c && c->GetAttributes().GetValue(kSlowAttribute, 0) != 0 ? 0.5f : 1.0f;
}

// No movement state, or a held item that is busy, gives 0. Otherwise the state's speed is scaled
// by the selected item's factor, or by 1 with empty hands.
float LocalCharacterAgent::GetStateMaxSpeed() const {
  const MovementState* s = GetCurrentMovementState();
  const float state = !s || IsHeldItemBusy() ? 0.0f : s->GetMoveSpeed();
  const Character* c = GetCharacterRef();
  const Equipment* held = c ? c->GetSelectedEquipment() : nullptr;
  return state * (held ? held->GetMoveSpeedFactor() : 1.0f);
}

// Multiplies the state speed by the slow factor and the buff multiplier: 5 * 0.5 * 1.2 gives 3.
float LocalCharacterAgent::GetMaxMoveSpeed() const {
  Character* c = GetCharacterRef();
  const float buffs = c ? c->GetStateTables().GetMultiplier() : 1.0f;
  return GetStateMaxSpeed() * GetSlowFactor() * buffs;
}

void LocalCharacterAgent::StepPlanarSpeed(engine::Vector3 direction, float maxSpeed, float accel, float dt) {
  // Turning against the last velocity starts from rest; a sideways turn keeps the speed.
  if (engine::Vector3::Dot(localMoveVelocity_, direction) < 0) moveSpeed_ = 0;
  // Speed 3 with acceleration 20 over 0.02 seconds becomes 3.4, unless maxSpeed is lower. Callers
  // pass a maximum of 0 when there is no input, so the body stops in one frame instead of
  // coasting.
  moveSpeed_ = std::min(moveSpeed_ + accel * dt, maxSpeed);
  // The direction is not normalised here, so a half-pushed stick also gives half the velocity. The
  // cap limits the velocity but not the stored speed.
  localMoveVelocity_ = direction * std::min(moveSpeed_, kMaxSpeedCap);
}

// Moves along the traversal's plane in place of the ground: no gravity, no collision move and no
// push from other characters. The plane decides the reachable position, which goes straight to the
// commander.
void LocalCharacterAgent::PlanarTraversalMove() {
  Character* c = GetCharacterRef();
  CharacterCommander* commander = GetCommander();
  if (!c || !commander || c->IsMovementLocked() || c->IsControlLocked() || IsHeldItemBusy()) return;
  IPlanarWorld* plane = world_.traversal ? world_.traversal->GetPlanarWorld() : nullptr;
  if (!plane) return;
  const engine::Vector2 move = battle::InputState::GetInstance().GetMoveVector();
  const bool input = move.x != 0 || move.y != 0;
  const float dt = engine::Time::deltaTime();
  StepPlanarSpeed({move.x, 0, move.y}, input ? GetMaxMoveSpeed() : 0.0f,
                  input ? Character::GetMoveAcceleration() : 0.0f, dt);
  const engine::Vector3 position = c->GetPosition();
  const engine::Vector3 target = plane->Move(position, c->GetRotation() * localMoveVelocity_ * dt);
  if (target == position) return;
  commander->SetPositionTarget(target);
  // The position is read back after the commander has taken it, so the test is made on where the
  // character really is.
  if (plane->Contains(c->GetPosition())) return;
  // Off the plane: back to the ground states, a little lower, looking where the body faces.
  SignalMoveStatePrimary(true);
  const engine::Vector3 h = c->GetStateHeight();
  commander->SetStateHeight(h.x, h.y - Values().TraversalExitDrop, h.z);
  // Body and look are both set to the view rotation, so the two agree when the ground states take
  // over. The look limits then return to the configured ones.
  commander->SetRotationTarget(c->GetViewRotation());
  commander->SetLookRotationTarget(c->GetViewRotation());
  lookLimits_ = Values().LookLimits;
}

// Tests whether a standing body would fit at one end of the anchor: the raised point when the
// collider marks an entry from the top, else the base point. The configured radius stands in when
// there is no controller.
bool LocalCharacterAgent::IsAnchorEndBlocked(const ITraversalAnchor& anchor, const void* collider) const {
  const engine::Vector3 end = anchor.IsEntryFromTop(collider) ? anchor.GetRaisedPoint() : anchor.GetBasePoint();
  auto controller = GetController();
  const float radius = controller ? controller->radius() : Values().ColliderRadius;
  return world::BodyQuery::IsBodyOverlapping(end, Values().StandingHeight, radius);
}

void LocalCharacterAgent::UpdateMovement() {
  Character* c = GetCharacterRef();
  if (!c || c->IsMovementLocked() || c->IsControlLocked()) return;
  const engine::Vector2 move = battle::InputState::GetInstance().GetMoveVector();
  const bool input = move.x != 0 || move.y != 0;
  const float maxSpeed = input ? GetMaxMoveSpeed() : 0.0f;
  const float accel = input ? Character::GetMoveAcceleration() : 0.0f;
  // Recorded before the controller is looked up, so it is updated even on a frame that cannot move
  // the body.
  lastMoveSpeed_ = maxSpeed;
  auto controller = GetController();
  if (!controller) return;
  const float dt = engine::Time::deltaTime();
  const engine::Vector3 direction = IsHeldItemBusy() ? engine::Vector3() : engine::Vector3{move.x, 0, move.y};
  StepPlanarSpeed(direction, maxSpeed, accel, dt);
  // The planar velocity is kept relative to the view, so turning the view also turns a move in
  // progress.
  engine::Vector3 velocity = c->GetViewRotation() * localMoveVelocity_;
  if (HeldAllowsFall(held_)) {
    // Fall speed is positive downward. It grows before it is used, so this frame's gravity already
    // counts in this frame's move.
    fallSpeed_ += kGravity * dt;
    velocity.y -= fallSpeed_;
  } else {
    fallSpeed_ = 0;
  }
  // Must be read before the move, which updates the grounded state; FinishGroundMove compares the
  // two to tell leaving the ground from landing.
  const bool wasGrounded = controller->isGrounded();
  FinishGroundMove(*controller, wasGrounded, MoveWithCollision(velocity * dt), true);
}

// Settles the grounding after a move: probes for a small step down, tells the movement state about
// leaving the ground or landing, and then hands the new position on. With everyGroundedFrame set,
// OnLanded runs on each grounded frame; without it, only on the frame that lands.
void LocalCharacterAgent::FinishGroundMove(engine::CharacterController& controller, bool wasGrounded, bool moved,
                                           bool everyGroundedFrame) {
  // Overlap recovery off also turns the grounding off (the states that switch it off hold the body themselves).
  if (controller.enableOverlapRecovery()) {
    if (wasGrounded && !controller.isGrounded()) {
      // Walking off a small step: probe down before calling it a fall.
      controller.Move({0, -kStepDownProbe, 0});
      // When the probe finds no ground, the same distance is moved back up, so the real fall
      // starts from the original height.
      if (controller.isGrounded())
        moved = true;
      else
        controller.Move({0, kStepDownProbe, 0});
    }
    MovementState* s = GetCurrentMovementState();
    if (!controller.isGrounded()) {
      if (wasGrounded && s) s->OnLeftGround();
    } else {
      // Without this reset the fall speed would keep building up while standing, and the next drop
      // would start at that speed.
      fallSpeed_ = 0;
      if (s && (everyGroundedFrame || !wasGrounded)) s->OnLanded();
    }
  }
  wasGrounded_ = controller.isGrounded();
  if (moved) SyncPositionFromTransform();
}

// The vertical counterpart of UpdateMovement: it moves the body straight down by fall speed times
// frame time, with no planar part. OnLanded is then called only on landing, not on every grounded
// frame.
void LocalCharacterAgent::ApplyGravity() {
  Character* c = GetCharacterRef();
  if (!c || c->IsMovementLocked() || c->IsControlLocked()) return;
  auto controller = GetController();
  if (!controller) return;
  if (HeldAllowsFall(held_)) fallSpeed_ += kGravity * engine::Time::deltaTime();
  const bool wasGrounded = controller->isGrounded();
  const bool moved = MoveWithCollision(engine::Vector3{0, -1, 0} * (fallSpeed_ * engine::Time::deltaTime()));
  FinishGroundMove(*controller, wasGrounded, moved, false);
}

// Moves the controller, then pushes the body out of other characters if it really moved. True
// means that the controller was moved, not that the position changed; false means there was
// nothing to move with or nothing to do.
bool LocalCharacterAgent::MoveWithCollision(engine::Vector3 delta) {
  auto controller = GetController();
  engine::Ref<engine::Transform> t = GetCachedTransform();
  if (!controller || !t) return false;
  // With overlap recovery on, even a zero move goes to the controller, so that it can still
  // resolve overlaps and refresh its grounding.
  if (!controller->enableOverlapRecovery() && delta == engine::Vector3()) return false;
  const engine::Vector3 before = GetPosition();
  controller->Move(delta);
  const engine::Vector3 after = t->position();
  // Measured from the transform and not taken from delta, because a wall may have stopped part of
  // the move.
  engine::Vector3 moved = after - before;
  const bool verticalStill = engine::Mathf::Approximately(moved.y, 0);
  moved.y = 0;
  const float planar = moved.magnitude();
  const bool planarStill = engine::Mathf::Approximately(planar, 0);
  if (verticalStill && planarStill) return true;
  bool pushed = false;
  engine::Vector2 push;
  ComputeSeparationPush(after, pushed, push);
  if (!pushed) return true;
  // Kept for the aim assist: TrackLookTarget drops its target while a push is recorded, if that
  // switch is set.
  pendingOverlap_ = push;
  engine::Vector3 pushVector{push.x, 0, push.y};
  // A body that moved only up or down has no planar move to protect, so the push is applied in
  // full. This also avoids dividing by a planar length of 0.
  if (planarStill) {
    controller->Move(pushVector);
    return true;
  }
  // Keep the push from undoing the move: only its part along the move beyond it is taken back.
  float k = engine::Vector3::Dot(moved, pushVector) / planar;
  if (k < -1) {
    k += 1;
    pushVector -= moved * k;
  } else if (k > 0) {
    pushVector -= moved * k;
  }
  controller->Move(pushVector);
  return true;
}

// Tests two upright capsules of the same radius r, given by their foot points and heights. limitSq
// must be (2r) squared. On an overlap, delta points from b to a on the ground plane and allowedSq
// is the squared distance at which the two would just touch.
bool LocalCharacterAgent::CapsulesOverlap(engine::Vector3 a, float aHeight, engine::Vector3 b, float bHeight, float r,
                                          float limitSq, engine::Vector2& delta, float& distSq, float& allowedSq) {
  delta = {};
  distSq = 0;
  allowedSq = 0;
  // Bodies that only touch, one standing exactly on the other, do not overlap.
  if (a.y >= b.y + bHeight || b.y >= a.y + aHeight) return false;
  delta = {a.x - b.x, a.z - b.z};
  distSq = delta.x * delta.x + delta.y * delta.y;
  if (distSq >= limitSq) return false;
  float u = 0;
  if (a.y > b.y + bHeight - r) {
    // Here the rounded ends meet, so the bodies may stand closer together. u is the height between
    // the two end spheres' centres. With r 0.5, b 2 high at 0 and a at 1.8, u is 1.8 + 0.5 - 1.5 =
    // 0.8, and the allowed squared distance is 1 - 0.64 = 0.36, so they touch at 0.6 apart.
    u = a.y + r - (b.y + bHeight - r);
  } else if (b.y > a.y + aHeight - r) {
    u = b.y + r - (a.y + aHeight - r);
  } else {
    allowedSq = limitSq;
    return true;
  }
  // The height test above keeps u below 2r, so this stays positive and the caller can take its
  // root.
  allowedSq = limitSq - u * u;
  return distSq < allowedSq;
}

// Adds up the pushes away from every other character whose capsule overlaps this one at the given
// position. Two pushes from opposite sides can cancel, so pushed may be true with a push of zero.
void LocalCharacterAgent::ComputeSeparationPush(engine::Vector3 position, bool& pushed, engine::Vector2& push) const {
  pushed = false;
  push = {};
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  auto controller = GetController();
  if (!context || !controller) return;
  const float r = Values().SeparationRadius;
  const float limitSq = (2 * r) * (2 * r);
  const float margin = Values().SeparationMargin;
  const float myHeight = controller->height();
  for (const auto& [id, entry] : context->GetPlayers()) {
    (void)id;
    const auto* other = dynamic_cast<const CharacterAgent*>(entry);
    if (!other || other == this || !other->GetCharacterRef() || other->IsBlocked()) continue;
    // The other body's capsule may sit ahead of its position, so the offset is turned with that
    // character's rotation and added.
    const engine::Vector3 base =
        other->GetPosition() + other->GetCharacterRef()->GetRotation() * engine::Vector3{0, 0, other->GetCapsuleOffset()};
    engine::Vector2 delta;
    float distSq = 0, allowedSq = 0;
    if (!CapsulesOverlap(position, myHeight, base, other->GetCapsuleHeight(), r, limitSq, delta, distSq, allowedSq))
      continue;
    // Two bodies on the same spot give no direction to push in, and dividing by their distance
    // would divide by zero.
    if (engine::Mathf::Approximately(0, distSq)) continue;
    const float dist = std::sqrt(distSq);
    const float allowed = std::sqrt(allowedSq);
    // Pushes out to the touching distance plus the margin: at 0.7 apart with 1.0 allowed and a
    // margin of 0.05, the push is 0.35.
    push += (delta / dist) * (allowed - dist + margin);
    pushed = true;
  }
}

void LocalCharacterAgent::SyncPositionFromTransform() {
  engine::Ref<engine::Transform> t = GetCachedTransform();
  CharacterCommander* commander = GetCommander();
  const Character* c = GetCharacterRef();
  if (!t || !commander || !c) return;
  const engine::Vector3 p = t->position();
  if (p == c->GetPosition()) return;
  // SetPositionTarget can lead back into OnCharacterPositionChanged. The flag marks the change as
  // coming from the transform, so it is not written back to it.
  applyingPosition_ = true;
  commander->SetPositionTarget(p);
  applyingPosition_ = false;
}

// Carries position changes made elsewhere over to the transform. The cover test comes before the
// early return, so it also runs for the agent's own moves.
void LocalCharacterAgent::OnCharacterPositionChanged() {
  UpdateCoverTest();
  if (applyingPosition_) return;
  engine::Ref<engine::Transform> t = GetCachedTransform();
  if (t && GetCharacterRef()) t->SetPosition(GetCharacterRef()->GetPosition());
}

// Picks the height by motion state number. The first group gets twice the radius, the smallest a
// capsule can be, which makes it a sphere. Numbers not listed stand at full height.
float LocalCharacterAgent::CapsuleHeightFor(int32_t m, float radius) {
  const auto& v = Values();
  switch (m) {
    case 4: case 5: case 22: case 23: case 31: case 32: case 35: case 36:
    case 42: case 43: case 44: case 45: case 46: case 47: case 48:
      return 2 * radius;
    case 18: case 19: case 20: case 21: case 27: case 28: case 29: case 30:
      return v.LowHeight;
    case 3: case 8: case 24: case 34:
      return v.CrouchingHeight;
    default:
      return v.StandingHeight;
  }
}

float LocalCharacterAgent::GetCapsuleHeight() const {
  if (auto controller = GetController()) return controller->height();
  return CharacterAgent::GetCapsuleHeight();
}

// Stores end times on the engine clock, not countdowns, so nothing has to tick them. Leaving state
// 2 and entering it start different delays, and the climb gate is set only on entry with a climb
// target available. The capsule is then fitted to the new state.
void LocalCharacterAgent::OnMotionStateChanged(int32_t previous) {
  const float now = engine::Time::time();
  const auto& v = Values();
  const int32_t current = GetMotionState();
  if (previous == 2) {
    afterState2Until_ = now + v.LeaveSprintDelay;
  } else if (current == 2) {
    inState2UntilA_ = now + v.SprintDelayA;
    inState2UntilB_ = now + v.SprintDelayB;
    if (climbTargetAvailable_) climbGateUntil_ = now + v.ClimbGateDelay;
  }
  ApplyCapsuleShape();
}

void LocalCharacterAgent::ApplyCapsuleShape() {
  auto controller = GetController();
  if (!controller) return;
  const float h = CapsuleHeightFor(GetMotionState(), controller->radius());
  controller->SetHeight(h);
  // The centre sits at half the height, so the capsule's foot stays at the object's origin: a
  // height of 1.8 puts it at 0.9. Changing the height alone would lift the foot or sink it into
  // the ground.
  controller->SetCenter({0, h / 2, 0});
}

}  // namespace kestrel::character
