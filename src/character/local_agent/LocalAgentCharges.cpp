// The charge timers the server announces for the local character, and the
// routing of item inputs and loadout requests to the item controllers.

#include "battle/session/InputState.h"
#include "character/core/Character.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"
#include "engine/Time.h"

namespace kestrel::character {

// Files the notice under one of four groups. Kind 0 uses group 0 for the first character and 1 for
// the second; kind 1 uses 2 and 3. A notice naming neither as this character is ignored.
void LocalCharacterAgent::OnChargeNotice(const ChargeNotice& notice) {
  if (notice.skip) return;
  if (notice.kind != 0 && notice.kind != 1) {
    Log::ErrorFormat("LocalCharacterAgent: a charge notice of kind {0} (0 and 1 are known); ignored", notice.kind);
    return;
  }
  const Character* c = GetCharacterRef();
  if (!c) return;
  const int id = c->GetCharacterId();
  int group = -1;
  if (notice.firstCharacterId == id)
    group = notice.kind == 1 ? 2 : 0;
  else if (notice.secondCharacterId == id)
    group = notice.kind == 1 ? 3 : 1;
  if (group < 0) return;
  // A tenth of a second is added to the announced time, so 1500 ms runs for 1.6 seconds. A new
  // notice replaces the group's running timer.
  const float seconds = static_cast<float>(notice.milliseconds) / 1000.0f + 0.1f;
  charges_[static_cast<size_t>(group)] = {seconds, seconds, notice.count};
}

// The count is what marks a group as running: it drops to 0 when the time goes below zero, and
// such groups are skipped from then on.
void LocalCharacterAgent::TickChargeTimers() {
  const float dt = engine::Time::deltaTime();
  for (ChargeGroup& g : charges_) {
    if (g.count < 1) continue;
    g.remaining -= dt;
    if (g.remaining < 0) g.count = 0;
  }
}

// Starts at 1 and falls as time runs; a group outside 0 to 3, or one never started, gives 0.
float LocalCharacterAgent::GetChargeRatio(int group) const {
  if (group < 0 || group > 3) return 0;
  const ChargeGroup& g = charges_[static_cast<size_t>(group)];
  return g.total > 0 ? g.remaining / g.total : 0;
}

int32_t LocalCharacterAgent::GetChargeCount(int group) const {
  return group >= 0 && group <= 3 ? charges_[static_cast<size_t>(group)].count : 0;
}

void LocalCharacterAgent::ForwardInputPhase(uint16_t slotId, int32_t phase, const std::any& argument) {
  EquipmentController* controller = FindController(slotId);
  if (!controller) {
    Log::ErrorFormat("LocalCharacterAgent: no controller for item {0}; input phase {1} dropped", slotId, phase);
    return;
  }
  controller->HandleInputPhase(phase, argument);
}

// Only raises a request flag in the input state, and only if the item can be used now; the switch
// itself is not made here.
void LocalCharacterAgent::RequestSelectLoadout1() {
  EquipmentController* controller = GetPrimarySlotController();
  if (controller && controller->CanUseNow()) battle::InputState::GetInstance().PrimarySlotRequest = true;
}

void LocalCharacterAgent::RequestSelectLoadout2() {
  EquipmentController* controller = GetAlternateSlotController();
  if (controller && controller->CanUseNow()) battle::InputState::GetInstance().AlternateSlotRequest = true;
}

}  // namespace kestrel::character
