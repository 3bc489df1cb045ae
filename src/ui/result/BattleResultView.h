#pragma once
// The screen at the end of a battle: the mode's name, victory or defeat with
// the two final scores (a draw counts as a victory), the local side's mark,
// and a second later up to four reward lines of the team registry's
// settlement. It opens with the battle's result record, closes the other
// views and starts the result sound. The result panel's steps are shared
// with the battle end view. Main thread only.

#include <any>
#include <cstdint>
#include <memory>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "ui/BaseView.h"

namespace kestrel::net {
class LobbyRecord111;
}

namespace kestrel::ui {

class LocalizedText;

/// The result panel's elements, bound under its root.
struct ResultPanel {
  static constexpr const char* kOutcomePath = "Outcome";
  static constexpr const char* kSide1Path = "Side1Mark";
  static constexpr const char* kExtraPath = "ExtraMark";
  static constexpr const char* kDefeatPath = "DefeatMark";
  static constexpr const char* kModePath = "Mode";
  static constexpr const char* kSide2Path = "Side2Mark";
  static constexpr const char* kVictoryPath = "VictoryMark";
  static constexpr const char* kScoreAPath = "ScoreA";
  static constexpr const char* kScoreBPath = "ScoreB";
  static constexpr const char* kRewardLinePrefix = "Rewards/Line";
  static constexpr const char* kRewardNamePath = "Name";
  static constexpr const char* kRewardValuePath = "Value";
  static constexpr int kVictoryText = 52100;
  static constexpr int kDefeatText = 52101;
  static constexpr int kRewardLines = 4;

  engine::Ref<engine::Transform> root;
  engine::Ref<engine::Text> outcome;
  engine::Ref<engine::Transform> side1Mark, extraMark, defeatMark, side2Mark, victoryMark;
  engine::Ref<LocalizedText> modeText;

  /// Each missing element is logged (path and parent) and left none; false without the root.
  bool Bind(const engine::Ref<engine::Transform>& panel);
  /// The team registry's mode's name; a mode without its row is logged.
  void ShowModeName() const;
  void ShowOutcome(const net::LobbyRecord111* record) const;
  void ShowSide() const;
  void ShowScores(const net::LobbyRecord111* record) const;
  /// The last four settlement entries whose table-64 row is a plain line (column 8 is 0), newest first.
  void ShowRewards() const;
};

class BattleResultView final : public BaseView {
 public:
  static constexpr const char* kPrefab = "BattleResultView";
  static constexpr const char* kPanelPath = "Result";
  static constexpr const char* kWinSound = "Play_Result_Win";
  static constexpr const char* kOtherSound = "Play_Result_Other";
  static constexpr float kRewardDelay = 1.0f;

  BattleResultView() { SetName(kPrefab); }

  void OnShow(const std::any& data) override;
  const ResultPanel& panel() const { return panel_; }

 protected:
  void OnBindControls() override;

 private:
  ResultPanel panel_;
  bool bound_ = false;
  /// Lets the delayed reward step see that the view is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrel::ui
