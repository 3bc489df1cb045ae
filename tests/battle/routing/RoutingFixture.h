#pragma once
// What the routing tests share: a battle mode row 3 of the base session class
// and the connection holder's session info.
#include "support/BattleModeRow.h"

namespace kestrel::battle::testing {

using kestrel::testing::PrepareBattleMode;

}  // namespace kestrel::battle::testing
