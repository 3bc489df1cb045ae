#pragma once
// How the player's rank moved in a ranked match, on the match result's
// experience page. A rank is tier * 1000 + stars; tier 0 is the placement
// series (one decimal digit a match, 1 a win, 2 a loss, the newest the most
// significant). The widget shows the old rank, and once started plays the
// move to the new one with two timed steps (the tier display and the points
// bar, chosen by the kind of change), raising Completed when both finished.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Callback.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"

namespace kestrel::engine {
class Animator;
}
namespace kestrel::net {
class LobbyRecord115;
}

namespace kestrel::ui {

class AtlasImage;
class RankBadge;
class RankChangeWidget;

/// One timed step of the animation; moments fire once, in the frame that reaches them.
class RankStep {
 public:
  virtual ~RankStep() = default;
  virtual void Play();
  /// Each step runs its own moments (see Advance and Reached).
  virtual void Update(float dt) = 0;
  virtual void Finish();

  void AddFinishedListener(const Callback<>& c) { finished_ = finished_ + c; }
  void RemoveFinishedListener(const Callback<>& c) { finished_ = finished_ - c; }
  bool IsDone() const { return !playing_; }
  /// Forgets the listeners and the owner; idle again.
  void Reset();
  void SetOwner(RankChangeWidget* owner) { owner_ = owner; }

 protected:
  /// Advances the clock; false (finishing at once without an owner) when the step does not run.
  bool Advance(float dt);
  /// The moment lies in the last advance.
  bool Reached(float t) const { return previous_ < t && t <= elapsed_; }

  RankChangeWidget* owner_ = nullptr;
  float elapsed_ = 0;
  float previous_ = 0;
  bool playing_ = false;

 private:
  Callback<> finished_;
};

class RankChangeWidget {
 public:
  static constexpr const char* kTierPath = "Tier";
  static constexpr const char* kBadgePath = "Tier/Badge";
  static constexpr const char* kTierNamePath = "Tier/Name";
  static constexpr const char* kDeltaPath = "Tier/Delta";
  static constexpr const char* kIconAPath = "Tier/IconA";
  static constexpr const char* kIconBPath = "Tier/IconB";
  static constexpr const char* kNoChangePath = "NoChange";
  static constexpr const char* kPointsPath = "Points";
  static constexpr const char* kPointsLabelPath = "Points/Label";
  static constexpr const char* kPointsHintPath = "Points/Hint";
  static constexpr const char* kPointsBarPath = "Points/Bar";
  static constexpr const char* kPointsFillPath = "Points/Fill";
  static constexpr const char* kUnrankedPath = "Unranked";
  static constexpr const char* kWinMarksPath = "Unranked/Wins";
  static constexpr const char* kLossMarksPath = "Unranked/Losses";
  static constexpr const char* kTierState = "Tier";
  static constexpr const char* kUpState = "Up";
  static constexpr const char* kDownState = "Down";
  static constexpr const char* kFullState = "Full";
  static constexpr const char* kGainSound = "ui_rank_gain";
  static constexpr const char* kLossSound = "ui_rank_loss";
  static constexpr const char* kTierUpSound = "ui_rank_up";
  static constexpr const char* kTierDownSound = "ui_rank_down";
  static constexpr const char* kGainPrefix = "+";
  static constexpr const char* kLossPrefix = "-";
  static constexpr const char* kIconFolder = "ui/ranks/";
  static constexpr const char* kSeriesKeyPrefix = "rank_";
  static constexpr const char* kSeriesField = "series";
  /// The scripts' rank query: the table key and the four fields of a tier.
  static constexpr const char* kRankTable = "Ranks";
  static constexpr const char* kNameField = "nameText";
  static constexpr const char* kIconField = "icon";
  static constexpr const char* kStarsField = "stars";
  static constexpr const char* kPointsField = "points";
  static constexpr int kNoChangeLostText = 19114;
  static constexpr int kNoChangeText = 19115;
  static constexpr int kPointsDownHint = 19113;
  static constexpr int kPointsUpHint = 19112;

  RankChangeWidget();
  ~RankChangeWidget();
  RankChangeWidget(const RankChangeWidget&) = delete;
  RankChangeWidget& operator=(const RankChangeWidget&) = delete;

  /// Missing children leave their fields none; no transform binds nothing.
  void Bind(const engine::Ref<engine::Transform>& at);
  void SetData(const std::shared_ptr<const net::LobbyRecord115>& record);
  void SetShown(bool shown);
  bool IsShown() const { return shown_; }
  /// Animated: the old rank, with the steps ready for Start; else the new rank at once.
  void Show(bool animate);
  void Start();
  void Update();
  void AddCompletedListener(const Callback<>& c) { completed_ = completed_ + c; }
  void RemoveCompletedListener(const Callback<>& c) { completed_ = completed_ - c; }
  void Clear();

  int GetTierChangeKind() const;
  int GetProgressKind() const;
  int GetStarDelta() const;

  // What the steps drive.
  void ShowOldTier();
  void ShowNewTier(bool playState);
  void ShowOldSeries();
  void ShowNewSeries();
  void ShowOldProgress();
  void ShowNewProgress();
  /// The badge, created when none.
  RankBadge* Badge();
  std::string TierName(int tier) const;
  std::string DeltaText() const;
  void ShowDelta();
  void ShowNoChange();
  void PlayTier(const char* state);
  void SetTierIcons(int tier);
  /// The points bar applies (a maximum, not protected, the old tier ranked).
  bool PointsShown() const;
  int PointsMaximum() const;
  int TierStars(int tier) const;
  static std::string FormatPointsA(int points, int maximum);
  static std::string FormatPointsB(int points, int maximum);

  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::GameObject> tierGroup;
  engine::Ref<engine::Animator> tierAnimator;
  engine::Ref<engine::Transform> badgeAnchor;
  engine::Ref<engine::Text> tierNameLabel;
  engine::Ref<engine::GameObject> progressGroup;
  engine::Ref<engine::Text> deltaLabel;
  engine::Ref<engine::GameObject> noChangeGroup;
  engine::Ref<engine::Text> noChangeLabel;
  engine::Ref<engine::Text> progressLabel;
  engine::Ref<engine::Text> progressHint;
  engine::Ref<engine::Slider> progressSlider;
  engine::Ref<engine::Animator> progressAnimator;
  engine::Ref<engine::Transform> progressFill;
  engine::Ref<engine::GameObject> unrankedGroup;
  std::vector<engine::Ref<engine::GameObject>> seriesWinMarks;
  std::vector<engine::Ref<engine::GameObject>> seriesLossMarks;
  engine::Ref<AtlasImage> iconA;
  engine::Ref<AtlasImage> iconB;

  int oldRank = 0, oldTier = 0, oldStars = 0;
  int newRank = 0, newTier = 0, newStars = 0;
  int oldPoints = 0, newPoints = 0;
  int64_t series = 0;
  bool protectedFlag = false;

  const engine::Ref<RankBadge>& badge() const { return badge_; }
  RankStep* tierStep() const { return tierStep_.get(); }
  RankStep* progressStep() const { return progressStep_.get(); }

 private:
  void CheckCompleted();
  void ShowSeries(int64_t value);
  void DropSteps();

  Callback<> completed_;
  engine::Ref<RankBadge> badge_;
  std::unique_ptr<RankStep> tierStep_;
  std::unique_ptr<RankStep> progressStep_;
  bool shown_ = false;
};

}  // namespace kestrel::ui
