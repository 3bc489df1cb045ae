// The local agent's look: the look delta with the look assist, the look
// drivers the movement states call (free, two sectors, a sector with a room
// test, the settings' sector), and the camera pose with lean roll and sway.

#include <algorithm>
#include <cmath>

#include "battle/session/CameraRig.h"
#include "battle/session/InputState.h"
#include "character/core/CharacterCommander.h"
#include "character/core/EquipmentController.h"
#include "character/input/LookSensitivity.h"
#include "character/local_agent/LocalAgentShared.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "settings/BattleSettings.h"
#include "world/queries/BodyQuery.h"

namespace kestrel::character {

namespace {
using local_agent_detail::HeldStateOf;
using local_agent_detail::Values;
/// -180 to 180.
float Signed(float degrees) {
  const float a = engine::Mathf::Repeat(degrees + 180.0f, 360.0f) - 180.0f;
  return a;
}
bool Finite(float v) { return std::isfinite(v); }
}  // namespace

engine::Vector2 LocalCharacterAgent::GetLookInput() const {
  const battle::InputState& input = battle::InputState::GetInstance();
  // A direct look rotation (mouse, test controller) is in degrees already; the switch still holds it.
  if (input.LookDelta != engine::Vector2()) return LookSensitivity::IsLookEnabled() ? input.LookDelta : engine::Vector2();
  // The held item gives the sensitivity multipliers and the weapon mode; the aim weight blends, and a
  // weapon raised to its sight takes the zoomed pairs.
  const Character* c = GetCharacterRef();
  const float weight = c ? c->GetWeight() : 0.0f;
  const int32_t mode = held_ ? held_->GetAimFlag() : 0;
  const float mx = held_ ? held_->GetAimFactor(weight) : 1.0f;
  const float my = held_ ? held_->GetAimFactorB() : 1.0f;
  return LookSensitivity::ComputeLookDelta(0, mode, mx, my, weight, aimBlendOn_);
}

engine::Vector2 LocalCharacterAgent::ComputeLookDelta() {
  if (IsHeldItemBusy()) return {};
  const engine::Vector2 input = GetLookInput();
  const bool any = input.x != 0 || input.y != 0;
  if (any) aimCorrection_ = {};
  const engine::Vector2 drift = aimCorrection_ * engine::Time::deltaTime();
  const LookCorrection& k = lookCorrection_;
  if (k.stepAngle > 0 && any) {
    // Beyond the step angle the input is the player's own.
    const float length = input.magnitude();
    const engine::Vector2 rest = length <= k.stepAngle ? engine::Vector2() : input / length * (length - k.stepAngle);
    return rest + drift;
  }
  const engine::Vector2 remaining = k.stepDelta - k.appliedDelta;
  engine::Vector2 combined = input + remaining;
  const float stepLength = k.stepDelta.magnitude();
  if (dropAssistWhenLookingAway && any && stepLength > 0 && engine::Vector2::Dot(input, k.stepDelta) < 0) {
    // Input against the assist cancels it along the step direction; across it the input stays.
    const engine::Vector2 dir = k.stepDelta / stepLength;
    const engine::Vector2 across = input - dir * engine::Vector2::Dot(input, dir);
    const float along = engine::Vector2::Dot(input + remaining, dir);
    combined = across + dir * std::min(along, 0.0f);
  }
  return combined + drift;
}

float LocalCharacterAgent::ClampAngleAround(float angle, float centre, float halfRange) {
  const float a = engine::Mathf::Repeat(angle, 360);
  const float c = engine::Mathf::Repeat(centre, 360);
  const float h = std::clamp(halfRange, 0.0f, 180.0f);
  const float low = engine::Mathf::Repeat(c - h, 360);
  const float high = engine::Mathf::Repeat(c + h, 360);
  if (low < high) return std::clamp(a, low, high);
  // The range crosses 0: outside it, the nearer end.
  const float opposite = engine::Mathf::Repeat(c + 180, 360);
  if (high < a && a < opposite) return high;
  if (opposite <= a && a < low) return low;
  return a;
}

bool LocalCharacterAgent::HasRoomAtYaw(float yaw) const {
  const Character* c = GetCharacterRef();
  if (!c) return false;
  const auto& v = Values();
  const engine::Vector3 f =
      (c->GetRotation() * engine::Quaternion::Euler(0, yaw, 0)) * engine::Vector3::forward() * v.RoomProbeForward;
  const engine::Vector3 p = c->GetPosition();
  engine::Vector3 lower = p + engine::Vector3::up() * (v.RoomProbeHeightA - v.RoomProbeRadius) + f;
  const engine::Vector3 upper = p + engine::Vector3::up() * (v.RoomProbeRadius + v.RoomProbeHeightB) + f;
  if (lower.y < upper.y) lower.y = upper.y;
  return world::BodyQuery::IsCapsuleEmpty(v.LookRoomMask, lower, upper, v.RoomProbeRadius);
}

float LocalCharacterAgent::GetUpwardPitch() const {
  const Character* c = GetCharacterRef();
  return c ? Signed(-c->GetAimAngles().x) : 0.0f;
}

void LocalCharacterAgent::DriveLook(LookDriver driver) {
  lastLook_ = driver;
  ++lookUpdates_;
  Character* c = GetCharacterRef();
  CharacterCommander* commander = GetCommander();
  if (!c || !commander) return;
  const bool settingsSector = driver == LookDriver::kAnchor;
  if (settingsSector && IsHeldItemBusy()) return;
  const engine::Vector2 delta = settingsSector ? GetLookInput() : ComputeLookDelta();
  // A frame whose input or angles are not numbers would write a NaN rotation into the command history.
  if (!Finite(delta.x) || !Finite(delta.y)) return;
  if (delta.x == 0 && delta.y == 0) {
    if (!settingsSector) lookInput_ = {};
    return;
  }
  // The look turns the aim offset (yaw and pitch within the look frame), so the aim, the view yaw the
  // movement follows and the pose the peers see all turn with it; the sectors are about the frame's 0.
  const engine::Vector3 e = c->GetAimOffsetAngles();
  const float p = Signed(e.x);
  // A downward look the item in hand takes (a gun's kick eating it) leaves the pitch where it is; the
  // settings sector's look has no such hook.
  const bool taken = !settingsSector && delta.y < 0 && held_ && held_->TakeDownwardLook(-delta.y, p, 180);
  if (taken) ++downwardLooksTaken_;
  const float pitch = taken ? p : -std::clamp(-(p - delta.y), lookLimits_.x, lookLimits_.y);
  const float turned = engine::Mathf::Repeat(e.y + delta.x, 360);
  float yaw = e.y + delta.x;
  switch (driver) {
    case LookDriver::kLimited:
    case LookDriver::kLimitedAlt:
      yaw = ClampAngleAround(turned, 0, 90);
      break;
    case LookDriver::kClamped:
      yaw = ClampAngleAround(HasRoomAtYaw(turned) ? turned : e.y, 0, 89);
      break;
    case LookDriver::kAnchor:
      yaw = ClampAngleAround(turned, 0, Values().AnchorLookAngle);
      break;
    default:
      break;
  }
  if (!Finite(pitch) || !Finite(yaw) || !Finite(e.y)) return;
  const engine::Quaternion aim = engine::Quaternion::Euler(pitch, yaw, 0);
  commander->SetAimRotationB(aim.x, aim.y, aim.z, aim.w);
  if (!settingsSector) lookInput_ = delta;
}

void LocalCharacterAgent::ResetLookLimits() {
  lookLimits_ = Values().LookLimits;
  Character* c = GetCharacterRef();
  CharacterCommander* commander = GetCommander();
  if (!c || !commander) return;
  // Both follow the player's view: the body's own rotation lags behind the look after a limited look.
  const engine::Quaternion view = c->GetViewRotation();
  commander->SetRotationTargetB(view);
  commander->SetLookRotationTarget(view);
}

void LocalCharacterAgent::FillPose(CameraPose& pose) {
  const Character* c = GetCharacterRef();
  if (!c) return;
  const auto& v = Values();
  const engine::Quaternion rolled =
      c->GetRotation() * engine::Quaternion::AngleAxis(-(c->GetLeanAmount() * v.LeanRollAngle), engine::Vector3::forward());
  if (poseSource_ && poseSource_->IsActive()) {
    poseSource_->Fill(pose.position, pose.rotation);
  } else {
    pose.position = c->GetPosition();
    pose.rotation = rolled;
  }
  const auto swayOf = [&](float x) { return std::atan(x * 0.2f) / (2 * engine::Mathf::PI) * v.SwayScale; };
  const engine::Vector2 target{swayOf(lookInput_.x), swayOf(lookInput_.y)};
  swayOffset_ = engine::Vector2::Lerp(swayOffset_, target, engine::Time::deltaTime() * 4.5f);
  // The view looks where the character looks, moved by the sway and rolled by the lean.
  const engine::Vector3 look = c->GetLookRotation().eulerAngles();
  const float pitch = -Signed(look.x) + swayOffset_.y;
  const float yaw = look.y + swayOffset_.x;
  const float roll = c->GetLeanAmount() * (v.LeanRollAngle + v.LeanRollExtra);
  pose.viewRotation = engine::Quaternion::Euler(-pitch, yaw, roll);
}

void LocalCharacterAgent::FillCameraPose(battle::CameraPose& pose) {
  Character* c = GetCharacterRef();
  if (!c) return;
  CameraPose own;
  FillPose(own);
  PresentCameraPose(pose, c->GetViewEyePosition(), own.viewRotation);
}

}  // namespace kestrel::character
