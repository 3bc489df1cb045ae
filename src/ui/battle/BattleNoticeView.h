#pragma once
// The heads-up view that turns battle events into hints: the kill feed (the
// killer's name, the cause icon, the victim's name, each name in its team's
// colour), one-line player notices, the hints of the phase changes, a
// countdown five seconds before phase 1 ends, the result hints, and hints
// that follow the local character's state. It owns the hint handler of type
// 0 and passes the battle's hint requests to the battle hint presenter.
// Main thread only.

#include <any>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "battle/BattleNotice.h"
#include "battle/context/ContextEvent.h"
#include "ui/BaseView.h"
#include "ui/panels/hints/HintRequests.h"

namespace kestrel::battle {
class IBattleAgent;
}

namespace kestrel::ui {

class GroupHintHandler;

class BattleNoticeView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "BattleNoticeView";
  static constexpr const char* kHintCanvasPath = "Hints";
  /// The kill feed's icons of causes 5 and 3, and of a cause with no item icon.
  static constexpr const char* kBlastIcon = "icon_blast";
  static constexpr const char* kFallIcon = "icon_fall";
  static constexpr const char* kDefaultIcon = "icon_kill";
  /// The sprites the feed is likely to need first, loaded with the view.
  static const std::array<const char*, 6>& PreloadedSprites();
  static constexpr HintColour kTeamOneColour{0.29f, 0.62f, 1.0f, 1.0f};
  static constexpr HintColour kTeamTwoColour{1.0f, 0.33f, 0.27f, 1.0f};
  /// The equipment row whose icon stands for cause 4.
  static constexpr int kCauseFourRow = 20001;
  static constexpr float kCountdownLead = 5.0f;

  BattleNoticeView() { SetName(kPrefabName); }

  void OnBindControls() override;
  void OnAddListeners() override;
  void OnInit() override;
  void OnShow(const std::any& data) override;
  void OnUpdate() override;
  void OnHide() override;
  void OnDestroying() override;
  /// args[0] 0: clears the type-0 hints and stops the state watch for good.
  void OnMessage(BaseView* sender, const ViewArgs& args) override;

  void OnNotice(const battle::BattleNotice& notice, const std::any& flag);
  void OnRequest(const battle::BattleHintRequest& request);
  void OnPhaseChanged(const std::optional<int32_t>& previous, const std::optional<int32_t>& current);
  void OnPhaseTiming();
  void OnPlayerNotice(const int32_t& playerIndex, const std::any& object);
  void OnResult(const int32_t& resultCode);

  const std::shared_ptr<GroupHintHandler>& handler() const { return handler_; }
  bool active() const { return active_; }

 private:
  void Init();
  void WatchStates();
  void Subscribe(bool on);
  /// The icon of the kill's cause; `fromRow` when it came from an equipment row.
  std::string CauseIcon(const battle::BattleNotice& notice, bool& fromRow) const;

  battle::IBattleAgent* localAgent_ = nullptr;
  std::shared_ptr<GroupHintHandler> handler_;
  int localTeam_ = 0;
  static constexpr int kInitialState = 1;
  int lastState_ = kInitialState;
  std::optional<bool> lastAlert_;
  bool active_ = true;

  battle::ContextEvent<battle::BattleNotice, std::any>::HandlerType notice_;
  battle::ContextEvent<battle::BattleHintRequest>::HandlerType request_;
  battle::ContextEvent<std::optional<int32_t>, std::optional<int32_t>>::HandlerType phase_;
  battle::ContextEvent<>::HandlerType timing_;
  battle::ContextEvent<int32_t, std::any>::HandlerType playerNotice_;
  battle::ContextEvent<int32_t>::HandlerType result_;
};

}  // namespace kestrel::ui
