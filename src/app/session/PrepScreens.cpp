/*
 * Looks its view up anew on each call and returns an empty result when the view is not ready, so a
 * caller can simply ask again later. PickOption checks the loadout view and hands its slots to
 * PickOtherOption, which taps a slot, chooses and confirms within one call. No state is kept here:
 * the time an alert has been up lives in the caller's variable.
 */
#include "app/session/PrepScreens.h"

#include "ui/AlertDialogView.h"
#include "ui/ViewManager.h"
#include "ui/selection/prep/MatchPrepState.h"
#include "ui/selection/prep/LoadoutPanels.h"
#include "ui/selection/prep/LoadoutStepView.h"
#include "ui/selection/prep/MatchPrepView.h"
#include "ui/selection/prep/OptionPicker.h"
#include "engine/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/TouchInput.h"

namespace kestrel::app {

namespace {
ui::MatchPrepView* Shown() {
  ui::MatchPrepView* prep = ui::ViewManager::GetInstance().GetView<ui::MatchPrepView>();
  return prep && prep->IsVisible() ? prep : nullptr;
}
}  // namespace

// 0 stands for a hidden screen, a missing state and a step not yet set alike.
int PrepScreens::Step() {
  ui::MatchPrepView* prep = Shown();
  if (!prep || !prep->state()) return 0;
  return prep->state()->currentStep.value_or(0);
}

bool PrepScreens::Next() {
  ui::MatchPrepView* prep = Shown();
  const int step = Step();
  // Steps 1 to 3 go on; 0 and 4 stop here.
  if (!prep || step <= 0 || step >= 4) return false;
  // The player's finger on the view's own next button, which shows on every step but the last.
  const engine::Ref<engine::GameObject>& next = prep->nextButtonObject();
  if (!next || !next->activeInHierarchy()) return false;
  engine::TouchInput::TapCentreOf(next);
  return true;
}

bool PrepScreens::AskMode() {
  ui::MatchPrepView* prep = Shown();
  // Without a screen this is an empty reference, so the test of `mode` below fails first and
  // `prep` is not dereferenced.
  const engine::Ref<engine::GameObject>& mode = prep ? prep->modeButtonObject() : engine::Ref<engine::GameObject>();
  if (!mode || !mode->activeInHierarchy() || !prep->state()) return false;
  engine::TouchInput::TapCentreOf(mode);
  return true;
}

std::optional<PrepScreens::OptionPick> PrepScreens::PickOtherOption(
    ui::LoadoutStepView& step, const std::vector<std::unique_ptr<ui::OptionItem>>& slots, void (*tap)(ui::OptionItem&)) {
  if (!step.picker()) return std::nullopt;
  ui::OptionItem* slot = nullptr;
  for (const auto& s : slots) {
    if (s->visible()) {
      slot = s.get();
      break;
    }
  }
  if (!slot) return std::nullopt;
  OptionPick pick;
  // Read before the tap, because the slot's option is what the pick replaces.
  pick.before = slot->optionId();
  pick.kind = slot->kind();
  tap(*slot);
  ui::OptionPicker& picker = *step.picker();
  ui::OptionItem* choice = nullptr;
  for (const auto& item : picker.items()) {
    // The first visible option that differs wins: with -1 in the slot and 3601 on offer, 3601 is
    // taken.
    if (item->visible() && item->optionId() != pick.before) {
      choice = item.get();
      break;
    }
  }
  // The slot has been tapped by now, so giving up from here on does not undo that tap.
  if (!picker.hasCallback() || !choice) return std::nullopt;
  pick.chosen = choice->optionId();
  tap(*choice);
  const auto confirm = step.gameObject()->transform()->Find(std::string(ui::LoadoutStepView::kPickerPath) + "/" +
                                                           ui::OptionPicker::kConfirmPath);
  if (!confirm) return std::nullopt;
  engine::EventSystem::Click(confirm->gameObject());
  return pick;
}

std::string PrepScreens::PickOption() {
  ui::LoadoutStepView* step = ui::ViewManager::GetInstance().GetView<ui::LoadoutStepView>();
  if (!step || !step->IsVisible() || !step->detail() || !step->state()) return {};
  // The lambda captures nothing, which lets it convert to the plain function pointer that `tap`
  // is.
  const auto pick = PickOtherOption(*step, step->detail()->optionSlots(), [](ui::OptionItem& item) { item.OnClick(); });
  if (!pick) return {};
  return "kind " + std::to_string(pick->kind) + " of " + std::to_string(step->state()->loadout.selectedId) + ": " +
         std::to_string(pick->chosen) + " for " + std::to_string(pick->before);
}

bool PrepScreens::AlertShown() {
  ui::AlertDialogView* alert = ui::ViewManager::GetInstance().GetView<ui::AlertDialogView>();
  return alert && alert->IsVisible() && alert->GetRequest();
}

bool PrepScreens::DismissAlert(double& shown, double step, double after) {
  ui::AlertDialogView* alert = ui::ViewManager::GetInstance().GetView<ui::AlertDialogView>();
  // Also covers a missing view, so `alert` is not null further down.
  if (!AlertShown()) {
    shown = 0;
    return false;
  }
  // With a step of 0.5 and a limit of 2, three calls return false and the fourth presses the
  // button.
  if ((shown += step) < after) return false;
  shown = 0;
  alert->PressDefaultButton();
  return true;
}

}  // namespace kestrel::app
