/*
 * Moves an item model to its stowed pose and holds it there against the animated bones. BeginStow
 * starts the clock, Animate turns the time passed into progress, and MoveAlongArc places the model
 * for that progress. While Stowed is set, UpdateStowed does this in Update and records the
 * resulting pose relative to the anchor, and ReapplyPose puts it back in LateUpdate, once the
 * bones have moved. While Stowed is not set, LateUpdate runs the whole step itself. State is the
 * move's own state; AppliedState is the one LateUpdate re-applies.
 */
#include "presentation/items/StowMotion.h"

#include <cmath>
#include <stdexcept>

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "character/core/ICharacterView.h"
#include "engine/Mathf.h"
#include "presentation/items/EquipmentView.h"
#include "presentation/items/ItemViewCounts.h"
#include "settings/BattleSettings.h"

namespace kestrel::presentation {

using engine::Quaternion;
using engine::Vector3;

namespace {

character::Character* CharacterOf(const EquipmentView* owner) { return owner ? owner->GetCharacter() : nullptr; }
character::ICharacterView* ViewOf(const EquipmentView* owner) {
  character::Character* c = CharacterOf(owner);
  return c ? c->GetView() : nullptr;
}

}  // namespace

void StowMotion::Awake() {
  self_ = transform();
  engine::Ref<engine::Transform> parent = self_->parent();
  if (!parent) return;
  const bool local = parent->name().find(kLocalRigMarker) != std::string::npos;
  // Find looks among the parent's children, so the anchor is a sibling of this object. With no
  // anchor the pose methods leave the model alone.
  anchor_ = parent->Find(local ? kLocalAnchorBone : kAnchorBone);
}

// Time comes from the battle session, not the frame clock; without a session it stands at 0.
float StowMotion::Now() const {
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return session ? session->GetNow() : 0.0f;
}

bool StowMotion::IsFirstMode() const {
  character::ICharacterView* view = ViewOf(owner_);
  return view && view->IsFirstMode();
}

void StowMotion::BeginStow() {
  // A settled motion does not start again either: State must first go back to kIdle.
  if (State != kIdle || IsAtTarget()) return;
  StartTime = Now();
  State = kMoving;
  AppliedState = kMoving;
  character::Character* c = CharacterOf(owner_);
  character::Equipment* item = owner_ ? owner_->GetItem() : nullptr;
  // False when the move was started on an item still active or selected; LateUpdate then drives
  // the move instead of Update.
  Stowed = c && c->GetActiveEquipment() != item && c->GetSelectedEquipment() != item;
  RecordedPose = GetRelativePose();
  // Scales the item's stow time: 3 becomes 1.7. Without an item the duration is 0, and Animate
  // settles on its next call.
  Duration = item ? item->GetStowTime() * 17.0f / 30.0f : 0.0f;
  ++ItemViewCounters().stowsBegun;
}

void StowMotion::Finish() {
  State = kSettled;
  ApplyRelativePose(TargetPose);
}

// RecordedPose goes along with the clock values, so a running move continues on the new object at
// the same progress. The target must be set by the caller.
void StowMotion::CopyFrom(const StowMotion& other) {
  State = other.State;
  StartTime = other.StartTime;
  Duration = other.Duration;
  RecordedPose = other.RecordedPose;
  Stowed = other.Stowed;
}

StowPose StowMotion::GetSettingsPose() const {
  const auto& views = settings::BattleSettings::GetInstance().CharacterViews;
  int index = 0;  // the other view's pose
  if (IsFirstMode()) {
    character::Character* c = CharacterOf(owner_);
    const int32_t s = c ? c->GetMotionState() : 0;
    index = 1;  // A
    // Tested first, so states above 50 keep pose 1 and state 50 itself falls through to pose 4.
    // States named in no branch also keep pose 1.
    if (s > 50) {
      index = 1;
    } else if (s == 9 || s == 10 || s == 11 || s == 18 || s == 19 || s == 27 || s == 28 || s == 50) {
      index = 4;
    } else if (s == 5 || (s >= 33 && s <= 35)) {
      index = 2;
    } else if (s == 4 || s == 24 || s == 25 || s == 36) {
      index = 3;
    }
  }
  return {views.StowPositions[static_cast<size_t>(index)],
          Quaternion::Euler(views.StowAngles[static_cast<size_t>(index)])};
}

StowPose StowMotion::GetRelativePose() const {
  if (!anchor_ || !self_) return {};
  // Position and rotation are both taken relative to the anchor, so ApplyRelativePose gives the
  // same fit after the bone has moved.
  return {anchor_->InverseTransformPoint(self_->position()), Quaternion::Inverse(anchor_->rotation()) * self_->rotation()};
}

void StowMotion::ApplyRelativePose(const StowPose& pose) {
  if (!anchor_ || !self_) return;
  self_->SetPositionAndRotation(anchor_->TransformPoint(pose.Position), anchor_->rotation() * pose.Rotation);
}

bool StowMotion::IsAtTarget() const {
  if (!anchor_ || !self_) return false;
  return self_->position() == anchor_->TransformPoint(TargetPose.Position);
}

Quaternion StowMotion::GetReferenceRotation() const {
  character::ICharacterView* view = ViewOf(owner_);
  return view ? view->GetHoldRotation() : Quaternion::identity();
}

void StowMotion::SmoothTarget() {
  const StowPose p = GetSettingsPose();
  if (TargetPose.Position == p.Position && TargetPose.Rotation == p.Rotation) return;
  // Each call covers a fifth of what is left, so a change of pose glides: after three calls about
  // 49% of the way is done (1 - 0.8 * 0.8 * 0.8).
  TargetPose.Position = Vector3::LerpUnclamped(TargetPose.Position, p.Position, 0.2f);
  TargetPose.Rotation = Quaternion::SlerpUnclamped(TargetPose.Rotation, p.Rotation, 0.2f);
}

void StowMotion::Animate() {
  switch (State) {
    case kIdle:
      return;
    case kSettled:
      ApplyRelativePose(TargetPose);
      return;
    case kMoving: {
      // A move of no duration is over at once (rather than a 0/0 progress that matches no case).
      const float t = Duration > 0 ? (Now() - StartTime) / Duration : 2.0f;
      // At exactly 1 the arc still runs and ends on the target; the state changes on a later call.
      if (t > 1) {
        State = kSettled;
        ++ItemViewCounters().stowsSettled;
        ApplyRelativePose(TargetPose);
      } else if (t < 0) {
        ApplyRelativePose(TargetPose);
      } else {
        // The anchor may have moved since the last step. Going back to the recorded pose first
        // makes the arc continue from the model's place relative to the body.
        if (RecordedPose && Stowed) ApplyRelativePose(*RecordedPose);
        // Squaring gives a slow start: half the time is progress 0.25. The arc begins at the
        // model's current pose on each call, not at the pose BeginStow saw.
        MoveAlongArc(t * t);
        RecordedPose = GetRelativePose();
      }
      return;
    }
    default:
      throw std::out_of_range("StowMotion: no state " + std::to_string(State));
  }
}

void StowMotion::MoveAlongArc(float x) {
  if (!anchor_ || !self_) return;
  const Quaternion r = GetReferenceRotation();
  const Quaternion ri = Quaternion::Inverse(r);
  const Vector3 a = anchor_->position();
  const Vector3 up(0, 1, 0), down(0, -1, 0);
  // Offsets are turned into the reference frame, so height, heading and distance are measured
  // against the character and not the world.
  const Vector3 startOffset = ri * (self_->position() - a);
  const Vector3 startFlat(startOffset.x, 0, startOffset.z);
  const float dotUp = Vector3::Dot(startFlat, up);
  // startFlat has no height, so dotUp is 0 and the test asks whether the model is almost straight
  // above or below the anchor. No heading can be taken from so short a vector, hence identity.
  const Quaternion startHeading = std::fabs(dotUp * dotUp - startFlat.sqrMagnitude()) < 0.00001f
                                      ? Quaternion::identity()
                                      : Quaternion::LookRotation(startFlat, up);
  const Vector3 endOffset = ri * (anchor_->TransformPoint(TargetPose.Position) - a);
  const Vector3 endFlat(endOffset.x, 0, endOffset.z);
  const Quaternion endHeading = Quaternion::LookRotation(endFlat, up);
  const float turn = Vector3::Angle(startFlat, endFlat);

  Quaternion heading;
  if (turn > 90 && ((Vector3::Dot(Vector3::Cross(startFlat, endFlat), down) >= 0) == !turnSign_)) {
    // Goes the long way round by way of the heading opposite the short way's middle. From 0 to 120
    // degrees the short middle is 60, so mid is 240: the arc runs 0, 240, 120, two turns of 120
    // backwards.
    const Quaternion mid = Quaternion::SlerpUnclamped(startHeading, endHeading, 0.5f) * Quaternion::Euler(0, 180, 0);
    heading = x < 0.5f ? Quaternion::SlerpUnclamped(startHeading, mid, 2 * x)
                       : Quaternion::SlerpUnclamped(mid, endHeading, (x - 0.5f) * 2);
  } else {
    heading = Quaternion::SlerpUnclamped(startHeading, endHeading, x);
  }
  const float height = engine::Mathf::LerpUnclamped(startOffset.y, endOffset.y, x);
  float distance = engine::Mathf::LerpUnclamped(startFlat.magnitude(), endFlat.magnitude(), x);
  // Bulges the path outwards between its ends: the factor is 1 at x = 0 and x = 1, and 1.25 at x =
  // 0.25.
  if (turn >= 5 && !IsFirstMode()) distance *= std::sqrt(x) - x + 1;
  self_->SetPosition(a + (r * heading) * Vector3(0, height, distance));

  // Rotations are taken relative to the heading at each end, so the model turns along with the arc
  // and the angles below add only the remaining difference.
  const Vector3 startEuler = (Quaternion::Inverse(startHeading) * ri * self_->rotation()).eulerAngles();
  const Vector3 endEuler =
      (Quaternion::Inverse(endHeading) * ri * anchor_->rotation() * TargetPose.Rotation).eulerAngles();
  const float ex = engine::Mathf::LerpAngle(startEuler.x, endEuler.x, x);
  const float ey = engine::Mathf::LerpAngle(startEuler.y, endEuler.y, x);
  float ez;
  const float d = engine::Mathf::DeltaAngle(startEuler.z, endEuler.z);
  // The roll takes the long way too, as the heading does: with turnSign_ true, 0 to 120 passes
  // through 240.
  if (std::fabs(d) > 90 && (!turnSign_ == (d <= 0))) {
    const float midZ = engine::Mathf::LerpAngle(startEuler.z, endEuler.z, 0.5f) + 180;
    ez = x < 0.5f ? engine::Mathf::LerpAngle(startEuler.z, midZ, 2 * x)
                  : engine::Mathf::LerpAngle(midZ, endEuler.z, (x - 0.5f) * 2);
  } else {
    ez = engine::Mathf::LerpAngle(startEuler.z, endEuler.z, x);
  }
  self_->SetRotation((r * heading) * Quaternion::Euler(ex, ey, ez));
}

void StowMotion::ReapplyPose(int layer) {
  (void)layer;
  // UpdateStowed did not animate in this case, so the step is done here, after the bones have been
  // posed.
  if (!Stowed) {
    SmoothTarget();
    Animate();
    return;
  }
  switch (AppliedState) {
    case kIdle:
      return;
    case kMoving:
      // Only a move records poses; without one there is nothing to re-apply.
      if (RecordedPose) ApplyRelativePose(*RecordedPose);
      return;
    case kSettled:
      ApplyRelativePose(TargetPose);
      return;
    default:
      throw std::out_of_range("StowMotion: no applied state " + std::to_string(AppliedState));
  }
}

void StowMotion::UpdateStowed() {
  character::Character* c = CharacterOf(owner_);
  character::Equipment* item = owner_ ? owner_->GetItem() : nullptr;
  if (!c || !item) return;
  if (c->GetActiveEquipment() == item) {
    Stowed = false;
    return;
  }
  // Selected but not active also counts as not stowed, which leaves the frame's step to
  // ReapplyPose.
  Stowed = c->GetSelectedEquipment() != item;
  if (!Stowed) return;
  SmoothTarget();
  Animate();
  // Tells LateUpdate what this step ended in: the recorded pose while moving, the target once
  // settled.
  AppliedState = State;
}

void StowMotion::Advance() {
  SmoothTarget();
  Animate();
}

void StowMotion::AdvanceAndRecord() {
  Advance();
  AppliedState = State;
}

}  // namespace kestrel::presentation
