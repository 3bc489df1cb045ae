#include "util/SettingsStore.h"

#include <span>
#include <system_error>

#include "config/ConfigTables.h"
#include "config/tables/interface_tables.gen.h"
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
  LoadDefaultValues(fresh.sensitivity);
  LoadDefaultVoiceValues(fresh.audio);
  record_ = std::move(fresh);
  try {
    Save();
  } catch (const std::exception& e) {
    Log::Error(std::string("settings store: cannot write the default settings: ") + e.what());
  }
}

namespace {
// Takes column 2 counted from the key at 0 (3 counting from the key at 1) of
// each row into the values from `first` on.
template <class Table>
void FillFrom(const Table* table, std::span<const int32_t> keys, std::vector<float>& values, size_t first,
              const char* name) {
  if (values.size() < first + keys.size()) values.resize(first + keys.size());
  if (!table) {
    Log::ErrorFormat("settings store: {0} is not loaded; its defaults stay", name);
    return;
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    if (const auto* row = table->GetRow(keys[i])) {
      values[first + i] = row->GetValue();
    } else {
      Log::ErrorFormat("settings store: {0} has no row {1}; that default stays", name, keys[i]);
    }
  }
}

constexpr int32_t kSliderRows[4][6] = {
    {2200, 2201, 2202, 2203, 2212, 2213}, {2204, 2205, 2206, 2207, 2214, 2215}, {2208, 2209}, {2210, 2211}};
constexpr size_t kSliderCounts[4] = {6, 6, 2, 2};
constexpr int32_t kVoiceRows[6] = {1, 2, 3, 4, 5, 6};
}  // namespace

void SettingsStore::LoadDefaultValues(SensitivitySettings& section) {
  auto table = config::ConfigTables::GetConfigTable75();
  if (!table) {
    Log::Error("settings store: ConfigTable75 is not loaded; its defaults stay");
    return;
  }
  for (size_t g = 0; g < 4; ++g) {
    FillFrom(table.get(), std::span<const int32_t>(kSliderRows[g], kSliderCounts[g]), section.groups[g].values, 0,
             "ConfigTable75");
  }
}

void SettingsStore::LoadDefaultVoiceValues(AudioSettings& section) {
  FillFrom(config::ConfigTables::GetConfigTable79().get(), kVoiceRows, section.volumes, 0, "ConfigTable79");
}

// Always the current format: a record saved before any load (still at the
// constructor's version) would otherwise be thrown away by the next load.
void SettingsStore::Save() {
  record_.version = SettingsRecord::kCurrentVersion;
  YamlUtil::SerializeFile(GetPath(), record_);
}

namespace {
Callback<>& VoiceChanged() {
  static Callback<> changed;
  return changed;
}
}  // namespace

bool VoiceSettings::IsSpeakerOn() const { return store_.Record().audio.speakerOn; }
bool VoiceSettings::IsMicOn() const { return store_.Record().audio.micOn; }

void VoiceSettings::SetSpeakerOn(bool on) {
  if (store_.Record().audio.speakerOn == on) return;
  store_.Record().audio.speakerOn = on;
  NotifyChanged();
}

void VoiceSettings::SetMicOn(bool on) {
  if (store_.Record().audio.micOn == on) return;
  store_.Record().audio.micOn = on;
  NotifyChanged();
}

void VoiceSettings::AddChangedListener(const Callback<>& listener) { VoiceChanged() = VoiceChanged() + listener; }
void VoiceSettings::RemoveChangedListener(const Callback<>& listener) { VoiceChanged() = VoiceChanged() - listener; }

void VoiceSettings::NotifyChanged() {
  const Callback<> hold = VoiceChanged();
  if (!hold.empty()) hold();
}

size_t VoiceSettings::ListenerCount() { return VoiceChanged().size(); }

}  // namespace kestrel::util
