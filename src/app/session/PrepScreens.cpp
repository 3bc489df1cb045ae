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

int PrepScreens::Step() {
  ui::MatchPrepView* prep = Shown();
  if (!prep || !prep->state()) return 0;
  return prep->state()->currentStep.value_or(0);
}

bool PrepScreens::Next() {
  ui::MatchPrepView* prep = Shown();
  const int step = Step();
  if (!prep || step <= 0 || step >= 4) return false;
  // The player's finger on the view's own next button, which shows on every step but the last.
  const engine::Ref<engine::GameObject>& next = prep->nextButtonObject();
  if (!next || !next->activeInHierarchy()) return false;
  engine::EventSystem::Click(next, engine::TouchInput::ScreenCentreOf(next));
  return true;
}

bool PrepScreens::AskMode() {
  ui::MatchPrepView* prep = Shown();
  const engine::Ref<engine::GameObject>& mode = prep ? prep->modeButtonObject() : engine::Ref<engine::GameObject>();
  if (!mode || !mode->activeInHierarchy() || !prep->state()) return false;
  engine::EventSystem::Click(mode, engine::TouchInput::ScreenCentreOf(mode));
  return true;
}

std::string PrepScreens::PickOption() {
  ui::LoadoutStepView* step = ui::ViewManager::GetInstance().GetView<ui::LoadoutStepView>();
  if (!step || !step->IsVisible() || !step->detail() || !step->picker() || !step->state()) return {};
  ui::OptionItem* slot = nullptr;
  for (const auto& s : step->detail()->optionSlots()) {
    if (s->visible()) {
      slot = s.get();
      break;
    }
  }
  if (!slot) return {};
  const int before = slot->optionId();
  const int kind = slot->kind();
  slot->OnClick();
  ui::OptionPicker& picker = *step->picker();
  ui::OptionItem* choice = nullptr;
  for (const auto& item : picker.items()) {
    if (item->visible() && item->optionId() != before) {
      choice = item.get();
      break;
    }
  }
  if (!picker.hasCallback() || !choice) return {};
  const int chosen = choice->optionId();
  choice->OnClick();
  const auto confirm = step->gameObject()->transform()->Find(std::string(ui::LoadoutStepView::kPickerPath) + "/" +
                                                            ui::OptionPicker::kConfirmPath);
  if (!confirm) return {};
  engine::EventSystem::Click(confirm->gameObject());
  return "kind " + std::to_string(kind) + " of " + std::to_string(step->state()->loadout.selectedId) + ": " +
         std::to_string(chosen) + " for " + std::to_string(before);
}

bool PrepScreens::AlertShown() {
  ui::AlertDialogView* alert = ui::ViewManager::GetInstance().GetView<ui::AlertDialogView>();
  return alert && alert->IsVisible() && alert->GetRequest();
}

bool PrepScreens::DismissAlert(double& shown, double step, double after) {
  ui::AlertDialogView* alert = ui::ViewManager::GetInstance().GetView<ui::AlertDialogView>();
  if (!AlertShown()) {
    shown = 0;
    return false;
  }
  if ((shown += step) < after) return false;
  shown = 0;
  alert->PressDefaultButton();
  return true;
}

}  // namespace kestrel::app
