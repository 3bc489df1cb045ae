#pragma once
// The generic layers under the remote agent's pose commands. A received pose
// snapshot becomes a command with a battle time and an optional target
// position and rotation (Euler angles, degrees); the agent blends the
// character towards it while it waits (Blend) and sets it when it is due
// (ApplyNow). A value equal to the last one the agent put into a command is
// left out, so the command does not touch that part of the pose. The agent's
// two pose times hold position and rotation back while a pose sequence of its
// own runs. T is the concrete command class; commands come from T's pool.
// Main thread only.

#include <array>
#include <memory>
#include <optional>

#include "character/core/CharacterCommander.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "core/ListPool.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::character {

/// A queued entry of the remote agent: begun once it heads the queue before
/// its due time and completed when due, or applied at once when it is already
/// due on reaching the head. Disposal gives it back to its pool.
class IPoseEntry {
 public:
  virtual ~IPoseEntry() = default;
  virtual float GetTime() const = 0;
  virtual void SetTime(float time) = 0;
  virtual void Begin(RemoteCharacterAgent& agent) = 0;
  virtual void Complete(RemoteCharacterAgent& agent) = 0;
  virtual void ApplyNow(RemoteCharacterAgent& agent) = 0;
  virtual void Dispose() = 0;
};

template <class T>
class RemoteCommand : public IPoseEntry {
 public:
  RemoteCommand() = default;
  RemoteCommand(const RemoteCommand&) = delete;
  RemoteCommand& operator=(const RemoteCommand&) = delete;

  float GetTime() const override { return time_; }
  void SetTime(float time) override { time_ = time; }
  /// A command of type T from T's pool.
  static T* Get() { return TypePool<T>::GetInstance().Get().release(); }
  static void Prewarm(int count) { TypePool<T>::GetInstance().Prewarm(count); }
  /// Clears the command and gives it back to T's pool.
  void Recycle() {
    T* self = static_cast<T*>(this);
    self->Reset();
    TypePool<T>::GetInstance().Release(std::unique_ptr<T>(self));
  }
  void Dispose() override { Recycle(); }
  virtual void Reset() { time_ = 0; }

 private:
  float time_ = 0;
};

template <class T>
class RemotePoseCommand : public RemoteCommand<T> {
 public:
  const std::optional<engine::Vector3>& GetPosition() const { return position_; }
  const std::optional<engine::Vector3>& GetEuler() const { return euler_; }

  void Reset() override {
    position_.reset();
    euler_.reset();
    RemoteCommand<T>::Reset();
  }
  /// Exact equality with the agent's last position leaves the command without one.
  void SetPosition(RemoteCharacterAgent& agent, const engine::Vector3& p) {
    if (SameVector(agent.GetLastPosition(), p)) return;
    position_ = p;
    agent.SetLastPosition(p);
  }
  void SetEuler(RemoteCharacterAgent& agent, const engine::Vector3& e) {
    if (SameVector(agent.GetLastEuler(), e)) return;
    euler_ = e;
    agent.SetLastEuler(e);
  }
  /// Records the pose parts the agent has not recorded already.
  void SetPose(RemoteCharacterAgent& agent, const engine::Vector3& p, const engine::Vector3& e) {
    SetPosition(agent, p);
    SetEuler(agent, e);
  }

  /// Blends each part the agent lets move towards the target over the time left.
  void Begin(RemoteCharacterAgent& agent) override {
    if (!position_ && !euler_) return;
    CharacterCommander* commander = agent.GetCommander();
    if (!commander) return;
    const float now = CharacterCommander::GetNow();
    const float rest = this->GetTime() - now;
    if (now >= agent.GetPositionTime() && position_) commander->BlendPositionToB(*position_, rest);
    if (now >= agent.GetRotationTime() && euler_) {
      const engine::Quaternion q = engine::Quaternion::Euler(*euler_);
      commander->BlendAimRotationToB(rest, q.x, q.y, q.z, q.w);
    }
  }
  /// The blend begun has reached its target by the due time.
  void Complete(RemoteCharacterAgent& agent) override { Apply(agent); }
  /// Sets each part the agent lets move, then Apply.
  void ApplyNow(RemoteCharacterAgent& agent) override {
    if (CharacterCommander* commander = agent.GetCommander()) {
      const float now = CharacterCommander::GetNow();
      if (now >= agent.GetPositionTime() && position_) commander->SetPositionTarget(*position_);
      if (now >= agent.GetRotationTime() && euler_) {
        const engine::Quaternion q = engine::Quaternion::Euler(*euler_);
        commander->SetAimRotation(q.x, q.y, q.z, q.w);
      }
    }
    Apply(agent);
  }
  /// The entry's own action; overrides return at once for a blocked character.
  virtual void Apply(RemoteCharacterAgent& agent) { (void)agent; }
  void Release() { this->Recycle(); }

