/*
 * Runs a single hint slot: pending_ is the hint a confirmation would show, current_ the one on
 * screen, and locked_ blocks showing and ordinary hiding. ShowHint and HideHint respect the lock,
 * ForceHide ignores it, and ConfirmHint holds it until its timer calls Unlock.
 */
#include "battle/systems/BattleHints.h"

#include "battle/ports/Hints.h"
#include "config/ConfigTables.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"
#include "core/TimerService.h"

namespace kestrel::battle {

void BattleHints::Init() {
  CancelTimers();
  // Release cancels the unlock timer but leaves the lock set, so a slot still locked then is freed
  // here.
  locked_ = false;
  pending_ = current_ = 0;
}

void BattleHints::Release() {
  ForceHide();
  CancelTimers();
}

void BattleHints::CancelTimers() {
  auto& timers = TimerService::GetInstance();
  if (unlockTimer_) timers.Cancel(unlockTimer_);
  if (hideTimer_) timers.Cancel(hideTimer_);
  unlockTimer_ = hideTimer_ = 0;
}

void BattleHints::ShowHint(bool useFirst, int32_t first, int32_t second) {
  if (locked_) return;
  const int32_t id = useFirst ? first : second;
  // Replacing a visible hint also clears pending_, because HideHint ends in ForceHide; asking for
  // the same id again leaves pending_ alone.
  if (id != current_) {
    HideHint();
    if (id != 0) battle::Hints::Show(id);
  }
  current_ = id;
}

void BattleHints::HideHint() {
  if (locked_ || current_ == 0) return;
  ForceHide();
}

void BattleHints::ForceHide() {
  if (current_ == 0) return;
  battle::Hints::Hide(current_);
  pending_ = current_ = 0;
}

void BattleHints::ConfirmHint() {
  if (locked_ || pending_ == 0) return;
  auto hints = config::ConfigTables::GetHintTable();
  // Looked up before locking, since the row supplies the time after which the lock ends.
  const config::HintRow* row = hints ? hints->GetRow(pending_) : nullptr;
  if (!row) {
    Log::ErrorFormat("battle hints: the pending hint {0} has no row; nothing to confirm", pending_);
    return;
  }
  locked_ = true;
  unlockTimer_ = TimerService::GetInstance().Schedule(row->GetDuration(), [this] {
    // Zeroed on firing so that CancelTimers does not cancel a timer that has already run.
    unlockTimer_ = 0;
    Unlock();
  });
  // The shown hint stays: the lock is set, so this hide does nothing.
  battle::Hints::Show(pending_);
  current_ = pending_;
}

void BattleHints::HideLater() {
  if (locked_ || current_ == 0) return;
  hideTimer_ = TimerService::GetInstance().Schedule(kHideLaterDelay, [this] {
    hideTimer_ = 0;
    HideHint();
  });
}

}  // namespace kestrel::battle
