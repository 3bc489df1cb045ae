#pragma once
// The team mates a put-out player watches, over the battle's spectator
// roster: its players are the members (their participants from the context's
// list), the roster's watched player is the watched mate, and stepping follows
// the roster's order, which skips mates who are out (no character, or
// blocked). It follows the battle's current roster: the battle makes its roster
// again once the local player is back and down once more, and the agents of the
// earlier one are gone by then. Main thread only.

#include <memory>

#include "battle/context/SideControls.h"

namespace kestrel::battle {

class SpectatorRoster;

class RosterSpectate final : public TeamSpectateController {
 public:
  /// Kind of the change raised when the watched mate moves.
  static constexpr int kMovedKind = 2;

  explicit RosterSpectate(std::shared_ptr<SpectatorRoster> roster) : roster_(std::move(roster)) {}

  std::function<bool(uint8_t, uint8_t)> GetComparison() const override;
  void SelectNext() override { Step(+1); }
  void SelectPrevious() override { Step(-1); }
  std::string GetName(uint8_t playerIndex) const override;
  bool IsOut(uint8_t playerIndex) const override;
  bool IsWatched(uint8_t playerIndex) const override;
  std::vector<SpectateMember> GetMembers() const override;
  void AddListener(const ChangeListener& listener) override { changed_.Add(listener); }
  void RemoveListener(const ChangeListener& listener) override { changed_.Remove(listener); }

 private:
  void Step(int direction);
  /// The battle's roster when it has moved on from the one this list was made with (none while it has none).
  const std::shared_ptr<SpectatorRoster>& Roster() const;

  mutable std::shared_ptr<SpectatorRoster> roster_;
  ContextEvent<SpectateChange> changed_;
};

}  // namespace kestrel::battle
