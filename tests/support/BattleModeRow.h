#pragma once
// A battle mode row 3 of the base session class ("Battle") and the connection
// holder's session info: what a battle start needs of the tables in tests,
// benchmarks and fuzz targets that start a battle.
#include <memory>

#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "net/lobby/ConnectionHolder.h"

namespace kestrel::testing {

inline void PrepareBattleMode() {
  auto modes = std::make_shared<config::BattleModeTable>();
  config::BattleModeRow row;
  row.SetColumn0(3);
  row.SetColumn3("Battle");
  modes->SetRows({row});
  config::ConfigTables::SetBattleModeTable(modes);
  auto& holder = net::ConnectionHolder::GetInstance();
  if (!holder.GetSessionInfo()) holder.Init();
}

}  // namespace kestrel::testing
