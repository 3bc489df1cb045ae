/*
 * Runs the separate openers in a fixed order on one Lua state and hooks that sequence into
 * environment creation.
 */
#include "script/exports/Exports.h"

#include <atomic>

#include "script/binding/Binding.h"
#include "script/exports/config_script.gen.h"

namespace kestrel::script::exports {

void OpenConfigExports(lua_State* L) { OpenConfigScript(L); }

void OpenAll(lua_State* L) {
  binding::detail::EnsureRuntime(L);
  OpenEngineExports(L);
  OpenLogExports(L);
  OpenCallbackExports(L);
  OpenConfigExports(L);
  OpenLobbyExports(L);
  OpenBattleExports(L);
}

void Install() {
  static std::atomic<bool> installed{false};
  // exchange returns the previous value, so among concurrent callers only the first registers the
  // hook.
  if (installed.exchange(true)) return;
  binding::OnEveryEnv(OpenAll);
}

}  // namespace kestrel::script::exports
