// The character's pose setters and queries, its lean and its motion state
// with the rope window.

#include <cmath>
#include <limits>

#include "battle/buffs/BuffSet.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/Character.h"
#include "character/core/ICharacterView.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/motion_tables.gen.h"
#include "core/Log.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

using engine::Quaternion;
using engine::Vector3;

// ---- pose ----

void Character::SetPositionKeepViewPoint(const Vector3& p) {
  SetPosition(p);
  // Position, rotation, viewPoint_ and stateHeight_ keep one relation: viewPoint_ is the position
  // plus the rotation applied to stateHeight_. The KeepViewPoint setters hold the world point and
  // solve the local offset; the MoveViewPoint setters do the reverse. Writing one of the pair
  // alone would make the view point jump at the next move.
  stateHeight_ = Quaternion::Inverse(GetRotation()) * (viewPoint_ - p);
  PositionChanged.Raise();
  if (view_) view_->OnPositionSet();
}

void Character::SetPositionMoveViewPoint(const Vector3& p) {
  SetPosition(p);
  viewPoint_ = p + GetRotation() * stateHeight_;
  PositionChanged.Raise();
  if (view_) {
    view_->OnPositionSet();
    view_->OnViewPointChanged();
  }
}

void Character::SetRotationKeepViewPoint(const Quaternion& q) {
  SetRotation(q);
  rotationAngles_ = q.eulerAngles();
  stateHeight_ = Quaternion::Inverse(q) * (viewPoint_ - GetPosition());
  RotationChanged.Raise();
  if (view_) view_->OnRotationSet();
}

void Character::SetRotationMoveViewPoint(const Quaternion& q) {
  SetRotation(q);
  rotationAngles_ = q.eulerAngles();
  viewPoint_ = GetPosition() + q * stateHeight_;
  RotationChanged.Raise();
  if (view_) {
    view_->OnRotationSet();
    view_->OnViewPointChanged();
  }
}

void Character::SetViewPoint(const Vector3& v) {
  viewPoint_ = v;
  stateHeight_ = Quaternion::Inverse(GetRotation()) * (v - GetPosition());
  if (view_) view_->OnViewPointChanged();
}

void Character::SetStateHeight(const Vector3& h) {
  stateHeight_ = h;
  viewPoint_ = GetPosition() + GetRotation() * h;
  if (view_) view_->OnViewPointChanged();
}

void Character::SetLookRotation(const Quaternion& l) {
  lookRotation_ = l;
  // The aim is look, then offset, then input, multiplied in that order. Here the aim stays put and
  // the offset is solved from it, so only the offset event is raised.
  aimOffset_ = Quaternion::Inverse(l) * aimRotation_ * Quaternion::Inverse(inputRotation_);
  aimOffsetAngles_ = aimOffset_.eulerAngles();
  AimOffsetChanged.Raise();
}

void Character::RecomputeAim() {
  aimRotation_ = lookRotation_ * aimOffset_ * inputRotation_;
  SetAimAngles(aimRotation_.eulerAngles());
}

// These three expect a bound view; without one the notification is skipped.
void Character::SetLookRotationKeepOffset(const Quaternion& l) {
  lookRotation_ = l;
  RecomputeAim();
  if (view_) view_->OnAimChanged();
  AimRotationChanged.Raise();
}

void Character::SetAimRotation(const Quaternion& a) {
  aimRotation_ = a;
  // Raises ViewChanged while aimOffset_ still holds the old value; the two aim events follow once
  // both agree.
  SetAimAngles(a.eulerAngles());
  aimOffset_ = Quaternion::Inverse(lookRotation_) * a * Quaternion::Inverse(inputRotation_);
  aimOffsetAngles_ = aimOffset_.eulerAngles();
  if (view_) view_->OnAimChanged();
  AimOffsetChanged.Raise();
  AimRotationChanged.Raise();
}

void Character::SetAimOffset(const Quaternion& o) {
  aimOffset_ = o;
  aimOffsetAngles_ = o.eulerAngles();
  RecomputeAim();
  if (view_) view_->OnAimChanged();
  AimOffsetChanged.Raise();
  AimRotationChanged.Raise();
}

