// The local agent's movement report queue: each operation overwrites its
// report's fields and makes it the one pending report.
#include "character/local_agent/LocalCharacterAgent.h"

namespace kestrel::character {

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
