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

#include <memory>
#include <optional>

#include "character/core/CharacterCommander.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "core/ListPool.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::character {

template <class T>
class RemoteCommand {
 public:
  RemoteCommand() = default;
  virtual ~RemoteCommand() = default;
  RemoteCommand(const RemoteCommand&) = delete;
  RemoteCommand& operator=(const RemoteCommand&) = delete;

  float GetTime() const { return time_; }
  void SetTime(float time) { time_ = time; }
  /// A command of type T from T's pool.
  static T* Get() { return TypePool<T>::GetInstance().Get().release(); }
  static void Prewarm(int count) { TypePool<T>::GetInstance().Prewarm(count); }
  /// Clears the command and gives it back to T's pool.
  void Recycle() {
    T* self = static_cast<T*>(this);
    self->Reset();
    TypePool<T>::GetInstance().Release(std::unique_ptr<T>(self));
  }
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
    const auto& last = agent.GetLastPosition();
    if (last && SameVector(*last, p)) return;
    position_ = p;
    agent.SetLastPosition(p);
  }
  void SetEuler(RemoteCharacterAgent& agent, const engine::Vector3& e) {
    const auto& last = agent.GetLastEuler();
    if (last && SameVector(*last, e)) return;
    euler_ = e;
    agent.SetLastEuler(e);
  }

  /// Blends each part the agent lets move towards the target over the time left.
  void Blend(RemoteCharacterAgent& agent) {
    if (!position_ && !euler_) return;
    CharacterCommander* commander = agent.GetCommander();
    if (!commander) return;
    const float now = CharacterCommander::GetNow();
    const float rest = this->GetTime() - now;
    if (agent.GetPositionTime() <= now && position_) commander->BlendPositionToB(*position_, rest);
    if (agent.GetRotationTime() <= now && euler_) {
      const engine::Quaternion q = engine::Quaternion::Euler(*euler_);
      commander->BlendAimRotationToB(rest, q.x, q.y, q.z, q.w);
    }
  }
  /// Sets each part the agent lets move, then Apply.
  bool ApplyNow(RemoteCharacterAgent& agent) {
    if (CharacterCommander* commander = agent.GetCommander()) {
      const float now = CharacterCommander::GetNow();
      if (agent.GetPositionTime() <= now && position_) commander->SetPositionTarget(*position_);
      if (agent.GetRotationTime() <= now && euler_) {
        const engine::Quaternion q = engine::Quaternion::Euler(*euler_);
        commander->SetAimRotation(q.x, q.y, q.z, q.w);
      }
    }
    return Apply(agent);
  }
  /// The concrete classes add their own parts and call this (blocked characters refuse).
  virtual bool Apply(RemoteCharacterAgent& agent) { return agent.IsBlocked(); }
  void Release() { this->Recycle(); }

 private:
  static bool SameVector(const engine::Vector3& a, const engine::Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
  std::optional<engine::Vector3> position_;
  std::optional<engine::Vector3> euler_;
};

/// The remote agent's plain pose snapshot: position and rotation only.
class RemoteMoveCommand final : public RemotePoseCommand<RemoteMoveCommand> {};

}  // namespace kestrel::character
