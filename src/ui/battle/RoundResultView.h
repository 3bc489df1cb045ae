#pragma once
// The outcome of a round: a title by the outcome flag with the round's
// number, a reason text by the reason key and the mode, outcome and mode
// icons, and two seconds later up to four of the round's awards.
// Main thread only.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "battle/ports/Prompts.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "ui/BaseView.h"

namespace kestrel::util {
class TeamRegistry;
}  // namespace kestrel::util

namespace kestrel::config {
struct ScoreLine;
}  // namespace kestrel::config

namespace kestrel::ui {

using RoundResultData = battle::RoundResultData;

class RoundResultView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "RoundResultView";
  static constexpr const char* kTitlePath = "Title";
  static constexpr const char* kReasonPath = "Reason";
  static constexpr const char* kIconPaths[4] = {"OutcomeSet", "OutcomeClear", "ModeOne", "ModeTwo"};
  /// Award entries are the children "Award0" to "Award3".
  static constexpr const char* kAwardPattern = "Award{0}";
  static constexpr const char* kAwardNamePath = "Name";
  static constexpr const char* kAwardCountPath = "Count";
  static constexpr int kTitleSet = 52000;
  static constexpr int kTitleClear = 52001;
  static constexpr float kAwardDelay = 2.0f;
  static constexpr int kMaxAwards = 4;

  /// The match's entry registry, whose round awards the view shows (`app::Wiring`).
  static void SetRegistrySource(std::function<util::TeamRegistry*()> source);

  RoundResultView();
  void OnBindControls() override;
  void OnShow(const std::any& data) override;
  void RefreshAwards();
  std::string GetReasonText(int32_t mode, int32_t reasonKey) const;
  static void FillAwardEntry(const engine::Ref<engine::GameObject>& entry, const config::ScoreLine& line);

  const engine::Ref<engine::Text>& title() const { return title_; }
  const engine::Ref<engine::Text>& reason() const { return reason_; }

 private:
  std::map<int32_t, std::pair<int, int>> reasons_;
  engine::Ref<engine::Text> title_;
  engine::Ref<engine::Text> reason_;
  engine::Ref<engine::Transform> icons_[4];
  int shown_ = 0;
  /// Lets the delayed award step see that the view is gone (closed before it ran).
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrel::ui
