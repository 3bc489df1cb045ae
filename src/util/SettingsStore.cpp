/*
 * Loads, repairs and saves the client settings record, and tells listeners about voice switches.
 * Load either accepts the file's record or builds a fresh one from the config tables, and saves
 * whenever the file had to be repaired or replaced. A voice switch writes into the record's audio
 * section and saves through a callback that leads back to the store. Listeners come in two sets:
 * keyed ones on each accessor and one callback shared by the process.
 */
#include "util/SettingsStore.h"

#include <algorithm>
#include <sstream>
#include <system_error>

#include "config/ConfigTables.h"
#include "config/tables/InterfaceRules.h"
#include "config/tables/interface_tables.gen.h"
#include "core/Log.h"
#include "core/YamlUtil.h"
#include "engine/Application.h"
#include "engine/DamagedFile.h"

namespace kestrel::util {

namespace fs = std::filesystem;

// `stored` refers into the audio section, so the assignment already changes the record that save_
// writes. Saving and the shared event happen only on a real change, while the keyed listeners are
// told on every call, even when the value stays the same.
void VoiceSettings::Set(bool& stored, bool on, const char* key) {
  if (stored != on) {
    stored = on;
    if (save_) save_();
    NotifyChanged();
  }
  Raise(key, stored);
}

void VoiceSettings::Raise(const char* key, bool value) const {
  if (listeners_.empty()) return;
  const std::string k(key);
  const auto copy = listeners_;  // a listener may remove itself
  for (const auto& [token, listener] : copy) listener(k, value);
}

void VoiceSettings::NotifyAll() const {
  Raise(kSpeakerKey, audio_->speakerOn);
  Raise(kMicKey, audio_->micOn);
}

int VoiceSettings::AddChangedListener(Listener listener) {
  // Tokens start at 1, so 0 tells the caller that an empty listener was not registered.
  if (!listener) return 0;
  listeners_.emplace_back(nextToken_, std::move(listener));
  return nextToken_++;
}

bool VoiceSettings::RemoveChangedListener(int token) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (it->first == token) {
      listeners_.erase(it);
      return true;
    }
  }
  return false;
}

bool SettingsRecord::SaveTo(const std::string& path) const {
  try {
    YamlUtil::SerializeFile(path, *this);
    return true;
  } catch (const std::exception& e) {
    Log::Error(std::string("settings store: the settings were not saved (the old file stays): ") + e.what());
    return false;
  }
}

std::unique_ptr<SettingsRecord> SettingsRecord::LoadFrom(const std::string& path) {
  try {
    return std::make_unique<SettingsRecord>(YamlUtil::DeserializeFile<SettingsRecord>(path));
  } catch (const std::exception& e) {
    Log::Notice(std::string("settings store: the settings file cannot be read: ") + e.what());
    return nullptr;
  }
}

// The accessor points at this record's audio section. Assigning another record to this one
// destroys the accessor with its keyed listeners, so callers must fetch it again after a load and
// not keep the reference.
VoiceSettings& SettingsRecord::GetVoiceSettings() {
  if (!voice_) {
    voice_ = std::make_unique<VoiceSettings>(audio, [this] {
      // Looks the saver up when a switch changes, so one set after the accessor was made is still
      // used.
      if (saver_) saver_();
    });
  }
  return *voice_;
}

std::string SettingsRecord::ToString() const {
  static constexpr const char* kGroupNames[4] = {"Look", "Aim", "Vehicle", "Gyro"};
  std::string text = "Client settings\n\nGeneral\n";
  text += "Control layout: " + std::to_string(general.controlLayout) + "\n\n";
  for (size_t g = 0; g < 4; ++g) {
    const SensitivityGroup& group = sensitivity.groups[g];
    text += std::string(kGroupNames[g]) + " mode: " + std::to_string(group.mode) + "\n";
    for (size_t i = 0; i < group.values.size(); ++i) {
      // A stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
      std::ostringstream value;
      value << group.values[i];
      text += std::string(kGroupNames[g]) + " value " + std::to_string(i + 1) + ": " + value.str() + "\n";
    }
  }
  return text;
}

namespace {
// The readers index the lists by position: a file with other lengths is cut
// or padded with zeros.
void KeepLength(std::vector<float>& values, size_t length, bool& changed) {
  if (values.size() == length) return;
  values.resize(length, 0.0f);
  changed = true;
}
}  // namespace

// Brings the lists to 6, 6, 2 and 2 sensitivities and 6 volumes. A file with four volumes gets two
// zeros at the end, which means silent entries rather than the default 1. One error is logged
// however many lists differ.
void SettingsStore::KeepListLengths(SettingsRecord& record) {
  bool changed = false;
  static constexpr size_t kLengths[4] = {6, 6, 2, 2};
  for (size_t g = 0; g < 4; ++g) KeepLength(record.sensitivity.groups[g].values, kLengths[g], changed);
  KeepLength(record.audio.volumes, 6, changed);
  if (changed) Log::Error("settings store: the settings file has lists of other lengths; they are cut or padded with 0");
}

SettingsStore::SettingsStore(fs::path persistentRoot) : root_(std::move(persistentRoot)) {
  // The callback captures this store, which therefore must stay at one address; copying it is
  // deleted.
  record_.SetSaver([this] { Save(); });
}

