#pragma once
// What the routing tests share: a battle mode row 3 of the base session class
// and the connection holder's session info.
#include <memory>

#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "net/lobby/ConnectionHolder.h"

namespace kestrel::battle::testing {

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

}  // namespace kestrel::battle::testing
