/*
 * Registers the battle message base class with a Lua state, then the generated battle types, and
 * last a small two-integer record with the function that fills it from a received message 99.
 */
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/runtime/IBattleMessage.h"
#include "script/binding/Binding.h"
#include "script/exports/Exports.h"
#include "script/exports/battle_script.gen.h"

namespace kestrel::script::exports {

namespace {

// What the scripts keep of a received 99.
struct Message99Values {
  int64_t Field2 = 0;
  int64_t Field4 = 0;
};

}  // namespace

void OpenBattleExports(lua_State* L) {
  using net::IBattleMessage;
  binding::Class<IBattleMessage>(L, "Battle.Message")
      .Method("Id", [](const IBattleMessage& m) { return static_cast<int64_t>(m.Id()); })
      .Method("Name", [](const IBattleMessage& m) { return std::string(m.Name()); })
      .Method("ToString", &IBattleMessage::ToString);
  OpenBattleScript(L);
  binding::Class<Message99Values>(L, "Battle.Message99Values")
      .Property("Field2", &Message99Values::Field2)
      .Property("Field4", &Message99Values::Field4);
  // A received 99 as the small record the scripts keep of it.
  binding::Function(L, "Battle.Convert99", [](const net::BattleMessage99& m) {
    // Brace initialisation rejects implicit narrowing, so Field4 is cast explicitly. The result is
    // a value of its own and holds nothing of the message.
    return Message99Values{m.Data.Field2.value, static_cast<int64_t>(m.Data.Field4.value)};
  });
}

}  // namespace kestrel::script::exports
