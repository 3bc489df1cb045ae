// A bound method call and property read from Lua beside the same work done by
// plain C functions registered with lua_pushcfunction and reached the same
// way: `obj:Add(1)` through a metatable whose __index table holds the raw
// function, and `obj.Value` through a raw __index function that finds the
// getter under the key.
#include <benchmark/benchmark.h>

#include "LuaBench.h"
#include "script/LuaEnv.h"
#include "script/binding/Binding.h"

namespace {

using namespace kestrel::script;

struct Probe {
  int value = 1;
  int Add(int n) { return value += n; }
};

int RawAdd(lua_State* L) {
  auto* p = *static_cast<Probe**>(lua_touserdata(L, 1));
  lua_pushinteger(L, p->Add(static_cast<int>(lua_tointeger(L, 2))));
  return 1;
}
int RawIndex(lua_State* L) {
  auto* p = *static_cast<Probe**>(lua_touserdata(L, 1));
  lua_pushinteger(L, p->value);
  return 1;
}

struct Fixture {
  LuaEnv env;
  Probe probe;
  Fixture() {
    lua_State* L = env.State();
    binding::Class<Probe>(L, "Probe").Method("Add", &Probe::Add);
    struct Reader {
      int value = 1;
    };
    binding::Class<Reader>(L, "Reader").Constructor<>().Property("Value", &Reader::value);
    binding::Function(L, "GetProbe", [this]() { return &probe; });
    bench::PushRawHandle(L, &probe, "Add", RawAdd, "rawProbe");
    bench::PushRawProperty(L, &probe, "Value", RawIndex, "rawReader");
    env.DoString(R"(
      local p, rp, rr = GetProbe(), rawProbe, rawReader
      local r = Reader()
      function raw_call(n) for i = 1, n do rp:Add(1) end end
      function bound_call(n) for i = 1, n do p:Add(1) end end
      function raw_read(n) local s = 0 for i = 1, n do s = s + rr.Value end return s end
      function bound_read(n) local s = 0 for i = 1, n do s = s + r.Value end return s end
      function empty(n) for i = 1, n do end end
    )", "=bench");
  }
  void Run(const char* fn, benchmark::State& state) { bench::RunInnerLoop(env, fn, state); }
};

Fixture& F() {
  static Fixture f;
  return f;
}

void MethodCall_Baseline(benchmark::State& s) { F().Run("raw_call", s); }
void MethodCall(benchmark::State& s) { F().Run("bound_call", s); }
void PropertyRead_Baseline(benchmark::State& s) { F().Run("raw_read", s); }
void PropertyRead(benchmark::State& s) { F().Run("bound_read", s); }
BENCHMARK(MethodCall_Baseline);
BENCHMARK(MethodCall);
BENCHMARK(PropertyRead_Baseline);
BENCHMARK(PropertyRead);

}  // namespace
