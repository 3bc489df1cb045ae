#pragma once
// What session-level and match code below `app` asks of the game application,
// as hooks that `app` fills at start-up. Unfilled hooks do nothing.

#include <functional>
#include <string_view>

#include "script/LuaValue.h"

namespace kestrel::session {

class AppHooks {
 public:
  using ScriptEventSender = std::function<bool(std::string_view name, const script::LuaArgs& values)>;

  /// The application's script event function (the event name, then the values).
  static void SetScriptEventSender(ScriptEventSender sender);
  /// False when no sender is installed or the application has no script function.
  static bool SendScriptEvent(std::string_view name, const script::LuaArgs& values);
};

}  // namespace kestrel::session
