/*
 * Drives the screens after a match by asking ViewManager for the live view on each call, checking
 * that it is visible and that the wanted control is up, and then clicking that control or invoking
 * its tab's handler. Nothing is kept between calls: a function whose screen is not in the right
 * phase answers false, 0 or an empty value and can simply be called again later. The match result
 * pages are told apart by the view's own page, stage, auto mode and countdown, where page 2 is the
 * experience page and page 3 the roll. A few functions click nothing and only report what the
 * screens show.
 */
#include "app/session/ResultScreens.h"

#include "battle/BattleSceneRig.h"
#include "core/Log.h"

#include "ui/ViewManager.h"
#include "ui/battle/BuffOverlay.h"
#include "ui/result/BattleEndView.h"
#include "ui/result/ChanceRollGauge.h"
#include "ui/result/ExperienceSection.h"
#include "ui/result/MatchResultView.h"
#include "ui/result/ResultTabBar.h"
#include "ui/result/RankChangeWidget.h"
#include "ui/result/RosterRows.h"
#include "engine/ui/EventSystem.h"
#include "session/PlayerActionRegistry.h"

namespace kestrel::app {

bool ResultScreens::Continue() {
  ui::BattleEndView* end = ui::ViewManager::GetInstance().GetView<ui::BattleEndView>();
  if (!end || !end->IsVisible()) return false;
  // The button can exist while a parent object hides it, so the whole hierarchy has to be active
  // before a click counts as a player's tap.
  const engine::Ref<engine::Button>& button = end->continueButton();
  if (!button || !button->gameObject()->activeInHierarchy()) return false;
  engine::EventSystem::Click(button->gameObject());
  return true;
}

bool ResultScreens::TapEndAction() {
  ui::BattleEndView* end = ui::ViewManager::GetInstance().GetView<ui::BattleEndView>();
  if (!end || !end->IsVisible()) return false;
  const engine::Ref<engine::GameObject>& button = end->scriptActionObject();
  if (!button || !button->activeInHierarchy()) return false;
  engine::EventSystem::Click(button);
  return true;
}

std::pair<int, int> ResultScreens::EndSceneObjectsUp() {
  const battle::BattleSceneRig* rig = battle::BattleSceneRig::GetInstance();
  if (!rig) return {0, 0};
  int up = 0;
  // A null entry is not up but still counts in the total: one active, one inactive and one null
  // object give {1, 3}. Only the object's own switch is asked, not its parents'.
  for (const auto& object : rig->GetSceneObjects()) up += object && object->activeSelf() ? 1 : 0;
  return {up, static_cast<int>(rig->GetSceneObjects().size())};
}

int ResultScreens::EndShowcaseAnnouncements() {
  ui::BattleEndView* end = ui::ViewManager::GetInstance().GetView<ui::BattleEndView>();
  return end ? end->sideGroupShows() : 0;
}

// True means that the pages were up when called, whether the tap or the direct Close ended them.
bool ResultScreens::Leave() {
  ui::MatchResultView* result = ui::ViewManager::GetInstance().GetView<ui::MatchResultView>();
  if (!result || !result->IsVisible()) return false;
  // A tap on the backdrop around the pages closes them.
  const auto& backdrop = result->backdrop().clickTarget;
  // Kept as a value because `backdrop` refers into the view and must not be read after the click.
  // It also picks the log below: with no backdrop to tap, the direct close is the normal way and
  // gives no warning.
  const bool tapped = backdrop && backdrop->gameObject()->activeInHierarchy();
  if (tapped) engine::EventSystem::Click(backdrop->gameObject());
  // The tap may have closed (and let go of) the view: asked for again.
  result = ui::ViewManager::GetInstance().GetView<ui::MatchResultView>();
  if (result && result->IsVisible()) {
    if (tapped) Log::Warning("result screens: the backdrop's tap left the match result pages up; closed directly");
    result->Close();
  }
  return true;
}

namespace {

// Invokes the button's handler directly instead of sending a click through the event system, so
// the active test here is what keeps a hidden tab from reacting. GetTab's result is used
// unchecked: pass only a tab the bar has.
bool TapTab(ui::MatchResultView& result, int tab) {
  const auto& button = result.tabBar().GetTab(tab)->GetButton();
  if (!button || !button->gameObject()->activeInHierarchy()) return false;
  button->onClick.Invoke();
  return true;
}

}  // namespace

bool ResultScreens::SkipToExperience() {
  ui::MatchResultView* result = ui::ViewManager::GetInstance().GetView<ui::MatchResultView>();
  if (!result || !result->IsVisible() || result->autoMode() != ui::MatchResultView::kCountingRosters) return false;
  // The countdown runs down from kCountdownSeconds, so a value still at the full count means that
  // no second of it has passed yet.
  if (result->countdown() >= ui::MatchResultView::kCountdownSeconds) return false;
  // Only where the pages lead on to the roll: without its tab the rosters' countdown ends the auto steps.
  const auto& roll = result->tabBar().GetTab(3)->GetButton();
  // Asks for the tab's own switch only, as the question is whether there is a roll at all; TapTab
  // then applies the stricter hierarchy test to tab 2.
  if (!roll || !roll->gameObject()->activeSelf()) return false;
  return TapTab(*result, 2);
}

bool ResultScreens::SkipToRoll() {
  ui::MatchResultView* result = ui::ViewManager::GetInstance().GetView<ui::MatchResultView>();
  if (!result || !result->IsVisible()) return false;
  // The same rule as for the rosters: the countdown must be running and must have dropped below
  // its full value.
  const bool counting = result->autoMode() == ui::MatchResultView::kCountingExperience &&
                        result->countdown() < ui::MatchResultView::kCountdownSeconds;
  // The experience page the player tapped to, its fill and rank change over.
  const bool seen = result->autoMode() == ui::MatchResultView::kNone && result->page() == 2 &&
                    result->experience().stage() == ui::ExperienceSection::kDone;
  // TapTab stands last so that the tab is touched only when one of the two cases holds.
  return (counting || seen) && TapTab(*result, 3);
}

bool ResultScreens::TapThrough() {
  ui::MatchResultView* result = ui::ViewManager::GetInstance().GetView<ui::MatchResultView>();
  if (!result || !result->IsVisible()) return false;
  const ui::ExperienceSection& experience = result->experience();
  const ui::ChanceRollGauge& roll = result->rollGauge();
  const bool filled = experience.stage() == ui::ExperienceSection::kDone;
  const bool rolled = roll.state() == ui::ChanceRollGauge::kDone;
  // A showCount above 0 marks a page that was shown before. A full run goes from page 2 (filling)
  // to 3, from 3 (rolling) back to 2, and from 2 (now filled, roll shown but not done) to 3 again;
  // once the roll is done too, neither case holds and the answer is false.
  if (result->page() == 2 && (!filled || (!rolled && roll.showCount() > 0))) return TapTab(*result, 3);
  if (result->page() == 3 && !rolled && experience.showCount() > 0) return TapTab(*result, 2);
  return false;
}

bool ResultScreens::Settling() {
  ui::MatchResultView* result = ui::ViewManager::GetInstance().GetView<ui::MatchResultView>();
  if (!result || !result->IsVisible()) return false;
  // The experience section counts on whatever page is up, so an unplayed fill keeps this true even
  // on the rosters page; the roll counts only while its own page is shown.
  return result->autoMode() != ui::MatchResultView::kNone ||
         result->experience().stage() != ui::ExperienceSection::kDone ||
         (result->page() == 3 && result->rollGauge().state() != ui::ChanceRollGauge::kDone);
}

}  // namespace kestrel::app

