#pragma once
// What the match preparation and selection screens read of the current
// match: the local player's id, when the preparation countdown ends, which
// players the rosters leave out, and four events the screens follow (the
// wait is over, a player is done, a player's loading progress, a player's
// value). MatchSelectionData serves them from the match report, whose events
// it forwards for as long as it lives. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Callback.h"
#include "engine/DateTime.h"

namespace kestrel::battle {
class MatchReport;
}

namespace kestrel::ui {

class MatchPrepState;

/// A player the rosters show.
struct RosterMember {
  int32_t id = 0;
  std::string name;
  int32_t characterId = 0;
};

class IMatchSelectionData {
 public:
  virtual ~IMatchSelectionData() = default;
  /// The local side's players in roster order.
  virtual std::vector<RosterMember> GetRoster() const = 0;
  virtual int32_t GetOwnPlayerId() const = 0;
  virtual engine::DateTime GetCountdownEnd() const = 0;
  /// A player the rosters do not show.
  virtual bool IsExcluded(int32_t playerId) const = 0;

  /// Every player is in: the wait is over.
  Callback<> ModelUpdated;
  Callback<int32_t> MemberMarked;
  Callback<int32_t, float> MemberProgressChanged;
  Callback<int32_t, int32_t> MemberValueChanged;
};

class MatchSelectionData final : public IMatchSelectionData {
 public:
  /// The state may be null (the selection screens have none).
  MatchSelectionData(std::shared_ptr<battle::MatchReport> report, std::shared_ptr<MatchPrepState> state);
  ~MatchSelectionData() override;
  MatchSelectionData(const MatchSelectionData&) = delete;
  MatchSelectionData& operator=(const MatchSelectionData&) = delete;

  /// The report's local id; 0 without a report.
  int32_t GetOwnPlayerId() const override;
  /// The report's deadline; the smallest date without a report.
  engine::DateTime GetCountdownEnd() const override;
  /// Players not on the local (first) side, and any player without a report.
  bool IsExcluded(int32_t playerId) const override;
  /// The first side's members with their report entries' names and characters.
  std::vector<RosterMember> GetRoster() const override;

  const std::shared_ptr<battle::MatchReport>& report() const { return report_; }
  const std::shared_ptr<MatchPrepState>& state() const { return state_; }

 private:
  void OnSideValuesApplied() { ModelUpdated(); }
  void OnArrived(const int32_t& id) { MemberMarked(id); }
  void OnProgress(const int32_t& id, const float& value) { MemberProgressChanged(id, value); }
  void OnValue(const int32_t& id, const int32_t& value) { MemberValueChanged(id, value); }

  std::shared_ptr<battle::MatchReport> report_;
  std::shared_ptr<MatchPrepState> state_;
};

/// The character table for the step views: icon names of characters.
class CharacterIconSource {
 public:
  /// The sprite name of the character's icon; none (logged) for a character without a row.
  std::optional<std::string> GetIconName(int characterId) const;
  /// The character has a row.
  bool Has(int characterId) const;
};

}  // namespace kestrel::ui
