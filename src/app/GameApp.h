#pragma once
// Module 401: the game application hub. StartBootstrap runs once every module
// is initialised and hands over to the application context.

#include <memory>
#include <string>

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::script {
class LuaFunctionRef;
class LuaTableRef;
}  // namespace kestrel::script

namespace kestrel::app {

class GameApp final : public Singleton<GameApp>, public ModuleBase {
 public:
  static constexpr int kModuleId = 401;

  engine::EnumeratorPtr Init() override;
  void Release() override;
  /// Init and Release start and stop the server clock's keep-alive listening.
  /// Per frame: the server clock, the web pictures' step, then the deferred lobby messages.
  void Update() override;

  /// Called by the start-up once every module is initialised.
  void StartBootstrap();
  bool Bootstrapped() const { return bootstrapped_; }

  /// The current flow state; a change is broadcast (event index 7) with the new name.
  void SetFlowState(const std::string& name);
  const std::string& GetFlowState() const { return flowState_; }

  // Script references the application context hands over once the lobby is entered.
  std::shared_ptr<script::LuaFunctionRef> scriptValue;  ///< the scripts' network message handler
  std::shared_ptr<script::LuaTableRef> scriptTableA;
  std::shared_ptr<script::LuaTableRef> scriptTableB;
  std::shared_ptr<script::LuaTableRef> scriptTableC;
  const std::shared_ptr<script::LuaFunctionRef>& GetScriptFunction() const { return scriptFunction_; }
  void SetScriptFunction(std::shared_ptr<script::LuaFunctionRef> function) { scriptFunction_ = std::move(function); }

 private:
  friend class Singleton<GameApp>;
  GameApp() = default;

  bool bootstrapped_ = false;
  std::string flowState_;
  std::shared_ptr<script::LuaFunctionRef> scriptFunction_;
};

}  // namespace kestrel::app
