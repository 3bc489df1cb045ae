#pragma once
// The two sides of a match: in a battle the scoreboard over a dimmed
// backdrop, after it the result screen with three pages (the rosters, the
// experience and rank, the chance roll). It opens with one int, the display
// kind: 1 the in-battle scoreboard (which also asks the battle for its list),
// 2 the rosters, 3 the match result; no arguments only hide the panels.
// After the match the pages advance by themselves: five seconds on the
// rosters, then the experience page, and once its animation has finished
// and a roll was received, five more seconds to the roll. A tab tap stops
// the advance; a running player action holds it. Main thread only.

#include <any>
#include <memory>
#include <string>

#include "engine/Animator.h"
#include "ui/BaseView.h"
#include "ui/result/RosterRows.h"

namespace kestrel::ui {

class ChanceRollGauge;
class ExperienceSection;
class ResultTabBar;

/// The dimming object and what takes its clicks.
struct ResultBackdrop {
  engine::Ref<engine::GameObject> dimmer;
  engine::Ref<engine::Transform> clickTarget;
};

class MatchResultView final : public BaseView {
 public:
  static constexpr const char* kPrefab = "MatchResultView";
  static constexpr int kLayer = 5;

  enum Kind { kScoreboard = 1, kRosters = 2, kMatchResult = 3 };
  enum AutoMode { kNone = 0, kCountingRosters = 1, kWaitingForExperience = 2, kCountingExperience = 3 };

  // The dimmer sits beside the click target, not above it: the result display turns the dimming
  // off, and a tap around its pages must still close them.
  static constexpr const char* kBackdropPath = "Backdrop/Dim";
  static constexpr const char* kBackdropClickPath = "Backdrop/Click";
  static constexpr const char* kRosterPagePath = "Rosters";
  static constexpr const char* kSideMarkPaths[2] = {"Rosters/SideMark1", "Rosters/SideMark2"};
  static constexpr const char* kGroupPaths[2] = {"Rosters/Side1", "Rosters/Side2"};
  static constexpr const char* kGroupTitlePath = "Title";
  static constexpr const char* kGroupLabelPath = "Label";
  static constexpr const char* kGroupRowFormat = "Rows/Row%d";
  static constexpr const char* kGroupMarkAPath = "A";
  static constexpr const char* kGroupMarkBPath = "B";
  static constexpr const char* kExperiencePath = "Experience";
  static constexpr const char* kRollPath = "RollPage";
  static constexpr const char* kInfoTextPath = "Info/Text";
  static constexpr const char* kInfoIconPath = "Info/Icon";
  static constexpr const char* kInfoSprite = "result_bonus";
  static constexpr const char* kSideTitles[2] = {"Blue", "Red"};
  static constexpr const char* kRosterTrigger = "Enter";
  static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";
  static constexpr const char* kCountdownOpen = " (";
  static constexpr const char* kCountdownClose = ")";
  /// What the result page tells the scripts when it opens.
  static constexpr const char* kShownChunk = "if OnMatchResultShown then OnMatchResultShown() end";
  static constexpr const char* kShownChunkName = "=MatchResultView";
  static constexpr int kRostersTabText = 52200;
  static constexpr int kExperienceTabText = 52201;
  static constexpr int kCountdownSeconds = 5;
  static constexpr int kToggleEventIndex = 79;

  MatchResultView();
  ~MatchResultView() override;

  void OnShow(const std::any& data) override;
  void OnUpdate() override;

  void SetPage(int page, bool reset);
  /// Titles, side marks, texts and rosters, in this order.
  void RefreshAll();
  void Close();
  void SendLists();
  void OnExperienceFinished();
  void OnRegistryChanged();
  void RefreshInfoPanel();

  int stage() const { return stage_; }
  int countdown() const { return countdown_; }
  int autoMode() const { return autoMode_; }
  int page() const { return page_; }
  const std::string& timeStamp() const { return timeStamp_; }
  ResultTabBar& tabBar() { return *tabBar_; }
  RosterGroup& group(int side) { return groups_[side - 1]; }
  ExperienceSection& experience() { return *experience_; }
  ChanceRollGauge& rollGauge() { return *rollGauge_; }
  const ResultBackdrop& backdrop() const { return backdrop_; }

 protected:
  void OnBindControls() override;
  void OnAddListeners() override;
  void OnDestroying() override;
  /// A refresh by name redraws everything.
  void DoRefresh() override { RefreshAll(); }

 private:
  void RefreshTitles();
  void RefreshSideMarks();
  void RefreshTexts();
  void RefreshRosters();
  void HideRows();
  void ShowResult();
  void StopCountdown(bool bothLabels);
  void StartRostersCountdown();
  void StepCountdown();
  void SetTabLabel(int tab, int textId, int number) const;

  ResultBackdrop backdrop_;
  std::unique_ptr<ResultTabBar> tabBar_;
  engine::Ref<engine::GameObject> rosterPage_;
  engine::Ref<engine::GameObject> groupRoots_[2];
  RosterGroup groups_[2];
  std::unique_ptr<ExperienceSection> experience_;
  std::unique_ptr<ChanceRollGauge> rollGauge_;
  int stage_ = 1;
  engine::Ref<engine::Animator> rosterAnimator_;
  std::string timeStamp_;
  int countdown_ = -1;
  float countdownTimer_ = 0;
  int autoMode_ = kNone;
  int page_ = 0;
  bool rollAvailable_ = false;
};

}  // namespace kestrel::ui
