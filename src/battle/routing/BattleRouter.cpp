#include "battle/routing/BattleRouter.h"

#include "battle/routing/BattleStartHandlers.h"
#include "battle/routing/MessageRoutes.h"

namespace kestrel::battle::routing {

void BattleRouter::Install(BattleClient& client) {
  BattleStartHandlers::Install(client);
  MessageRoutes::Install(client);
}

}  // namespace kestrel::battle::routing
