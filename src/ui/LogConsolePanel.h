#pragma once
// The in-game log console's interface: the hook that captures the engine log
// while enabled, the expanded panel with its recycling list of the filtered
// entries, detail text, filters and counters, and one entry cell. The panel
// works only in the console's expanded mode and does its work only when the
// console's flags say something changed. Main thread only.

#include <array>
#include <memory>
#include <unordered_map>

#include "core/LogConsole.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"

namespace kestrel::engine {
class Graphic;
class RectTransform;
class Text;
}  // namespace kestrel::engine

namespace kestrel::ui {

class RecyclingScrollList;

class LogConsoleHook final : public engine::Behaviour {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<LogConsoleHook>(); }

 protected:
  void OnEnable() override { LogConsole::Attach(); }
  void OnDisable() override { LogConsole::Detach(); }
};

class LogEntryItem final : public engine::Behaviour {
 public:
  static constexpr const char* kMessagePath = "Message";
  static constexpr const char* kHeaderPath = "Header";
  static constexpr const char* kKindPath = "Kind";
  static constexpr const char* kHighlightPath = "Highlight";

  void SetEntry(const LogConsoleEntry& entry);
  /// Red when on, white when off.
  void SetHighlight(bool on);
  engine::Text* GetMessage() const { return message_; }
  engine::Text* GetHeader() const { return header_; }
  engine::Graphic* GetKind() const { return kind_; }
  engine::Graphic* GetHighlightGraphic() const { return highlight_; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<LogEntryItem>(); }

 protected:
  void Awake() override;

 private:
  engine::Text* message_ = nullptr;
  engine::Text* header_ = nullptr;
  engine::Graphic* kind_ = nullptr;
  engine::Graphic* highlight_ = nullptr;
};

class LogConsolePanel final : public engine::Behaviour {
 public:
  static constexpr const char* kListPath = "List";
  static constexpr const char* kDetailPath = "Detail";
  static constexpr const char* kJumpButtonPath = "JumpButton";
  /// One toggle per filter index 0 to 3.
  static constexpr const char* kFilterPaths[4] = {"Filters/Assert", "Filters/Error", "Filters/Warning", "Filters/Info"};
  /// Log, warning, error and assert counts.
  static constexpr const char* kCountPaths[4] = {"Counts/Info", "Counts/Warning", "Counts/Error", "Counts/Assert"};
  static constexpr const char* kEntryPrefab = "Debug/LogEntry";
  static constexpr const char* kDetailSeparator = "\n\n";
  static constexpr float kCellWidth = 1440, kCellHeight = 60;

  /// The cell prefab; loaded from the resources at start when not set.
  engine::Ref<engine::GameObject> entryPrefab;

  void ProvideCell(int index, engine::Ref<engine::RectTransform> cell);
  void ShowDetail(int index, LogEntryItem* item);
  void JumpToNewest();
  void RebuildList();
  void AppendEntries();
  void ShowCounts();
  static void SetFilter(int filterIndex, bool on) { LogConsole::SetFilter(filterIndex, on); }
  static void ClearConsole() { LogConsole::Clear(); }

  RecyclingScrollList* GetList() const { return list_; }
  engine::Text* GetDetail() const { return detail_; }
  const std::array<engine::Text*, 4>& GetCounters() const { return counters_; }
  size_t EntryObjectCount() const { return cells_.size(); }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<LogConsolePanel>(); }

 protected:
  void Start() override;
  void Update() override;

 private:
  RecyclingScrollList* list_ = nullptr;
  engine::Text* detail_ = nullptr;
  std::array<engine::Text*, 4> counters_{};
  std::unordered_map<const engine::RectTransform*, engine::Ref<engine::GameObject>> cells_;
  // The loaded cell prefab stays through an unload of unused assets while the panel draws from it.
  engine::AssetHold entryHold_;
};

}  // namespace kestrel::ui
