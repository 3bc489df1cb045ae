#pragma once
// The team registry's view of the layers above it: the current room, the
// battle start's per-side lists (also the players' names and sides), the
// players who joined after the start (their join records carry the same
// name and side) and the local side from the session.

#include <cstddef>

#include "util/TeamRegistry.h"

namespace kestrel::net {
struct BattleData11;
}

namespace kestrel::app {

class TeamSources final : public util::ITeamSources {
 public:
  const net::Lobby1014Request* GetCurrentRoom() const override;
  /// The first record of the held result push (tag 1032), or null.
  const net::LobbyRecord111* GetLatestResult() const override;
  bool GetStartLists(std::vector<util::StartSlot>& first, std::vector<util::StartSlot>& second) const override;
  std::string GetName(int64_t playerId) const override;
  /// 1 for the start's first list, 2 for its second, 0 when absent.
  int32_t GetSide(int64_t playerId) const override;
  int32_t GetLocalSide() const override;

  /// A player who joined after the battle start: found by name and side as the
  /// start's players are (no slot: the start's lists never held it). Kept until
  /// the next start's lists; past `kMaxJoined` players a join is refused and logged.
  static void FileJoined(const net::BattleData11& entry);
  static void ClearJoined();
  static constexpr size_t kMaxJoined = 64;
};

}  // namespace kestrel::app
