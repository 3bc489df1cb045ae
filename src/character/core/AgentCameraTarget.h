#pragma once
// A character agent as the battle camera's target: a character view with the
// character's network id, whose pose the agent fills each frame. Owned by its
// agent; the agent takes it out of the session before it goes.

#include "battle/session/Focus.h"

namespace kestrel::character {

class CharacterAgent;

class AgentCameraTarget final : public battle::ICameraTarget {
 public:
  explicit AgentCameraTarget(CharacterAgent& agent) : agent_(agent) {}

  void Attach(battle::CameraPose& pose) override { UpdatePose(pose); }
  void UpdatePose(battle::CameraPose& pose) override;
  void LateUpdatePose(battle::CameraPose& pose) override { UpdatePose(pose); }
  int GetViewKind() const override { return kCharacterView; }
  int32_t GetViewCharacterId() const override;

  /// Takes this target out of the running session when it is the camera's.
  void Leave();

 private:
  CharacterAgent& agent_;
};

}  // namespace kestrel::character
