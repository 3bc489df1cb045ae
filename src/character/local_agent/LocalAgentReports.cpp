// The local agent's movement report queue: each operation overwrites its
// report's fields and makes it the one pending report. Also the pose report,
// rate-limited and carrying only the components that moved.
#include <cmath>

#include "battle/RequestSender.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/Character.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "engine/Time.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

namespace {
constexpr float kPoseInterval = 0.125f;
constexpr float kPoseThreshold = 0.01f;
}  // namespace

void LocalCharacterAgent::ResetPoseBaseline() {
  if (const Character* c = GetCharacterRef()) {
    lastSentPosition_ = c->GetPosition() + engine::Vector3{0, 0.5f, 0};
    lastSentLook_ = c->GetAimAngles();
  }
  // The same clock as the report gate: a battle clock ahead of it would hold reports back for that long.
  lastPoseSendTime_ = engine::Time::unscaledTime();
}

bool LocalCharacterAgent::SendPoseReport() {
  const float now = engine::Time::unscaledTime();
  if (now - lastPoseSendTime_ < kPoseInterval) return false;
  const Character* c = GetCharacterRef();
  auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
  if (!c || !sender) return false;
  std::array<std::optional<float>, 6> slots;
  bool any = false;
  const auto take = [&](float value, float& last, std::optional<float>& slot) {
    if (std::fabs(value - last) < kPoseThreshold) return;
    last = value;
    slot = value;
    any = true;
  };
  const engine::Vector3 position = c->GetPosition();
  const engine::Vector3 look = c->GetAimAngles();
  take(position.x, lastSentPosition_.x, slots[0]);
  take(position.y, lastSentPosition_.y, slots[1]);
  take(position.z, lastSentPosition_.z, slots[2]);
  take(look.y, lastSentLook_.y, slots[3]);
  take(look.x, lastSentLook_.x, slots[4]);
  take(look.z, lastSentLook_.z, slots[5]);
  if (!any) return false;
  lastPoseSendTime_ = now;
  sender->SendPoseReport(static_cast<uint32_t>(static_cast<int32_t>(now * 1000.0f)), slots);
  return true;
}

void LocalCharacterAgent::ForcePoseReport() {
  lastPoseSendTime_ = 0;
  SendPoseReport();
}

void LocalCharacterAgent::QueueStateReport(int32_t code) {
  reports_->StateCode.Code = code;
  reports_->SetPending(&reports_->StateCode);
}

void LocalCharacterAgent::QueueClimbReport(const engine::Vector3& target) {
  reports_->Climb.Target = target;
  reports_->SetPending(&reports_->Climb);
}

void LocalCharacterAgent::QueueVaultReport(const engine::Vector3& p0, const engine::Vector3& p1,
                                           const engine::Vector3& p2) {
  VaultReport& r = reports_->Vault;
  r.Point0 = p0;
  r.Point1 = p1;
  r.Point2 = p2;
  reports_->SetPending(&r);
}

void LocalCharacterAgent::QueueRopeReport(const engine::Vector3& attachPoint, const engine::Vector3& throwPoint,
                                          float height, float yaw, int32_t kind, int32_t groupId) {
  RopeReport& r = reports_->Rope;
  r.AttachPoint = attachPoint;
  r.ThrowPoint = throwPoint;
  r.Height = height;
  r.Yaw = yaw;
  r.Kind = kind;
  r.GroupId = groupId;
  reports_->SetPending(&r);
}

void LocalCharacterAgent::QueueRopeEntryReport(const engine::Vector3& a, const engine::Vector3& b, int32_t motion,
                                               float yaw) {
  RopeEntryReport& r = reports_->RopeEntry;
  r.PointA = a;
  r.PointB = b;
  r.Motion = motion;
  r.Yaw = yaw;
  reports_->SetPending(&r);
}

void LocalCharacterAgent::QueueRopeExitReport(const engine::Vector3& point, int32_t motion) {
  reports_->RopeExit.Point = point;
  reports_->RopeExit.Motion = motion;
  reports_->SetPending(&reports_->RopeExit);
}

void LocalCharacterAgent::QueueRopeFlipReport(int32_t motion) {
  reports_->RopeFlip.Motion = motion;
  reports_->SetPending(&reports_->RopeFlip);
}

void LocalCharacterAgent::QueueWindowEntryReport(int32_t ropeId, const engine::Vector3& point,
                                                 const engine::Vector3& secondPoint, int32_t motion) {
  WindowEntryReport& r = reports_->WindowEntry;
  r.RopeId = ropeId;
  r.Point = point;
  r.SecondPoint = secondPoint;
  r.Motion = motion;
  reports_->SetPending(&r);
}

void LocalCharacterAgent::QueueWindowEntryFinalReport(float duration, const engine::Vector3& start,
                                                      const engine::Quaternion& a, const engine::Quaternion& b,
                                                      const engine::Vector3& velocity, int32_t kind,
                                                      const std::array<float, 4>& aim) {
  WindowEntryFinalReport& r = reports_->WindowEntryFinal;
  r.Duration = duration;
  r.Start = start;
  r.OrientationA = a;
  r.OrientationB = b;
  r.Velocity = velocity;
  r.Kind = kind;
  r.Aim = aim;
  reports_->SetPending(&r);
}

void LocalCharacterAgent::QueueIntPairReport(int32_t a, int32_t b) {
  reports_->IntPair.A = a;
  reports_->IntPair.B = b;
  reports_->SetPending(&reports_->IntPair);
}

void LocalCharacterAgent::QueuePointValueReport(const engine::Vector3& point, int32_t number, float value) {
  PointValueReport& r = reports_->PointValue;
  r.Point = point;
  r.Number = number;
  r.Value = value;
  reports_->SetPending(&r);
}

void LocalCharacterAgent::QueueIntReport(int32_t value) {
  reports_->Int.Value = value;
  reports_->SetPending(&reports_->Int);
}

}  // namespace kestrel::character
