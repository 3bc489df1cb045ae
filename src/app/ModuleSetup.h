#pragma once
// The module registration groups. The application root runs every group with
// its base priority (100, 200, ..., 800); each group registers its modules at
// fixed offsets from the base, creating each module on that first access.
//
//   100 core:   101 LuaHost, 102 QualityManager, 103 CallbackScheduler,
//               104 BundleCache, 105 ResourceManager, 106 SceneLoader
//   200 config: 201 ConfigLoader
//   400 flow:   400 GameFlow, 401 GameApp

#include <memory>

namespace kestrel {
class NestedCoroutine;
}

namespace kestrel::app {

class ModuleSetup {
 public:
  static constexpr int kCoreBase = 100;
  static constexpr int kConfigBase = 200;
  static constexpr int kFlowBase = 400;

  /// Switches the engine's own logger off, then registers the core modules.
  static void RegisterCore(int base);
  static void RegisterConfig(int base);
  static void RegisterFlow(int base);
  /// Runs once every module is initialised: hands over to GameApp::StartBootstrap.
  static void StartFlow();

  /// Every group built so far, at its base.
  static void RegisterAll();
};

}  // namespace kestrel::app
