#pragma once
// Interface texts by integer id in the current language.
//
// Languages come from JSON language files (an object whose first object member
// maps decimal ids to texts; entry 1 is the language's name, entry 3 its
// display name), listed by an index file (an object whose first array member
// names the files) in the language folder: the downloaded folder when the
// index is there, else the built-in one. Both are read by web request (file
// addresses). Every listed file counts towards readiness, also one that
// cannot be fetched or read or that names a language already loaded (those
// are logged), and an index that cannot be read or lists nothing makes the
// manager ready at once, so the ready callbacks always run. Lookups fall back
// to the default language, then to a missing-text form ("#" and the id). A
// language switch queues every registered, enabled LocalizedText on
// TextRefreshQueue, which re-shows them within a per-call budget, and
// broadcasts event 130000. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/IModule.h"
#include "core/Singleton.h"
#include "engine/Application.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::ui {

class LocalizedText;

/// One loaded language. Compared by identity: a switch hands out another object.
/// A culture by its tag ("de-DE"); the empty name is the invariant culture.
struct Culture {
  std::string name;
  bool IsInvariant() const { return name.empty(); }
  bool operator==(const Culture&) const = default;
};

struct LanguageData {
  std::string name;
  std::map<int, std::string> texts;
};
using LanguagePtr = std::shared_ptr<const LanguageData>;

class LanguageManager final : public Singleton<LanguageManager>, public ModuleBase {
 public:
  static constexpr int kNameKey = 1;
  static constexpr int kDisplayNameKey = 3;
  static constexpr std::string_view kDefaultLanguage = "English";
  static constexpr std::string_view kPrefsKey = "language";
  static constexpr std::string_view kMissingPrefix = "#";
  static constexpr std::string_view kDisplayFallback = "?";
  static constexpr std::string_view kSubfolder = "lang";
  static constexpr std::string_view kIndexFileName = "languages.json";
  /// Event id of a language switch.
  static constexpr int kChangedEventIndex = 88;

  /// The folders the language folder is chosen from (downloaded, built-in),
  /// installed at start-up; the language subfolder is joined to them.
  using FolderSource = std::function<std::string()>;
  static void SetFolderSources(FolderSource downloaded, FolderSource builtIn);

  /// The loading coroutine (LoadLanguages).
  engine::EnumeratorPtr Init() override { return LoadLanguages(); }

  /// Reads the index, then every listed file in order, one after another.
  engine::EnumeratorPtr LoadLanguages();
  /// Fetches one language file (an absolute path or address).
  engine::EnumeratorPtr LoadLanguageFile(const std::string& path);

  /// Empty while not ready; the missing-text form for an unknown id.
  std::string GetText(int id) const;
  /// The text formatted with the arguments; a format error is logged and gives the missing-text form.
  std::string GetTextFormatted(int id, const std::vector<engine::FormatArg>& args) const;
  std::string LookupText(const std::string& name, int id) const;
  static std::string MissingText(int id);

  /// Switches to a loaded language (else to the default one when loaded), queues the texts and broadcasts.
  void SetLanguage(const std::string& name);
  /// SetLanguage with the device language's name.
  void SelectSystemLanguage();
  void SaveLanguage() const;
  bool TryGetSavedLanguage(std::string& name) const;
  std::string GetSavedOrSystemLanguage() const;

  /// Names by the engine's system languages 0 to 41; others give the default name.
  static std::string SystemLanguageToName(int language);
  /// Codes by the engine's system languages 0 to 42; others raise std::out_of_range.
  static std::string SystemLanguageToCode(int language);
  /// The specific culture for a tag: a language alone takes its usual region
  /// ("en" gives "en-US"), a language with a region stays as it is, cases
  /// normalised. Empty gives the invariant culture; an unknown or malformed
  /// tag is logged and gives the invariant culture too.
  static Culture GetSpecificCulture(std::string_view name);

  /// The file names an index lists, in order (a non-text entry gives an empty
  /// name, refused later); false, with the reason, when the index is unreadable.
  static bool ParseIndex(std::string_view text, std::vector<std::string>& files, std::string& error);
  /// Registers the language of one file; false when the text is unreadable,
  /// names no language or names one already loaded.
  bool ParseLanguageFile(std::string_view text);
  /// Loading progress: once `count` reaches the expected count, chooses the language and turns ready.
  void SelectInitialLanguage(int count);
  void SetExpectedFileCount(int count) { expectedFiles_ = count; }

