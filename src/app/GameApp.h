#pragma once
// Module 401: the game application hub between the scripts and the session
// managers. Its Init attaches the lobby handlers of the session managers in
// one fixed order and its Release detaches them in another (both lists are in
// GameApp.cpp); Update drives five per-frame steps; it holds the flow strings
// (scene name and flow state raise events 6 and 7 when they change), the
// script references the boot binds, and performs the soft restart.
// StartBootstrap runs once every module is initialised. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Callback.h"
#include "core/IModule.h"
#include "core/Singleton.h"
#include "script/LuaValue.h"

namespace kestrel::script {
class LuaFunctionRef;
class LuaTableRef;
}  // namespace kestrel::script

namespace kestrel::app {

class GameApp final : public Singleton<GameApp>, public ModuleBase {
 public:
  static constexpr int kModuleId = 401;
  static constexpr int kRestartScriptEvent = 401;

  // Shortcuts into the script environment, for game code.
  static script::LuaArgs DoString(std::string_view chunk, const std::string& chunkName);
  static void DoStringNoResult(std::string_view chunk, const std::string& chunkName);
  static std::shared_ptr<script::LuaTableRef> GetLuaGlobal();
  static std::shared_ptr<script::LuaTableRef> GetLuaTable(std::string_view name);
  static std::shared_ptr<script::LuaFunctionRef> GetLuaFunction(std::string_view name);

  /// Attaches the session managers' handlers; the coroutine yields once.
  engine::EnumeratorPtr Init() override;
  /// Detaches them again, resets the room state and drops three script references.
  void Release() override;
  /// Server clock, status reporter, web images, the tag-145 step, the deferred lobby messages.
  void Update() override;

  /// A change (null and empty differ) is broadcast (event index 6) with the new name.
  void SetSceneName(std::optional<std::string> name);
  /// The same for the flow state (event index 7).
  void SetFlowState(std::optional<std::string> name);
  void SetSubFlow(std::optional<std::string> name) { subFlow_ = std::move(name); }
  /// The strings as they are compared with fixed names: a null string reads as empty.
  const std::string& GetSceneName() const { return sceneName_ ? *sceneName_ : Empty(); }
  const std::string& GetFlowState() const { return flowState_ ? *flowState_ : Empty(); }
  const std::string& GetSubFlow() const { return subFlow_ ? *subFlow_ : Empty(); }
  /// The strings with null kept (for the scripts).
  const std::optional<std::string>& SceneNameValue() const { return sceneName_; }
  const std::optional<std::string>& FlowStateValue() const { return flowState_; }
  const std::optional<std::string>& SubFlowValue() const { return subFlow_; }

  const std::shared_ptr<script::LuaFunctionRef>& GetScriptFunction() const { return scriptFunction_; }
  void SetScriptFunction(std::shared_ptr<script::LuaFunctionRef> function) { scriptFunction_ = std::move(function); }
  /// Calls the script function with one argument; false when none is set.
  bool CallScriptFunction(const script::LuaValue& argument);
  /// Calls it with an array of the event name and the values; false when none is set.
  bool SendScriptEvent(std::string_view name, const script::LuaArgs& values);

  // Script references the application context hands over once the lobby is entered.
  std::shared_ptr<script::LuaFunctionRef> scriptValue;  ///< the scripts' network message handler
  std::shared_ptr<script::LuaTableRef> scriptTableA;
  std::shared_ptr<script::LuaTableRef> scriptTableB;
  std::shared_ptr<script::LuaTableRef> scriptTableC;

  /// The set-up sequence (Init runs it; the scripts may run it again): the
  /// red-dot tree is reset, then every manager attaches, the red-dot
  /// trackers among them, in the order listed in GameApp.cpp.
  void RunSetupRoutine();
  /// The tear-down sequence: the managers detach in their own order and the
  /// red-dot tree is cleared.
  void RunTeardownSequence();

  /// Called by the start-up once every module is initialised.
  void StartBootstrap();
  bool Bootstrapped() const { return bootstrapped_; }

  void RequestRestart() { restartRequested_ = true; }
  bool RestartRequested() const { return restartRequested_; }
  /// The soft restart, once per request; see the source for its steps.
  void Restart();
  /// Tells the scripts that the player data changed.
  void NotifyScriptsOfPlayerData();

 private:
  friend class Singleton<GameApp>;
  GameApp();
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }

  std::optional<std::string> sceneName_, flowState_, subFlow_;
  std::shared_ptr<script::LuaFunctionRef> scriptFunction_;
  bool restartRequested_ = false;
  bool bootstrapped_ = false;
  Callback<> playerDataChanged_;
};

}  // namespace kestrel::app
