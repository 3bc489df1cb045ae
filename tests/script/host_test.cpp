/*
 * Drives the LuaHost singleton through its life: stepping the init coroutine, running chunks,
 * loading modules through require, handing out references and releasing. Scripts are written to a
 * temporary folder that the root provider names, and require finds them under its lua subfolder.
 * Most tests call Start first, because the host gives only empty or null results before init and
 * after Release. References hold registry slots that are freed at the next Update, not at the
 * moment C++ drops them.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "core/Refusals.h"
#include "net/crypto/Cipher.h"
#include "script/LuaError.h"
#include "script/LuaFileSearcher.h"
#include "script/LuaHost.h"
#include "support/TempDir.h"
#include "ScriptTestSupport.h"

namespace kestrel::script {
namespace {

// Each test runs in its own process, so the host singleton and the cached
// script root start fresh here.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string root = dir.path().string() + "/";
    // The provider is called after SetUp has returned, so the lambda holds its own copy of the
    // path. It has to be in place before a test loads any script.
    LuaScriptRoot::SetPersistentRootProvider([root] { return root; });
  }
  // Runs even after tests that released the host themselves, which works because a second Release
  // does nothing.
  void TearDown() override { host().Release(); }

  static LuaHost& host() { return LuaHost::GetInstance(); }
  // Steps init to its end: the first MoveNext creates the environment and yields, the second
  // finishes, and further ones keep returning false. A failed ASSERT here leaves only this helper,
  // not the calling test.
  void Start() {
    auto init = host().Init();
    ASSERT_TRUE(init->MoveNext()) << "the init coroutine yields once";
    ASSERT_NE(host().GetEnv(), nullptr);
    EXPECT_FALSE(init->MoveNext());
    EXPECT_FALSE(init->MoveNext());
    EXPECT_THROW(init->Reset(), engine::NotSupportedError);
  }
  LuaArgs Run(const std::string& code) { return host().DoString(code, "=test"); }
  std::string ErrorOf(const std::string& code) {
    return testing::LuaErrorOf([&] { Run(code); });
  }
  // Files may be written after Start, since the searcher looks at the disk when a module is
  // required.
  void WriteScript(const std::string& rel, const std::string& text) { dir.Write("lua/" + rel, text); }

  testing::TempDir dir;
};

TEST_F(HostTest, ServicesDoNothingWithoutEnvironment) {
  EXPECT_EQ(host().GetEnv(), nullptr);
  // The chunk would raise an error if it ran, so an empty result shows that it was never executed.
  EXPECT_TRUE(host().DoString("error('ran')", "=x").empty());
  EXPECT_EQ(host().NewTable(), nullptr);
  EXPECT_EQ(host().GetTable("_G"), nullptr);
  EXPECT_EQ(host().GetFunction("print"), nullptr);
  host().Update();
  host().Release();
  host().Release();
}

TEST_F(HostTest, EnvironmentExistsOnlyAfterFirstInitStep) {
  auto init = host().Init();
  // Init only hands back the coroutine. Nothing is created until it is stepped, so code that needs
  // the environment has to wait for the first MoveNext.
  EXPECT_EQ(host().GetEnv(), nullptr);
  ASSERT_TRUE(init->MoveNext());
  EXPECT_NE(host().GetEnv(), nullptr);
  EXPECT_TRUE(init->Current().IsNull());
}

TEST_F(HostTest, SearcherOrderPutsGameSearcherFourth) {
  Start();
  auto r = Run(R"(
    local s = package.searchers
    return #s, s[1] == package.searchers[1], debug.getinfo(s[4]).what)");
  EXPECT_EQ(r[0].AsInteger(), 7) << "preload, built-in, custom, game, then Lua's three path searchers";
  EXPECT_EQ(r[2].AsString(), "C");
  // The fourth searcher is the game's: it answers for files under the script root.
  WriteScript("probe.lua", "return 'found'");
  // Calling the searcher directly gives the loader function and not the module's value, because
  // running the loader is the job of require.
  auto found = Run("return package.searchers[4]('probe')");
  EXPECT_EQ(found[0].kind(), LuaValue::Kind::Function);
  // Preload wins over everything after it.
  Run("package.preload['probe'] = function() return 'preloaded' end");
  // The file probe.lua still exists and would return 'found', so this result shows that preload is
  // asked first.
  EXPECT_EQ(Run("return require('probe')")[0].AsString(), "preloaded");
}

TEST_F(HostTest, RequireMapsDotsToFoldersAndNamesChunks) {
  Start();
  WriteScript("ui/panels/shop.lua", "local M = {} function M.boom() error('shop broke') end return M");
  WriteScript("flat.lua", "return 42");
  EXPECT_EQ(Run("return require('flat')")[0].AsInteger(), 42);
  std::string err = ErrorOf("require('ui.panels.shop').boom()");
  // The chunk name is the path below the root without the .lua ending, so errors and tracebacks
  // read lua/ui/panels/shop:1.
  EXPECT_NE(err.find("lua/ui/panels/shop:1: shop broke"), std::string::npos) << err;
  EXPECT_NE(err.find("stack traceback"), std::string::npos);
  EXPECT_NE(err.find("lua/ui/panels/shop:1: in function"), std::string::npos) << err;
}

TEST_F(HostTest, MissingModuleReportListsEverySearcher) {
  Start();
  std::string err = ErrorOf("require('no.such.mod')");
  EXPECT_NE(err.find("module 'no.such.mod' not found"), std::string::npos) << err;
  EXPECT_NE(err.find("no field package.preload['no.such.mod']"), std::string::npos) << err;
  EXPECT_NE(err.find("no built-in library 'no.such.mod'"), std::string::npos) << err;
  EXPECT_NE(err.find("no custom loader for 'no.such.mod'"), std::string::npos) << err;
  EXPECT_NE(err.find("no script file '" + dir.path().string() + "/lua/no/such/mod.lua'"), std::string::npos) << err;
  // This entry comes from Lua's own path searcher, so the check depends on package.path containing
  // the usual system folder for Lua 5.3.
  EXPECT_NE(err.find("/usr/share/lua/5.3/no/such/mod.lua"), std::string::npos) << err;
}

// Whether a script file whose path ends in `tail` was recorded as refused.
bool Refused(const std::string& tail) {
  for (const Refusals::Entry& e : Refusals::All()) {
    // The length is compared first because the subtraction is unsigned. A 5-character name against
    // the 9-character tail "plain.lua" would wrap to a huge position, and compare would throw.
    if (e.kind == Refusals::Kind::Script && e.name.size() >= tail.size() &&
        e.name.compare(e.name.size() - tail.size(), tail.size(), tail) == 0) {
      return true;
    }
  }
  return false;
}

TEST_F(HostTest, DamagedChunkNamesTheModule) {
  Start();
  WriteScript("bad/chunk.lua", "return (");
  std::string err = ErrorOf("require('bad.chunk')");
  EXPECT_NE(err.find("error loading script module 'bad.chunk': lua/bad/chunk:1:"), std::string::npos) << err;
  // The length is passed because the data has a zero byte after \x53, where a plain C string would
  // end after five bytes. The leading escape byte and "Lua" mark the content as a precompiled
  // chunk.
  dir.Write("lua/bin/junk.lua", std::string("\x1bLua\x53\x00garbage", 12));
  err = ErrorOf("require('bin.junk')");
  EXPECT_NE(err.find("error loading script module 'bin.junk'"), std::string::npos) << err;
  // Lua gives this message when a chunk is loaded in text-only mode, so precompiled files are
  // refused before their content is read.
  EXPECT_NE(err.find("attempt to load a binary chunk"), std::string::npos) << err;
  EXPECT_TRUE(Refused("bad/chunk.lua"));
  EXPECT_TRUE(Refused("bin/junk.lua"));
}

TEST_F(HostTest, EncipheredModulesLoadAndBadOnesNameTheModule) {
  using net::crypto::CipherFacade;
  Start();
  CipherFacade::Init(0);
  // The enciphered text is "return 7", so the module loads only if it is deciphered before it
  // reaches the Lua compiler.
  auto sealed = CipherFacade::Encrypt(net::crypto::Bytes{'r', 'e', 't', 'u', 'r', 'n', ' ', '7'});
  dir.Write("lua/sealed/mod.lua", std::string(sealed.begin(), sealed.end()));
  EXPECT_EQ(Run("return require('sealed.mod')")[0].AsInteger(), 7);
  // A plain file under the cipher is not returned as if it had deciphered.
  WriteScript("plain.lua", "return 'plain text that is no cipher block'");
  std::string err = ErrorOf("require('plain')");
  EXPECT_NE(err.find("script searcher failed: module 'plain'"), std::string::npos) << err;
  EXPECT_NE(err.find("plain"), std::string::npos);
  EXPECT_TRUE(Refused("plain.lua")) << "named in the run's summary";
  // Mode 10 (no cipher) loads stored bytes as they are.
  CipherFacade::Init(10);
  // The earlier failure left nothing in package.loaded, so require searches again and now loads
  // the same file.
  EXPECT_EQ(Run("return require('plain')")[0].AsString(), "plain text that is no cipher block");
}

TEST_F(HostTest, LuaSocketIsReachable) {
  Start();
  auto r = Run("local socket = require('socket'); return type(socket.gettime()), socket._VERSION");
  EXPECT_EQ(r[0].AsString(), "number");
  EXPECT_NE(r[1].AsString().find("LuaSocket"), std::string::npos);
}

TEST_F(HostTest, DoStringEnvironmentAndResults) {
  Start();
  auto env = host().NewTable();
  ASSERT_TRUE(env && !env->IsNull());
  Run("x = 'global'");
  // The assignment to x lands in the table passed as environment, and the global x keeps its
  // value.
  auto sandboxed = host().DoString("x = 'inside'; return x", "=env", env.get());
  EXPECT_EQ(sandboxed[0].AsString(), "inside");
  EXPECT_EQ(Run("return x")[0].AsString(), "global");
  // A non-table environment means the global one.
  auto global = host().DoString("return x", "=env", LuaValue(5));
  EXPECT_EQ(global[0].AsString(), "global");
  auto multi = Run("return 1, 'two', nil, true");
  // The nil in third place counts as a result, so four values come back.
  ASSERT_EQ(multi.size(), 4u);
  EXPECT_TRUE(multi[2].IsNil());
  EXPECT_THROW(Run("return ("), LuaError);
}

TEST_F(HostTest, MissingGlobalsGiveEmptyReferences) {
  Start();
  auto t = host().GetTable("nothing_here");
  auto f = host().GetFunction("nothing_here");
  // With an environment running, a missing global gives a valid pointer to an empty reference.
  // Without one the pointer itself is null, so callers have to allow for both.
  ASSERT_TRUE(t && f);
  EXPECT_TRUE(t->IsNull());
  EXPECT_TRUE(f->IsNull());
  // Empty references fail with different exceptions: a table lookup throws InvalidOperationError,
  // a function call NullReferenceError.
  EXPECT_THROW(t->GetFunction("x"), InvalidOperationError);
  EXPECT_THROW(f->Call({}), NullReferenceError);
}

TEST_F(HostTest, ReferencesCompareByScriptObjectAndDisposeOnce) {
  Start();
  Run("shared = {} function shared.f(a, b) return a + b, 'ok' end alias = shared");
  auto a = host().GetTable("shared");
  auto b = host().GetTable("alias");
  auto other = host().NewTable();
  // The two references were obtained under different global names. Equality and hash follow the
  // script object behind them, not the reference.
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(a->Hash(), b->Hash());
  EXPECT_FALSE(*a == *other);
  auto f1 = a->GetFunction("f");
  auto f2 = b->GetFunction("f");
  EXPECT_EQ(*f1, *f2);
  auto r = f1->Call({2, 3});
  EXPECT_EQ(r[0].AsInteger(), 5);
  EXPECT_EQ(r[1].AsString(), "ok");
  EXPECT_TRUE(a->GetFunction("missing")->IsNull());

  a->Dispose();
  // A second Dispose throws for tables and for functions, but again with a different exception
  // type for each.
  EXPECT_THROW(a->Dispose(), InvalidOperationError);
  f1->Dispose();
  EXPECT_THROW(f1->Dispose(), NullReferenceError);
  EXPECT_THROW(f1->Call({}), NullReferenceError);
}

TEST_F(HostTest, ReleasedReferencesReturnToTheHeapAtTick) {
  Start();
  lua_State* L = host().State();
  // Count registry slots in use before and after a reference is dropped and a tick runs.
  auto used = [&] {
    int n = 0;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
      // Lua 5.3 keeps released reference slots in the registry and links them into a free list by
      // storing numbers in them. Slots whose value is a number are thus free and must not be
      // counted.
      if (lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) != LUA_TNUMBER) ++n;
      lua_pop(L, 1);
    }
    return n;
  };
  int before = used();
  auto held = host().NewTable();
  EXPECT_EQ(used(), before + 1);
  held.reset();
  EXPECT_EQ(used(), before + 1) << "released only at the next tick";
  host().Update();
  EXPECT_EQ(used(), before);
}

TEST_F(HostTest, ReferencesOutlivingReleaseAreHarmless) {
  Start();
  auto t = host().NewTable();
  auto f = host().GetFunction("print");
  host().Release();
  EXPECT_EQ(host().GetEnv(), nullptr);
  // Release empties references that C++ still holds, so using them later throws instead of
  // reaching into a closed state.
  EXPECT_TRUE(t->IsNull());
  EXPECT_THROW(f->Call({}), NullReferenceError);
  host().Release();
}

TEST_F(HostTest, ReleaseCollectsScriptObjects) {
  Start();
  // A finalizer that records into C++ proves the full collection on dispose.
  static int finalized = 0;
  lua_State* L = host().State();
  // A lambda converts to a C function only without captures, which is why the counter is static.
  lua_pushcfunction(L, [](lua_State*) -> int {
    ++finalized;
    return 0;
  });
  lua_setglobal(L, "note");
  // The global keep holds the table, so it can't be collected before Release closes the state.
  Run("local t = setmetatable({}, {__gc = function() note() end}) keep = t");
  host().Release();
  EXPECT_EQ(finalized, 1);
}

}  // namespace
}  // namespace kestrel::script
