#pragma once
// The bonus roll page of the match result: the server rolled for a reward
// with a chance in permille, and the gauge replays it. A needle swings across
// the scale for four seconds, ticking at each turn, and rests inside the
// success band (centred, as wide as the chance) for a win or outside it for a
// miss; a win then reveals the reward, a miss grows the chance bar by the pity
// bonus over a second. Shown again later it shows the end state at once.
// The result view binds it, feeds it the roll record and runs its Update
// every frame. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace kestrel::engine {
class Animator;
}
namespace kestrel::net {
class LobbyRecord107;
}

namespace kestrel::ui {

class ChanceRollGauge {
 public:
  enum State { kWaiting = 0, kSwinging = 1, kPause = 2, kResult = 3, kDone = 4 };

  static constexpr const char* kRollPath = "Roll";
  static constexpr const char* kWinPath = "Win";
  static constexpr const char* kChancePath = "Roll/Chance";
  static constexpr const char* kBaseBarPath = "Roll/BaseBar";
  static constexpr const char* kTotalBarPath = "Roll/TotalBar";
  static constexpr const char* kNeedlePath = "Roll/Needle";
  static constexpr const char* kBonusGroupPath = "Roll/Bonus";
  static constexpr const char* kBonusPath = "Roll/Bonus/Label";
  static constexpr const char* kRewardPath = "Win/Reward";
  static constexpr const char* kIntroState = "Intro";
  static constexpr const char* kWinState = "Win";
  static constexpr const char* kRevealState = "Reveal";
  static constexpr const char* kFinalState = "Final";
  static constexpr const char* kTickSound = "ui_roll_tick";
  static constexpr const char* kWinSound = "ui_roll_win";
  /// The scripts' item query: the table key and the name field.
  static constexpr const char* kRewardTable = "Items";
  static constexpr const char* kRewardNameField = "name";
  static constexpr float kDefaultBarWidth = 1515.95f;
  static constexpr float kWait = 1.0f;
  static constexpr float kSwing = 4.0f;
  static constexpr float kPauseTime = 0.5f;
  static constexpr float kGrowth = 1.0f;

  ChanceRollGauge();

  /// A missing child leaves its field none; no transform binds nothing.
  void Bind(const engine::Ref<engine::Transform>& at);
  void Unbind();
  /// No record changes nothing. Rebuilds the landing point, not the states.
  void SetData(const std::shared_ptr<const net::LobbyRecord107>& record, bool rollEnabled);
  /// The first show runs the roll; later ones show its end at once.
  void SetShown(bool show);
  void Update();

  /// 0 at or below 0; below 1 unchanged; 1..2 mirrored; whole numbers 0.
  static float PingPong(float x);
  static bool IsOdd(int64_t n) { return n % 2 == 1; }
  /// "12.5%" of a value in percent.
  static std::string FormatChance(float percent);
  /// "+1.5%" of a value in percent.
  static std::string FormatBonus(float percent);

  int state() const { return state_; }
  bool shown() const { return shown_; }
  int showCount() const { return showCount_; }
  float landing() const { return landing_; }
  float barWidth() const { return barWidth_; }
  int64_t baseChance() const { return baseChance_; }
  int64_t totalChance() const { return totalChance_; }
  int64_t bonusChance() const { return bonusChance_; }
  const engine::AnimationCurve& swingCurve() const { return swingCurve_; }
  const std::vector<float>& tickTimes() const { return tickTimes_; }

  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::GameObject> rollContent;
  engine::Ref<engine::Animator> rollAnimator;
  engine::Ref<engine::GameObject> winContent;
  engine::Ref<engine::Animator> winAnimator;
  engine::Ref<engine::Text> chanceLabel;
  engine::Ref<engine::RectTransform> baseBar;
  engine::Ref<engine::RectTransform> totalBar;
  engine::Ref<engine::Text> bonusLabel;
  engine::Ref<engine::Slider> needle;
  engine::Ref<engine::GameObject> bonusGroup;
  engine::Ref<engine::Text> rewardLabel;

 private:
  void BuildSwingCurve();
  void ApplyState(bool animate);
  void ShowBonus();
  void StartSwing();
  void Tick(float previous);
  void SetBarWidth(const engine::Ref<engine::RectTransform>& bar, float fraction);
  void SetChanceLabel(float percent);
  std::string RewardName() const;

  int state_ = kWaiting;
  engine::AnimationCurve swingCurve_;
  bool shown_ = false;
  int showCount_ = 0;
  int64_t resultId_ = 0;
  int64_t baseChance_ = 0;
  int64_t totalChance_ = 0;
  int64_t bonusChance_ = 0;
  bool rollEnabled_ = false;
  float elapsed_ = 0;
  float barWidth_ = kDefaultBarWidth;
  float startValue_ = 0;
  float landing_ = 0;
  std::vector<float> tickTimes_;
  float shownChance_ = 0;
  float chanceRate_ = 0;
  float shownFraction_ = 0;
  float startFraction_ = 0;
  float targetFraction_ = 0;
  float fractionRate_ = 0;
  engine::TweenPtr swing_;
};

}  // namespace kestrel::ui
