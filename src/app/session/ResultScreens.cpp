#include "app/session/ResultScreens.h"

#include "ui/ViewManager.h"
#include "ui/battle/BuffOverlay.h"
#include "ui/result/BattleEndView.h"
#include "ui/result/ChanceRollGauge.h"
#include "ui/result/ExperienceSection.h"
#include "ui/result/MatchResultView.h"
#include "ui/result/ResultTabBar.h"

namespace kestrel::app {

bool ResultScreens::Continue() {
  ui::BattleEndView* end = ui::ViewManager::GetInstance().GetView<ui::BattleEndView>();
  if (!end || !end->IsVisible()) return false;
  end->OnContinue();
  return true;
}

bool ResultScreens::Leave() {
  ui::MatchResultView* result = ui::ViewManager::GetInstance().GetView<ui::MatchResultView>();
  if (!result || !result->IsVisible()) return false;
  result->Close();
  return true;
}

bool ResultScreens::SkipToRoll() {
  ui::MatchResultView* result = ui::ViewManager::GetInstance().GetView<ui::MatchResultView>();
  if (!result || !result->IsVisible() || result->autoMode() != ui::MatchResultView::kCountingExperience) return false;
  if (result->countdown() >= ui::MatchResultView::kCountdownSeconds) return false;
  const auto& tab = result->tabBar().GetTab(3)->GetButton();
  if (!tab || !tab->gameObject()->activeInHierarchy()) return false;
  tab->onClick.Invoke();
  return true;
}

bool ResultScreens::Settling() {
  ui::MatchResultView* result = ui::ViewManager::GetInstance().GetView<ui::MatchResultView>();
  if (!result || !result->IsVisible()) return false;
  return result->autoMode() != ui::MatchResultView::kNone ||
         result->experience().stage() != ui::ExperienceSection::kDone ||
         (result->page() == 3 && result->rollGauge().state() != ui::ChanceRollGauge::kDone);
}

}  // namespace kestrel::app
