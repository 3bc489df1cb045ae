#pragma once
// The player's local client settings in one file below the persistent data
// folder: display and control options, look sensitivities, sound volumes,
// voice switches and reminder switches. Owned by the application context; the
// settings users change the sections in place and call Save.
//
// The file is a YAML record whose members keep the declared order and types.
// A record of version 8 or lower (or of no version) is replaced by defaults,
// which are written at once. A value that cannot be read keeps its default
// and is logged while the file's other settings stay; a file with such a
// value, or one that cannot be read at all, is kept beside it as
// "client.settings.corrupt" (".corrupt.2", ... after earlier ones) before the
// repaired settings are written. A save goes to a temporary
// file that replaces the old one only once complete, so a failed save keeps
// the old settings (and is logged). Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <memory>

#include "core/Callback.h"

namespace kestrel::util {

struct GeneralSettings {
  int32_t controlLayout = 0;  ///< 1: the battle interface's alternative widget layout
  int32_t frameRate = 60;     ///< frames per second, applied after every load
  bool controlOption = true;
  bool startupStep = false;
  bool interfaceOption = false;
  bool autoAction = false;
  int32_t choiceA = 0;
  int32_t choiceB = 0;
  bool stateOption = true;
  template <class A>
  void Fields(A& a) {
    a("controlLayout", controlLayout);
    a("frameRate", frameRate);
    a("controlOption", controlOption);
    a("startupStep", startupStep);
    a("interfaceOption", interfaceOption);
    a("autoAction", autoAction);
    a("choiceA", choiceA);
    a("choiceB", choiceB);
    a("stateOption", stateOption);
  }
};

struct SlotSettings {
  int32_t scheme = 0;  ///< the active interface-layout scheme
  template <class A>
  void Fields(A& a) {
    a("scheme", scheme);
  }
};

struct SensitivityGroup {
  int32_t mode = 0;
  std::vector<float> values;
  template <class A>
  void Fields(A& a) {
    a("mode", mode);
    a("values", values);
  }
};

struct SensitivitySettings {
  /// Four groups of 6, 6, 2 and 2 floats.
  SensitivityGroup groups[4] = {{0, std::vector<float>(6)}, {0, std::vector<float>(6)}, {0, std::vector<float>(2)},
                                {0, std::vector<float>(2)}};
  template <class A>
  void Fields(A& a) {
    a("group1", groups[0]);
    a("group2", groups[1]);
    a("group3", groups[2]);
    a("group4", groups[3]);
  }
};

struct AudioSettings {
  std::vector<float> volumes = std::vector<float>(6, 1.0f);
  bool speakerOn = false;
  bool micOn = false;
  template <class A>
  void Fields(A& a) {
    a("volumes", volumes);
    a("speakerOn", speakerOn);
    a("micOn", micOn);
  }
};

struct ReminderSettings {
  bool kind1 = true;
  bool kind2 = true;
  template <class A>
  void Fields(A& a) {
    a("kind1", kind1);
    a("kind2", kind2);
  }
};

/// The two voice switches of an audio section; each set raises Changed with
/// its key and the stored value, and a change saves the settings.
class VoiceSettings {
 public:
  using Listener = std::function<void(const std::string& key, bool value)>;
  static constexpr const char* kSpeakerKey = "voice.speaker";
  static constexpr const char* kMicKey = "voice.microphone";

  VoiceSettings(AudioSettings& audio, std::function<void()> save) : audio_(&audio), save_(std::move(save)) {}

  bool IsSpeakerOn() const { return audio_->speakerOn; }
  bool IsMicOn() const { return audio_->micOn; }
  void SetSpeakerOn(bool on) { Set(audio_->speakerOn, on, kSpeakerKey); }
  void SetMicOn(bool on) { Set(audio_->micOn, on, kMicKey); }
  /// The speaker's value, then the microphone's.
  void NotifyAll() const;

  /// Returns a token for RemoveChangedListener.
  int AddChangedListener(Listener listener);
  bool RemoveChangedListener(int token);