void Character::SetLookInput(float yaw, float pitch) {
  lookInput_ = engine::Vector2(yaw, pitch);
  inputRotation_ = Quaternion::Euler(-pitch, yaw, 0);
  RecomputeAim();
  if (view_) view_->OnAimChanged();
  AimRotationChanged.Raise();
}

void Character::SetAimAngles(const Vector3& e) {
  aimAngles_ = e;
  viewYawRotation_ = Quaternion::Euler(0, e.y, 0);
  ViewChanged.Raise();
}

void Character::SetVelocity(float x, float y, float z) {
  if (std::isnan(x)) Log::Error("Character: velocity with a NaN x component");
  velocity_ = Vector3(x, y, z);
}

Vector3 Character::GetLeanedViewPoint() const {
  const float scale = settings::BattleSettings::GetInstance().PoseBlendSettings.SideOffsetScale;
  // The lean shifts the point along the aim's own x axis: a lean of -0.5 with a scale of 0.4 moves
  // it 0.2 to the negative side.
  return viewPoint_ + aimRotation_ * Vector3(leanAmount_ * scale, 0, 0);
}

Vector3 Character::GetAimDirection() const { return aimRotation_ * Vector3(0, 0, 1); }

void Character::SetWeight(float w) {
  if (w == weight_) return;
  weight_ = w;
  WeightChanged.Raise(w);
}

// ---- lean ----
// The lean settings (the pose blend group): the in, out and switch times of
// channels A, B and C, then their three smoothing rates.

namespace {
struct LeanSettings {
  const settings::BattleSettings::PoseBlendGroup& g;
  float In(int c) const { return g.Times[static_cast<size_t>(c * 3 + 0)]; }
  float Out(int c) const { return g.Times[static_cast<size_t>(c * 3 + 1)]; }
  float Switch(int c) const { return g.Times[static_cast<size_t>(c * 3 + 2)]; }
  float Smooth(int c) const { return g.FollowRates[static_cast<size_t>(c)]; }
};
// A duration of 0 or less moves at once.
float Rate(float units, float seconds) {
  if (seconds > 0) return units / seconds;
  // The sign of units gives the infinite rate its direction. Units must not be 0, since 0 times
  // infinity is NaN.
  return units * std::numeric_limits<float>::infinity();
}
// Channel indices A, B, C; the steps run C first, then A, then B.
constexpr int kA = 0, kB = 1, kC = 2;
constexpr int kOrder[3] = {kC, kA, kB};
}  // namespace

void Character::UpdateLean() { UpdateLean(engine::Time::deltaTime()); }

void Character::UpdateLean(float deltaTime) {
  // Lean advances in fixed steps, and time short of a step is carried to the next call. With a
  // step of 0.01 s, 0.025 s runs two steps and leaves 0.005 s.
  leanAccumulator_ += deltaTime;
  while (leanAccumulator_ >= kLeanStep) {
    leanAccumulator_ -= kLeanStep;
    LeanStep();
  }
}

