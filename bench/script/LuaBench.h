#pragma once
// Pieces the script benchmarks share: a handle to a C++ object reached from
// Lua through a plain C function (the baseline side), and a Lua loop run as
// one benchmark with its time reported per inner call.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "script/LuaEnv.h"

namespace kestrel::script::bench {

/// Sets global `global` to a userdata holding `p` whose metatable's __index
/// is a table holding `fn` under `key` (a method call).
inline void PushRawHandle(lua_State* L, void* p, const char* key, lua_CFunction fn, const char* global) {
  *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = p;
  lua_newtable(L);
  lua_newtable(L);
  lua_pushcfunction(L, fn);
  lua_setfield(L, -2, key);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_setglobal(L, global);
}

/// __index of a raw property handle: the getter found under the key in the
/// closure's table, run on the object; nil for a key with no getter. A
/// property read has to tell its members apart, bound or not.
inline int RawPropertyIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  const lua_CFunction getter = lua_tocfunction(L, -1);
  lua_pop(L, 1);
  if (!getter) {
    lua_pushnil(L);
    return 1;
  }
  return getter(L);
}

/// Sets global `global` to a userdata holding `p` whose property `key` reads
/// through `fn` (called with the object at index 1), as a plain C binding does.
inline void PushRawProperty(lua_State* L, void* p, const char* key, lua_CFunction fn, const char* global) {
  *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = p;
  lua_newtable(L);
  lua_newtable(L);
  lua_pushcfunction(L, fn);
  lua_setfield(L, -2, key);
  lua_pushcclosure(L, &RawPropertyIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_setglobal(L, global);
}

/// Calls the global Lua function `fn` with a count of inner calls each iteration.
inline void RunInnerLoop(LuaEnv& env, const char* fn, benchmark::State& state) {
  auto f = env.GetGlobal(fn);
  constexpr int kInner = 1000;
  for (auto _ : state) env.Call(f, {kInner});
  state.SetItemsProcessed(state.iterations() * kInner);
  // Report per inner call.
  state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations() * kInner),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace kestrel::script::bench