namespace kestrel::app {

std::string ResultScreens::DescribeRosters() {
  ui::MatchResultView* result = ui::ViewManager::GetInstance().GetView<ui::MatchResultView>();
  if (!result || !result->IsVisible()) return {};
  std::string text;
  for (int side = 1; side <= 2; ++side) {
    std::string rows;
    int shown = 0;
    for (const auto& row : result->group(side).rows()) {
      // Rows without an entry or with a hidden root stand for no player on screen and are left out
      // of the count as well as the text.
      if (!row->entry() || !row->root || !row->root->activeSelf()) continue;
      ++shown;
      const auto label = [](const engine::Ref<engine::Text>& t) { return t ? t->text() : std::string("?"); };
      rows += (rows.empty() ? "" : ", ") + label(row->nameLabel) + " " + label(row->scoreLabel) + "/" +
              label(row->statLabels[0]) + "/" + label(row->statLabels[1]);
    }
    // Two rows on side 1 and none on side 2 give "side 1 2 (P1 10/3/1, P2 7/2/4); side 2 0": the
    // number after the side is the count of shown rows, and an empty side has no brackets.
    text += (side == 1 ? "" : "; ") + std::string("side ") + std::to_string(side) + " " + std::to_string(shown) +
            (rows.empty() ? "" : " (" + rows + ")");
  }
  return text;
}

}  // namespace kestrel::app

