#pragma once
// Level components in a running battle: the physics scene and battle
// settings of the world fixture, a battle context and session held as the
// running battle with a battle manager, and the scene-prop registration.
#include <memory>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/util/SessionScheduler.h"
#include "render/props/SceneProp.h"
#include "world/GameMain.h"
#include "world/WorldFixture.h"

namespace kestrel::world::testing {

class LevelTest : public WorldTest {
 protected:
  LevelTest() {
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    GameMain::InstallScenePropHooks();
  }
  ~LevelTest() override {
    render::ScenePropBase::SetRegistrationHooks({}, {});
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
    battle::SessionScheduler::Reset();
  }
  static battle::BattleSession& Session() { return *battle::ActiveBattle::GetSession(); }
  static battle::BattleContext& Context() { return *battle::ActiveBattle::GetContext(); }
  static void LiveAt(float now) {
    Session().SetState(battle::BattleSession::kLive);
    Session().GetClock().SetTime(now);
    Session().GetTimeline().AdvanceTo(now);
  }
  static void Rewind(float start) {
    Session().SetState(battle::BattleSession::kReplaying);
    Session().GetTimeline().BeginReplay(
        [](battle::ITimelineCommand& c) { Session().GetClock().SetTime(c.GetTime()); }, start);
    Session().GetClock().SetTime(start);
  }
  static void PlayTo(float time) {
    Session().GetClock().SetTime(time);
    Session().GetTimeline().PlayReplayUntil(time);
  }
};

}  // namespace kestrel::world::testing
