#pragma once
// The players the local player may watch (the local agent among them) and
// the one watched now; as a focus it shows the watched player's camera target.
// Made by the session on first need and kept by the battle manager. Main
// thread only.

#include <map>

#include "battle/session/Focus.h"

namespace kestrel::battle {

class IBattleAgent;
class IBattleCharacter;

class SpectatorRoster final : public IFocusTarget {
 public:
  /// Watches the local agent first.
  SpectatorRoster(std::map<int, IBattleAgent*> players, IBattleAgent* localAgent);

  /// The watched player's id, 0 when the roster is empty.
  int GetWatchedId() const { return watchedId_; }
  IBattleAgent* GetWatched() const;
  IBattleCharacter* GetWatchedCharacter() const;
  /// Moves to the next player by id, wrapping round; gives the new id.
  int Advance();
  const std::map<int, IBattleAgent*>& GetPlayers() const { return players_; }

  ICameraTarget* GetCameraTarget() override;

 private:
  std::map<int, IBattleAgent*> players_;
  int watchedId_ = 0;
};

}  // namespace kestrel::battle