// Side 1 aims at 0, side 2 at -1 and side 3 at 1. A change of side picks the channel rates; the
// steps after it move the raw values at those rates and let the smoothed outputs chase them.
void Character::LeanStep() {
  const LeanSettings s{settings::BattleSettings::GetInstance().PoseBlendSettings};
  const int r = requestedLeanSide_;
  const int c = leanSide_;
  if (r != c) {
    if (r == 3 || r == 2) {
      const float sign = r == 3 ? 1.0f : -1.0f;
      const int opposite = r == 3 ? 2 : 3;
      leanTarget_ = sign;
      if (c == opposite) {
        // Crossing from side to side covers 2 units: a switch time of 0.4 s gives a rate of 5 or
        // -5 per second.
        for (int ch : kOrder) leanRate_[ch] = Rate(2 * sign, s.Switch(ch));
      } else if (c == 1) {
        for (int ch : kOrder) leanRate_[ch] = Rate(sign, s.In(ch));
      }
    } else if (r == 1) {
      leanTarget_ = 0;
      if (c == 2 || c == 3) {
        for (int ch : kOrder) {
          // A channel may still be short of its side, so the sign of its own value decides which
          // way is back to 0.
          if (leanValue_[ch] > 0) leanRate_[ch] = Rate(-1, s.Out(ch));
          else if (leanValue_[ch] < 0) leanRate_[ch] = Rate(1, s.Out(ch));
        }
      }
    }
    leanSide_ = r;
  }
  for (int ch : kOrder) {
    float& value = leanValue_[ch];
    float& rate = leanRate_[ch];
    value += rate * kLeanStep;
    // Passing the target snaps to it and stops the channel. This also turns the infinite value
    // left by an infinite rate into the target.
    if ((rate < 0 && value < leanTarget_) || (rate > 0 && value > leanTarget_)) {
      value = leanTarget_;
      rate = 0;
    }
  }
  // Channel C drives the lean amount, A and B the two blends. A smoothing rate of 10 with a step
  // of 0.01 closes a tenth of the gap per step.
  SetLeanAmount(engine::Mathf::Lerp(leanAmount_, leanValue_[kC], s.Smooth(kC) * kLeanStep));
  leanBlendA_ = engine::Mathf::Lerp(leanBlendA_, leanValue_[kA], s.Smooth(kA) * kLeanStep);
  leanBlendB_ = engine::Mathf::Lerp(leanBlendB_, leanValue_[kB], s.Smooth(kB) * kLeanStep);
}

void Character::SetLeanAmount(float x) {
  if (x == leanAmount_) return;
  leanAmount_ = x;
  if (view_) {
    view_->OnLeanChanged();
    view_->OnViewPointChanged();
  }
}

void Character::ResetLean() {
  for (float& r : leanRate_) r = 0;
  if (requestedLeanSide_ == 1) leanTarget_ = 0;
  else if (requestedLeanSide_ == 2) leanTarget_ = -1;
  else if (requestedLeanSide_ == 3) leanTarget_ = 1;
  SetLeanAmount(leanTarget_);
  leanBlendA_ = leanBlendB_ = leanTarget_;
}

void Character::SetRequestedLeanSide(int32_t side) {
  if (side == requestedLeanSide_) return;
  // Only recorded here; the next LeanStep sees that it differs from leanSide_ and starts the move.
  requestedLeanSide_ = side;
  LeanSideChanged.Raise();
}

// ---- motion state ----

int32_t Character::MapMotionState(int32_t id) {
  // Indexed by id minus 22: 22 becomes 3, 31 becomes 1 and 36 becomes 4, while 26 to 30 map to
  // themselves. Ids outside the range pass through.
  static constexpr int32_t kGroups[15] = {3, 1, 4, 4, 26, 27, 28, 29, 30, 1, 3, 5, 5, 5, 4};
  return id >= 22 && id <= 36 ? kGroups[id - 22] : id;
}

bool Character::IsInStateGroupA() const {
  const int32_t id = motionState_.Id;
  return (id >= 18 && id <= 21) || (id >= 27 && id <= 30);
}

bool Character::IsInStateGroupB() const {
  const int32_t id = motionState_.Id;
  return (id >= 42 && id <= 46) || id == 48;
}

namespace {
int blendFlagChanges = 0;
}  // namespace

bool Character::SetBlendFlag(bool flag, float seconds) {
  if (std::isnan(seconds) || seconds < 0) {
    Log::ErrorFormat("Character {0}: a blend flag over {1} s is refused", GetCharacterId(), seconds);
    return false;
  }
  if (flag == blendFlag_) return false;
  // Signed change per second: 0.25 s gives 4 when setting the flag and -4 when clearing it, and 0
  // s gives an infinite rate.
  const float rate = seconds > 0 ? 1.0f / seconds : std::numeric_limits<float>::infinity();
  blendRate_ = flag ? rate : -rate;
  blendFlag_ = flag;
  ++blendFlagChanges;
  return true;
}

int Character::BlendFlagChanges() { return blendFlagChanges; }

const config::MotionSpeedRow* Character::GetMotionSpeedRow() const {
  const config::MotionSpeedRow* buffRow = buffSet_ ? buffSet_->GetMotionSpeedRow() : nullptr;
  return config::SpeedProfile(motionSpeedRow_, buffRow);
}

