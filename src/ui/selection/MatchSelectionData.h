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
class MatchChoiceRules;
class MatchReport;
class SideReport;
struct MatchChoice;
struct MatchMember;
}

namespace kestrel::ui {

class MatchPrepState;

/// A character's three texts: its name, the name of its first listed item (when it shows one) and its third text.
struct CharacterTexts {
  std::string first;
  std::string second;
  std::string third;
};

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

  virtual bool IsOnFirstSide(int32_t memberId) const = 0;
  virtual std::shared_ptr<battle::SideReport> GetFirstSide() const = 0;
  virtual std::shared_ptr<battle::SideReport> GetSecondSide() const = 0;
  virtual int32_t GetFirstSideValue() const = 0;
  virtual int32_t GetSecondSideValue() const = 0;
  /// The local member's chosen character; 0 without an entry.
  virtual int32_t GetLocalCharacterId() const = 0;
  /// The name of a weapon row; empty without one.
  virtual std::string GetContextName(int32_t id) const = 0;
  /// Asks the server for the character.
  virtual void RequestSelect(int32_t characterId) = 0;
  virtual int32_t GetFirstSideCount() const = 0;
  virtual int32_t GetSecondSideCount() const = 0;
  /// Ascending, the local member first.
  virtual std::vector<int32_t> GetFirstSideMemberIds() const = 0;
  virtual std::vector<int32_t> GetSecondSideMemberIds() const = 0;
  /// False (logged) for a member without an entry.
  virtual bool IsMemberLocked(int32_t memberId) const = 0;
  /// The confirmed character, else 0; 0 (logged) without an entry.
  virtual int32_t GetMemberConfirmedCharacter(int32_t memberId) const = 0;
  /// Empty (logged) without an entry.
  virtual std::string GetMemberName(int32_t memberId) const = 0;
  virtual int32_t GetModeRowId() const = 0;
  /// The member's role on the map (the paired layout's second name in `second`).
  virtual std::string GetMemberRoleText(int32_t memberId, std::string& second) const = 0;

  /// The choice every player may take.
  virtual int32_t GetDefaultCharacterId() const = 0;
  /// The match context's weapon (a weapon row id); 0 without a context.
  virtual int32_t GetContextValue() const = 0;
  virtual bool IsCharacterAvailable(int32_t characterId) const = 0;
  /// The choice's lock text; empty when it names none.
  virtual std::string GetLockText(int32_t characterId) const = 0;
  /// Another member of the own side chose it.
  virtual bool IsCharacterTaken(int32_t characterId) const = 0;
  /// The choices besides the default one; null without a match.
  virtual std::shared_ptr<const std::vector<battle::MatchChoice>> GetSelectableCharacters() const = 0;
  /// False when available; else shows the choice's lock hint (when it names one) and answers true.
  virtual bool ShowLockReason(int32_t characterId) const = 0;
  /// Asks the room view to redraw.
  virtual void RefreshOwnerView() = 0;
  virtual void NotifyOwner() = 0;
  virtual int32_t GetModelExtra() const = 0;
  /// The context's mode row shows its mode element; false without a context or row.
  virtual bool IsModeFlagSet() const = 0;
  virtual CharacterTexts GetCharacterTexts(int32_t characterId) const = 0;

  Callback<int32_t, int32_t> SelectionChanged;
  Callback<int32_t, bool, bool> MemberStatusChanged;
  Callback<> LocalLockSet;
  Callback<> LocalLockCleared;
  /// Every player is in: the wait is over.
  Callback<> ModelUpdated;
  Callback<int32_t> MemberMarked;
  Callback<int32_t, float> MemberProgressChanged;
  Callback<int32_t, int32_t> MemberValueChanged;
};

