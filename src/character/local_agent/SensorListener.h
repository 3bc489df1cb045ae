#pragma once
// The objects the local agent keeps in its listener slots, one per entry of
// its character: made by the agent's factories when the character's entries
// introduce themselves, ticked every frame and told what the agent's trigger
// sensor senses. The base does nothing. Main thread only.

#include <cstdint>

#include "character/operations/AgentOperation.h"

namespace kestrel::engine {
class Collider;
}

namespace kestrel::character {

class LocalCharacterAgent;

/// A listener is a counter holder, so the agent can also offer it on a request channel.
class SensorListener : public CounterHolder {
 public:
  SensorListener(LocalCharacterAgent& agent, int32_t kind) : agent_(agent), kind_(kind) {}
  SensorListener(const SensorListener&) = delete;
  SensorListener& operator=(const SensorListener&) = delete;
  LocalCharacterAgent& GetAgent() const { return agent_; }
  int32_t GetKind() const { return kind_; }

  /// Every frame, in slot order, from the agent's update.
  virtual void Tick() {}
  /// Every frame, after the sensing of the frame.
  virtual void LateTick() {}
  /// The agent's sensor: something entered or left the first sensed set.
  virtual void OnSensedChanged(engine::Collider& collider) { (void)collider; }
  /// The second sensed set (interactable objects).
  virtual void OnSensedEnterB(engine::Collider& collider) { (void)collider; }
  virtual void OnSensedLeaveB(engine::Collider& collider) { (void)collider; }
  /// The agent is going: undo subscriptions on it.
  virtual void Release() {}

 protected:
  LocalCharacterAgent& agent_;

 private:
  int32_t kind_;
};

}  // namespace kestrel::character
