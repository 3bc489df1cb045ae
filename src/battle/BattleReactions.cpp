/*
 * Holds one process-wide set of handlers and passes a raised report to the matching one; Install
 * replaces the whole set, so a handler left empty there is dropped.
 */
#include "battle/BattleReactions.h"

namespace kestrel::battle {

namespace {
BattleReactions::Handlers& H() {
  static auto* h = new BattleReactions::Handlers();
  return *h;
}
}  // namespace

void BattleReactions::Install(Handlers handlers) { H() = std::move(handlers); }

void BattleReactions::RaiseLocalPlayerKilled(const LocalPlayerKilledReport& report) {
  // Calls a copy, so the handler may itself call Install.
  if (auto fn = H().localPlayerKilled) fn(report);
}
void BattleReactions::RaiseLocalPlayerEvent(const LocalPlayerEventReport& report) {
  if (auto fn = H().localPlayerEvent) fn(report);
}
void BattleReactions::RaiseBattleEntered(const BattleEnteredReport& report) {
  if (auto fn = H().battleEntered) fn(report);
}

}  // namespace kestrel::battle