  LanguagePtr GetCurrentLanguage() const { return current_; }
  const std::vector<std::string>& GetLanguageNames() const { return names_; }
  std::string GetDisplayName(const std::string& name) const;
  int GetLoadedFileCount() const { return loadedFiles_; }
  bool IsReady() const { return ready_; }

  /// The folder holding the index and language files, chosen once and kept.
  const std::string& GetLanguageFolder();
  /// Sets the kept folder (empty: chosen again at the next load).
  void SetLanguageFolder(std::string folder) { folder_ = std::move(folder); }
  /// The index's address: a file address for a local folder.
  std::string GetIndexUrl();
  /// A path or address as a request address (backslashes as slashes, file:// for local paths).
  static std::string ToAddress(const std::string& path);

  int RegisterText(LocalizedText* text);
  void UnregisterText(int handle);
  int RegisteredCount() const { return static_cast<int>(texts_.size()); }

  /// Called once when loading has finished and the initial language is chosen.
  void AddReadyCallback(std::function<void()> callback) { ready_callbacks_.push_back(std::move(callback)); }
  engine::UiEvent<> languageChanged;

  /// Clears language, tables, names, ready flag, counts and the ready callbacks.
  void Reset();
  /// Clears language, registered texts and tables; keeps the ready flag and counts.
  void Unload();

 private:
  friend class Singleton<LanguageManager>;
  LanguageManager() = default;
  /// A listed file was handled (loaded or not): it counts towards readiness.
  void CountFile();
  /// Readiness without waiting for files (an index that lists none or cannot be read).
  void FinishWithoutFiles();

  std::string folder_;
  LanguagePtr current_;
  std::map<int, engine::Ref<LocalizedText>> texts_;
  int lastHandle_ = 0;
  std::map<std::string, LanguagePtr> languages_;
  std::vector<std::string> names_;
  std::map<std::string, std::string> displayNames_;
  bool ready_ = false;
  int expectedFiles_ = 0;
  int loadedFiles_ = 0;
  std::vector<std::function<void()>> ready_callbacks_;
};

/// Shortcut of LanguageManager::GetText.
struct Lang {
  static std::string Get(int id) { return LanguageManager::GetInstance().GetText(id); }
};

struct LanguageManagerExt {
  /// Throws std::invalid_argument for a negative id.
  static std::string GetText(int id);
};

/// LocalizedText components waiting to show the current language, run at most
/// kBudget per call so a switch with many texts spreads over frames.
class TextRefreshQueue final : public Singleton<TextRefreshQueue> {
 public:
  static constexpr int kBudget = 100;

  void Add(engine::Ref<LocalizedText> text);
  void Start() { running_ = true; }
  void Stop() { running_ = false; }
  bool IsRunning() const { return running_; }
  /// Refreshes up to kBudget queued texts; nothing while stopped.
  void Run();
  /// One text: skipped when destroyed, disabled or already showing the current language.
  static void Process(const engine::Ref<LocalizedText>& text);
  int Count() const { return static_cast<int>(queue_.size() - head_); }
  void Clear() {
    queue_.clear();
    head_ = 0;
  }

 private:
  friend class Singleton<TextRefreshQueue>;
  TextRefreshQueue() = default;
  std::vector<engine::Ref<LocalizedText>> queue_;
  size_t head_ = 0;
  bool running_ = true;
};

/// Marks the entry of one language in a language list: the first colour and
/// the behaviour on while that language is current, the second colour and
/// the behaviour off otherwise.
class LanguageHighlight final : public engine::Behaviour {
 public:
  /// The language this entry stands for.
  std::string languageName;
  engine::Ref<engine::Graphic> graphic;
  engine::Color firstColor = engine::Color(0, 0, 0, 1);
  engine::Color secondColor = engine::Color(0, 0, 0, 1);
  engine::Ref<engine::Behaviour> behaviour;

  void Refresh();

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new LanguageHighlight(*this));
  }

 protected:
  void Awake() override;
};

}  // namespace kestrel::ui
