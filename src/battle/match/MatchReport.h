#pragma once
// The match being set up, as the match-assignment push describes it: the two
// sides with their members, one member entry per player of either side, the
// choices that open and close at server times (the first one after sorting
// taken out), a countdown and its deadline. The match-setup panels read it
// and build MatchChoiceRules from it to tell which choices are open.
//
// A push without one of its sides cannot be built (null, logged); a repeated
// member or choice id keeps the later one, logged.
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Callback.h"
#include "engine/DateTime.h"

namespace kestrel::net {
class Lobby1014Request;
class LobbyRecord105;
class LobbyRecord108;
class LobbyRecord214;
}  // namespace kestrel::net

namespace kestrel::battle {

/// One player of the match.
struct MatchMember {
  int32_t Id = 0;
  /// 1 at building; later the member's choice. Read as unknown (0) until ValueKnown.
  int32_t Value = 1;
  /// Ready (set and cleared by the state pushes).
  bool StateFlag = false;
  bool Arrived = false;
  bool Synced = false;
  /// Set, cleared and read by the current-match holder only.
  bool Highlighted = false;
  /// The highest progress reported.
  float Progress = 0.0f;
  std::string Name;
  bool ValueKnown = false;
  /// The cosmetic item ids that came with the last value assignment.
  std::vector<int32_t> ItemIds;
};

struct SideMember {
  int32_t Id = 0;
  int32_t Value = 0;
};

class SideReport {
 public:
  SideReport(int32_t sideValueA, int32_t status, int32_t value, const std::vector<SideMember>& members);
  /// A repeated id replaces the earlier member (logged) and is listed once.
  void AddMember(const SideMember& member);
  /// Keeps the id in the id list; true when the member was there.
  bool RemoveMember(int32_t id);
  /// -1 (logged) for an id not on this side.
  int32_t GetMemberValue(int32_t id) const;
  SideMember* FindMember(int32_t id);

  int32_t GetSideValueA() const { return sideValueA_; }
  void SetSideValueA(int32_t v) { sideValueA_ = v; }
  int32_t GetStatus() const { return status_; }
  void SetStatus(int32_t v) { status_ = v; }
  int32_t GetValue() const { return value_; }
  void SetValue(int32_t v) { value_ = v; }
  const std::map<int32_t, SideMember>& GetSideMembers() const { return members_; }
  const std::shared_ptr<std::vector<int32_t>>& GetMemberIds() const { return ids_; }

 private:
  int32_t sideValueA_;
  int32_t status_;
  int32_t value_;
  std::map<int32_t, SideMember> members_;
  std::shared_ptr<std::vector<int32_t>> ids_ = std::make_shared<std::vector<int32_t>>();
};

/// A choice of the match: its id (a row of the choice table) and its window in server seconds.
struct MatchChoice {
  int32_t Id = 0;
  /// Negative: never opens.
  int64_t Opens = 0;
  /// 0 or less: never closes.
  int64_t Closes = 0;
};

class MatchReport {
 public:
  /// Null (logged) for a push without one of its sides.
  static std::shared_ptr<MatchReport> BuildFromMessage(int32_t localId, const net::Lobby1014Request& message);
  static std::shared_ptr<SideReport> SideFromRecord(const net::LobbyRecord105& record);
  static std::shared_ptr<MatchMember> MemberFromRecord(const net::LobbyRecord108& record);
  static std::vector<int32_t> CollectIds(const std::vector<std::shared_ptr<MatchMember>>& members);
  /// False for a negative time, else whether the keep-alive server time has reached it.
  static bool IsTimeReached(int64_t time);

  /// A repeated id replaces the earlier member, logged.
  void AddMember(std::shared_ptr<MatchMember> member);
  std::shared_ptr<MatchMember> FindEntry(int32_t id) const;
  std::shared_ptr<MatchMember> GetLocalEntry() const { return FindEntry(localId_); }
  /// The member of either side gets the value (first side first, both
  /// scanned), each side raising SideMemberValueChanged.
  void SetSideMemberValue(int32_t id, int32_t value);
  /// Drops the entry and the side member (first side, else second).
  void RemoveMember(int32_t id);

