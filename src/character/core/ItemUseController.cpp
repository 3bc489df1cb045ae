/*
 * Turns the server's answers about a reported use into the pending and in-use flags, the player's
 * hints and process-wide counts; OnUseResult opens a use and EndUse closes it.
 */
#include "character/core/ItemUseController.h"

#include "battle/ports/Hints.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Equipment.h"

namespace kestrel::character {

namespace {
ItemUseController::Tally gTally;
}

const ItemUseController::Tally& ItemUseController::GetTally() { return gTally; }

void ItemUseController::OnUseResult(bool accepted, bool announce) {
  if (!accepted) {
    ++gTally.refused;
    // An item without its row is refused by no name.
    const config::EquipmentRow* row = item_.GetConfig();
    battle::Hints::ShowWithArgs(kRefusedHint, {row ? EquipmentRowUtil::GetNameText(row) : std::string()});
    return;
  }
  ++gTally.accepted;
  usePending_ = false;
  inUse_ = true;
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  // Without a running session the start is 0, the same value as before any accepted use.
  useStart_ = session ? session->GetNow() : 0;
  if (announce) battle::Hints::Show(kAcceptedHint);
}

void ItemUseController::EndUse() {
  ++gTally.ended;
  // Tested before the flags are cleared, or every end would count as unconfirmed.
  if (!inUse_) ++gTally.endedUnconfirmed;
  usePending_ = false;
  inUse_ = false;
  OnUseEnded();
}

}  // namespace kestrel::character
