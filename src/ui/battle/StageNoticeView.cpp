/*
 * Turns stage changes of the battle context into hint numbers for one HintFeed, chosen by the
 * local side. On side 1, entering stage 2 also sets watchSide_, after which each update compares
 * the session's flag with lastFlag_ and shows new hints when they differ. OnBindControls has to
 * create the feed before a stage change arrives.
 */
#include "ui/battle/StageNoticeView.h"

#include <vector>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "core/BattleSessionInfo.h"
#include "engine/Time.h"
#include "net/lobby/ConnectionHolder.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

StageNoticeView::StageNoticeView() { SetName(kPrefabName); }

void StageNoticeView::OnBindControls() {
  feed_ = std::make_unique<HintFeed>(BindChild(gameObject()->transform(), kFeedPath));
}

void StageNoticeView::OnAddListeners() {
  // Kept as a member so that OnDestroying can remove the same handler from the context.
  stageHandler_ = decltype(stageHandler_)(
      [this](const std::optional<int32_t>& previous, const std::optional<int32_t>& current) {
        OnStageChanged(previous, current);
      });
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->AddStageChanged(stageHandler_);
}

void StageNoticeView::OnShow(const std::any&) { EnableFeed(); }
void StageNoticeView::OnHide() { DisableFeed(); }

void StageNoticeView::EnableFeed() {
  if (feed_) feed_->SetEnabled(true);
}

void StageNoticeView::DisableFeed() {
  if (feed_) feed_->SetEnabled(false);
}

// Only two steps count: none to 1, and 1 to 2. A jump from none straight to 2 shows nothing and
// starts no watch.
void StageNoticeView::OnStageChanged(std::optional<int32_t> previous, std::optional<int32_t> current) {
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  const int side = info ? info->GetSide() : 0;
  if (!previous && current == 1) {
    if (side == 2) feed_->Show({602, 603});
    else if (side == 1) feed_->Show({600, 601});
  } else if (previous == 1 && current == 2) {
    if (side == 2) {
      feed_->Show({606, 605});
    } else if (side == 1) {
      // Forced because lastFlag_ starts as true: a flag that is already true would otherwise look
      // unchanged and show nothing.
      ShowStateHints(true);
      watchSide_ = 1;
    }
  }
}

void StageNoticeView::ShowStateHints(bool force) {
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  // No session counts as a false flag.
  const bool flag = session && session->GetStageFlag();
  if (!force && flag == lastFlag_) return;
  feed_->Show(flag ? std::vector<int>{604, 605} : std::vector<int>(kFlagOffHints.begin(), kFlagOffHints.end()));
  lastFlag_ = flag;
}

void StageNoticeView::RefreshStateHints() {
  if (watchSide_ != 0) ShowStateHints(false);
}

void StageNoticeView::OnUpdate() {
  BaseView::OnUpdate();
  RefreshStateHints();
  // Unscaled time keeps the hints running at normal speed when the game's time scale changes.
  if (feed_) feed_->Tick(engine::Time::unscaledDeltaTime());
}

void StageNoticeView::OnDestroying() {
  if (feed_) feed_->Dispose();
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->RemoveStageChanged(stageHandler_);
  BaseView::OnDestroying();
}

}  // namespace kestrel::ui
