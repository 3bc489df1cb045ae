#include "net/battle/runtime/IBattleMessage.h"
#include "script/binding/Binding.h"
#include "script/exports/Exports.h"
#include "script/exports/battle_script.gen.h"

namespace kestrel::script::exports {

void OpenBattleExports(lua_State* L) {
  using net::IBattleMessage;
  binding::Class<IBattleMessage>(L, "Battle.Message")
      .Method("Id", [](const IBattleMessage& m) { return static_cast<int64_t>(m.Id()); })
      .Method("Name", [](const IBattleMessage& m) { return std::string(m.Name()); })
      .Method("ToString", &IBattleMessage::ToString);
  OpenBattleScript(L);
}

}  // namespace kestrel::script::exports
