/*
 * Installs the eight handler groups on one client, one after the other. As an id keeps the first
 * route it is given, the order here decides which group handles an id that two of them file.
 */
#include "battle/routing/BattleRouter.h"

#include "battle/routing/AgentForwardHandlers.h"
#include "battle/routing/BattleStartHandlers.h"
#include "battle/routing/DirectHandlers.h"
#include "battle/routing/MessageRoutes.h"
#include "battle/routing/NoActionMessages.h"
#include "battle/routing/ObjectMessageHandlers.h"
#include "battle/routing/RoundHandlers.h"
#include "battle/routing/TuningHandlers.h"

namespace kestrel::battle::routing {

void BattleRouter::Install(BattleClient& client) {
  BattleStartHandlers::Install(client);
  MessageRoutes::Install(client);
  RoundHandlers::Install(client);
  DirectHandlers::Install(client);
  TuningHandlers::Install(client);
  AgentForwardHandlers::Install(client);
  ObjectMessageHandlers::Install(client);
  // Comes last, so that it cannot take an id from a group above.
  NoActionMessages::Install(client);
}

}  // namespace kestrel::battle::routing
