/*
 * Owns one Lua state from creation to close and keeps the border between Lua errors and C++
 * exceptions. The constructor sets a stop hook, rebuilds the module searchers and runs the
 * registered openers. Work then enters through DoString, Call or Protected, which run under
 * lua_pcall with a traceback handler and turn a Lua error into LuaError; functions made by
 * NewFunction turn a std::exception into a Lua error the other way. Slots given up by references
 * wait in RefQueue until Tick frees them, and Dispose closes that queue before the state.
 */
#include "script/LuaEnv.h"

#include <lua.hpp>

#include <cstring>

#include "core/Refusals.h"
#include "script/LuaError.h"
#include "script/ScriptStop.h"

namespace kestrel::script {
namespace {

constexpr const char* kBuiltinsKey = "kestrel.builtins";

std::mutex& OpenersMutex() {
  static std::mutex m;
  return m;
}
std::vector<LuaEnv::Opener>& Openers() {
  static std::vector<LuaEnv::Opener> v;
  return v;
}

// Restores the stack top on every exit path.
struct TopGuard {
  lua_State* L;
  int top;
  explicit TopGuard(lua_State* l) : L(l), top(lua_gettop(l)) {}
  ~TopGuard() { lua_settop(L, top); }
};

int Panic(lua_State* L) {
  // Only reached by an error outside any protected call; leave through C++.
  throw LuaError("unprotected script error: " + ErrorText(L, -1));
}

// Runs every ScriptStop::kCheckInterval instructions of every thread of the
// state. Once a stop is requested it runs at every instruction, so a pcall in
// the loop cannot catch the error and go on: the next instruction after it
// raises again, outside the pcall.
void StopHook(lua_State* L, lua_Debug*) {
  if (ScriptStop::Requested()) {
    // lua_sethook changes only the thread it is given, so each coroutine drops its own count to 1
    // when its hook next fires, and returns to kCheckInterval in the branch below once no stop is
    // requested.
    if (lua_gethookcount(L) != 1) lua_sethook(L, StopHook, LUA_MASKCOUNT, 1);
    luaL_where(L, 0);  // inside a hook, level 0 is the script that was running
    lua_pushfstring(L, "script stopped: %s", ScriptStop::Reason());
    lua_concat(L, 2);
    lua_error(L);
  } else if (lua_gethookcount(L) != ScriptStop::kCheckInterval) {
    lua_sethook(L, StopHook, LUA_MASKCOUNT, ScriptStop::kCheckInterval);
  }
}

// Runs as the lua_pcall message handler, before the failed frames are unwound, so the traceback
// can still show them. Level 1 leaves out this function itself.
int Traceback(lua_State* L) {
  std::string msg = ErrorText(L, 1);
  luaL_traceback(L, L, msg.c_str(), 1);
  return 1;
}

// A searcher answers require with a loader function, or with a string that is added to the error
// message before the next searcher is tried. The table starts empty, so names pass through until a
// function is stored there.
int BuiltinSearcher(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_getfield(L, LUA_REGISTRYINDEX, kBuiltinsKey);
  lua_getfield(L, -1, name);
  if (lua_isfunction(L, -1)) return 1;
  lua_pushfstring(L, "\n\tno built-in library '%s'", name);
  return 1;
}

int CustomLoaderSearcher(lua_State* L) {
  std::string name = luaL_checkstring(L, 1);
  LuaEnv* env = LuaEnv::FromState(L);
  std::string failure;
  bool found = false;
  std::string chunk, chunkName;
  if (env) {
    try {
      for (const auto& loader : env->Loaders()) {
        // Each loader gets a fresh copy of the name, so a rewrite by one that returns nothing does
        // not reach the next. If "ui.main" is rewritten to "ui/main", the chunk is named
        // "@ui/main"; the "@" makes Lua report it as a file name.
        std::string rewritten = name;
        if (auto bytes = loader(rewritten)) {
          chunk = std::move(*bytes);
          chunkName = "@" + rewritten;
          found = true;
          break;
        }
      }
    } catch (const std::exception& e) {
      failure = std::string("custom loader failed for '") + name + "': " + e.what();
    }
  }
  if (!failure.empty()) return luaL_error(L, "%s", failure.c_str());
  if (!found) {
    lua_pushfstring(L, "\n\tno custom loader for '%s'", name.c_str());
    return 1;
  }
  // Source only, as the script searcher: bytecode is not verified.
  if (luaL_loadbufferx(L, chunk.data(), chunk.size(), chunkName.c_str(), "t") != LUA_OK) {
    std::string err = ErrorText(L, -1);
    Refusals::Record(Refusals::Kind::Script, chunkName.substr(1), err);
    return luaL_error(L, "error loading module '%s': %s", name.c_str(), err.c_str());
  }
  return 1;
}

// Rebuilds package.searchers as preload, built-ins, custom loaders, then
// Lua's own path searchers.
void InstallSearchers(lua_State* L) {
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kBuiltinsKey);