const std::string& SettingsStore::GetPath() {
  // Resolved once and then kept, so a later change of the engine's data folder has no effect on
  // this store.
  if (path_.empty()) {
    fs::path root = root_.empty() ? fs::path(engine::Application::persistentDataPath()) : root_;
    fs::path folder = root / kFolder;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
    path_ = (folder / kFileName).string();
  }
  return path_;
}

SettingsRecord SettingsStore::Fresh(int32_t frameRate) {
  SettingsRecord fresh;
  fresh.general.frameRate = frameRate;
  fresh.version = SettingsRecord::kCurrentVersion;
  LoadDefaultValues(fresh.sensitivity);
  LoadDefaultVoiceValues(fresh.audio);
  return fresh;
}

void SettingsStore::Load(int32_t frameRate) {
  const std::string& path = GetPath();
  std::error_code ec;
  if (fs::exists(path, ec)) {
    SettingsRecord read;
    read.version = 0;  // a record that does not say its version is none of ours
    std::vector<std::string> refused;
    bool damaged = false;
    try {
      YamlUtil::DeserializeFileInto(path, read, refused);
      if (!refused.empty()) {
        // Again over the fresh defaults: a refused value takes the one a new player gets.
        read = Fresh(frameRate);
        // Fresh has set the current version; clearing it again keeps a file without a version from
        // passing the check below.
        read.version = 0;
        refused.clear();
        YamlUtil::DeserializeFileInto(path, read, refused);
      }
    } catch (const std::exception& e) {
      Log::Error(std::string("settings store: the settings file cannot be read: ") + e.what());
      damaged = true;
    }
    for (const std::string& what : refused) {
      Log::Error("settings store: a setting was refused and keeps its default: " + what);
    }
    // A version that is missing or was refused is still 0 here, so such a file falls through to
    // the fresh record.
    if (!damaged && read.version > 8) {
      // The assignment copies the settings only, so the saver set in the constructor stays in
      // place.
      record_ = read;
      KeepListLengths(record_);
      if (!refused.empty()) {
        // Must come before Save, which replaces the file at this path.
        KeepDamaged(path);
        Save();
      }
      return;
    }
    if (damaged || !refused.empty()) {
      KeepDamaged(path);
    } else {
      fs::remove(path, ec);  // an older format: its settings do not carry over
    }
  }
  record_ = Fresh(frameRate);
  Save();
}

void SettingsStore::KeepDamaged(const std::string& path) {
  std::error_code ec;
  const fs::path aside = engine::KeepDamagedCopy(path, ec);
  if (aside.empty()) {
    Log::Error("settings store: the damaged settings file could not be set aside (" + ec.message() + ")");
  } else {
    Log::Error("settings store: the damaged settings file is kept as " + aside.string());
  }
}

void SettingsStore::LoadDefaultValues(SensitivitySettings& section) {
  auto table = config::ConfigTables::GetConfigTable75();
  if (!table) {
    Log::Error("settings store: ConfigTable75 is not loaded; its defaults stay");
    return;
  }
  // The panel's defaults, so that a fresh record and the panel's reset agree.
  const std::vector<float> values = config::FirstPanelDefaults(table.get());
  // Runs on across the groups, as the defaults are one flat list: with counts 6, 6, 2 and 2 the
  // groups take entries 0 to 5, 6 to 11, 12 to 13 and 14 to 15. A shorter list leaves the
  // remaining values as they were.
  size_t next = 0;
  for (size_t g = 0; g < 4; ++g) {
    const size_t count = config::FirstPanelGroupIds(static_cast<int>(g)).size();
    std::vector<float>& group = section.groups[g].values;
    if (group.size() < count) group.resize(count);
    for (size_t i = 0; i < count && next < values.size(); ++i) group[i] = values[next++];
  }
}

void SettingsStore::LoadDefaultVoiceValues(AudioSettings& section) {
  auto table = config::ConfigTables::GetConfigTable79();
  if (!table) {
    Log::Error("settings store: ConfigTable79 is not loaded; its defaults stay");
    return;
  }
  const std::vector<float> values = config::SecondPanelDefaults(table.get());
  // Grows the list so the copy below has room; it is never shortened, and volumes past the
  // defaults keep their values.
  if (section.volumes.size() < values.size()) section.volumes.resize(values.size());
  std::copy(values.begin(), values.end(), section.volumes.begin());
}

// Always the current format: a record saved before any load (still at the
// constructor's version) would otherwise be thrown away by the next load.
bool SettingsStore::Save() {
  record_.version = SettingsRecord::kCurrentVersion;
  return record_.SaveTo(GetPath());
}

namespace {
// A function-local static is built on first use, so listeners can register during static
// initialisation.
Callback<>& VoiceChanged() {
  static Callback<> changed;
  return changed;
}
}  // namespace

void VoiceSettings::AddChangedListener(const Callback<>& listener) { VoiceChanged() = VoiceChanged() + listener; }
void VoiceSettings::RemoveChangedListener(const Callback<>& listener) { VoiceChanged() = VoiceChanged() - listener; }

void VoiceSettings::NotifyChanged() {
  // Calls a copy, so a listener that adds or removes listeners changes the shared callback and not
  // the one being run.
  const Callback<> hold = VoiceChanged();
  if (!hold.empty()) hold();
}

size_t VoiceSettings::ListenerCount() { return VoiceChanged().size(); }

}  // namespace kestrel::util
