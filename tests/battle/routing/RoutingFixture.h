#pragma once
// What the routing tests share: a battle mode row 3 of the base session class,
// the connection holder's session info, and an agent that only holds a real
// character (no controllers) for the session to find.
#include "battle/session/BattleAgents.h"
#include "support/BattleModeRow.h"

namespace kestrel::battle::testing {

using kestrel::testing::PrepareBattleMode;

struct CharacterOnlyAgent final : IBattleAgent {
  void Tick() override {}
  void Teardown() override {}
  IBattleCharacter* GetCharacter() override { return character; }
  IBattleCharacter* character = nullptr;
};

}  // namespace kestrel::battle::testing