  lua_getglobal(L, "package");
  lua_getfield(L, -1, "searchers");
  int old = lua_gettop(L);
  int n = static_cast<int>(lua_rawlen(L, old));
  // Stock Lua 5.3 has four searchers, so n is 4 and the new table ends with six: old entry 1, the
  // two functions above, then old entries 2 to 4 at places 4 to 6.
  lua_createtable(L, n + 3, 0);
  int fresh = lua_gettop(L);
  int at = 1;
  lua_rawgeti(L, old, 1);  // preload
  lua_rawseti(L, fresh, at++);
  lua_pushcfunction(L, BuiltinSearcher);
  lua_rawseti(L, fresh, at++);
  lua_pushcfunction(L, CustomLoaderSearcher);
  lua_rawseti(L, fresh, at++);
  for (int i = 2; i <= n; ++i) {
    lua_rawgeti(L, old, i);
    lua_rawseti(L, fresh, at++);
  }
  lua_setfield(L, -3, "searchers");
  lua_pop(L, 2);
}

}  // namespace

// Only notes the slot and leaves the Lua state alone, so a reference can be dropped on another
// thread or in the middle of a script call. The two special values own no slot.
void RefQueue::Release(int ref) {
  if (ref == LUA_NOREF || ref == LUA_REFNIL || Closed()) return;
  std::lock_guard<std::mutex> lock(mutex);
  pending.push_back(ref);
}

std::vector<int> RefQueue::Drain() {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<int> out;
  out.swap(pending);
  return out;
}

std::string ErrorText(lua_State* L, int index) {
  // The type is tested first because lua_tolstring would accept a number and convert it in place.
  // error(42) therefore gives "(error object is a number value)".
  if (lua_type(L, index) == LUA_TSTRING) {
    size_t len = 0;
    const char* s = lua_tolstring(L, index, &len);
    return std::string(s, len);
  }
  if (luaL_callmeta(L, index, "__tostring")) {
    std::string s = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error object with a bad __tostring)";
    lua_pop(L, 1);
    return s;
  }
  return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

std::string DefaultPackagePath() {
  return "/usr/local/share/lua/5.3/?.lua;/usr/local/share/lua/5.3/?/init.lua;"
         "/usr/share/lua/5.3/?.lua;/usr/share/lua/5.3/?/init.lua";
}

std::string DefaultPackageCPath() {
#ifdef KESTREL_LIB_ARCH
  const std::string arch = KESTREL_LIB_ARCH;
#else
  const std::string arch = "x86_64-linux-gnu";
#endif
  return "/usr/local/lib/" + arch + "/lua/5.3/?.so;/usr/lib/" + arch +
         "/lua/5.3/?.so;/usr/local/lib/lua/5.3/?.so;/usr/lib/lua/5.3/?.so";
}

LuaEnv::LuaEnv(const Options& options) : queue_(std::make_shared<RefQueue>()) {
  L_ = luaL_newstate();
  if (!L_) throw LuaError("cannot create a script state (out of memory)");
  *static_cast<LuaEnv**>(lua_getextraspace(L_)) = this;
  lua_atpanic(L_, Panic);
  // Threads made later inherit the hook from the main thread.
  lua_sethook(L_, StopHook, LUA_MASKCOUNT, ScriptStop::kCheckInterval);
  try {
    Protected([&](lua_State* L) {
      luaL_openlibs(L);
      InstallSearchers(L);
      lua_getglobal(L, "package");
      if (!options.packagePath.empty()) {
        lua_pushstring(L, options.packagePath.c_str());
        lua_setfield(L, -2, "path");
      }
      if (!options.packageCPath.empty()) {
        lua_pushstring(L, options.packageCPath.c_str());
        lua_setfield(L, -2, "cpath");
      }
      lua_pop(L, 1);
    });
    // The list is copied so that openers run without the lock: one may call AddOpener without
    // blocking itself, and its addition reaches later environments only.
    std::vector<Opener> openers;
    {
      std::lock_guard<std::mutex> lock(OpenersMutex());
      openers = Openers();
    }
    for (const auto& open : openers) open(*this);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the state has to be closed here.
    Dispose();
    throw;
  }
}