class MatchSelectionData final : public IMatchSelectionData {
 public:
  /// The preparation state is the match context (its mode and main weapon); it may be null.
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
  bool IsOnFirstSide(int32_t memberId) const override;
  std::shared_ptr<battle::SideReport> GetFirstSide() const override;
  std::shared_ptr<battle::SideReport> GetSecondSide() const override;
  int32_t GetFirstSideValue() const override;
  int32_t GetSecondSideValue() const override;
  int32_t GetLocalCharacterId() const override;
  std::string GetContextName(int32_t id) const override;
  void RequestSelect(int32_t characterId) override;
  int32_t GetFirstSideCount() const override;
  int32_t GetSecondSideCount() const override;
  std::vector<int32_t> GetFirstSideMemberIds() const override;
  std::vector<int32_t> GetSecondSideMemberIds() const override;
  bool IsMemberLocked(int32_t memberId) const override;
  int32_t GetMemberConfirmedCharacter(int32_t memberId) const override;
  std::string GetMemberName(int32_t memberId) const override;
  /// The match's map (the assignment's field 2).
  int32_t GetModeRowId() const override;
  std::string GetMemberRoleText(int32_t memberId, std::string& second) const override;

  int32_t GetDefaultCharacterId() const override;
  int32_t GetContextValue() const override;
  bool IsCharacterAvailable(int32_t characterId) const override;
  std::string GetLockText(int32_t characterId) const override;
  bool IsCharacterTaken(int32_t characterId) const override;
  std::shared_ptr<const std::vector<battle::MatchChoice>> GetSelectableCharacters() const override;
  bool ShowLockReason(int32_t characterId) const override;
  void RefreshOwnerView() override;
  void NotifyOwner() override;
  int32_t GetModelExtra() const override;
  bool IsModeFlagSet() const override;
  CharacterTexts GetCharacterTexts(int32_t characterId) const override { return CharacterTextsOf(characterId); }

  /// The character table's texts of a character; three empty texts without its row.
  static CharacterTexts CharacterTextsOf(int32_t characterId);

  const std::shared_ptr<battle::MatchReport>& report() const { return report_; }
  const std::shared_ptr<MatchPrepState>& state() const { return state_; }

 private:
  /// The report's events relayed as this source's own.
  void Relay(bool on);
  void OnSideValuesApplied() { ModelUpdated(); }
  void OnArrived(const int32_t& id) { MemberMarked(id); }
  void OnProgress(const int32_t& id, const float& value) { MemberProgressChanged(id, value); }
  void OnChoice(const int32_t& id, const int32_t& character) { SelectionChanged(id, character); }
  void OnSideValue(const int32_t& id, const int32_t& value) { MemberValueChanged(id, value); }
  void OnLockSet() { LocalLockSet(); }
  void OnLockCleared() { LocalLockCleared(); }
  void OnStatus(const int32_t& id, const bool& onFirst, const bool& status) { MemberStatusChanged(id, onFirst, status); }
  std::shared_ptr<battle::MatchMember> EntryOrLog(int32_t memberId) const;

  std::shared_ptr<battle::MatchReport> report_;
  std::shared_ptr<MatchPrepState> state_;
  /// Which choices are open and taken, as the report stood when the source was made.
  std::shared_ptr<battle::MatchChoiceRules> rules_;
};

/// Icon names for the selection panels and the preparation's steps.
class CharacterIconSource {
 public:
  static constexpr const char* kPortraitFolder = "ui/portraits/";

  /// A choice's character icon (the choice table names the character); none
  /// without the choice or character row, or for an empty name.
  std::optional<std::string> GetCharacterIcon(int32_t choiceId) const;
  /// The local player's portrait of a choice's character (a skin set's, else the character's).
  std::string GetPortraitIcon(int32_t choiceId) const;
  /// A weapon row's picture; none without the row.
  std::optional<std::string> GetContextIcon(int32_t id) const;
  /// The sprite name of the character's icon; none (logged) for a character without a row.
  std::optional<std::string> GetIconName(int characterId) const;
  /// The character has a row.
  bool Has(int characterId) const;
};

}  // namespace kestrel::ui
