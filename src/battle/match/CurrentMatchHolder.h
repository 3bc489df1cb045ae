#pragma once
// The session's current match: the match-assignment push, its kind (tag 1)
// and the report built from it. The scripts and the match views reach the
// report through here: the report operations do nothing (or answer none, 0
// or false) while no report is held. FinishMatch drives the match end: the
// results view, the scene-flow change and, 3.46 s later, the room view.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/match/MatchReport.h"
#include "core/Singleton.h"

namespace kestrel::net {
class Lobby1014Request;
class BattleMessage1006;
}

namespace kestrel::battle {

class CurrentObjectHolder final : public Singleton<CurrentObjectHolder> {
 public:
  // The match views by their id in the view id table (the room view is the
  // preparation screen, A its ready step, B its roster), and the room view's
  // delay after the match end.
  static constexpr int kResultsView = 7;
  static constexpr int kResultsBackdropView = 41;
  static constexpr int kRoomView = 44;
  static constexpr int kMatchViewA = 42;
  static constexpr int kMatchViewB = 45;
  /// The preparation steps and overlay the match opened (slot, character,
  /// loadout, overlay); they read the match's preparation state, so they close
  /// with the match.
  static constexpr int kStepViews[] = {46, 8, 43, 47};
  static constexpr float kRoomViewDelay = 3.46f;


  int32_t GetMatchKind() const { return matchKind_; }
  const std::shared_ptr<net::Lobby1014Request>& GetCurrent() const { return current_; }
  const std::shared_ptr<MatchReport>& GetReport() const { return report_; }
  /// Keeps (a copy of) the push, its kind and the report built from it (null when it cannot be built).
  void SetMatch(int32_t localId, const net::Lobby1014Request& message);
  void ClearReport() { report_.reset(); }
  /// The battle start message the battle start hands over once the scripts may start the battle.
  void SetBattleStart(std::shared_ptr<const net::BattleMessage1006> start) { battleStart_ = std::move(start); }
  const std::shared_ptr<const net::BattleMessage1006>& GetBattleStart() const { return battleStart_; }
  void DropReport() { report_.reset(); }
  /// Everything dropped (a new session, tests).
  void Reset();

  void FinishMatch();
  /// Opens the backdrop and the results view, unless the results view is shown already.
  void ShowResults();
  void CloseMatchViews();
  void RefreshRoomView();
  void Noop() {}

  /// The team registry keeps the value as the entry's state; the report's entry takes value and items.
  void UpdateEntry(int32_t entryId, int32_t value, std::vector<int32_t> itemIds);
  std::shared_ptr<MatchMember> SetEntryFlag(int32_t entryId, int32_t mode);
  void SetEntryValue(int32_t entryId, int32_t value);
  /// The own id sets the own ready flag (own event only); another id that entry's.
  void SetReady(int32_t entryId);
  void ClearReady(int32_t entryId);
  void ApplyToReport(const MatchReport::IdValues& listA, const MatchReport::IdValues& listB);
  void MarkEntryDone(int32_t entryId);
  /// Null without a report; an id without an entry is logged.
  std::shared_ptr<MatchMember> FindEntry(int32_t entryId) const;
  std::shared_ptr<MatchMember> SetEntryHighlight(int32_t entryId);
  std::shared_ptr<MatchMember> ClearEntryHighlight(int32_t entryId);
  bool IsEntryHighlighted(int32_t entryId) const;
  void RemoveEntry(int32_t entryId);
  int32_t GetFirstSideKey() const;
  int32_t GetSecondSideKey() const;

  /// The player's mark (the team registry's member flag D); false without a member state.
  static bool HasFlag(int64_t playerId);

  static std::optional<std::string> GetEntryTextByRow23(int32_t entryId, int32_t row23Id);
  /// The text of the first of the entry's items that names a skin set, else the character's text, else none.
  static std::optional<std::string> GetEntryText(int32_t entryId, int32_t characterId);

 private:
  friend class Singleton<CurrentObjectHolder>;
  CurrentObjectHolder() = default;
  std::shared_ptr<MatchReport> report_;
  int32_t matchKind_ = 0;
  std::shared_ptr<net::Lobby1014Request> current_;
  std::shared_ptr<const net::BattleMessage1006> battleStart_;
};

}  // namespace kestrel::battle
