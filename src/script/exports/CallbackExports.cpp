// The cached script callbacks' wrappers, exposed to the scripts as
// LuaCallbacks.<Wrapper>, and ScriptEvents::GetFunction as LuaCallbacks.GetEventFunction.

#include <optional>
#include <string>
#include <vector>

#include "script/LuaCallbacks.h"
#include "script/binding/Binding.h"
#include "script/exports/Exports.h"

namespace kestrel::script::exports {
namespace {

using binding::Rest;
using Results = std::vector<LuaValue>;

// A script function given as a completion callback: it receives the results
// as its arguments. nil gives no callback.
CompletionCallback Completion(const LuaFunctionRef& fn) {
  if (fn.IsNull()) return {};
  return [fn = fn](const LuaArgs& results) mutable { fn.Call(results); };
}

template <class F>
void Add(lua_State* L, const char* name, F f) {
  binding::Function(L, std::string("LuaCallbacks.") + name, std::move(f));
}

}  // namespace

void OpenCallbackExports(lua_State* L) {
  using C = LuaCallbacks;
  Add(L, "Init", [] { C::Init(); });
  Add(L, "OpenView", [](LuaValue key, int layer, Rest extra) -> Results { return C::OpenView(key, layer, extra.values); });
  Add(L, "PushText", [](LuaValue v) { C::PushText(v); });
  Add(L, "QueryFlag", [](LuaValue v) { return C::QueryFlag(v); });
  Add(L, "RoomNotify", [](LuaValue a, LuaValue b, LuaValue c) { C::RoomNotify(a, b, c); });
  Add(L, "CallWithCallback",
      [](LuaValue v, LuaFunctionRef done) -> Results { return C::CallWithCallback(v, Completion(done)); });
  Add(L, "NotifyEnum", [](int64_t e, LuaValue a, LuaValue b) { C::NotifyEnum(e, a, b); });
  Add(L, "QueryState", [] { return C::QueryState(); });
  Add(L, "CallWith3AndCallback", [](LuaValue a, LuaValue b, LuaValue c, LuaFunctionRef done) {
    C::CallWith3AndCallback(a, b, c, Completion(done));
  });
  Add(L, "CallWithCallbackOnly", [](LuaFunctionRef done) { C::CallWithCallbackOnly(Completion(done)); });
  Add(L, "CallWith2IntsAndCallback",
      [](int a, int b, LuaFunctionRef done) { C::CallWith2IntsAndCallback(a, b, Completion(done)); });
  Add(L, "NotifyIfPresent", [](LuaValue v) { C::NotifyIfPresent(v); });
  Add(L, "GetResultTable", [](const std::string& name) { return C::GetResultTable(name); });
  // The default stays on the caller's side: returned before Init or without results.
  Add(L, "QueryValue", [](const std::string& table, int64_t row, const std::string& field, LuaValue fallback) {
    return C::QueryValue<LuaValue>(table, row, field, fallback).value_or(LuaValue());
  });
  Add(L, "NotifyWithTable", [](LuaTableRef t) { C::NotifyWithTable(t); });
  Add(L, "GetStringList", [] { return C::GetStringList(); });
  Add(L, "GetStringList2", [] { return C::GetStringList2(); });
  Add(L, "ItemAction", [](int64_t id) { C::ItemAction(id); });
  Add(L, "ItemCheck", [](int64_t id) { return C::ItemCheck(id); });
  Add(L, "ReportLogCount", [](LuaValue count) { C::ReportLogCount(count); });
  Add(L, "GetTableFunction", [](const std::string& name) { return C::GetCallFunction(name); });
  // The new table, or nil (and an error in the log) without an environment.
  Add(L, "MakeIdTable", [](int64_t id) {
    std::shared_ptr<LuaTableRef> table;
    return C::MakeIdTable(id, table) ? table : nullptr;
  });
  Add(L, "CheckState", [] { return C::CheckState(); });
  Add(L, "GameNotifyFunction", [] { return C::GameNotifyFunction(); });
  // The scripts own the global table "ScriptEvents" (the events table itself), so the lookup sits here.
  Add(L, "GetEventFunction", [](const std::string& name) { return ScriptEvents::GetFunction(name); });
}

}  // namespace kestrel::script::exports
