/*
 * Runs the start and end steps of a battle mode around a session that may be passed in or taken
 * from ActiveBattle. The standard start logs the mode row, announces the scene and then refreshes
 * the mode view; a missing row changes the returned result but stops none of these steps.
 */
#include "battle/modes/StandardBattleMode.h"

#include <any>
#include <string>

#include "battle/BattleContext.h"
#include "battle/ports/Views.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/tables/battle_tables.gen.h"
#include "core/Log.h"

namespace kestrel::battle {

int64_t SharedCounterPair::first = 0;
int64_t SharedCounterPair::second = 1;

bool BattleMode::OnBattleStart(BattleSession* session) {
  if (!session) session = ActiveBattle::GetSession();
  const config::BattleModeRow* row = session ? session->GetBattleModeRow() : nullptr;
  if (!row) {
    Log::Error("BattleMode: the battle has no mode row");
    return false;
  }
  Log::Info("BattleMode: mode " + std::to_string(row->GetColumn0()));
  return true;
}

// Returned by reference so that a caller can assign the function; while it is empty,
// RefreshModeView sends 0.
std::function<int32_t()>& StandardBattleMode::ViewValue() {
  static std::function<int32_t()> value;
  return value;
}

std::unique_ptr<BattleSession> StandardBattleMode::CreateSession(BattleContext* context) {
  return std::make_unique<BattleSession>(context);
}

void StandardBattleMode::RefreshModeView() {
  const int32_t value = ViewValue() ? ViewValue()() : 0;
  battle::Views::Refresh(kModeView, true, battle::ViewArgs{std::any(true), std::any(value)});
}

bool StandardBattleMode::OnBattleStart(BattleSession* session) {
  const bool announced = BattleMode::OnBattleStart(session);
  // The base step resolves a null session only in its own copy of the parameter, so it is looked
  // up again here.
  if (!session) session = ActiveBattle::GetSession();
  // The scene's picture (or its row's text) goes up as the battle starts.
  if (session) session->AnnounceScene();
  RefreshModeView();
  return announced;
}

void StandardBattleMode::OnBattleEnd() {
  for (int view : kResultViews) battle::Views::Close(view);
}

}  // namespace kestrel::battle
