// ScriptApi from the scripts: a forwarder called from Lua beside a plain C
// function doing the same work, and a messenger broadcast reaching a script
// listener through the bridges beside a cached script callback and a raw
// lua_pcall of the same function.
#include <benchmark/benchmark.h>

#include "LuaBench.h"
#include "core/EventMessenger.h"
#include "script/LuaEnv.h"
#include "script/LuaRefs.h"
#include "script/ScriptApi.h"
#include "script/binding/Binding.h"

namespace {

using namespace kestrel;
using namespace kestrel::script;

// The listener registration and the broadcast both use this id, so an event sent here reaches
// onInt.
constexpr int kEvent = 40044;

// Arguments start at index 2 because raw:Dot(...) passes the handle itself at index 1, so v[0] to
// v[5] come from indices 2 to 7. The benchmark's 1 to 6 give 1*4 + 2*5 + 3*6 = 32.
int RawDot(lua_State* L) {
  float v[6];
  for (int i = 0; i < 6; ++i) v[i] = static_cast<float>(lua_tonumber(L, i + 2));
  lua_pushnumber(L, v[0] * v[3] + v[1] * v[4] + v[2] * v[5]);
  return 1;
}

struct Fixture {
  LuaEnv env;
  std::shared_ptr<LuaFunctionRef> listener;
  Fixture() {
    lua_State* L = env.State();
    binding::Class<ScriptApi>(L, "ScriptApi").Static("Dot", &ScriptApi::Dot);
    // A null handle is enough here, since RawDot never reads index 1.
    bench::PushRawHandle(L, nullptr, "Dot", RawDot, "rawApi");
    // Both globals have to be set before this chunk runs, because it copies them once into locals.
    // The loops then look up Dot on each pass but not the global holding it.
    env.DoString(R"(
      heard = 0
      function onInt(v) heard = heard + v end
      local api, raw = ScriptApi, rawApi
      function bound_forwarder(n) local s = 0 for i = 1, n do s = s + api.Dot(1, 2, 3, 4, 5, 6) end return s end
      function raw_forwarder(n) local s = 0 for i = 1, n do s = s + raw:Dot(1, 2, 3, 4, 5, 6) end return s end
    )", "=bench");
    listener = std::make_shared<LuaFunctionRef>(env.GetGlobal("onInt"));
    LuaRef ref = listener->Raw();
    ScriptApi::AddListenerInt(kEvent, *listener,
                              [ref](const int& v) { binding::detail::CallScript<void, int>(ref, v); });
  }
};

Fixture& F() {
  static Fixture f;
  return f;
}

void Forwarder(benchmark::State& state) { bench::RunInnerLoop(F().env, "bound_forwarder", state); }
void Forwarder_Baseline(benchmark::State& state) { bench::RunInnerLoop(F().env, "raw_forwarder", state); }

void BridgeBroadcast(benchmark::State& state) {
  // Called for its side effect: the first call builds the fixture and registers the listener,
  // which matters when this benchmark runs alone.
  F();
  for (auto _ : state) EventMessenger::Broadcast<int>(kEvent, 1);
}

void BridgeBroadcast_CachedCallback(benchmark::State& state) {
  LuaFunctionRef& fn = *F().listener;
  for (auto _ : state) fn.Call({1});
}

void BridgeBroadcast_Baseline(benchmark::State& state) {
  lua_State* L = F().env.State();
  for (auto _ : state) {
    lua_getglobal(L, "onInt");
    lua_pushinteger(L, 1);
    // No results are requested, so a successful call leaves the stack as it was before
    // lua_getglobal.
    lua_pcall(L, 1, 0, 0);
  }
}

BENCHMARK(Forwarder);
BENCHMARK(Forwarder_Baseline);
BENCHMARK(BridgeBroadcast);
BENCHMARK(BridgeBroadcast_CachedCallback);
BENCHMARK(BridgeBroadcast_Baseline);

}  // namespace
