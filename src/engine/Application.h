#pragma once
// Application facts and folders. The folders come from settings so that the
// host points them at its data and tests at a temp folder; unset folders fall
// back to folders below the working directory. Folders are created on use.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kestrel::engine {

/// The device's language, in the engine's order (0 Afrikaans ... 41 ChineseTraditional, 42 Unknown).
enum class SystemLanguage {
  Afrikaans = 0, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch, English, Estonian,
  Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic, Indonesian, Italian, Japanese, Korean,
  Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian, Russian, SerboCroatian, Slovak, Slovenian, Spanish,
  Swedish, Thai, Turkish, Ukrainian, Vietnamese, ChineseSimplified, ChineseTraditional, Unknown
};

struct ApplicationSettings {
  std::filesystem::path persistentDataPath;   ///< default ./persistent
  std::filesystem::path streamingAssetsPath;  ///< default <dataPath>/StreamingAssets
  std::filesystem::path temporaryCachePath;   ///< default ./cache
  std::filesystem::path dataPath;             ///< default ./data
  std::string productName = "Kestrel";
  std::string companyName = "Kestrel";
  std::string version = "1.0.0";
  std::string identifier = "kestrel.client";
  std::string platform = "LinuxPlayer";
  /// The engine's number for the platform; 0 is the editor of a desktop
  /// system, where native plug-ins are absent. 13 is the desktop player.
  int platformCode = 13;
  SystemLanguage systemLanguage = SystemLanguage::English;
};

class Application {
 public:
  /// Replaces the settings; empty folders get their defaults.
  static void Configure(ApplicationSettings settings);
  /// How many times Configure ran: values derived from the folders are made
  /// again when it changes (a host pointing them elsewhere, each test).
  static uint64_t ConfigurationCount();
  static const ApplicationSettings& settings();

  static std::string persistentDataPath();
  static std::string streamingAssetsPath();
  static std::string temporaryCachePath();
  static std::string dataPath();
  static std::string productName() { return settings().productName; }
  static std::string companyName() { return settings().companyName; }
  static std::string version() { return settings().version; }
  static std::string identifier() { return settings().identifier; }
  static std::string platform() { return settings().platform; }
  static int platformCode() { return settings().platformCode; }
  static SystemLanguage systemLanguage() { return settings().systemLanguage; }
  static bool isPlaying() { return true; }
  static bool isMobilePlatform() { return false; }

  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static bool runInBackground();
  static void SetRunInBackground(bool run);

  /// Asks the system to open an address. Headless no system opens it: the
  /// address is recorded and handed to the installed opener, when there is one.
  static void OpenURL(const std::string& url);
  /// The opener the host or a test installs; null removes it.
  static void SetUrlOpener(std::function<void(const std::string&)> opener);
  /// The addresses asked for so far, oldest first.
  static std::vector<std::string> OpenedUrls();
  static void ClearOpenedUrls();

  /// Asks the current player to stop (OnApplicationQuit, then the host ends its loop);
  /// unsaved preferences are saved.
  static void Quit();
};

}  // namespace kestrel::engine
