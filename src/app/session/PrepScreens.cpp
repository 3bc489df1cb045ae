#include "app/session/PrepScreens.h"

#include "ui/AlertDialogView.h"
#include "ui/ViewManager.h"
#include "ui/selection/prep/MatchPrepState.h"
#include "ui/selection/prep/MatchPrepView.h"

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
  prep->OnNextClicked();
  return true;
}

bool PrepScreens::AlertShown() {
  ui::AlertDialogView* alert = ui::ViewManager::GetInstance().GetView<ui::AlertDialogView>();
  return alert && alert->IsVisible() && alert->GetRequest();
}

bool PrepScreens::DismissAlert(int& frames, int after) {
  ui::AlertDialogView* alert = ui::ViewManager::GetInstance().GetView<ui::AlertDialogView>();
  if (!AlertShown()) {
    frames = 0;
    return false;
  }
  if (++frames < after) return false;
  frames = 0;
  alert->PressDefaultButton();
  return true;
}

}  // namespace kestrel::app
