#include "util/SettingsStore.h"

#include <system_error>

#include "core/Log.h"
#include "core/YamlUtil.h"
#include "engine/Application.h"

namespace kestrel::util {

namespace fs = std::filesystem;

SettingsStore::SettingsStore(fs::path persistentRoot) : root_(std::move(persistentRoot)) {}

const std::string& SettingsStore::GetPath() {
  if (path_.empty()) {
    fs::path root = root_.empty() ? fs::path(engine::Application::persistentDataPath()) : root_;
    fs::path folder = root / kFolder;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
    path_ = (folder / kFileName).string();
  }
  return path_;
}

void SettingsStore::Load(int32_t frameRate) {
  const std::string& path = GetPath();
  std::error_code ec;
  if (fs::exists(path, ec)) {
    try {
      SettingsRecord read = YamlUtil::DeserializeFile<SettingsRecord>(path);
      if (read.version > 8) {
        record_ = std::move(read);
        return;
      }
      fs::remove(path, ec);
    } catch (const std::exception& e) {
      // The player's old settings are lost; the defaults below replace them.
      Log::Notice(std::string("settings store: the settings file is replaced by defaults: ") + e.what());
    }
  }
  SettingsRecord fresh;
  fresh.general.frameRate = frameRate;
  fresh.version = SettingsRecord::kCurrentVersion;
  record_ = std::move(fresh);
  try {
    Save();
  } catch (const std::exception& e) {
    Log::Error(std::string("settings store: cannot write the default settings: ") + e.what());
  }
}

void SettingsStore::Save() { YamlUtil::SerializeFile(GetPath(), record_); }

}  // namespace kestrel::util
