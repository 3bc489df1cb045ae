// Members bound by the generated schema code (one plain function per member)
// beside plain C functions registered with lua_pushcfunction doing the same
// read: a config row's column as a property, a lobby message's field getter.
#include <benchmark/benchmark.h>

#include "LuaBench.h"
#include "config/tables/character_tables.gen.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaEnv.h"
#include "script/binding/Binding.h"
#include "script/exports/Exports.h"

namespace {

using namespace kestrel;
using namespace kestrel::script;

// The raw handles point straight at this row and the message below. Both exist before F() first
// builds the fixture, so they also outlive its Lua environment.
config::CharacterRow row;
net::LobbyRecord018 message;

// The userdata block stores a pointer to the row, not the row itself, hence the double
// indirection.
int RawColumn(lua_State* L) {
  auto* r = *static_cast<config::CharacterRow**>(lua_touserdata(L, 1));
  lua_pushinteger(L, r->GetColumn3());
  return 1;
}
int RawField(lua_State* L) {
  auto* m = *static_cast<net::LobbyRecord018**>(lua_touserdata(L, 1));
  lua_pushinteger(L, m->GetField0());
  return 1;
}

struct Fixture {
  LuaEnv env;
  Fixture() {
    lua_State* L = env.State();
    exports::OpenAll(L);
    // With 5 in the column, 1000 inner reads in raw_column sum to 5000; the field's 7 gives 7000
    // in raw_field.
    row.SetColumn3(5);
    message.SetField0(7);
    env.Protected([](lua_State* L) {
      binding::Stack<config::CharacterRow*>::Push(L, &row);
      lua_setglobal(L, "row");
      binding::Stack<net::LobbyRecord018*>::Push(L, &message);
      lua_setglobal(L, "message");
      // This key must match the name raw_column reads: RawPropertyIndex returns nil for any other,
      // and adding nil to s raises a Lua error.
      bench::PushRawProperty(L, &row, "display_text_id", RawColumn, "rawRow");
      bench::PushRawHandle(L, &message, "GetField0", RawField, "rawMessage");
    });
    // Runs after the four globals are set, because the locals take their values once, here; a
    // global set later would leave its local nil.
    env.DoString(R"(
      local r, rr, m, rm = row, rawRow, message, rawMessage
      function raw_column(n) local s = 0 for i = 1, n do s = s + rr.display_text_id end return s end
      function bound_column(n) local s = 0 for i = 1, n do s = s + r.display_text_id end return s end
      function raw_field(n) local s = 0 for i = 1, n do s = s + rm:GetField0() end return s end
      function bound_field(n) local s = 0 for i = 1, n do s = s + m:GetField0() end return s end
    )", "=bench");
  }
  void Run(const char* fn, benchmark::State& state) { bench::RunInnerLoop(env, fn, state); }
};

// One fixture serves all four benchmarks, built by whichever runs first.
Fixture& F() {
  static Fixture f;
  return f;
}

void ColumnRead_Baseline(benchmark::State& s) { F().Run("raw_column", s); }
void ColumnRead(benchmark::State& s) { F().Run("bound_column", s); }
void FieldGet_Baseline(benchmark::State& s) { F().Run("raw_field", s); }
void FieldGet(benchmark::State& s) { F().Run("bound_field", s); }
BENCHMARK(ColumnRead_Baseline);
BENCHMARK(ColumnRead);
BENCHMARK(FieldGet_Baseline);
BENCHMARK(FieldGet);

}  // namespace
