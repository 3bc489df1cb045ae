#pragma once
// Interface texts by integer id in the current language.
//
// Languages come from JSON language files (an object whose first object member
// maps decimal ids to texts; entry 1 is the language's name, entry 3 its
// display name), listed by an index file (an object whose first array member
// names the files) in the language folder. Lookups fall back to the default
// language, then to a missing-text form ("#" and the id). A language switch
// queues every registered, enabled LocalizedText on TextRefreshQueue, which
// re-shows them within a per-call budget. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/IModule.h"
#include "core/Singleton.h"
#include "engine/Object.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::ui {

class LocalizedText;

/// One loaded language. Compared by identity: a switch hands out another object.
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
  static constexpr std::string_view kIndexFileName = "languages.json";

  /// Loads the index and every language file of the language folder, one file per frame.
  engine::EnumeratorPtr Init() override;
  /// Runs the pending text refreshes.
  void Update() override;
  void Release() override { Unload(); }

  /// Empty while not ready; the missing-text form for an unknown id.
  std::string GetText(int id) const;
  std::string LookupText(const std::string& name, int id) const;
  static std::string MissingText(int id);

  /// Switches to a loaded language (else to the default one when loaded) and queues the texts.
  void SetLanguage(const std::string& name);
  void SaveLanguage() const;
  bool TryGetSavedLanguage(std::string& name) const;

  /// Registers the language of one file; false when the text is unreadable or names no language.
  bool ParseLanguageFile(std::string_view text);
  /// Loading progress: once `count` reaches the expected count, chooses the language and turns ready.
  void SelectInitialLanguage(int count);
  void SetExpectedFileCount(int count) { expectedFiles_ = count; }

  LanguagePtr GetCurrentLanguage() const { return current_; }
  const std::vector<std::string>& GetLanguageNames() const { return names_; }
  std::string GetDisplayName(const std::string& name) const;
  int GetLoadedFileCount() const { return loadedFiles_; }
  bool IsReady() const { return ready_; }

  /// The folder holding the index and language files; empty means nothing to load.
  void SetLanguageFolder(std::string folder) { folder_ = std::move(folder); }
  const std::string& GetLanguageFolder() const { return folder_; }

  int RegisterText(LocalizedText* text);
  void UnregisterText(int handle);
  int RegisteredCount() const { return static_cast<int>(texts_.size()); }

  /// Called once when all language files are loaded and the initial language is chosen.
  void AddReadyCallback(std::function<void()> callback) { ready_callbacks_.push_back(std::move(callback)); }
  engine::UiEvent<> languageChanged;

  /// Clears language, tables, names, ready flag, counts and the ready callbacks.
  void Reset();
  /// Clears language, registered texts and tables; keeps the ready flag and counts.
  void Unload();

 private:
  friend class Singleton<LanguageManager>;
  LanguageManager() = default;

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
  int Count() const { return static_cast<int>(queue_.size()); }
  void Clear() { queue_.clear(); }

 private:
  friend class Singleton<TextRefreshQueue>;
  TextRefreshQueue() = default;
  std::vector<engine::Ref<LocalizedText>> queue_;
  bool running_ = true;
};

}  // namespace kestrel::ui
