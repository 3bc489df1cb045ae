#include "battle/routing/BattleRouter.h"

#include "battle/routing/BattleStartHandlers.h"

namespace kestrel::battle::routing {

void BattleRouter::Install(BattleClient& client) { BattleStartHandlers::Install(client); }

}  // namespace kestrel::battle::routing
