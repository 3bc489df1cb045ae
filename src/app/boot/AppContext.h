#pragma once
// Module 701. The application context: loads the root settings asset, sets
// the script cipher from it before any script file is read, creates the
// persistent root object with its service components and runs the boot
// scripts. PostStart (after every module has initialised) creates the
// persistent prefabs and moves the scene flow to the lobby; once the lobby is
// entered the scripts are bound to the game. Each frame it calls the scripts'
// tick function and the delayed-call tick; an exception in either is logged
// and the frame goes on.
//
// Boot order, fixed: boot chunk, the init function called with the context,
// main chunk, keep the tick function. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "app/boot/RootSettings.h"
#include "core/IModule.h"
#include "core/Singleton.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace kestrel {
class AppEventQueue;
}
namespace kestrel::script {
class LuaFunctionRef;
class LuaTableRef;
}  // namespace kestrel::script

namespace kestrel::app {

/// Marks the persistent root object and the debug panel.
class RootMarker final : public engine::Behaviour {};

class AppContext final : public Singleton<AppContext>, public ModuleBase {
 public:
  static constexpr int kModuleId = 701;

  // Names shared with the scripts.
  static constexpr const char* kChunkName = "boot";
  static constexpr const char* kBootChunk = "require('Boot')";
  static constexpr const char* kMainChunk = "require('Main')";
  static constexpr const char* kBindChunk = "require('Bind')";
  static constexpr const char* kResetChunk = "if ResetSession then ResetSession() end";
  static constexpr const char* kInitFunction = "BootInit";
  static constexpr const char* kTickFunction = "Tick";
  static constexpr const char* kNetTable = "NetHandler";
  static constexpr const char* kNetFunction = "OnMessage";

  static constexpr const char* kRootName = "AppContextRoot";
  static constexpr const char* kPersistentPrefabA = "prefabs/PersistentA";
  static constexpr const char* kPersistentPrefabB = "prefabs/PersistentB";
  static constexpr const char* kPersistentNameA = "PersistentA";
  static constexpr const char* kPersistentNameB = "PersistentB";
  static constexpr const char* kDebugPanelPath = "prefabs/DebugPanel";
  static constexpr const char* kTickErrorLabel = "script tick failed: ";
  static constexpr const char* kDelayedErrorLabel = "delayed call failed: ";

  engine::EnumeratorPtr Init() override;
  /// Destroys the root object at once and drops the tick function.
  void Release() override;
  void Update() override;

  void PostStart();
  void OnSceneReady();
  void BootScripts();
  void BindScripts();
  /// Runs the reset chunk.
  void ResetSessionState();

  /// The asset while alive; reloaded from its resource path once unloaded.
  engine::Ref<RootSettings> GetSettings();
  void SetSettings(engine::Ref<RootSettings> settings) { settings_ = std::move(settings); }
  AppEventQueue* GetEventQueue() const { return eventQueue_.get(); }
  engine::Ref<engine::GameObject> root() const { return root_; }
  bool prefabsCreated() const { return prefabsCreated_; }
  /// The scripts' network message handler, once bound.
  const std::shared_ptr<script::LuaFunctionRef>& NetworkHandler() const { return netHandler_; }
  bool ScriptsBound() const { return scriptsBound_; }
  /// How many times OnSceneReady ran (diagnostics and the host's progress).
  int ScenesReady() const { return scenesReady_; }

  /// The delayed calls' per-frame tick; the battle layer's delayed calls unless replaced.
  void SetDelayedCallTick(std::function<void()> tick) { delayedTick_ = std::move(tick); }
  /// The current detail level (copied from the settings when 0 or more).
  static int DetailLevel();

 private:
  friend class Singleton<AppContext>;
  AppContext();
  ~AppContext();
  engine::Routine InitRoutine();
  void CreatePersistentPrefabs();

  std::shared_ptr<script::LuaFunctionRef> scriptTick_;
  std::unique_ptr<AppEventQueue> eventQueue_;
  engine::Ref<RootSettings> settings_;
  engine::Ref<engine::GameObject> root_;
  bool prefabsCreated_ = false;
  std::shared_ptr<script::LuaFunctionRef> netHandler_;
  std::function<void()> delayedTick_;
  bool scriptsBound_ = false;
  int scenesReady_ = 0;
};

}  // namespace kestrel::app
