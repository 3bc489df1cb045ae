/*
 * Shows one team's record: state, side colour, score and member slots. Awake builds the slots
 * through a factory chosen by side, and Refresh picks the record and draws it.
 */
#include "app/panels/TeamPanel.h"

#include "engine/Transform.h"
#include "engine/ui/Graphic.h"

namespace kestrel::app {

int& TeamData::TeamMode() {
  static int mode = 0;
  return mode;
}

// Empty until assigned; it must be set before Awake runs, or the slots stay unfilled.
TeamPanel::SlotFactory& TeamPanel::OwnSideFactory() {
  static SlotFactory factory;
  return factory;
}

TeamPanel::SlotFactory& TeamPanel::OtherSideFactory() {
  static SlotFactory factory;
  return factory;
}

void TeamPanel::Awake() {
  engine::Ref<engine::Transform> holder = transform()->Find(kSlotsPath);
  if (!holder) return;
  const SlotFactory& factory = otherSide ? OtherSideFactory() : OwnSideFactory();
  for (int i = 0; i < kSlotCount; ++i) {
    // Children are named from 1: index 0 takes the child "1".
    engine::Ref<engine::Transform> slot = holder->Find(std::to_string(i + 1));
    if (slot && factory) slots[static_cast<size_t>(i)] = factory(*slot->gameObject());
  }
}

const TeamRecord& TeamPanel::GetRecord() const {
  const TeamData& data = TeamData::GetInstance();
  // Mode 1 swaps the records: the own side then shows b and the other side a; in any other mode it
  // is a and b.
  const bool modeOne = TeamData::TeamMode() == 1;
  if (otherSide) return modeOne ? data.a : data.b;
  return modeOne ? data.b : data.a;
}

void TeamPanel::Refresh() {
  // Chosen again at each refresh, so a mode change shows from the next call; RefreshSlots relies
  // on this pointer.
  record = &GetRecord();
  if (stateOne) stateOne->SetActive(record->state == 1);
  if (stateOther) stateOther->SetActive(record->state != 1);
  if (engine::Graphic* g = tint.get()) g->SetColor(record->side == 1 ? kSideOneColor : kSideOtherColor);
  RefreshSlots();
  if (engine::Text* t = score.get()) t->SetText(std::to_string(record->score));
}

void TeamPanel::RefreshSlots() {
  if (!record) return;
  // With two members, slots 0 and 1 get a record and later slots get null; members beyond the last
  // slot are not shown.
  for (size_t i = 0; i < slots.size(); ++i)
    if (ITeamMemberSlot* slot = slots[i].get()) slot->Show(i < record->members.size() ? &record->members[i] : nullptr);
}

std::unique_ptr<engine::Component> TeamPanel::Clone() const {
  auto copy = std::make_unique<TeamPanel>();
  // Only the side is carried over; the copy's own Awake builds its slots.
  copy->otherSide = otherSide;
  return copy;
}

}  // namespace kestrel::app
