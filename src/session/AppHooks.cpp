#include "session/AppHooks.h"

#include <utility>

namespace kestrel::session {

namespace {
AppHooks::ScriptEventSender& Sender() {
  static AppHooks::ScriptEventSender sender;
  return sender;
}
}  // namespace

void AppHooks::SetScriptEventSender(ScriptEventSender sender) { Sender() = std::move(sender); }

bool AppHooks::SendScriptEvent(std::string_view name, const script::LuaArgs& values) {
  const ScriptEventSender& sender = Sender();
  return sender ? sender(name, values) : false;
}

}  // namespace kestrel::session
