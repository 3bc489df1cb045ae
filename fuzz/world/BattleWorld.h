#pragma once
// A player on a manual clock with a running battle (context, session, battle
// manager) that a fuzz target keeps for the whole run; logging is off.
#include <memory>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Player.h"

namespace kestrel::fuzz {

struct BattleWorld {
  BattleWorld() : clock(std::make_shared<engine::ManualClock>()), player(clock) {
    engine::Debug::SetLogEnabled(false);
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
  }
  void Frame(double seconds = 0.1) {
    clock->AdvanceSeconds(seconds);
    player.Tick();
  }
  std::shared_ptr<engine::ManualClock> clock;
  engine::Player player;
};

}  // namespace kestrel::fuzz
