#pragma once
// What the character fuzz targets share: a live battle with the small
// character tables, the item kinds, the least views and the character hooks,
// a spawn record of character config 1 with loadouts 1001 and 1002, and a
// little-endian reader that stops at the end of the input.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/SmallCharacterTables.h"
#include "character/core/ItemKinds.h"
#include "core/Log.h"
#include "engine/Player.h"
#include "presentation/CharacterViews.h"

namespace kestrel::fuzzing {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

struct CharacterFuzzWorld {
  explicit CharacterFuzzWorld(uint8_t playerId) {
    Log::SetLevel(0);
    character::testing::InstallSmallCharacterTables();
    character::RegisterItemKinds();
    presentation::InstallCharacterViews();
    character::InstallCharacterHooks();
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
  engine::Player player;
  std::unique_ptr<battle::CharacterSpawnInfo> spawn;
};

template <class T>
T Read(const uint8_t*& p, const uint8_t* end) {
  T v{};
  if (end - p >= static_cast<std::ptrdiff_t>(sizeof(T))) {
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
  } else {
    p = end;
  }
  return v;
}

}  // namespace kestrel::fuzzing
