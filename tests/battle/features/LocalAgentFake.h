#pragma once
// A local agent and its character for the battle feature tests: team and id
// as the test sets them.

#include <cstdint>

#include "battle/BattleContext.h"
#include "battle/session/BattleAgents.h"

namespace kestrel::settings::testing {

struct LocalBody final : battle::IBattleCharacter {
  int team = 1;
  int id = 4;
  uint64_t GetPackedId() const override { return 0; }
  int GetTeamId() const override { return team; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return id; }
};

struct LocalAgent final : battle::IBattleAgent {
  LocalBody body;
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return &body; }
};

}  // namespace kestrel::settings::testing
