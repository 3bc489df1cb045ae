#pragma once
// Pieces the script benchmarks share: a handle to a C++ object reached from
// Lua through a plain C function (the baseline side), and a Lua loop run as
// one benchmark with its time reported per inner call.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "script/LuaEnv.h"

namespace kestrel::script::bench {

/// Sets global `global` to a userdata holding `p`. With `key` null its
/// metatable's __index is `fn` itself (a property read); otherwise __index is a
/// table holding `fn` under `key` (a method call).
inline void PushRawHandle(lua_State* L, void* p, const char* key, lua_CFunction fn, const char* global) {
  *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = p;
  lua_newtable(L);
  if (key) {
    lua_newtable(L);
    lua_pushcfunction(L, fn);
    lua_setfield(L, -2, key);
  } else {
    lua_pushcfunction(L, fn);
  }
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
