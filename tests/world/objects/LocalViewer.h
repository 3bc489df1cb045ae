#pragma once
// The local player as the battle sees it in the camera and car tests: a
// character that may be blocked and linked to a scene item, and an agent
// that may be under a disabling effect since a given time, and that the
// view can return to.

#include "battle/session/BattleAgents.h"
#include "battle/session/Focus.h"

namespace kestrel::world::testing {

struct ViewerBody final : battle::IBattleCharacter {
  uint64_t GetPackedId() const override { return 1; }
  int GetTeamId() const override { return team; }
  bool IsDead() const override { return false; }
  bool IsBlocked() const override { return blocked; }
  int GetCharacterId() const override { return id; }
  battle::ISceneItem* GetLinkedItem() const override { return linked; }
  int team = 0;
  bool blocked = false;
  int id = 3;
  battle::ISceneItem* linked = nullptr;
};

struct Viewer final : battle::IBattleAgent, battle::IFocusTarget {
  battle::ICameraTarget* GetCameraTarget() override { return nullptr; }
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return &body; }
  bool HasDisablingEffect() const override { return disabled; }
  float GetDisablingEffectStart() const override { return since; }
  /// The held item's slot.
  uint16_t GetHeldItemSlot() const override { return 4; }
  ViewerBody body;
  bool disabled = false;
  float since = 0;
};

}  // namespace kestrel::world::testing
