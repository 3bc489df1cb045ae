// A cached script callback called from C++ beside a raw lua_pcall of the same
// function with the same arguments; loading 100 enciphered modules beside
// loading the same plain text.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "net/crypto/Cipher.h"
#include "script/LuaCallbacks.h"
#include "script/LuaFileSearcher.h"
#include "script/LuaHost.h"

namespace {

using namespace kestrel::script;
using kestrel::net::crypto::Bytes;
using kestrel::net::crypto::CipherFacade;

// LoadModules spells out the range 0 to 99 in its Lua text, so a change here has to be made there
// too.
constexpr int kModules = 100;

struct Fixture {
  std::filesystem::path dir;
  Fixture() {
    // The process id keeps two runs going at once out of each other's files.
    dir = std::filesystem::temp_directory_path() / ("kestrel-bench-" + std::to_string(getpid()));
    std::string root = dir.string() + "/";
    LuaScriptRoot::SetPersistentRootProvider([root] { return root; });
    LuaHost::GetInstance().Init()->MoveNext();
    LuaHost::GetInstance().DoString("function QueryFlag(v) return v > 1 end", "=bench");
    LuaCallbacks::Init();
    // Plain and enciphered copies of the same module text.
    std::string text = "local M = {}\n";
    for (int i = 0; i < 40; ++i) text += "function M.f" + std::to_string(i) + "(a, b) return a * b + " + std::to_string(i) + " end\n";
    text += "return M\n";
    // The sealed files are written once under mode 0, the same mode LoadModules_Enciphered passes
    // when it reads them back.
    CipherFacade::Init(0);
    Bytes sealed = CipherFacade::Encrypt(Bytes(text.begin(), text.end()));
    for (int i = 0; i < kModules; ++i) {
      Write("lua/plain/m" + std::to_string(i) + ".lua", text);
      Write("lua/sealed/m" + std::to_string(i) + ".lua", std::string(sealed.begin(), sealed.end()));
    }
  }
  ~Fixture() {
    LuaHost::GetInstance().Release();
    std::error_code ec;
    // The error_code overload reports a failed removal instead of throwing, which in a destructor
    // would end the process.
    std::filesystem::remove_all(dir, ec);
  }
  void Write(const std::string& rel, const std::string& bytes) {
    auto p = dir / rel;
    std::filesystem::create_directories(p.parent_path());
    // Binary mode keeps the sealed bytes unchanged, and the temporary stream closes the file at
    // the end of the statement.
    std::ofstream(p, std::ios::binary) << bytes;
  }
};

Fixture& F() {
  static Fixture f;
  return f;
}

void CachedCallback_Baseline(benchmark::State& state) {
  F();
  lua_State* L = LuaHost::GetInstance().State();
  for (auto _ : state) {
    lua_getglobal(L, "QueryFlag");
    lua_pushinteger(L, 2);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) state.SkipWithError("call failed");
    benchmark::DoNotOptimize(lua_toboolean(L, -1));
    // One slot is popped whether the call left its result or an error message, so the stack does
    // not grow across iterations.
    lua_pop(L, 1);
  }
}
void CachedCallback(benchmark::State& state) {
  F();
  for (auto _ : state) benchmark::DoNotOptimize(LuaCallbacks::QueryFlag(LuaValue(2)));
  LuaHost::GetInstance().Update();
}

void LoadModules(benchmark::State& state, const char* folder, int mode) {
  // Has to come before Init(mode): the first call runs the fixture's constructor, which sets mode
  // 0 and would overwrite a mode chosen earlier.
  F();
  CipherFacade::Init(mode);
  // Clearing package.loaded makes require load the file again instead of returning the cached
  // table. With folder "plain" one iteration loads plain.m0 to plain.m99, which is why it counts
  // as 100 items.
  std::string code = std::string("for i = 0, 99 do local n = '") + folder +
                     ".m' .. i package.loaded[n] = nil require(n) end";
  for (auto _ : state) LuaHost::GetInstance().DoString(code, "=bench");
  state.SetItemsProcessed(state.iterations() * kModules);
}
void LoadModules_Baseline(benchmark::State& state) { LoadModules(state, "plain", 10); }
void LoadModules_Enciphered(benchmark::State& state) { LoadModules(state, "sealed", 0); }

BENCHMARK(CachedCallback_Baseline);
BENCHMARK(CachedCallback);
BENCHMARK(LoadModules_Baseline);
BENCHMARK(LoadModules_Enciphered);

}  // namespace
