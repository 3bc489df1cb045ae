#include "host/PrepTaps.h"

#include "engine/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/TouchInput.h"
#include "ui/ViewManager.h"
#include "ui/selection/prep/LoadoutPanels.h"
#include "ui/selection/prep/LoadoutStepView.h"
#include "ui/selection/prep/MatchPrepState.h"
#include "ui/selection/prep/MatchPrepView.h"
#include "ui/selection/prep/MatchRosterView.h"
#include "ui/selection/prep/OptionPicker.h"
#include "ui/selection/prep/SlotAssignView.h"
#include "ui/selection/prep/SlotGridCell.h"

namespace kestrel::host {

namespace {
void Tap(const engine::Ref<engine::GameObject>& object) {
  engine::EventSystem::Click(object, engine::TouchInput::ScreenCentreOf(object));
}
}  // namespace

std::string TapWeaponCell() {
  ui::LoadoutStepView* step = ui::ViewManager::GetInstance().GetView<ui::LoadoutStepView>();
  if (!step || !step->IsVisible() || !step->cells() || !step->picker()) return {};
  ui::LoadoutCell* cell = nullptr;
  for (ui::LoadoutCell* c : step->cells()->group(1)) {
    if (c->visible() && c->equipped() && c->strip()) {
      cell = c;
      break;
    }
  }
  if (!cell) return {};
  Tap(cell->gameObject());
  ui::OptionItem* slot = nullptr;
  for (const auto& s : cell->strip()->optionSlots()) {
    if (s->visible()) {
      slot = s.get();
      break;
    }
  }
  if (!slot) return {};
  const int before = slot->optionId();
  const int kind = slot->kind();
  Tap(slot->gameObject());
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
  Tap(choice->gameObject());
  const auto confirm = step->gameObject()->transform()->Find(std::string(ui::LoadoutStepView::kPickerPath) + "/" +
                                                            ui::OptionPicker::kConfirmPath);
  if (!confirm) return {};
  engine::EventSystem::Click(confirm->gameObject());
  return std::to_string(cell->itemId()) + ": kind " + std::to_string(kind) + ", " + std::to_string(chosen) + " for " +
         std::to_string(before);
}

std::optional<int> TapOtherSlot() {
  ui::SlotAssignView* step = ui::ViewManager::GetInstance().GetView<ui::SlotAssignView>();
  if (!step || !step->IsVisible() || !step->grid() || !step->state()) return std::nullopt;
  const int local = step->state()->slots.FindLocalSlot();
  for (const auto& cell : step->grid()->cells()) {
    if (!cell->entry() || cell->entry()->slotIndex == local || !cell->gameObject()->activeInHierarchy()) continue;
    Tap(cell->gameObject());
    return cell->entry()->slotIndex;
  }
  return std::nullopt;
}

std::pair<int, int> TapSlotMarkers() {
  ui::SlotAssignView* step = ui::ViewManager::GetInstance().GetView<ui::SlotAssignView>();
  if (!step || !step->IsVisible()) return {0, 0};
  int tapped = 0, locked = 0;
  for (const auto& marker : step->markers()) {
    if (!marker->graphic() || !marker->graphic()->gameObject()->activeInHierarchy()) continue;
    Tap(marker->graphic()->gameObject());
    ++tapped;
    if (marker->locked()) ++locked;
  }
  return {tapped, locked};
}

bool TapStepTab(int step) {
  ui::MatchPrepView* prep = ui::ViewManager::GetInstance().GetView<ui::MatchPrepView>();
  ui::StepTabButton* tab = prep && prep->IsVisible() ? prep->tab(step) : nullptr;
  if (!tab || !tab->graphic() || !tab->graphic()->gameObject()->activeInHierarchy()) return false;
  Tap(tab->graphic()->gameObject());
  return true;
}

bool TapRosterButton() {
  ui::MatchRosterView* roster = ui::ViewManager::GetInstance().GetView<ui::MatchRosterView>();
  if (!roster || !roster->IsVisible()) return false;
  const engine::Ref<engine::Transform> button = roster->gameObject()->transform()->Find(ui::MatchRosterView::kButtonPath);
  if (!button || !button->gameObject()->activeInHierarchy()) return false;
  Tap(button->gameObject());
  return true;
}

}  // namespace kestrel::host
