/*
 * Turns pose requests into battle commands and moves the running blends forward. Most channels
 * have two alternative blend records, told apart by tag types, and the templates Cancel and
 * UpdateChannel handle such a pair by looking at the first tag and then the second. Blend and set
 * methods share one pattern: cancel the channel, then send the command, with a blend reading its
 * start value in between. UpdateBlends polls the records against GetNow, writes values in between
 * straight to the character and sends a command only for the finish. ApplyPoseDelta feeds a
 * received record into the same blend methods.
 */
#include "character/core/CharacterCommander.h"

#include "battle/BattleManager.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "engine/Mathf.h"

namespace kestrel::character {

namespace ch = battle::channel;
using battle::CommandCenter;

// Without a manager or session the clock reads 0. A blend started at 12 then has an elapsed time
// of -12, so UpdateRecord neither moves nor finishes it.
float CharacterCommander::GetNow() {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  battle::BattleSession* session = manager ? manager->GetSession() : nullptr;
  return session ? session->GetNow() : 0.0f;
}

namespace {
// The overloads share one name so that UpdateRecord can be a single template for floats, vectors
// and quaternions. Unclamped versions suffice, since UpdateRecord calls them only with t between 0
// and 1.
float Interpolate(float a, float b, float t) { return engine::Mathf::LerpUnclamped(a, b, t); }
engine::Vector3 Interpolate(const engine::Vector3& a, const engine::Vector3& b, float t) { return a + (b - a) * t; }
engine::Quaternion Interpolate(const engine::Quaternion& a, const engine::Quaternion& b, float t) {
  return engine::Quaternion::SlerpUnclamped(a, b, t);
}
}  // namespace

// Stops at most one record per call, and A is looked at first. This relies on a channel having one
// running record at a time, which the blend methods here keep by cancelling before they start
// another.
template <class A, class B>
void CharacterCommander::Cancel() {
  if (character_.IsBlending(A{})) CommandCenter::StopBlend<A>(&character_);
  else if (character_.IsBlending(B{})) CommandCenter::StopBlend<B>(&character_);
}

template <class Tag>
void CharacterCommander::UpdateRecord() {
  const float elapsed = GetNow() - character_.GetBlendStartTime(Tag{});
  const float duration = character_.GetBlendDuration(Tag{});
  // Tested before the division below, so a blend of zero duration finishes at once instead of
  // dividing by zero. Example: start 10 and duration 2 give t = 0.25 at time 10.5, and the stop
  // command at time 12.
  if (duration <= elapsed) {
    CommandCenter::StopBlend<Tag>(&character_);
    return;
  }
  // At or before the start time the visible value stays as it is.
  if (elapsed > 0) {
    character_.SetVisibleValue(Tag{}, Interpolate(character_.GetBlendFrom(Tag{}), character_.GetBlendTo(Tag{}),
                                                  elapsed / duration));
  }
}

template <class A, class B>
void CharacterCommander::UpdateChannel() {
  if (character_.IsBlending(A{})) UpdateRecord<A>();
  else if (character_.IsBlending(B{})) UpdateRecord<B>();
}

void CharacterCommander::CancelPositionBlend() { Cancel<ch::Position, ch::PositionB>(); }
void CharacterCommander::CancelRotationBlend() { Cancel<ch::Rotation, ch::RotationB>(); }
void CharacterCommander::CancelLookRotationBlend() { Cancel<ch::LookRotationB, ch::LookRotation>(); }
void CharacterCommander::CancelHeightBlend() { Cancel<ch::HeightOffset, ch::HeightOffsetB>(); }
void CharacterCommander::CancelAimRotationBlend() { Cancel<ch::AimRotationB, ch::AimRotation>(); }
void CharacterCommander::CancelWeightBlend() {
  if (character_.IsBlending(ch::Weight{})) CommandCenter::StopBlend<ch::Weight>(&character_);
}

// The cancel must come before GetPosition is read: the new blend then starts from where the
// finished one left the character. The other blend methods depend on the same order.
void CharacterCommander::BlendPositionTo(const engine::Vector3& target, float d) {
  CancelPositionBlend();
  CommandCenter::BlendPosition(&character_, character_.GetPosition(), target, d);
}
void CharacterCommander::BlendPositionToB(const engine::Vector3& target, float d) {
  CancelPositionBlend();
  CommandCenter::BlendPositionB(&character_, character_.GetPosition(), target, d);
}
void CharacterCommander::BlendRotationTo(const engine::Quaternion& target, float d) {
  CancelRotationBlend();
  CommandCenter::BlendRotation(&character_, character_.GetRotation(), target, d);
}
void CharacterCommander::BlendRotationToB(const engine::Quaternion& target, float d) {
  CancelRotationBlend();
  CommandCenter::BlendRotationB(&character_, character_.GetRotation(), target, d);
}
// The look methods share one start value, the current look rotation, and differ in the record they
// run.
void CharacterCommander::BlendLookRotationTo(const engine::Quaternion& target, float d) {
  CancelLookRotationBlend();
  CommandCenter::BlendLookRotation(&character_, character_.GetLookRotation(), target, d);
}
void CharacterCommander::BlendLookRotationToB(const engine::Quaternion& target, float d) {
  CancelLookRotationBlend();
  CommandCenter::BlendLookRotationB(&character_, character_.GetLookRotation(), target, d);
}
void CharacterCommander::BlendViewPointTo(const engine::Vector3& target, float d) {
  CancelHeightBlend();
  CommandCenter::BlendHeightOffset(&character_, character_.GetViewPoint(), target, d);
}
// Shares the height channel with BlendViewPointTo, so starting either ends the other, but each
// reads its own start value: here the state height, there the view point.
void CharacterCommander::BlendStateHeightTo(float d, float x, float y, float z) {
  CancelHeightBlend();
  CommandCenter::BlendHeightOffsetB(&character_, character_.GetStateHeight(), engine::Vector3(x, y, z), d);
}
// The two aim blends also start from different values, GetAimRotationA here and
// GetAimRotationValue in the B method. Keep each getter with its own command.
void CharacterCommander::BlendAimRotationTo(float d, float x, float y, float z, float w) {
  CancelAimRotationBlend();
  CommandCenter::BlendAimRotation(&character_, character_.GetAimRotationA(), engine::Quaternion(x, y, z, w), d);
}
void CharacterCommander::BlendAimRotationToB(float d, float x, float y, float z, float w) {
  CancelAimRotationBlend();
  CommandCenter::BlendAimRotationB(&character_, character_.GetAimRotationValue(), engine::Quaternion(x, y, z, w), d);
}

// The character's set-value properties write through the same setter as their record's apply.
void CharacterCommander::SetPositionTarget(const engine::Vector3& p) {
  CancelPositionBlend();
  CommandCenter::SetPositionTargetB(&character_, p);
}
void CharacterCommander::SetPositionTargetA(const engine::Vector3& p) {
  CancelPositionBlend();
  CommandCenter::SetPositionTarget(&character_, p);
}
void CharacterCommander::SetRotationTarget(const engine::Quaternion& q) {
  CancelRotationBlend();
  CommandCenter::SetRotationTarget(&character_, q);
}
void CharacterCommander::SetRotationTargetB(const engine::Quaternion& q) {
  CancelRotationBlend();
  CommandCenter::SetRotationTargetB(&character_, q);
}
void CharacterCommander::SetLookRotationTarget(const engine::Quaternion& q) {
  CancelLookRotationBlend();
  CommandCenter::SetLookRotationTarget(&character_, q);
}
void CharacterCommander::SetLookRotationTargetB(const engine::Quaternion& q) {
  CancelLookRotationBlend();
  CommandCenter::SetLookRotationTargetB(&character_, q);
}
void CharacterCommander::SetViewPoint(const engine::Vector3& v) {
  CancelHeightBlend();
  CommandCenter::SetHeightOffsetTarget(&character_, v);
}
void CharacterCommander::SetStateHeight(float x, float y, float z) {
  CancelHeightBlend();
  CommandCenter::SetHeightOffsetTargetB(&character_, engine::Vector3(x, y, z));
}
// Crossed like the position setters: the plain name sends the B command, and the B name sends the
// plain one.
void CharacterCommander::SetAimRotation(float x, float y, float z, float w) {
  CancelAimRotationBlend();
  CommandCenter::SetAimRotationB(&character_, engine::Quaternion(x, y, z, w));
}
void CharacterCommander::SetAimRotationB(float x, float y, float z, float w) {
  CancelAimRotationBlend();
  CommandCenter::SetAimRotation(&character_, engine::Quaternion(x, y, z, w));
}

// Scaling by the missing share keeps the fade speed constant. Example: with d = 2 and a weight of
// 0.75, the blend to 1 takes 0.5.
void CharacterCommander::FadeWeightIn(float d) {
  const float w = character_.GetWeight();
  if (w >= 1) CancelWeightBlend();
  else BlendWeightTo(d * (1 - w), 1);
}

// The mirror case: with d = 2 and a weight of 0.25, the blend to 0 takes 0.5.
void CharacterCommander::FadeWeightOut(float d) {
  const float w = character_.GetWeight();
  if (w <= 0) CancelWeightBlend();
  else BlendWeightTo(d * w, 0);
}

void CharacterCommander::BlendWeightTo(float d, float target) {
  // The left side is the time the running blend still needs. Example: start 10, duration 1 and now
  // 10.4 leave 0.6, so a request with d = 0.8 keeps the blend and one with d = 0.5 restarts it.
  // Repeated fade requests thus need not restart a blend that is on schedule. The exact float
  // comparison works for the fades because they pass the literals 0 and 1.
  if (character_.IsBlending(ch::Weight{}) && character_.GetBlendTo(ch::Weight{}) == target &&
      character_.GetBlendStartTime(ch::Weight{}) + character_.GetBlendDuration(ch::Weight{}) - GetNow() <= d) {
    return;
  }
  CancelWeightBlend();
  CommandCenter::BlendWeight(&character_, d, character_.GetWeight(), target);
}

// Each pair is given in the same order as in its cancel method, so both act on the same record of
// a channel.
void CharacterCommander::UpdateBlends() {
  UpdateChannel<ch::Position, ch::PositionB>();
  UpdateChannel<ch::Rotation, ch::RotationB>();
  UpdateChannel<ch::LookRotationB, ch::LookRotation>();
  UpdateChannel<ch::HeightOffset, ch::HeightOffsetB>();
  UpdateChannel<ch::AimRotationB, ch::AimRotation>();
  if (character_.IsBlending(ch::Weight{})) UpdateRecord<ch::Weight>();
}

// A weight fade in progress goes on running.
void CharacterCommander::FinishBlends() {
  CancelPositionBlend();
  CancelRotationBlend();
  CancelLookRotationBlend();
  CancelHeightBlend();
  CancelAimRotationBlend();
}

namespace {
engine::Vector3 ToVector3(const net::NetVector3& v) { return {v.X, v.Y, v.Z}; }
engine::Quaternion ToQuaternion(const net::NetQuaternion& q) { return {q.X, q.Y, q.Z, q.W}; }
}  // namespace

// One duration, Field1, serves all channels. A channel with neither of its two fields set is
// skipped, so a blend already running there continues. Example: with Field7 and Field2 both set,
// only Field7 is used.
void CharacterCommander::ApplyPoseDelta(const net::NetPoseDelta& r) {
  const float d = r.Field1;
  if (r.Field7) BlendPositionTo(ToVector3(*r.Field7), d);
  else if (r.Field2) BlendPositionToB(ToVector3(*r.Field2), d);
  if (r.Field8) BlendRotationTo(ToQuaternion(*r.Field8), d);
  else if (r.Field3) BlendRotationToB(ToQuaternion(*r.Field3), d);
  if (r.Field9) BlendLookRotationTo(ToQuaternion(*r.Field9), d);
  else if (r.Field4) BlendLookRotationToB(ToQuaternion(*r.Field4), d);
  // The state height is tried first here, although the height channel's cancel and update look at
  // the other record first.
  if (r.Field10) {
    const engine::Vector3 h = ToVector3(*r.Field10);
    BlendStateHeightTo(d, h.x, h.y, h.z);
  } else if (r.Field5) {
    BlendViewPointTo(ToVector3(*r.Field5), d);
  }
  if (r.Field11) {
    const engine::Quaternion q = ToQuaternion(*r.Field11);
    BlendAimRotationTo(d, q.x, q.y, q.z, q.w);
  } else if (r.Field6) {
    const engine::Quaternion q = ToQuaternion(*r.Field6);
    BlendAimRotationToB(d, q.x, q.y, q.z, q.w);
  }
}

}  // namespace kestrel::character
