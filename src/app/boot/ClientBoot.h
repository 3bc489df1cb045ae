#pragma once
// What the kestrel program calls to boot the client in the engine's current
// player:
//
//   app::ClientBoot::RegisterTypes();                   // once per process
//   if (!app::ClientBoot::Configure(dataDir, error)) ... // scene list, resources
//   if (!app::ClientBoot::LoadStartThenMain(error)) ...  // scene 0, then scene 1
//   each frame: player.Tick();  AppLauncher::status() == AppLauncher::kRunning once started
//
// The data folder holds "scenes/scenes.json" (the build list: the start scene
// first, then the main scene) and "Resources/" (built-in resources).

#include <filesystem>
#include <string>

namespace kestrel::app {

class ClientBoot {
 public:
  static constexpr const char* kSceneList = "scenes/scenes.json";
  static constexpr const char* kResourcesFolder = "Resources";
  static constexpr int kStartScene = 0;
  static constexpr int kMainScene = 1;

  /// Registers the component and settings asset types that scene and resource files name.
  static void RegisterTypes();
  /// Reads the build list and points the built-in resources at the data folder.
  static bool Configure(const std::filesystem::path& dataDir, std::string& error);
  /// Loads the start scene, then the main scene (whose launcher starts the modules).
  static bool LoadStartThenMain(std::string& error);
};

}  // namespace kestrel::app
