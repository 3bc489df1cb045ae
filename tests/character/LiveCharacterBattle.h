#pragma once
// A live battle for character tests and fuzz targets without a test library:
// the small character tables, the item kinds, the character views and hooks,
// a context and a live session with its battle manager, and the spawn record
// of a player (player 1 unless given; character 1, loadouts 1001 and 1002). Also another player as
// the session finds it, for shots and hits from someone else. Header only.

#include <cstdint>
#include <memory>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/SmallCharacterTables.h"
#include "character/core/CharacterAgent.h"
#include "character/core/ItemClasses.h"
#include "character/core/ItemKinds.h"
#include "core/Log.h"
#include "engine/Player.h"
#include "presentation/CharacterViews.h"

namespace kestrel::character::testing {

struct LiveCharacterBattle {
  // Quiet while it lives; the tests after it in the same process log as before.
  const int previousLogLevel = Log::Level();
  explicit LiveCharacterBattle(uint8_t playerId = 1) {
    Log::SetLevel(0);
    InstallSmallCharacterTables();
    RegisterItemKinds();
    presentation::InstallCharacterViews();
    InstallCharacterHooks();
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    battle::ActiveBattle::GetSession()->SetState(battle::BattleSession::kLive);
    battle::PlayerBattleRecord r;
    r.Field3.SetValue(playerId);
    r.Field8.SetValue(1);
    r.Field10.Field1.SetValue(1001);
    r.Field11.Field1.SetValue(1002);
    spawn = battle::CharacterSpawnInfo::Create(r, {});
  }
  ~LiveCharacterBattle() { Log::SetLevel(previousLogLevel); }
  LiveCharacterBattle(const LiveCharacterBattle&) = delete;
  LiveCharacterBattle& operator=(const LiveCharacterBattle&) = delete;
  /// Player 1's character with an initialised remote agent, on an empty
  /// timeline at session time 1; either is null when making it failed.
  struct Remote {
    std::unique_ptr<Character> character;
    CharacterAgent* agent = nullptr;
  };
  Remote MakeRemote(bool firstView) {
    battle::BattleSession& session = *battle::ActiveBattle::GetSession();
    session.ClearTimeline();
    session.GetClock().SetTime(1);
    Remote made;
    made.character = Character::Create(*spawn, firstView);
    if (!made.character) return made;
    made.agent = dynamic_cast<CharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
        battle::CharacterHooks::AgentKind::kRemote, made.character.get(), {}, "RemoteAgent"));
    if (made.agent) made.agent->Initialise();
    return made;
  }

  engine::Player player;
  std::unique_ptr<battle::CharacterSpawnInfo> spawn;
};

/// Another player: its own character and agent, found by id and team.
struct OtherPlayer final : battle::IBattleCharacter, battle::IBattleAgent {
  OtherPlayer(int playerId, int teamId) : id(playerId), team(teamId) {}
  int id = 0, team = 0;
  uint64_t GetPackedId() const override { return static_cast<uint64_t>(id); }
  int GetTeamId() const override { return team; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return id; }
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return this; }
};

}  // namespace kestrel::character::testing
