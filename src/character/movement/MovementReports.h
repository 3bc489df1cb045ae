#pragma once
// What the local character tells the server about its movement: one pending
// report slot on the agent, filled by a queue operation with one of twelve
// long-lived reports; the agent's next update sends the pending report once
// and clears the slot, so a later report of the same frame replaces an
// earlier one. Each report hands its values to the battle request sender in
// the order of its request (the agent's position and the character's last
// synced position first, except where a leading id or code comes before
// them, and the rope entry, which carries neither). Main thread only.

#include <array>
#include <cstdint>

#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {
class RequestSender;
}

namespace kestrel::character {

class LocalCharacterAgent;

class MovementReport {
 public:
  virtual ~MovementReport() = default;
  /// Sends through the battle request sender (nothing without one).
  void Send(LocalCharacterAgent& agent);

 protected:
  struct Pose {
    engine::Vector3 Position;
    engine::Vector3 Sync;
  };
  virtual void SendTo(battle::RequestSender& sender, const Pose& pose, LocalCharacterAgent& agent) = 0;
};

/// Request 3; nothing is sent for code 0.
struct StateCodeReport final : MovementReport {
  int32_t Code = 0;
  void SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent& agent) override;
};
/// Request 5.
struct ClimbReport final : MovementReport {
  engine::Vector3 Target;
  void SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) override;
};
/// Request 7.
struct VaultReport final : MovementReport {
  engine::Vector3 Point0, Point1, Point2;
  void SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) override;
};
/// Request 9.
struct RopeReport final : MovementReport {
  engine::Vector3 AttachPoint, ThrowPoint;
  float Height = 0, Yaw = 0;
  int32_t Kind = 0, GroupId = 0;
  void SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) override;
};
/// Request 11 (no position or sync).
struct RopeEntryReport final : MovementReport {
  engine::Vector3 PointA, PointB;
  int32_t Motion = 0;
  float Yaw = 0;
  void SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) override;
};
/// Request 13.
struct RopeExitReport final : MovementReport {
  engine::Vector3 Point;
  int32_t Motion = 0;
  void SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) override;
};
/// Request 15.
struct RopeFlipReport final : MovementReport {
  int32_t Motion = 0;
  void SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) override;
};
/// Request 17.
struct WindowEntryReport final : MovementReport {
  int32_t RopeId = 0;
  engine::Vector3 Point, SecondPoint;
  int32_t Motion = 0;
  void SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) override;
};
/// Request 25.
struct WindowEntryFinalReport final : MovementReport {
  float Duration = 0;
  engine::Vector3 Start;
  engine::Quaternion OrientationA = engine::Quaternion::identity();
  engine::Quaternion OrientationB = engine::Quaternion::identity();
  engine::Vector3 Velocity;
  int32_t Kind = 0;
  std::array<float, 4> Aim{};
  void SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) override;
};
/// Request 29.
struct IntPairReport final : MovementReport {
  int32_t A = 0, B = 0;
  void SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) override;
};
/// Request 35.
struct PointValueReport final : MovementReport {
  engine::Vector3 Point;
  float Value = 0;
  int32_t Number = 0;
  void SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) override;
};
/// Request 65.
struct IntReport final : MovementReport {
  int32_t Value = 0;
  void SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) override;
};

/// The agent's twelve reports and its pending slot.
class MovementReports {
 public:
  StateCodeReport StateCode;
  ClimbReport Climb;
  VaultReport Vault;
  RopeReport Rope;
  RopeEntryReport RopeEntry;
  RopeExitReport RopeExit;
  RopeFlipReport RopeFlip;
  WindowEntryReport WindowEntry;
  WindowEntryFinalReport WindowEntryFinal;
  IntPairReport IntPair;
  PointValueReport PointValue;
  IntReport Int;

  MovementReport* GetPending() const { return pending_; }
  void SetPending(MovementReport* report) { pending_ = report; }
  /// Sends the pending report once and clears the slot.
  void SendPending(LocalCharacterAgent& agent);

 private:
  MovementReport* pending_ = nullptr;
};

}  // namespace kestrel::character
