#include "app/boot/UpdatePaths.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/boot/AppPaths.h"
#include "app/boot/ClientSettings.h"
#include "battle/ServerAddress.h"
#include "core/Log.h"
#include "engine/Resources.h"
#include "script/LuaFileSearcher.h"

namespace kestrel::app {

namespace {
struct State {
  std::string channel = UpdatePaths::kDefaultChannel;
  engine::Ref<ClientSettings> settings;
  std::string rootAddress;
  std::string platformOverride;
  std::string versionFileAddress;
};
State& S() {
  static auto* s = new State();
  return *s;
}

std::string Join(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) out = out.empty() ? p : AppPaths::Combine(out, p);
  return out;
}

/// URL join: exactly one '/' between the parts.
std::string Url(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  bool as = a.back() == '/', bs = b.front() == '/';
  if (as && bs) return a + b.substr(1);
  if (as || bs) return a + b;
  return a + "/" + b;
}

void Erase(std::string& text, std::string_view what) {
  for (size_t at; (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}
}  // namespace

ClientSettings* UpdatePaths::GetSettings() {
  if (!S().settings) S().settings = engine::Resources::Load<ClientSettings>(ClientSettings::kResourcePath);
  return S().settings.get();
}

bool UpdatePaths::IsFolderSwitchOn() {
  ClientSettings* s = GetSettings();
  return s && s->FolderSwitch;
}

bool UpdatePaths::IsNewerClientAllowed() {
  ClientSettings* s = GetSettings();
  return s && s->NewerClientAllowed;
}

const std::string& UpdatePaths::ResourceRoot() {
  static FolderDerivedPath v;
  return v.Get([] { return AppPaths::Combine(AppPaths::GetPersistentRoot(), kResourceFolderName); });
}
const std::string& UpdatePaths::PackageSource() {
  static FolderDerivedPath v;
  return v.Get([] { return AppPaths::Combine(AppPaths::PackageRoot(), kResourceFolderName); });
}
const std::string& UpdatePaths::LocalVersionFile() {
  static FolderDerivedPath v;
  return v.Get([] { return Join({AppPaths::GetPersistentRoot(), kResourceFolderName, kVersionFileName}); });
}
const std::string& UpdatePaths::PackageVersionFile() {
  static FolderDerivedPath v;
  return v.Get([] { return Join({AppPaths::PackageRoot(), kResourceFolderName, kVersionFileName}); });
}
const std::string& UpdatePaths::InstalledPackageFile() {
  static FolderDerivedPath v;
  return v.Get([] { return Join({AppPaths::GetPersistentRoot(), kResourceFolderName, kInstalledPackageFileName}); });
}
const std::string& UpdatePaths::StagingRoot() {
  static FolderDerivedPath v;
  return v.Get([] {
    std::string p = AppPaths::Combine(AppPaths::PersistentFolderB(), kResourceFolderName);
    for (char& c : p) {
      if (c == '\\') c = '/';
    }
    return p;
  });
}
const std::string& UpdatePaths::StagingListFile() {
  static FolderDerivedPath v;
  return v.Get([] { return AppPaths::Combine(StagingRoot(), kListFileName); });
}
const std::string& UpdatePaths::LocalListFile() {
  static FolderDerivedPath v;
  return v.Get([] { return AppPaths::Combine(ResourceRoot(), kListFileName); });
}
const std::string& UpdatePaths::PackageListFile() {
  static FolderDerivedPath v;
  return v.Get([] { return Join({AppPaths::PackageRoot(), kResourceFolderName, kListFileName}); });
}
const std::string& UpdatePaths::PersistentVersionCopy() {
  static FolderDerivedPath v;
  return v.Get([] { return AppPaths::Combine(AppPaths::PersistentFolderA(), kVersionFileName); });
}
const std::string& UpdatePaths::PersistentListCopy() {
  static FolderDerivedPath v;
  return v.Get([] { return AppPaths::Combine(AppPaths::PersistentFolderA(), kListFileName); });
}
const std::string& UpdatePaths::RootOverrideFile() {
  static FolderDerivedPath v;
  return v.Get([] { return AppPaths::Combine(ResourceRoot(), kRootOverrideFileName); });
}
const std::string& UpdatePaths::BundleListFile() {
  static FolderDerivedPath v;
  return v.Get([] { return AppPaths::Combine(ResourceRoot(), kBundleListFileName); });
}
const std::string& UpdatePaths::ScriptDataFolder() {
  static FolderDerivedPath v;
  return v.Get([] { return AppPaths::Combine(script::LuaScriptRoot::GetRoot(), kScriptDataFolderName); });
}

const std::string& UpdatePaths::Channel() { return S().channel; }
void UpdatePaths::SetChannel(std::string channel) {
  if (!channel.empty()) S().channel = std::move(channel);
}

std::string UpdatePaths::GetTopFolder() {
  if (!IsFolderSwitchOn()) return kDefaultTopFolder;
  return IsNewerClientAllowed() ? kNewerTopFolder : kAlternateTopFolder;
}

std::string UpdatePaths::GetPlatform() {
  if (!S().platformOverride.empty()) return S().platformOverride;
  ClientSettings* s = GetSettings();
  if (s && !s->PlatformName.empty()) return s->PlatformName;
  return kDefaultPlatform;
}
void UpdatePaths::SetPlatform(std::string platform) { S().platformOverride = std::move(platform); }

const std::string& UpdatePaths::DefaultRootAddress() { return battle::ServerAddress::UpdateRoot(); }

const std::string& UpdatePaths::GetRootAddress() {
  State& s = S();
  if (s.rootAddress.empty()) {
    std::string address = DefaultRootAddress();
    if (Exists(RootOverrideFile())) {
      std::ifstream in(RootOverrideFile(), std::ios::binary);
      std::ostringstream buf;
      buf << in.rdbuf();
      std::string text = buf.str();
      Erase(text, "\r");
      Erase(text, "\n");
      if (!text.empty()) {
        address = text;
      } else {
        Log::Error("update: the root override file is empty; using the default address");
      }
    }
    s.rootAddress = address;
  }
  return s.rootAddress;
}

void UpdatePaths::SetRootAddress(std::string address) { S().rootAddress = std::move(address); }

std::string UpdatePaths::GetRemoteFolderPath() {
  return GetTopFolder() + "/" + Channel() + "/" + GetPlatform() + "/" + kFolderTail + kFolderSuffix;
}
std::string UpdatePaths::GetRemoteFolder() { return Url(GetRootAddress(), GetRemoteFolderPath()); }

std::string UpdatePaths::GetVersionFileAddress() {
  if (S().versionFileAddress.empty()) S().versionFileAddress = Url(GetRemoteFolder(), kVersionFileName);
  return S().versionFileAddress;
}
void UpdatePaths::SetVersionFileAddress(std::string address) { S().versionFileAddress = std::move(address); }

std::string UpdatePaths::GetFilesBase() { return Url(GetRootAddress(), kFilesFolderName); }
std::string UpdatePaths::GetRemoteListAddress() { return Url(GetRemoteFolder(), kListFileName); }
std::string UpdatePaths::GetNoticeAddress() { return Url(GetRemoteFolder(), kNoticeFileName); }

std::string UpdatePaths::GetLanguageFile() {
  std::string persistent = AppPaths::Combine(LanguagePaths::GetPersistentFolder(), LanguagePaths::kFileName);
  if (Exists(persistent)) return persistent;
  return AppPaths::Combine(LanguagePaths::GetPackageFolder(), LanguagePaths::kFileName);
}

void UpdatePaths::Reset() { S() = State(); }

bool UpdatePaths::RootOverrideExists() { return Exists(RootOverrideFile()); }

bool UpdatePaths::WriteRootOverride() {
  std::error_code ec;
  std::filesystem::create_directories(ResourceRoot(), ec);
  std::ofstream out(RootOverrideFile(), std::ios::binary | std::ios::trunc);
  out << kRootOverrideText;
  if (!out) {
    Log::Error("update: cannot write the root override file");
    return false;
  }
  return true;
}

void UpdatePaths::DeleteRootOverride() {
  std::error_code ec;
  std::filesystem::remove(RootOverrideFile(), ec);
}

const std::string& LanguagePaths::GetPersistentFolder() {
  static FolderDerivedPath v;
  return v.Get([] { return AppPaths::Combine(AppPaths::GetPersistentRoot(), kFolderName); });
}
const std::string& LanguagePaths::GetPackageFolder() {
  static FolderDerivedPath v;
  return v.Get([] { return AppPaths::Combine(AppPaths::PackageRoot(), kFolderName); });
}

}  // namespace kestrel::app
