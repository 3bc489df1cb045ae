#include "battle/session/SpectatorRoster.h"

#include "battle/BattleContext.h"
#include "battle/session/BattleAgents.h"

namespace kestrel::battle {

SpectatorRoster::SpectatorRoster(std::map<int, IBattleAgent*> players, IBattleAgent* localAgent)
    : players_(std::move(players)) {
  for (const auto& [id, agent] : players_) {
    if (agent == localAgent) {
      watchedId_ = id;
      return;
    }
  }
  if (!players_.empty()) watchedId_ = players_.begin()->first;
}

IBattleAgent* SpectatorRoster::GetWatched() const {
  auto it = players_.find(watchedId_);
  return it == players_.end() ? nullptr : it->second;
}

IBattleCharacter* SpectatorRoster::GetWatchedCharacter() const {
  IBattleAgent* agent = GetWatched();
  return agent ? agent->GetCharacter() : nullptr;
}

int SpectatorRoster::Advance() {
  if (players_.empty()) return watchedId_ = 0;
  auto it = players_.upper_bound(watchedId_);
  watchedId_ = it == players_.end() ? players_.begin()->first : it->first;
  return watchedId_;
}

ICameraTarget* SpectatorRoster::GetCameraTarget() {
  auto* focus = dynamic_cast<IFocusTarget*>(GetWatched());
  return focus ? focus->GetCameraTarget() : nullptr;
}

}  // namespace kestrel::battle
