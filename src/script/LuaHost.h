#pragma once
// The process's one script environment, registered as module 101 so that it
// exists before every other module starts. Every service returns null (or
// does nothing) while there is no environment: before the first step of
// Init and after Release.

#include <memory>
#include <string>
#include <string_view>

#include "core/IModule.h"
#include "core/Singleton.h"
#include "script/LuaEnv.h"
#include "script/LuaRefs.h"

namespace kestrel::script {

class LuaHost : public Singleton<LuaHost>, public ModuleBase {
 public:
  static constexpr int kModuleId = 101;
  static constexpr int kGameSearcherPosition = 4;

  /// Where require looks besides the game's scripts; read when Init creates the environment.
  void SetOptions(const LuaEnv::Options& options) { options_ = options; }
  const LuaEnv::Options& Options() const { return options_; }

  /// Creates the environment in its first step and yields once.
  engine::EnumeratorPtr Init() override;
  /// Ticks, disposes and drops the environment; nothing without one.
  void Release() override;
  void Update() override;

  /// The raw environment, or null.
  LuaEnv* GetEnv() const { return env_.get(); }
  lua_State* State() const { return env_ ? env_->State() : nullptr; }

  /// Runs a chunk; a non-table `env` (or null) means the global environment.
  /// Script errors propagate as LuaError. Empty without an environment.
  LuaArgs DoString(std::string_view chunk, const std::string& chunkName, const ILuaTable* env = nullptr);
  LuaArgs DoString(std::string_view chunk, const std::string& chunkName, const LuaValue& env);
  std::shared_ptr<LuaTableRef> NewTable();
  /// The global as a table; the reference holds nothing when it is missing.
  std::shared_ptr<LuaTableRef> GetTable(std::string_view name);
  /// The global as a function; the reference holds nothing when it is missing.
  std::shared_ptr<LuaFunctionRef> GetFunction(std::string_view name);

  /// Creates the environment now (the init coroutine's first step).
  void CreateEnv();

 private:
  friend class Singleton<LuaHost>;
  LuaHost() = default;

  LuaEnv::Options options_;
  std::unique_ptr<LuaEnv> env_;
};

}  // namespace kestrel::script
