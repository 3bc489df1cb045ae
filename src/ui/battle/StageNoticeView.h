#pragma once
// Announces the match stages with stacked hint rows by the local side; on
// side 1 the second stage's hints follow a yes/no of the battle session and
// are shown again whenever it changes. Main thread only.

#include <array>
#include <memory>
#include <optional>

#include "battle/context/ContextEvent.h"
#include "ui/BaseView.h"
#include "ui/panels/hints/HintFeed.h"

namespace kestrel::ui {

class StageNoticeView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "StageNoticeView";
  static constexpr const char* kFeedPath = "Feed";
  /// The side-1 state hints while the session's flag is false.
  static constexpr std::array<int, 3> kFlagOffHints{607, 608, 609};

  StageNoticeView();
  void OnBindControls() override;
  void OnAddListeners() override;
  void OnShow(const std::any& data) override;
  void OnHide() override;
  void OnUpdate() override;
  void OnDestroying() override;

  void EnableFeed();
  void DisableFeed();
  void OnStageChanged(std::optional<int32_t> previous, std::optional<int32_t> current);
  void ShowStateHints(bool force);
  void ForceStateHints() { ShowStateHints(true); }
  void RefreshStateHints();
  HintFeed* feed() { return feed_.get(); }
  int watchSide() const { return watchSide_; }

 private:
  std::unique_ptr<HintFeed> feed_;
  int watchSide_ = 0;
  bool lastFlag_ = true;
  battle::ContextEvent<std::optional<int32_t>, std::optional<int32_t>>::HandlerType stageHandler_;
};

}  // namespace kestrel::ui
