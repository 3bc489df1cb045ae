// The local agent's calls the battle scripts make: the loadout keys, through
// the battle's local agent (nothing outside a battle).

#include "battle/session/BattleSession.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "script/binding/Binding.h"

namespace kestrel::character {

namespace {
/// The class the scripts see under the agent's name: calls only, no objects.
struct LocalAgentCalls {};
}  // namespace

LocalCharacterAgent* LocalCharacterAgent::GetLocal() {
  return dynamic_cast<LocalCharacterAgent*>(battle::BattleSession::GetLocalAgent());
}

void LocalCharacterAgent::OpenScripts(lua_State* L) {
  script::binding::Class<LocalAgentCalls>(L, kTypeName)
      .Static("RequestSelectLoadout1",
              [] {
                if (LocalCharacterAgent* agent = GetLocal()) agent->RequestSelectLoadout1();
              })
      .Static("RequestSelectLoadout2", [] {
        if (LocalCharacterAgent* agent = GetLocal()) agent->RequestSelectLoadout2();
      });
}

}  // namespace kestrel::character