LuaEnv::~LuaEnv() { Dispose(); }

LuaEnv* LuaEnv::FromState(lua_State* L) {
  if (!L) return nullptr;
  // Lua copies the main thread's extra space into each new thread, so the pointer stored by the
  // constructor is found from a coroutine too.
  return *static_cast<LuaEnv**>(lua_getextraspace(L));
}

void LuaEnv::AddOpener(Opener opener) {
  std::lock_guard<std::mutex> lock(OpenersMutex());
  Openers().push_back(std::move(opener));
}

namespace {
struct ProtectedCall {
  const std::function<void(lua_State*)>* fn;
  std::exception_ptr error;
};
// Removes its argument first, so fn starts with an empty frame. A C++ exception is kept as an
// exception_ptr to preserve its type, which a Lua error would reduce to text.
int RunProtected(lua_State* L) {
  auto* call = static_cast<ProtectedCall*>(lua_touserdata(L, 1));
  lua_remove(L, 1);
  try {
    (*call->fn)(L);
  } catch (const std::exception&) {
    // Carried out past the protected call and rethrown there.
    call->error = std::current_exception();
  }
  return 0;
}
}  // namespace

// Values that fn leaves on the stack are dropped, because the call asks for no results; callers
// carry theirs out through captured variables, as GetMember does.
void LuaEnv::Protected(const std::function<void(lua_State*)>& fn) {
  if (!L_) throw LuaError("the script environment has been disposed");
  TopGuard guard(L_);
  ProtectedCall call{&fn, nullptr};
  lua_pushcfunction(L_, Traceback);
  int handler = lua_gettop(L_);
  lua_pushcfunction(L_, RunProtected);
  lua_pushlightuserdata(L_, &call);
  int status = lua_pcall(L_, 1, 0, handler);
  if (status != LUA_OK) throw LuaError(ErrorText(L_, -1));
  if (call.error) std::rethrow_exception(call.error);
}

LuaArgs LuaEnv::DoString(std::string_view chunk, const std::string& chunkName, const LuaRef& env) {
  if (!L_) return {};
  TopGuard guard(L_);
  lua_pushcfunction(L_, Traceback);
  int handler = lua_gettop(L_);
  if (luaL_loadbuffer(L_, chunk.data(), chunk.size(), chunkName.c_str()) != LUA_OK) {
    throw LuaError(ErrorText(L_, -1));
  }
  // The first upvalue of a loaded source chunk is _ENV, so replacing it gives the chunk other
  // globals. lua_setupvalue pops the table only on success; otherwise the extra pop puts the
  // function back on top for lua_pcall.
  if (env.Type() == LUA_TTABLE && env.State() == L_) {
    env.Push(L_);
    if (!lua_setupvalue(L_, -2, 1)) lua_pop(L_, 1);
  }
  if (lua_pcall(L_, 0, LUA_MULTRET, handler) != LUA_OK) throw LuaError(ErrorText(L_, -1));
  LuaArgs results;
  // lua_pcall has removed the function, so results start just above the handler: with handler at 1
  // and three results, top is 4 and slots 2 to 4 are read.
  int top = lua_gettop(L_);
  results.reserve(static_cast<size_t>(top - handler));
  for (int i = handler + 1; i <= top; ++i) results.push_back(LuaValue::FromStack(L_, i));
  return results;
}

LuaRef LuaEnv::NewTable() {
  if (!L_) return {};
  TopGuard guard(L_);
  lua_newtable(L_);
  return LuaRef::FromStack(L_, -1);
}