namespace kestrel::app {

std::string ResultScreens::WonReward() {
  ui::MatchResultView* result = ui::ViewManager::GetInstance().GetView<ui::MatchResultView>();
  if (!result || !result->IsVisible()) return {};
  const ui::ChanceRollGauge& roll = result->rollGauge();
  // A finished roll without active win content is a loss, so it reads the same as a roll still
  // running: empty.
  if (roll.state() != ui::ChanceRollGauge::kDone || !roll.winContent || !roll.winContent->activeSelf()) return {};
  return roll.rewardLabel ? roll.rewardLabel->text() : std::string();
}

}  // namespace kestrel::app

namespace kestrel::app {

namespace {

bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }

/// The first row of either side whose action button `which` shows.
ui::RosterRow* FirstOffering(ui::MatchResultView& result, engine::Ref<engine::GameObject> ui::RosterRow::*which) {
  // Side 1 is searched before side 2, each in row order. The pointer returned belongs to the
  // view's row, so use it at once.
  for (int side = 1; side <= 2; ++side) {
    for (const auto& row : result.group(side).rows()) {
      if (row->entry() && Shown((*row).*which)) return row.get();
    }
  }
  return nullptr;
}

}  // namespace

std::string ResultScreens::ActOnRosters() {
  ui::MatchResultView* result = ui::ViewManager::GetInstance().GetView<ui::MatchResultView>();
  if (!result || !result->IsVisible() || result->stage() != 2) return {};
  ui::ResultTabBar& bar = result->tabBar();
  std::string text;
  const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  if (bar.toggleA && Shown(bar.toggleA->gameObject()) && bar.toggleA->isOn()) {
    engine::EventSystem::Click(bar.toggleA->gameObject());
    if (ui::RosterRow* row = FirstOffering(*result, &ui::RosterRow::registryActionButton)) {
      // Read before the click, because the click runs handlers that may change the row's entry.
      const int64_t id = row->entry()->id;
      engine::EventSystem::Click(row->registryActionButton);
      add("registry " + std::to_string(id) + " (pending " +
          std::to_string(session::PlayerActionRegistry::GetInstance().GetPendingTarget()) + ")");
    }
    // Clicked again even when no row offered the action, so the toggle ends as it was found.
    engine::EventSystem::Click(bar.toggleA->gameObject());
  }
  if (ui::RosterRow* row = FirstOffering(*result, &ui::RosterRow::scriptActionButton)) {
    const int64_t id = row->entry()->id;
    engine::EventSystem::Click(row->scriptActionButton);
    // Refreshed as the row would be on its next change: the scripts now answer that they have acted.
    row->RefreshActionButtons();
    add("script " + std::to_string(id) + (Shown(row->scriptActionButton) ? " (button still shown)" : " (button gone)"));
  }
  if (bar.buttonC && Shown(bar.buttonC->gameObject())) {
    engine::EventSystem::Click(bar.buttonC->gameObject());
    add("lists");
  }
  return text;
}

int ResultScreens::OpenRankDetail() {
  ui::MatchResultView* result = ui::ViewManager::GetInstance().GetView<ui::MatchResultView>();
  if (!result || !result->IsVisible() || result->page() != 2) return 0;
  const ui::ExperienceSection& experience = result->experience();
  // Everything is tested before the click, the widget included, so a 0 from here means that
  // nothing was tapped.
  if (experience.stage() != ui::ExperienceSection::kDone || !experience.rankDetailButton ||
      !Shown(experience.rankDetailButton->gameObject()) || !experience.rankWidget())
    return 0;
  engine::EventSystem::Click(experience.rankDetailButton->gameObject());
  return experience.rankWidget()->newRank;
}

}  // namespace kestrel::app

namespace kestrel::app {

namespace {

// The action buttons are hidden by scale, not by activity.
bool ShownByScale(const engine::Ref<engine::Button>& button) {
  // An active button scaled to 0 counts as hidden, which a test of activity alone would miss.
  return button && button->gameObject()->activeInHierarchy() && button->transform()->localScale().x > 0;
}

}  // namespace

std::string ResultScreens::TapActionButtons() {
  ui::MatchResultView* result = ui::ViewManager::GetInstance().GetView<ui::MatchResultView>();
  if (!result || !result->IsVisible() || result->stage() != 2) return {};
  ui::ResultTabBar& bar = result->tabBar();
  std::string sent;
  // The pairs hold copies of the button references, so the loop does not go back to the bar after
  // a click. The tag is noted when its button is clicked; it is not read back from a request.
  for (const auto& [button, tag] : {std::pair{bar.actionButtonA, "418"}, std::pair{bar.actionButtonB, "417"}}) {
    if (!ShownByScale(button)) continue;
    engine::EventSystem::Click(button->gameObject());
    sent += (sent.empty() ? "" : ", ") + std::string(tag);
  }
  return sent;
}

}  // namespace kestrel::app