  // Member updates. An unknown id is logged and changes nothing, except where told.
  void SetMemberValue(int32_t id, int32_t value, std::vector<int32_t> itemIds);
  /// A state other than 1 makes an unknown value known once and tells it.
  void AnnounceMemberValue(int32_t id, int32_t state);
  void SetLocalFlag();
  void ClearLocalFlag();
  void SetMemberFlag(int32_t id, bool flag);
  /// Every entry synced and known; each side's members take their values from
  /// list A or B (list A feeds the first side when its value is 1), the first
  /// pair of an id winning.
  using IdValues = std::vector<std::pair<int32_t, int32_t>>;
  void ApplySideValues(const IdValues& listA, const IdValues& listB);
  /// An unknown id does nothing, silently.
  void MarkMemberArrived(int32_t id);
  /// Progress never goes back; an equal value tells nothing.
  void RaiseMemberProgress(int32_t id, float progress);
  /// Some first-side member's entry holds the value.
  bool HasFirstSideValue(int32_t value) const;

  // Events, raised after the change.
  Callback<> LocalFlagSet;
  Callback<> LocalFlagCleared;
  Callback<int32_t, int32_t> MemberValueChanged;
  Callback<int32_t, bool, bool> MemberFlagChanged;
  Callback<> SideValuesApplied;
  Callback<int32_t> MemberArrived;
  Callback<int32_t, float> MemberProgressChanged;
  Callback<int32_t, int32_t> SideMemberValueChanged;

  int32_t GetLocalId() const { return localId_; }
  int32_t GetFirstChoiceId() const { return firstChoiceId_; }
  const std::shared_ptr<std::vector<MatchChoice>>& GetChoices() const { return choices_; }
  const std::map<int32_t, std::shared_ptr<MatchMember>>& GetMembers() const { return members_; }
  const std::shared_ptr<SideReport>& GetFirstSide() const { return firstSide_; }
  void SetFirstSide(std::shared_ptr<SideReport> side) { firstSide_ = std::move(side); }
  const std::shared_ptr<SideReport>& GetSecondSide() const { return secondSide_; }
  void SetSecondSide(std::shared_ptr<SideReport> side) { secondSide_ = std::move(side); }
  uint8_t GetFlag() const { return flag_; }
  void SetFlag(uint8_t v) { flag_ = v; }
  int32_t GetValue2() const { return value2_; }
  void SetValue2(int32_t v) { value2_ = v; }
  int32_t GetValue3() const { return value3_; }
  void SetValue3(int32_t v) { value3_ = v; }
  float GetCountdownSeconds() const { return countdown_; }
  engine::DateTime GetDeadline() const { return deadline_; }
  int32_t GetExtraValue() const { return value3_; }
  void SetExtraValue(int32_t v) { value3_ = v; }

 private:
  /// The entry, or null with an error naming the id.
  std::shared_ptr<MatchMember> EntryOrLog(int32_t id) const;

  int32_t localId_ = 0;
  int32_t firstChoiceId_ = 0;
  std::shared_ptr<std::vector<MatchChoice>> choices_ = std::make_shared<std::vector<MatchChoice>>();
  std::map<int32_t, std::shared_ptr<MatchMember>> members_;
  std::shared_ptr<SideReport> firstSide_;
  std::shared_ptr<SideReport> secondSide_;
  uint8_t flag_ = 0;
  int32_t value2_ = 0;
  int32_t value3_ = 0;
  float countdown_ = 0.0f;
  engine::DateTime deadline_;
};

/// Which of a report's choices can be taken now.
class MatchChoiceRules {
 public:
  static std::shared_ptr<MatchChoiceRules> Create(std::shared_ptr<MatchReport> report);
  /// The first choice always; the others while their window holds the keep-alive server time.
  bool IsOpen(int32_t choiceId) const;
  /// False when open; else shows the choice's closed hint (when its row names one) and answers true.
  bool CheckAndHint(int32_t choiceId) const;
  /// A team member other than the local player holds the value.
  bool HasTeammateWithValue(int32_t value) const;
  /// The choice's display text, or empty.
  static std::string GetChoiceText(int32_t choiceId);
  /// "59s", "1m", "23h", "1d": the largest whole unit (a negative count reads as seconds).
  static std::string FormatDuration(int64_t seconds);

  const std::shared_ptr<std::vector<MatchChoice>>& GetChoices() const { return choices_; }
  void SetChoices(std::shared_ptr<std::vector<MatchChoice>> choices) { choices_ = std::move(choices); }
  int32_t GetFirstChoiceId() const { return firstChoiceId_; }
  void SetFirstChoiceId(int32_t id) { firstChoiceId_ = id; }

 private:
  std::shared_ptr<std::vector<MatchChoice>> choices_;
  int32_t firstChoiceId_ = 0;
  std::shared_ptr<std::vector<int32_t>> teamIds_;
  std::shared_ptr<MatchReport> report_;
  std::map<int32_t, MatchChoice> choiceById_;
};

}  // namespace kestrel::battle
