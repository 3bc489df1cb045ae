#pragma once
// The script environment: one Lua 5.3 state with the standard libraries, the
// module searchers in the game's order, registry references that the game
// holds, calls with value arrays, a per-frame tick and disposal.
//
// Searchers, in order: preload, built-in libraries, custom loaders, (the
// game's searcher, inserted at 4 by LuaHost), then Lua's path searchers.
// Every call into the state is protected: a script error reaches C++ as a
// LuaError carrying the script's message and traceback.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/LuaRef.h"
#include "script/LuaValue.h"

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace kestrel::script {

/// Registry slots given up by references, returned to the heap at the next tick.
struct RefQueue {
  void Release(int ref);
  bool Closed() const { return closed.load(std::memory_order_acquire); }
  std::vector<int> Drain();

  std::atomic<bool> closed{false};
  std::mutex mutex;
  std::vector<int> pending;
};

/// Debian's places for Lua modules (LuaSocket among them).
std::string DefaultPackagePath();
std::string DefaultPackageCPath();

struct LuaEnvOptions {
  /// package.path and package.cpath; empty keeps Lua's compiled-in value.
  std::string packagePath = DefaultPackagePath();
  std::string packageCPath = DefaultPackageCPath();
};

class LuaEnv {
 public:
  using Options = LuaEnvOptions;
  /// Custom loader: may rewrite the module name; returns the chunk bytes, or nothing.
  using CustomLoader = std::function<std::optional<std::string>(std::string& name)>;
  /// Runs on every new environment (class registration of the binding layer).
  using Opener = std::function<void(LuaEnv&)>;

  explicit LuaEnv(const Options& options = Options());
  ~LuaEnv();
  LuaEnv(const LuaEnv&) = delete;
  LuaEnv& operator=(const LuaEnv&) = delete;

  /// The raw state; null after Dispose.
  lua_State* State() const { return L_; }
  /// The environment a state (or any of its threads) belongs to.
  static LuaEnv* FromState(lua_State* L);
  const std::shared_ptr<RefQueue>& Queue() const { return queue_; }

  /// Loads and runs a chunk; `env`, when a table, is its environment.
  LuaArgs DoString(std::string_view chunk, const std::string& chunkName, const LuaRef& env = {});
  LuaRef NewTable();
  LuaRef Globals();
  /// A global by name; nil gives an empty reference.
  LuaRef GetGlobal(std::string_view name);
  /// table[key] (metamethods apply); an empty reference when table is not indexable.
  LuaRef GetMember(const LuaRef& table, std::string_view key);
  /// A script function that runs `fn` (a C++ exception in it becomes a script error).
  LuaRef NewFunction(std::function<LuaArgs(const LuaArgs&)> fn);
  /// Calls a function (or callable) with the arguments; its results.
  LuaArgs Call(const LuaRef& function, const LuaArgs& args);

  /// Inserts a searcher at a 1-based place of package.searchers.
  void AddSearcher(lua_CFunction searcher, int position);
  void AddLoader(CustomLoader loader);
  void AddTickHook(std::function<void()> hook);

  /// Returns released references to the heap, then runs the tick hooks.
  void Tick();
  /// A full collection, then closes the state. Later calls do nothing.
  void Dispose();
  bool Disposed() const { return L_ == nullptr; }

  static void AddOpener(Opener opener);

  /// Runs fn(L) inside a protected call; a Lua error becomes a LuaError.
  void Protected(const std::function<void(lua_State*)>& fn);

  // Used by the custom-loader searcher.
  const std::vector<CustomLoader>& Loaders() const { return loaders_; }

 private:
  lua_State* L_ = nullptr;
  std::shared_ptr<RefQueue> queue_;
  std::vector<CustomLoader> loaders_;
  std::vector<std::function<void()>> tickHooks_;
};

/// Pushes the message of an error object: its text, or its __tostring, or a type note.
std::string ErrorText(lua_State* L, int index);

}  // namespace kestrel::script