  /// One change event for the process (there is one store): raised when a
  /// switch's value changes, and by whoever else switches the voice.
  static void AddChangedListener(const Callback<>& listener);
  static void RemoveChangedListener(const Callback<>& listener);
  static void NotifyChanged();
  static size_t ListenerCount();

 private:
  void Set(bool& stored, bool on, const char* key);
  void Raise(const char* key, bool value) const;

  AudioSettings* audio_;
  std::function<void()> save_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextToken_ = 1;
};

struct SettingsRecord {
  static constexpr int32_t kCurrentVersion = 9;

  SettingsRecord() = default;
  /// A copy has the same settings and no voice accessor or saver of its own.
  SettingsRecord(const SettingsRecord& other) { CopyFields(other); }
  SettingsRecord& operator=(const SettingsRecord& other) {
    if (this != &other) CopyFields(other);
    return *this;
  }

  /// Writes the record (the members in order) through a temporary file; false,
  /// logged, when it cannot be written (the old file stays).
  bool SaveTo(const std::string& path) const;
  /// The record in the file; null when it is missing, unreadable or not a record.
  static std::unique_ptr<SettingsRecord> LoadFrom(const std::string& path);

  /// Made over the audio section on first call; the same one afterwards.
  VoiceSettings& GetVoiceSettings();
  /// What a voice switch change calls to save the settings.
  void SetSaver(std::function<void()> save) { saver_ = std::move(save); }
  /// The control layout and the sensitivity section, one labelled line each.
  std::string ToString() const;

  /// A freshly constructed record; the store sets kCurrentVersion.
  int32_t version = 6;
  GeneralSettings general;
  SlotSettings slot;
  SensitivitySettings sensitivity;
  AudioSettings audio;
  ReminderSettings reminder;
  template <class A>
  void Fields(A& a) {
    a("version", version);
    a("general", general);
    a("slot", slot);
    a("sensitivity", sensitivity);
    a("audio", audio);
    a("reminder", reminder);
  }

 private:
  void CopyFields(const SettingsRecord& o) {
    version = o.version;
    general = o.general;
    slot = o.slot;
    sensitivity = o.sensitivity;
    audio = o.audio;
    reminder = o.reminder;
    voice_.reset();
  }

  std::unique_ptr<VoiceSettings> voice_;
  std::function<void()> saver_;
};

class SettingsStore {
 public:
  static constexpr const char* kFolder = "settings";
  static constexpr const char* kFileName = "client.settings";

  /// `persistentRoot`: the persistent data folder (the engine's when empty).
  explicit SettingsStore(std::filesystem::path persistentRoot = {});
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  /// The file, below the persistent folder's settings folder (created on first call).
  const std::string& GetPath();
  /// Reads the file: every readable value of a record of a version above 8 is
  /// kept, a refused one takes the fresh record's value. Anything else gives a
  /// fresh record (the config tables' defaults; `frameRate`, the quality
  /// manager's current one). A damaged file is kept as a numbered copy and the
  /// settings are written again at once.
  void Load(int32_t frameRate = 60);
  /// Writes the record in the current format (version 9); false, logged, when
  /// the file cannot be written (the old one stays).
  bool Save();

  /// The sixteen slider defaults of the sensitivity groups (6, 6, 2 and 2
  /// values; the modes between them stay) from ConfigTable75 rows 2200 to
  /// 2215. A missing row gives 0, with one error line.
  static void LoadDefaultValues(SensitivitySettings& section);
  /// The six volumes from ConfigTable79 rows 1 to 6, as above.
  static void LoadDefaultVoiceValues(AudioSettings& section);

  SettingsRecord& Record() { return record_; }
  const SettingsRecord& Record() const { return record_; }

  /// The record's voice switches.
  VoiceSettings& GetVoiceSettings() { return record_.GetVoiceSettings(); }

 private:
  static void KeepListLengths(SettingsRecord& record);
  static void KeepDamaged(const std::string& path);
  static SettingsRecord Fresh(int32_t frameRate);

  std::filesystem::path root_;
  std::string path_;
  SettingsRecord record_;
};

}  // namespace kestrel::util
