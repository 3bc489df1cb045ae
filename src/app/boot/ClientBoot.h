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
// first, then the main scene) and "Resources/" (built-in resources). The
// enciphered scripts are read from "<script root>/lua/"; Configure takes the
// data folder as the script root when it has a "lua" folder, else the build
// tree's data folder where the sample scripts are enciphered, else the
// persistent root stays. SetScriptRoot names another folder.

#include <filesystem>
#include <string>

namespace kestrel::app {

class ClientBoot {
 public:
  static constexpr const char* kSceneList = "scenes/scenes.json";
  static constexpr const char* kResourcesFolder = "Resources";
  /// The sound project's id list, beside the sound data.
  static constexpr const char* kSoundIdList = "sound/sound_ids.txt";
  static constexpr int kStartScene = 0;
  static constexpr int kMainScene = 1;
  static constexpr const char* kScriptsFolder = "lua";

  /// Registers the component and settings asset types that scene and resource files name.
  static void RegisterTypes();
  /// Reads the build list and points the built-in resources at the data folder.
  static bool Configure(const std::filesystem::path& dataDir, std::string& error);
  /// The folder whose "lua" subfolder holds the script files (before the first require).
  static void SetScriptRoot(const std::filesystem::path& folder);
  /// Loads the start scene, then the main scene (whose launcher starts the modules).
  static bool LoadStartThenMain(std::string& error);
};

}  // namespace kestrel::app