 private:
  static bool SameVector(const engine::Vector3& a, const engine::Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
  std::optional<engine::Vector3> position_;
  std::optional<engine::Vector3> euler_;
};

/// The plain pose report: position and aim only.
class RemoteMoveCommand final : public RemotePoseCommand<RemoteMoveCommand> {};

/// A pose report with the pose kind the agent takes when it is due.
class PoseKindEntry final : public RemotePoseCommand<PoseKindEntry> {
 public:
  int32_t Kind = 0;
  void Reset() override {
    Kind = 0;
    RemotePoseCommand::Reset();
  }
  void Apply(RemoteCharacterAgent& agent) override;
};

/// A pose report with a blend record: when due it suspends following, stops
/// the agent's timers, takes the kind's motion state (none for kind 0) and
/// hands the record to the commander. The record is kept by value.
class BlendSetEntry final : public RemotePoseCommand<BlendSetEntry> {
 public:
  int32_t Kind = 0;
  net::NetPoseDelta Record;
  void Reset() override {
    Kind = 0;
    Record = {};
    RemotePoseCommand::Reset();
  }
  void Apply(RemoteCharacterAgent& agent) override;
};

}  // namespace kestrel::character

namespace kestrel::character {

/// A move to the destination on the agent's own schedule.
class TimedMoveEntry final : public RemotePoseCommand<TimedMoveEntry> {
 public:
  engine::Vector3 Destination;
  void Reset() override {
    Destination = {};
    RemotePoseCommand::Reset();
  }
  void Apply(RemoteCharacterAgent& agent) override;
};

/// A leap through the destination and two further points.
class LeapEntry final : public RemotePoseCommand<LeapEntry> {
 public:
  engine::Vector3 Destination;
  engine::Vector3 Second;
  engine::Vector3 Third;
  void Reset() override {
    Destination = Second = Third = {};
    RemotePoseCommand::Reset();
  }
  void Apply(RemoteCharacterAgent& agent) override;
};

/// A rope throw: a value, eight floats (a point, three the remote side does
/// not use, a yaw, a parameter) and the throw type (1 to 4).
class RopeThrowEntry final : public RemotePoseCommand<RopeThrowEntry> {
 public:
  uint32_t Value = 0;
  std::array<float, 8> Floats{};
  int32_t Type = 0;
  void Reset() override {
    Value = 0;
    Floats = {};
    Type = 0;
    RemotePoseCommand::Reset();
  }
  void Apply(RemoteCharacterAgent& agent) override;
};

/// Grabbing a rope: no pose to blend, only the grab state, six floats and the yaw.
class RopeGrabEntry final : public RemoteCommand<RopeGrabEntry> {
 public:
  int32_t State = 0;
  std::array<float, 6> Floats{};
  float Yaw = 0;
  void Reset() override {
    State = 0;
    Floats = {};
    Yaw = 0;
    RemoteCommand::Reset();
  }
  void Begin(RemoteCharacterAgent& agent) override { (void)agent; }
  void Complete(RemoteCharacterAgent& agent) override;
  void ApplyNow(RemoteCharacterAgent& agent) override { Complete(agent); }
};

/// A posture on the rope (a motion state) with the aim angles.
class RopePostureEntry final : public RemotePoseCommand<RopePostureEntry> {
 public:
  int32_t State = 0;
  float Pitch = 0;
  float Yaw = 0;
  float Roll = 0;
  void Reset() override {
    State = 0;
    Pitch = Yaw = Roll = 0;
    RemotePoseCommand::Reset();
  }
  void Apply(RemoteCharacterAgent& agent) override;
};

/// Leaving the rope in a motion state toward the destination.
class RopeLeaveEntry final : public RemotePoseCommand<RopeLeaveEntry> {
 public:
  int32_t State = 0;
  engine::Vector3 Destination;
  void Reset() override {
    State = 0;
    Destination = {};
    RemotePoseCommand::Reset();
  }
  void Apply(RemoteCharacterAgent& agent) override;
};

/// Swinging from the rope through a window to the destination, then the final point.
class RopeWindowEntry final : public RemotePoseCommand<RopeWindowEntry> {
 public:
  engine::Vector3 Destination;
  engine::Vector3 FinalPoint;
  void Reset() override {
    Destination = FinalPoint = {};
    RemotePoseCommand::Reset();
  }
  void Apply(RemoteCharacterAgent& agent) override;
};

}  // namespace kestrel::character
