#pragma once
// The process's one Lua environment, registered as module 101.

#include "core/IModule.h"
#include "core/Singleton.h"

struct lua_State;

namespace kestrel::script {

class LuaHost : public Singleton<LuaHost>, public ModuleBase {
 public:
  static constexpr int kModuleId = 101;

  lua_State* State() const { return state_; }

  engine::EnumeratorPtr Init() override;
  void Release() override;

 private:
  friend class Singleton<LuaHost>;
  LuaHost() = default;

  lua_State* state_ = nullptr;
};

}  // namespace kestrel::script
