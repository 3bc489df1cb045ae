#pragma once
// The rosters of the match result's first page, which also serve as the
// in-battle scoreboard: a group per side with five rows. A row shows the
// player's character icon, name, score and three statistics, marks the local
// player, shows the two per-member toggles (the first side's member flags),
// the two action buttons on other players' rows of the final stage and there
// a rank badge. An entry is the team registry's: its score is counter 1, the
// statistics counters 2 to 4, the rank value (tier * 1000 + stars) the
// extra value. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Callback.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "util/TeamRegistry.h"

namespace kestrel::ui {

class AtlasImage;
class RankBadge;

/// Larger score first; ties by the three statistics (larger first), then by the larger id.
struct RosterEntryComparer {
  /// Negative when x comes first.
  static int Compare(const util::TeamEntry& x, const util::TeamEntry& y);
  bool operator()(const std::shared_ptr<util::TeamEntry>& x, const std::shared_ptr<util::TeamEntry>& y) const {
    return Compare(*x, *y) < 0;
  }
};

class RosterRow {
 public:
  static constexpr const char* kFirstMarkAPath = "FirstMarkA";
  static constexpr const char* kFirstMarkBPath = "FirstMarkB";
  static constexpr const char* kHighlightPath = "Highlight";
  static constexpr const char* kInfoPath = "Info";
  static constexpr const char* kIconPath = "Info/Icon";
  static constexpr const char* kMarkAPath = "Info/MarkA";
  static constexpr const char* kMarkBPath = "Info/MarkB";
  static constexpr const char* kNamePath = "Info/Name";
  static constexpr const char* kScorePath = "Info/Score";
  static constexpr const char* kStatPaths[3] = {"Info/Stat1", "Info/Stat2", "Info/Stat3"};
  static constexpr const char* kToggleAPath = "Info/ToggleA";
  static constexpr const char* kToggleBPath = "Info/ToggleB";
  /// Takes the info's clicks so they reach nothing behind it.
  static constexpr const char* kInfoBlockerPath = "Info/Blocker";
  static constexpr const char* kToggleOnPath = "On";
  static constexpr const char* kToggleOffPath = "Off";
  static constexpr const char* kBadgeAnchorPath = "BadgeAnchor";
  /// The script action's button; its path is also the action's name.
  static constexpr const char* kScriptActionPath = "ScriptAction";
  static constexpr const char* kRegistryActionPath = "RegistryAction";
  static constexpr const char* kDefaultIcon = "character_unknown";
  /// The script view the registry action opens, and its layer.
  static constexpr const char* kActionViewKey = "PlayerActionView";
  static constexpr int kActionViewLayer = 5;
  static constexpr int kModeEventIndex = 79;
  static constexpr int kAddedEventIndex = 85;

  /// Binds the row's children (all required: a missing one raises the view
  /// binding error) and listens to the mode and player-added events.
  explicit RosterRow(const engine::Ref<engine::GameObject>& row);
  ~RosterRow();
  RosterRow(const RosterRow&) = delete;
  RosterRow& operator=(const RosterRow&) = delete;

  void SetShown(bool shown);
  void SetData(const std::shared_ptr<util::TeamEntry>& entry, int stage, bool first);
  void SetLocalHighlight(bool isLocal);
  void RefreshToggleA();
  void RefreshToggleB();
  /// B, then A.
  void RefreshMemberToggles();
  void RefreshActionButtons();
  /// Which action button a final-stage row offers (true: the script action).
  void SetActionMode(bool mode);
  void ShowRankBadge(int value);
  void SetBadgeAnchorShown(bool shown);
  void ReleaseBadge();
  void Unsubscribe();

  void OnToggleAClicked();
  void OnScriptActionClicked();
  void OnRegistryActionClicked();

  const std::shared_ptr<util::TeamEntry>& entry() const { return entry_; }
  int stage() const { return stage_; }
  bool scriptActionMode() const { return scriptActionMode_; }
  const engine::Ref<RankBadge>& badge() const { return badge_; }

  engine::Ref<engine::GameObject> root, firstMarkA, firstMarkB, info, highlightObject;
  engine::Ref<AtlasImage> icon;
  engine::Ref<engine::RectTransform> markA, markB, toggleA, toggleB;
  engine::Ref<engine::Transform> badgeAnchor;
  engine::Ref<engine::Image> highlight;
  engine::Ref<engine::Text> nameLabel, scoreLabel, statLabels[3];
  engine::Ref<engine::GameObject> scriptActionButton, registryActionButton;

 private:
  bool IsLocal() const;
  bool IsKind3() const;
  /// The on and off children of a toggle follow `on`; the toggle shows at all only with `shown`.
  static void ShowToggle(const engine::Ref<engine::RectTransform>& toggle, bool shown, bool on);
  void SetStageZeroMarks();

  std::shared_ptr<util::TeamEntry> entry_;
  engine::Ref<RankBadge> badge_;
  int stage_ = 1;
  bool scriptActionMode_ = true;
  bool subscribed_ = false;
};

class RosterGroup {
 public:
  static constexpr int kRows = 5;

  engine::Ref<engine::Text> title, secondLabel;

  void SetTitle(const std::string& text);
  void AddRow(const engine::Ref<engine::GameObject>& row) { rows_.push_back(std::make_unique<RosterRow>(row)); }
  /// Rows without an entry are hidden; only row 0 is the first.
  void Fill(const std::vector<std::shared_ptr<util::TeamEntry>>& entries, int stage);
  void HideRows();
  /// The member toggles of every row, B then A.
  void RefreshRows();
  /// Every row stops listening and goes.
  void Clear();
  const std::vector<std::unique_ptr<RosterRow>>& rows() const { return rows_; }

 private:
  std::vector<std::unique_ptr<RosterRow>> rows_;
};

}  // namespace kestrel::ui
