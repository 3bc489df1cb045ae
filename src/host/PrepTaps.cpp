/*
 * Stands in for a player's finger on the preparation screens: each function looks up its view,
 * gives an empty result while the view or its target is not ready, and otherwise taps the target's
 * centre. The functions keep no state between calls, so a caller can repeat one until it returns
 * something. What comes back tells what was tapped, not whether the server agreed.
 */
#include "host/PrepTaps.h"

#include "app/session/PrepScreens.h"
#include "engine/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TouchInput.h"
#include "ui/ViewManager.h"
#include "ui/selection/prep/LoadoutPanels.h"
#include "ui/selection/prep/LoadoutStepView.h"
#include "ui/selection/prep/MatchPrepState.h"
#include "ui/selection/prep/MatchPrepView.h"
#include "ui/selection/prep/MatchReadyView.h"
#include "ui/selection/prep/MatchRosterView.h"
#include "ui/selection/prep/OptionPicker.h"
#include "ui/selection/prep/SlotAssignView.h"
#include "ui/selection/prep/SlotGridCell.h"

namespace kestrel::host {

std::string TapWeaponCell() {
  ui::LoadoutStepView* step = ui::ViewManager::GetInstance().GetView<ui::LoadoutStepView>();
  if (!step || !step->IsVisible() || !step->cells() || !step->picker()) return {};
  ui::LoadoutCell* cell = nullptr;
  // Takes the first cell of group 1 that is visible and equipped; it must also have a strip,
  // because the option slots used below are read from it.
  for (ui::LoadoutCell* c : step->cells()->group(1)) {
    if (c->visible() && c->equipped() && c->strip()) {
      cell = c;
      break;
    }
  }
  if (!cell) return {};
  engine::TouchInput::TapCentreOf(cell->gameObject());
  // First the player opens the picker on the cell's first option and closes it again without a choice.
  bool closed = false;
  // Only the first visible slot is tried: the break at the end leaves the loop whether or not the
  // picker opened.
  for (const auto& slot : cell->strip()->optionSlots()) {
    if (!slot->visible()) continue;
    engine::TouchInput::TapCentreOf(slot->gameObject());
    const auto close = step->gameObject()->transform()->Find(std::string(ui::LoadoutStepView::kPickerPath) + "/" +
                                                            ui::OptionPicker::kClosePath);
    // A callback on the picker is the sign that the slot's tap opened it. Without one the close
    // button is left alone and the returned text does not mention a closing.
    if (close && step->picker()->hasCallback()) {
      engine::EventSystem::Click(close->gameObject());
      closed = true;
    }
    break;
  }
  // The tap is handed in as a function, so an option is chosen by touching its item, as a player
  // would.
  const auto pick = app::PrepScreens::PickOtherOption(*step, cell->strip()->optionSlots(),
                                                      [](ui::OptionItem& item) { engine::TouchInput::TapCentreOf(item.gameObject()); });
  // Empty although taps have already gone out: the cell and perhaps a slot were touched, so a
  // caller that tries again repeats those taps as well.
  if (!pick) return {};
  return std::to_string(cell->itemId()) + ": kind " + std::to_string(pick->kind) + ", " + std::to_string(pick->chosen) +
         " for " + std::to_string(pick->before) + (closed ? "; the picker closed once without a choice first" : "");
}

std::optional<int> TapOtherSlot() {
  ui::SlotAssignView* step = ui::ViewManager::GetInstance().GetView<ui::SlotAssignView>();
  if (!step || !step->IsVisible() || !step->grid() || !step->state()) return std::nullopt;
  const int local = step->state()->slots.FindLocalSlot();
  for (const auto& cell : step->grid()->cells()) {
    // Cells without an entry, the player's own slot and inactive cells are passed over. With the
    // player in slot 3 and active cells for 3, 5 and 7 in that order, the tap goes to 5.
    if (!cell->entry() || cell->entry()->slotIndex == local || !cell->gameObject()->activeInHierarchy()) continue;
    engine::TouchInput::TapCentreOf(cell->gameObject());
    return cell->entry()->slotIndex;
  }
  return std::nullopt;
}

std::pair<int, int> TapSlotMarkers() {
  ui::SlotAssignView* step = ui::ViewManager::GetInstance().GetView<ui::SlotAssignView>();
  if (!step || !step->IsVisible()) return {0, 0};
  int tapped = 0, locked = 0;
  // All markers with an active graphic are tapped within one call. Locked ones count in both
  // numbers, so three active markers of which one is locked give {3, 1}.
  for (const auto& marker : step->markers()) {
    if (!marker->graphic() || !marker->graphic()->gameObject()->activeInHierarchy()) continue;
    engine::TouchInput::TapCentreOf(marker->graphic()->gameObject());
    ++tapped;
    if (marker->locked()) ++locked;
  }
  return {tapped, locked};
}

bool TapStepTab(int step) {
  ui::MatchPrepView* prep = ui::ViewManager::GetInstance().GetView<ui::MatchPrepView>();
  ui::StepTabButton* tab = prep && prep->IsVisible() ? prep->tab(step) : nullptr;
  // The step is not compared with the current one here; passing an earlier step is up to the
  // caller.
  if (!tab || !tab->graphic() || !tab->graphic()->gameObject()->activeInHierarchy()) return false;
  engine::TouchInput::TapCentreOf(tab->graphic()->gameObject());
  return true;
}

bool TapRosterButton() {
  ui::MatchRosterView* roster = ui::ViewManager::GetInstance().GetView<ui::MatchRosterView>();
  if (!roster || !roster->IsVisible()) return false;
  // The button is looked up by its path below the roster's own transform, so renaming or moving
  // that object makes this return false, just as a hidden overlay does.
  const engine::Ref<engine::Transform> button = roster->gameObject()->transform()->Find(ui::MatchRosterView::kButtonPath);
  if (!button || !button->gameObject()->activeInHierarchy()) return false;
  engine::TouchInput::TapCentreOf(button->gameObject());
  return true;
}

std::string TapMarkButton(const std::string& tapped) {
  ui::MatchReadyView* ready = ui::ViewManager::GetInstance().GetView<ui::MatchReadyView>();
  if (!ready || !ready->IsVisible()) return {};
  const engine::Ref<engine::Transform> root = ready->gameObject()->transform();
  const engine::Ref<engine::Transform> button = root->Find(ui::MatchReadyView::kButtonPath);
  const engine::Ref<engine::Transform> label = root->Find(ui::MatchReadyView::kLabelPath);
  if (!button || !button->gameObject()->activeInHierarchy() || !label) return {};
  const engine::Ref<engine::Text> text = label->gameObject()->GetComponent<engine::Text>();
  std::string shown = text ? text->text() : std::string();
  // A caller passes back the label it got last, which holds off a second tap until the button's
  // text changes: after "A" was returned, nothing is tapped while it reads "A", and "B" is tapped.
  // An empty `tapped` accepts whatever non-empty label is shown.
  if (shown.empty() || shown == tapped) return {};
  engine::TouchInput::TapCentreOf(button->gameObject());
  return shown;
}

std::string TapItemCell() {
  ui::LoadoutStepView* step = ui::ViewManager::GetInstance().GetView<ui::LoadoutStepView>();
  if (!step || !step->IsVisible() || !step->cells()) return {};
  // Type 3 is searched to its end before type 4, so a type 4 cell is tapped only when no type 3
  // cell qualifies.
  for (int type : {3, 4}) {
    for (ui::LoadoutCell* c : step->cells()->group(type)) {
      // The same item can be tapped again by a later call until its cell reads as equipped.
      if (!c->visible() || c->equipped() || !c->gameObject()->activeInHierarchy()) continue;
      engine::TouchInput::TapCentreOf(c->gameObject());
      return "item " + std::to_string(c->itemId()) + " of type " + std::to_string(type);
    }
  }
  return {};
}

}  // namespace kestrel::host