void Character::SetMotionState(const MotionStateRecord& record) {
  // A record with the same id is dropped whole, whatever else it carries.
  if (record.Id == motionState_.Id) return;
  const int32_t previous = motionState_.Id;
  motionState_ = record;
  // Both speeds are set before the view and the listeners are told, so they read the values of the
  // new state; without a row moveSpeed_ keeps its old value.
  if (const config::MotionSpeedRow* row = GetMotionSpeedRow()) moveSpeed_ = config::CurrentSpeed(*row, record.Id);
  referenceSpeed_ = settings::BattleSettings::GetInstance().MoveSpeedSettings.MaxSpeedFor(record.Id);
  if (view_) view_->OnMotionStateChanged(previous);
  MotionStateChanged.Raise(previous);
}

void Character::RequestMotionState(int32_t id) { battle::CommandCenter::SetMotionState(this, id); }

void Character::OnMotionStateSubmitted(int32_t previous) {
  // Runs even when the id did not change, so submitting the same state applies its rope window
  // rule again; the agent hears only of a real change.
  ApplyMotionStateRopeWindow();
  if (motionState_.Id != previous) {
    if (ICharacterAgent* agent = GetAgent()) agent->OnMotionStateLeft(previous);
  }
}

// ---- rope window ----

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
}

void Character::SetRopeWindow(const TimeWindow& window) {
  ropeWindow_ = window;
  RopeWindowChanged.Raise();
}

bool Character::IsInRopeWindow() const { return ropeWindow_.Contains(battle::ActiveBattle::Now()); }


void Character::OpenRopeWindow(float delay) {
  const float now = battle::ActiveBattle::Now();
  // With no delay, or with the window already open, it opens for all time. Otherwise it starts
  // later: at time 10 a delay of 0.5 gives 10.5 to infinity.
  const TimeWindow next = delay == 0 || ropeWindow_.Contains(now) ? TimeWindow{-kInf, kInf}
                                                                  : TimeWindow{now + delay, kInf};
  // The facade skips an unchanged window and does not apply a refused one.
  battle::CommandCenter::SetPairA(this, battle::FloatPair{next.Start, next.End});
}

void Character::CloseRopeWindow(float delay) {
  const float now = battle::ActiveBattle::Now();
  // A start after the end makes a window that holds no moment. An open window stays open until the
  // delay has passed: at time 10, 0.5 gives minus infinity to 10.5. A closed one starts at
  // infinity and stays closed.
  const TimeWindow next = delay == 0 ? TimeWindow{kInf, -kInf}
                                     : TimeWindow{ropeWindow_.Contains(now) ? -kInf : kInf, now + delay};
  // The facade skips an unchanged window and does not apply a refused one.
  battle::CommandCenter::SetPairA(this, battle::FloatPair{next.Start, next.End});
}

void Character::ApplyMotionStateRopeWindow() {
  const auto& rope = settings::BattleSettings::GetInstance().RopeSettings;
  switch (motionState_.Id) {
    case 1: case 49: CloseRopeWindow(0); break;
    case 9: case 10: case 11: case 18: case 19: case 27: case 28: case 50: OpenRopeWindow(0); break;
    case 12: case 15: CloseRopeWindow(rope.RopeToGround); break;
    case 13: case 16: CloseRopeWindow(rope.RopeToRoofA + rope.RopeToRoofB); break;
    case 14: case 17: CloseRopeWindow(1.8f); break;
    default: break;
  }
}

void Character::ApplyActionRopeWindow(int32_t actionId) {
  const auto& rope = settings::BattleSettings::GetInstance().RopeSettings;
  switch (actionId) {
    // The window opens once the throw's appear time has passed, or at once when that time is 0.
    case 7: OpenRopeWindow(rope.GroundThrow.Appear); break;
    case 8: OpenRopeWindow(rope.RoofThrow.Appear); break;
    case 9: OpenRopeWindow(rope.IndoorThrow.Appear); break;
    case 43: OpenRopeWindow(rope.RailingThrow.Appear); break;
    default: break;
  }
}

}  // namespace kestrel::character