LuaRef LuaEnv::Globals() {
  if (!L_) return {};
  TopGuard guard(L_);
  lua_rawgeti(L_, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  return LuaRef::FromStack(L_, -1);
}

LuaRef LuaEnv::GetGlobal(std::string_view name) {
  if (!L_) return {};
  return GetMember(Globals(), name);
}

LuaRef LuaEnv::GetMember(const LuaRef& table, std::string_view key) {
  if (!L_ || table.IsNull() || table.State() != L_) return {};
  LuaRef result;
  std::string k(key);
  Protected([&](lua_State* L) {
    table.Push(L);
    int t = lua_type(L, -1);
    // lua_getfield raises on a value that cannot be indexed, so a non-table goes on only if it has
    // __index. Strings do, through the string library's metatable.
    if (t != LUA_TTABLE && !luaL_getmetafield(L, -1, "__index")) return;
    if (t != LUA_TTABLE) lua_pop(L, 1);
    lua_getfield(L, -1, k.c_str());
    result = LuaRef::FromStack(L, -1);
  });
  return result;
}

LuaArgs LuaEnv::Call(const LuaRef& function, const LuaArgs& args) {
  if (!L_) return {};
  if (function.IsNull()) throw NullReferenceError("call of an empty script function reference");
  TopGuard guard(L_);
  lua_pushcfunction(L_, Traceback);
  int handler = lua_gettop(L_);
  if (!lua_checkstack(L_, static_cast<int>(args.size()) + 2)) throw LuaError("too many arguments for a script call");
  function.Push(L_);
  for (const auto& a : args) a.Push(L_);
  if (lua_pcall(L_, static_cast<int>(args.size()), LUA_MULTRET, handler) != LUA_OK) {
    throw LuaError(ErrorText(L_, -1));
  }
  LuaArgs results;
  int top = lua_gettop(L_);
  results.reserve(static_cast<size_t>(top - handler));
  for (int i = handler + 1; i <= top; ++i) results.push_back(LuaValue::FromStack(L_, i));
  return results;
}

namespace {
using NativeFn = std::function<LuaArgs(const LuaArgs&)>;
int NativeGc(lua_State* L) {
  static_cast<NativeFn*>(lua_touserdata(L, 1))->~NativeFn();
  return 0;
}
int NativeCall(lua_State* L) {
  auto* fn = static_cast<NativeFn*>(lua_touserdata(L, lua_upvalueindex(1)));
  std::string err;
  try {
    LuaArgs args;
    int n = lua_gettop(L);
    for (int i = 1; i <= n; ++i) args.push_back(LuaValue::FromStack(L, i));
    LuaArgs results = (*fn)(args);
    if (!lua_checkstack(L, static_cast<int>(results.size()))) throw LuaError("too many results");
    for (const auto& r : results) r.Push(L);
    return static_cast<int>(results.size());
  } catch (const std::exception& e) {
    err = e.what();
  }
  return luaL_error(L, "%s", err.c_str());
}
}  // namespace

LuaRef LuaEnv::NewFunction(std::function<LuaArgs(const LuaArgs&)> fn) {
  if (!L_) return {};
  LuaRef result;
  Protected([&](lua_State* L) {
    void* mem = lua_newuserdata(L, sizeof(NativeFn));
    new (mem) NativeFn(std::move(fn));
    // From the second function on, luaL_newmetatable returns 0 and pushes the existing table, so
    // __gc is set once. Attaching it after the NativeFn is built keeps the collector from
    // destroying raw memory.
    if (luaL_newmetatable(L, "kestrel.native")) {
      lua_pushcfunction(L, NativeGc);
      lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, NativeCall, 1);
    result = LuaRef::FromStack(L, -1);
  });
  return result;
}

void LuaEnv::AddSearcher(lua_CFunction searcher, int position) {
  if (!L_) return;
  Protected([&](lua_State* L) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    int t = lua_gettop(L);
    int n = static_cast<int>(lua_rawlen(L, t));
    if (position < 1) position = 1;
    if (position > n + 1) position = n + 1;
    // Runs from the end so that no entry is overwritten before it has moved. With n at 6 and
    // position 4, entries 6, 5 and 4 go to 7, 6 and 5, and the new searcher takes 4.
    for (int i = n; i >= position; --i) {
      lua_rawgeti(L, t, i);
      lua_rawseti(L, t, i + 1);
    }
    lua_pushcfunction(L, searcher);
    lua_rawseti(L, t, position);
  });
}

void LuaEnv::AddLoader(CustomLoader loader) { loaders_.push_back(std::move(loader)); }

void LuaEnv::AddTickHook(std::function<void()> hook) { tickHooks_.push_back(std::move(hook)); }

void LuaEnv::Tick() {
  if (!L_) return;
  // Slots are freed before the hooks run, so a reference dropped by a hook waits for the next
  // tick.
  for (int ref : queue_->Drain()) luaL_unref(L_, LUA_REGISTRYINDEX, ref);
  for (const auto& hook : tickHooks_) hook();
}

void LuaEnv::Dispose() {
  if (!L_) return;
  // Closing first turns later Release calls into no-ops; the queue is shared, so its holders may
  // outlive this object. Pending slots are simply discarded, as lua_close frees the whole
  // registry.
  queue_->closed.store(true, std::memory_order_release);
  queue_->Drain();
  lua_State* L = L_;
  tickHooks_.clear();
  lua_gc(L, LUA_GCCOLLECT, 0);
  lua_close(L);
  L_ = nullptr;
}

}  // namespace kestrel::script
