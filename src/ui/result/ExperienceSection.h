#pragma once
// The experience page of the match result: the bar fills over a second and a
// half from the experience before the match to the experience after it,
// level by level (the level number and a level-up effect follow each
// threshold passed), then a level's item reward hands over to a script popup
// until it is closed, then the rank move plays. Finished is raised at the
// end, and at once when the page is shown again. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/Callback.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"

namespace kestrel::net {
class LobbyRecord115;
}

namespace kestrel::ui {

class RankChangeWidget;

class ExperienceSection {
 public:
  enum Stage { kFilling = 0, kFillDone = 1, kRank = 2, kDone = 3 };

  static constexpr const char* kLevelUpPath = "LevelUp";
  static constexpr const char* kLevelPath = "Level";
  static constexpr const char* kProgressPath = "Progress";
  static constexpr const char* kGainPath = "Gain";
  static constexpr const char* kBarPath = "Bar";
  static constexpr const char* kOldFillPath = "OldFill";
  static constexpr const char* kFillingPath = "Filling";
  static constexpr const char* kRewardPath = "Reward";
  static constexpr const char* kRankPath = "Rank";
  static constexpr const char* kBonusPath = "Bonus";
  static constexpr const char* kBonusValuePath = "Bonus/Value";
  static constexpr const char* kBonusIconName = "Icon";
  static constexpr const char* kBonusSprite = "result_bonus";
  static constexpr const char* kRankDetailPath = "RankDetail";
  static constexpr const char* kGainPrefix = "+";
  static constexpr const char* kSeparator = "/";
  static constexpr int kNextLevelText = 52212;
  static constexpr float kFillSeconds = 1.5f;
  /// The scripts' item query: the table key and the kind and count fields.
  static constexpr const char* kItemTable = "Items";
  static constexpr const char* kKindField = "kind";
  static constexpr const char* kCountField = "count";
  /// The script entry that shows a level's item reward (count, close callback, level).
  static constexpr const char* kRewardPopup = "LEVEL_REWARD";

  ExperienceSection();
  ~ExperienceSection();
  ExperienceSection(const ExperienceSection&) = delete;
  ExperienceSection& operator=(const ExperienceSection&) = delete;

  /// Missing children leave their fields none; no transform binds nothing.
  void Bind(const engine::Ref<engine::Transform>& at);
  /// 0 (nothing changed) without the registry's experience record, else 1.
  int LoadData();
  void SetRankData(const std::shared_ptr<const net::LobbyRecord115>& record);
  void SetShown(bool show);
  bool IsShown() const { return shown_; }
  void Update();
  void AddFinishedListener(const Callback<>& c) { finished_ = finished_ + c; }
  void RemoveFinishedListener(const Callback<>& c) { finished_ = finished_ - c; }
  void Clear();

  /// The bar at a fraction of the gain.
  void Fill(float x);
  /// The reward popup was closed.
  void OnRewardClosed();
  /// Experience within the level plus the level's threshold; the largest int without its row.
  static int64_t GetAbsoluteExp(int level, int exp);

  int stage() const { return stage_; }
  int shownLevel() const { return shownLevel_; }
  int expGained() const { return expGained_; }
  int showCount() const { return showCount_; }
  RankChangeWidget* rankWidget() const { return rankWidget_.get(); }

  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::GameObject> levelUpEffect;
  engine::Ref<engine::Text> levelLabel;
  engine::Ref<engine::Text> progressText;
  engine::Ref<engine::Text> gainText;
  engine::Ref<engine::Slider> expBar;
  engine::Ref<engine::Transform> oldExpFill;
  engine::Ref<engine::Graphic> fillingMark;
  engine::Ref<engine::Text> rewardAmountLabel;
  engine::Ref<engine::GameObject> bonusObject;
  engine::Ref<engine::Text> bonusValueLabel;
  engine::Ref<engine::Button> rankDetailButton;

  int startLevel = 0, startExp = 0, newLevel = 0, newExp = 0;
  int64_t rewardAmount = 0;

 private:
  void OnFillDone();
  void StartRank();
  void OnRankDone();
  void RefreshBonus();
  void OnRankDetailClicked();
  bool RankShownByResult() const;
  /// The level's row, or the highest level below it that has one (logged once).
  int LevelWithRow(int level);

  Callback<> finished_;
  int stage_ = kDone;
  std::unique_ptr<RankChangeWidget> rankWidget_;
  bool shown_ = false;
  int showCount_ = 0;
  float elapsed_ = 0;
  int expGained_ = 0;
  int shownLevel_ = 0;
  bool complainedAboutLevel_ = false;
  /// Lets a popup's late close callback see that the section is gone.
  std::shared_ptr<ExperienceSection*> self_;
};

}  // namespace kestrel::ui
