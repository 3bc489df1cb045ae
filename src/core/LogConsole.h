#pragma once
// The store behind the in-game log console: every captured console entry,
// the indexes of those whose type filter is on, per-type counters, a badge
// colour for the worst kind seen, and change flags for the views. The console
// object is a prefab with three parts (common, compact, expanded) switched by
// the display mode (0 hidden, 1 compact, 2 expanded).
//
// The prefab (a prefab file, or a game object to clone) comes from a loader
// that the start-up installs (the engine's resources by default there); the
// capture runs while attached to the engine console. The engine console may
// call from any thread, so the store is locked and the readers take copies.

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace kestrel {

struct LogConsoleEntry {
  std::string time;
  std::string typeLabel;  ///< empty for a type outside 0 to 4
  std::string condition;
  std::string stackTrace;
};

/// Marks the console's root object.
class LogConsoleRoot final : public engine::Behaviour {
 public:
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new LogConsoleRoot(*this));
  }
};

class LogConsole {
 public:
  static constexpr const char* kPrefabPath = "Debug/LogConsole";
  static constexpr const char* kCommonPart = "Common";
  static constexpr const char* kCompactPart = "Compact";
  static constexpr const char* kExpandedPart = "Expanded";
  static constexpr const char* kAssertLabel = "Assert";
  static constexpr const char* kErrorLabel = "Error";
  static constexpr const char* kWarningLabel = "Warning";
  static constexpr const char* kInfoLabel = "Info";
  static constexpr const char* kTimeFormat = "{0:D2}:{1:D2}:{2:D2}";
  /// Filter indexes.
  static constexpr int kAssertFilter = 0, kErrorFilter = 1, kWarningFilter = 2, kInfoFilter = 3;

  using PrefabLoader = std::function<engine::Ref<engine::Object>(std::string_view path)>;
  static void SetPrefabLoader(PrefabLoader loader);

  /// Creates the console when needed and shows it compact. A prefab that does not
  /// load as a game object raises NullReferenceError.
  static void Show();
  static void SetMode(int mode);
  static int Mode();
  static bool IsHidden() { return Mode() == 0; }
  static bool IsCompact() { return Mode() == 1; }
  static bool IsExpanded() { return Mode() == 2; }
  static engine::Ref<engine::GameObject> Root();

  /// The capture callback (condition, stack trace, engine log type 0 to 4).
  static void OnLogMessage(std::string_view condition, std::string_view stackTrace, int type);
  /// Starts and stops capturing the engine console (what the log list view does).
  static void Attach();
  static void Detach();

  /// Appends index to the visible list when the entry's type filter is on.
  static void FilterEntry(int index);
  /// Sets one filter (0 to 3; else IndexOutOfRangeError) and rebuilds the visible list.
  static void SetFilter(int filterIndex, bool on);
  static bool Filter(int filterIndex);
  static void Clear();

  // What the views read.
  static std::vector<LogConsoleEntry> Entries();
  static size_t EntryCount();
  static std::vector<int> VisibleIndexes();
  static int VisibleCount();
  /// The entry at a place of the visible list; false when there is none.
  static bool GetVisibleEntry(int visibleIndex, LogConsoleEntry& out);
  static int Warnings();
  static int Errors();
  static int Infos();
  static int Asserts();
  static engine::Color BadgeColor();
  static bool EntriesAdded();
  static void ResetEntriesAdded();
  static bool ViewDirty();
  static void ResetViewDirty();

  /// Back to the initial state (tests).
  static void ResetForTests();
};

}  // namespace kestrel
