#pragma once
// The fixed layout of the update system: local folders and files under the
// persistent root and the package root, the update server's addresses, and
// the client settings it reads. Values are fixed on first use; the channel, the
// version file address, the platform override and the root address cache
// change at run time.

#include <string>

namespace kestrel::app {

class ClientSettings;

class UpdatePaths {
 public:
  static constexpr const char* kDefaultChannel = "release";
  static constexpr const char* kDefaultTopFolder = "client";
  static constexpr const char* kNewerTopFolder = "client-next";
  static constexpr const char* kAlternateTopFolder = "client-alt";
  static constexpr const char* kDefaultPlatform = "linux";
  static constexpr const char* kFolderTail = "res";
  static constexpr const char* kFolderSuffix = "_1";
  static constexpr const char* kVersionFileName = "version.yaml";
  static constexpr const char* kListFileName = "list.yaml";
  static constexpr const char* kResourceFolderName = "res";
  static constexpr const char* kInstalledPackageFileName = "package_version.yaml";
  static constexpr const char* kRootOverrideFileName = "root_override.txt";
  static constexpr const char* kBundleListFileName = "bundle_list.yaml";
  static constexpr const char* kScriptDataFolderName = "scriptdata";
  static constexpr const char* kFilesFolderName = "files";
  /// Beside the scripts: the files the content panels show.
  static constexpr const char* kContentFolderName = "content";
  static constexpr const char* kNoticeFileName = "notice.json";
  /// What WriteRootOverride writes.
  static constexpr const char* kRootOverrideText = "http://127.0.0.1:8080/update-test";

  // Settings (the client settings asset, loaded once from the built-in resources).
  static ClientSettings* GetSettings();
  static bool IsFolderSwitchOn();
  static bool IsNewerClientAllowed();

  // Local layout.
  static const std::string& ResourceRoot();
  static const std::string& PackageSource();
  static const std::string& LocalVersionFile();
  static const std::string& PackageVersionFile();
  static const std::string& InstalledPackageFile();
  static const std::string& StagingRoot();
  static const std::string& StagingListFile();
  static const std::string& LocalListFile();
  static const std::string& PackageListFile();
  static const std::string& PersistentVersionCopy();
  static const std::string& PersistentListCopy();
  static const std::string& RootOverrideFile();
  static const std::string& BundleListFile();
  static const std::string& ScriptDataFolder();

  // Channel and platform.
  static const std::string& Channel();
  static void SetChannel(std::string channel);
  static std::string GetTopFolder();
  static std::string GetPlatform();
  static void SetPlatform(std::string platform);

  // Remote addresses.
  static const std::string& DefaultRootAddress();
  /// The root override file's text (line breaks removed) when it exists, else
  /// the default root; computed once.
  static const std::string& GetRootAddress();
  /// Points the client at another update root (the host's update address).
  static void SetRootAddress(std::string address);
  /// top / channel / platform / tail + suffix.
  static std::string GetRemoteFolderPath();
  static std::string GetRemoteFolder();
  static std::string GetVersionFileAddress();
  static void SetVersionFileAddress(std::string address);
  static std::string GetFilesBase();
  static std::string GetRemoteListAddress();
  static std::string GetNoticeAddress();
  static std::string GetLanguageFile();

  /// Forgets what was set or worked out at run time: channel, platform, root
  /// and version file addresses, and the cached settings asset (a fresh
  /// start, each test).
  static void Reset();

  static bool RootOverrideExists();
  static bool WriteRootOverride();
  static void DeleteRootOverride();
};

/// Folders of the downloaded and shipped language files.
class LanguagePaths {
 public:
  static constexpr const char* kFolderName = "lang";
  static constexpr const char* kFileName = "lang.bytes";
  static const std::string& GetPersistentFolder();
  static const std::string& GetPackageFolder();
};

}  // namespace kestrel::app
