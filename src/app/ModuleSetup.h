#pragma once
// The module registration groups. The application root runs every group with
// its base priority (100, 200, ..., 800); each group registers its modules at
// fixed offsets from the base, creating each module on that first access.
//
//   100 core:   101 LuaHost, 102 QualityManager, 103 CallbackScheduler,
//               104 BundleCache, 105 ResourceManager, 106 SceneLoader
//   200 config: 201 ConfigLoader
//   300 network: 300 ConnectionHolder, 301 LobbyConnectionManager,
//               302 NetworkManager, 306 SceneFlow
//   400 flow:   400 GameFlow, 401 GameApp
//   500 game:   500 GameMain, 599 PhysicsStepper
//   600 services: 601 ViewManager, 602 AlertQueue, 603 ModelPreviewModule,
//               604 SoundBankSwitcher
//   700 app:    701 AppContext, 702 SdkBridgeModule, 703 WordFilter
//   800 match:  801 BattleScriptModule, 802 SoundBankModule

#include <memory>

namespace kestrel {
class NestedCoroutine;
}

namespace kestrel::app {

class ModuleSetup {
 public:
  static constexpr int kCoreBase = 100;
  static constexpr int kConfigBase = 200;
  static constexpr int kNetworkBase = 300;
  static constexpr int kFlowBase = 400;
  static constexpr int kGameBase = 500;
  static constexpr int kServicesBase = 600;
  static constexpr int kAppBase = 700;
  static constexpr int kMatchBase = 800;

  /// Switches the engine's own logger off, then registers the core modules.
  static void RegisterCore(int base);
  static void RegisterConfig(int base);
  static void RegisterNetwork(int base);
  static void RegisterFlow(int base);
  static void RegisterGame(int base);
  static void RegisterServices(int base);
  static void RegisterApp(int base);
  static void RegisterMatch(int base);
  /// Runs once every module is initialised: hands over to GameApp::StartBootstrap.
  static void StartFlow();

  /// Every group, in order, at its base.
  static void RegisterAll();
};

}  // namespace kestrel::app
