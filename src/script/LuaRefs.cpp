/*
 * Wraps raw references so that each wrapper holds either a value of its own type or nothing, and
 * turns use of an empty one into an exception before the environment is reached.
 */
#include "script/LuaRefs.h"

#include <lua.hpp>

#include "script/LuaEnv.h"
#include "script/LuaError.h"

namespace kestrel::script {

LuaFunctionRef::LuaFunctionRef(LuaRef function) {
  // A null reference reports LUA_TNIL, so it fails this test too.
  if (function.Type() == LUA_TFUNCTION) function_ = std::move(function);
}

LuaArgs LuaFunctionRef::Call(const LuaArgs& args) {
  if (function_.IsNull()) throw NullReferenceError("call of a script function reference that holds no function");
  LuaEnv* env = LuaEnv::FromState(function_.State());
  if (!env) throw NullReferenceError("call of a script function whose environment is gone");
  return env->Call(function_, args);
}

void LuaFunctionRef::Dispose() {
  if (function_.IsNull()) throw NullReferenceError("script function reference disposed when it holds no function");
  // Only this handle's share is dropped; copies made earlier still hold the function.
  function_ = LuaRef();
}

LuaTableRef::LuaTableRef(LuaRef table) {
  if (table.Type() == LUA_TTABLE) table_ = std::move(table);
}

std::shared_ptr<LuaFunctionRef> LuaTableRef::GetFunction(std::string_view name) {
  if (table_.IsNull()) throw InvalidOperationError(kDisposedLookup);
  LuaEnv* env = LuaEnv::FromState(table_.State());
  if (!env) throw InvalidOperationError(kDisposedLookup);
  // A member of another type gives a non-null pointer to an empty reference, which throws only
  // when called.
  return std::make_shared<LuaFunctionRef>(env->GetMember(table_, name));
}

void LuaTableRef::Dispose() {
  if (table_.IsNull()) throw InvalidOperationError(kDisposedTwice);
  table_ = LuaRef();
}

}  // namespace kestrel::script
