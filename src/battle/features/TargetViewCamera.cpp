/*
 * Runs a two-leg camera move on two timers that tick side by side, one for the slow-down delay and
 * one for the legs. Start picks the viewpoint and sends the body out to it; the outward leg's
 * completion launches the closing leg, whose completion leads to Finish. Start does not save the
 * time scale, so SaveTimeScale has to come before it, and neither timer advances without Tick.
 * GetPose reads the body that these steps write.
 */
#include "battle/features/TargetViewCamera.h"

#include <algorithm>
#include <utility>

#include "battle/BattleContext.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"

namespace kestrel::settings {

namespace {

// The enumerator is the index into the group's value array, so reordering Setting changes which
// value each step reads.
float SettingOf(TargetViewCamera::Setting which) {
  return BattleSettings::GetInstance().SettingsGroupB.V[static_cast<size_t>(which)];
}

float Unscaled() { return engine::Time::unscaledTime(); }

// The sight check's layers (mask 4 of the layer masks).
constexpr size_t kSightMask = 4;

}  // namespace

TargetViewCamera::TargetViewCamera() {
  body_.SetOwner(this);
  body_.SetLink(this);
}

TargetViewCamera::~TargetViewCamera() { Cancel(); }

void TargetViewCamera::Start(ITargetViewSubject* target, std::function<void()> onFinished) {
  target_ = target;
  body_.SetPosition(target->GetPosition());
  body_.SetRotation(target->GetRotation());
  onFinished_ = std::move(onFinished);

  // The delay counts from the start of the outward leg, not from its end: with a delay of 0.5 and
  // two legs of 1 second, the slow scale covers the last 1.5 seconds.
  character::BattleTimer::Start(timerA_, std::nullopt, SettingOf(kDelay))->WithClock(&Unscaled)->OnComplete([this] {
    engine::Time::SetTimeScale(SettingOf(kSlowScale));
    character::BattleTimer::Stop(timerA_);
  });

  const engine::Vector3 from = target->GetPosition();
  const engine::Vector3 viewpoint = FindViewpoint();
  body_.SetPosition(from);
  // Looks from the viewpoint back at the target. It is set once for both legs and stays aimed as
  // long as the target keeps its place.
  body_.SetRotation(engine::Quaternion::LookRotation(from - viewpoint));
  character::BattleTimer::Start(timerB_, std::nullopt, SettingOf(kOutDuration))
      ->WithClock(&Unscaled)
      ->OnProgress([this, from, viewpoint](float t) { body_.SetPosition(engine::Vector3::LerpUnclamped(from, viewpoint, t)); })
      ->OnComplete([this, viewpoint] { StartClosingMove(viewpoint); });
}

void TargetViewCamera::StartClosingMove(engine::Vector3 viewpoint) {
  // After a Reset the target is gone, so this leg runs from the viewpoint to itself: the camera
  // holds still for the duration and Finish still follows.
  const engine::Vector3 to = target_ ? target_->GetPosition() : viewpoint;
  const float fraction = std::clamp(SettingOf(kCloseFraction), 0.0f, 1.0f);
  const engine::Vector3 end = engine::Vector3::Lerp(viewpoint, to, fraction);
  character::BattleTimer::Start(timerB_, std::nullopt, SettingOf(kCloseDuration))
      ->WithClock(&Unscaled)
      ->OnProgress([this, viewpoint, end](float t) { body_.SetPosition(engine::Vector3::LerpUnclamped(viewpoint, end, t)); })
      ->OnComplete([this] { Finish(); });
}

void TargetViewCamera::Finish() {
  // A delay longer than both moves must not slow the game after the end.
  character::BattleTimer::Stop(timerA_);
  character::BattleTimer::Stop(timerB_);
  RestoreTimeScale();
  // The member is emptied before the call, and the timers are stopped by then, so a callback that
  // starts a new sequence keeps its own callback and timers.
  if (std::function<void()> done = std::exchange(onFinished_, nullptr)) done();
}

engine::Vector3 TargetViewCamera::FindViewpoint() const {
  const engine::Vector3 position = target_->GetPosition();
  const engine::Vector3 second = target_->GetSecondPoint();
  const engine::Quaternion r = target_->GetSecondRotation();
  // The target's offset from its second point, flattened in the second frame.
  engine::Vector3 local = engine::Quaternion::Inverse(r) * (position - second);
  local.y = 0;
  const engine::Vector3 base = second + r * local;
  const float distance = SettingOf(kDistance);
  const float height = SettingOf(kHeight);
  const float thickness = SettingOf(kThickness);
  const int32_t mask = BattleSettings::GetInstance().LayerMasks.Masks[kSightMask];
  // Back is listed again as the fallback: when the first four are blocked, the fifth pass leaves
  // the back position in candidate.
  const engine::Vector3 directions[] = {engine::Vector3::back(), engine::Vector3::right(), engine::Vector3::forward(),
                                        engine::Vector3::left(), engine::Vector3::back()};
  engine::Vector3 candidate;
  for (const engine::Vector3& direction : directions) {
    candidate = base + r * (direction * distance + engine::Vector3{0, height, 0});
    const engine::Quaternion look = engine::Quaternion::LookRotation(position - candidate);
    // The box spans the whole sight line: a candidate 4 behind and 3 above the target is 5 away,
    // so the half length is 2.5 around the midpoint.
    const engine::Vector3 half{thickness / 2, thickness / 2, engine::Vector3::Distance(position, candidate) / 2};
    if (!engine::Physics::CheckBox((position + candidate) * 0.5f, half, look, mask)) return candidate;
  }
  return candidate;
}

void TargetViewCamera::SaveTimeScale() { savedTimeScale_ = engine::Time::timeScale(); }

void TargetViewCamera::RestoreTimeScale() { engine::Time::SetTimeScale(savedTimeScale_); }

void TargetViewCamera::Tick() {
  if (timerA_) timerA_->Update();
  if (timerB_) timerB_->Update();
}

void TargetViewCamera::Reset() {
  target_ = nullptr;
  onFinished_ = nullptr;
}

void TargetViewCamera::Cancel() {
  // Has to be asked before the timers stop. An idle camera skips the restore, so cancelling or
  // destroying it does not overwrite a time scale set since.
  if (IsRunning()) RestoreTimeScale();
  character::BattleTimer::Stop(timerA_);
  character::BattleTimer::Stop(timerB_);
  Reset();
}

void TargetViewCamera::GetPose(battle::CameraPose& pose) {
  pose.position = body_.GetPosition();
  pose.rotation = body_.GetRotation();
}

engine::Vector3 CharacterViewSubject::GetPosition() const {
  return character ? character->GetPosition() : engine::Vector3();
}

engine::Quaternion CharacterViewSubject::GetRotation() const {
  return character ? character->GetRotation() : engine::Quaternion::identity();
}

void TargetViewFocus::StartOn(battle::IBattleCharacter* character, std::function<void()> onFinished) {
  subject_.character = character;
  camera_.Start(&subject_, std::move(onFinished));
}

}  // namespace kestrel::settings
