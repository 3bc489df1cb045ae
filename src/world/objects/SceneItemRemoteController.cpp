/*
 * Turns the server's occasional, possibly partial poses of a car into smooth motion. ReceivePose
 * completes each message from the last received values and queues a timed snapshot. Update then
 * plays the queue through Begin, Step and Finish, which only change this controller's working
 * pose, and sends the result to the car as battle commands.
 */
#include "world/objects/SceneItemRemoteController.h"

#include <cmath>

#include "battle/BattleManager.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "engine/Mathf.h"

namespace kestrel::world {

namespace {

float SessionNow() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return session ? session->GetNow() : 0.0f;
}

// An absent, NaN or infinite value leaves the last good one: after (1, 2, 3), a message with only
// x = 5 gives (5, 2, 3).
void Take(float& into, const std::optional<float>& value) {
  if (value && std::isfinite(*value)) into = *value;
}

}  // namespace

void SceneItemRemoteController::OnActivate() {
  bodyYaw_ = car_->GetRotation().eulerAngles().y;
  // Seeded from the car, so a first message lacking a coordinate doesn't pull it towards a stale
  // position.
  receivedPosition_ = car_->GetPosition();
  segments_.ResetClock();
}

void SceneItemRemoteController::ReceivePose(std::optional<float> x, std::optional<float> y, std::optional<float> z,
                                            std::optional<float> bodyYaw, std::optional<float> cameraYaw,
                                            std::optional<float> cameraPitch, std::optional<float> cameraRoll) {
  Take(receivedPosition_.x, x);
  Take(receivedPosition_.y, y);
  Take(receivedPosition_.z, z);
  Take(receivedBodyYaw_, bodyYaw);
  Take(receivedYaw_, cameraYaw);
  Take(receivedPitch_, cameraPitch);
  Take(receivedRoll_, cameraRoll);
  Snapshot s;
  s.position = receivedPosition_;
  s.bodyYaw = receivedBodyYaw_;
  s.pitch = receivedPitch_;
  s.yaw = receivedYaw_;
  s.roll = receivedRoll_;
  segments_.Push(s, SessionNow());
}

void SceneItemRemoteController::Begin() {
  startPosition_ = position_;
  startBodyYaw_ = bodyYaw_;
  startCamera_ = camera_;
}

// LerpAngle takes the short way round: 350 to 10 degrees passes through 0, not 180. Roll isn't
// blended; Finish sets it.
void SceneItemRemoteController::Step(const Snapshot& s, float t) {
  bodyYaw_ = engine::Mathf::LerpAngle(startBodyYaw_, s.bodyYaw, t);
  camera_.y = engine::Mathf::LerpAngle(startCamera_.y, s.yaw, t);
  camera_.x = engine::Mathf::LerpAngle(startCamera_.x, s.pitch, t);
  position_ = startPosition_ + (s.position - startPosition_) * t;
}

// Lands exactly on the snapshot, leaving no blending remainder.
void SceneItemRemoteController::Finish(const Snapshot& s) {
  position_ = s.position;
  camera_ = {s.pitch, s.yaw, s.roll};
  bodyYaw_ = s.bodyYaw;
}

void SceneItemRemoteController::Update(float dt) {
  segments_.Advance(dt);
  if (segments_.Empty()) return;
  // Reread from the car each frame, so Begin starts from its actual pose; the old copies below let
  // an unchanged pose send no command.
  position_ = car_->GetPosition();
  camera_ = car_->GetAimRotation().eulerAngles();
  bodyYaw_ = car_->GetRotation().eulerAngles().y;
  const engine::Vector3 oldPosition = position_;
  const engine::Vector3 oldCamera = camera_;
  const float oldBodyYaw = bodyYaw_;
  segments_.Play([this](const Snapshot&) { Begin(); }, [this](const Snapshot& s, float t) { Step(s, t); },
                 [this](const Snapshot& s) { Finish(s); });
  if (position_ != oldPosition) {
    battle::CommandCenter::SetPosition(car_, position_);
    const engine::Vector3 body = car_->GetRotation().eulerAngles();
    battle::CommandCenter::SetRotation(car_, engine::Quaternion::Euler(body.x, bodyYaw_, body.z));
  }
  if (camera_ != oldCamera || bodyYaw_ != oldBodyYaw)
    battle::CommandCenter::SetAimRotation(car_, engine::Quaternion::Euler(camera_.x, camera_.y, camera_.z));
}

}  // namespace kestrel::world
