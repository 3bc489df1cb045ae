#pragma once
// The two teams of the match that is starting, and the team code and name of
// each player id in the current room or match. Both load from plain records
// of the match-start battle message (its scalars and its two member lists);
// the team index loads from the room's two team records as well. The battle
// message router and the room code fill them; the interface, the scoreboard
// and the scripts read them. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"

namespace kestrel::app {

/// One member entry of the match-start message.
struct MatchStartMember {
  bool flag = false;
  int32_t playerId = 0;
  int32_t side = 0;
  std::string name;
  int32_t valueA = 0;
  int32_t valueB = 0;
  int32_t teamCode = 0;
  /// The optional sub-record and its flag.
  bool hasSub = false;
  bool subFlag = false;
  std::vector<int32_t> values;
};

/// The match-start message's scalars and member lists.
struct MatchStartMessage {
  int32_t valueA = 0;
  int32_t valueB = 0;
  bool flag = false;
  int32_t ownTeam = 0;
  int32_t valueC = 0;
  std::vector<MatchStartMember> firstMembers;
  std::vector<MatchStartMember> secondMembers;
};

struct MatchMember {
  bool flag = false;
  int32_t playerId = 0;
  int32_t side = 0;
  std::string name;
  int32_t valueA = 0;
  int32_t valueB = 0;
  /// The sub-record's flag; false without one.
  bool flagB = false;
  std::vector<int32_t> values;
};

class MatchTeam {
 public:
  explicit MatchTeam(int number) : number_(number) { members_.reserve(5); }
  int GetNumber() const { return number_; }
  int GetSide() const { return side_; }
  void SetSide(int side) { side_ = side; }
  int Count() const { return static_cast<int>(members_.size()); }
  void Clear() { members_.clear(); }
  std::vector<std::shared_ptr<MatchMember>>& Members() { return members_; }
  const std::vector<std::shared_ptr<MatchMember>>& Members() const { return members_; }

 private:
  std::vector<std::shared_ptr<MatchMember>> members_;
  int number_;
  int side_ = 0;
};

class MatchTeams final : public Singleton<MatchTeams> {
 public:
  /// Team A holds the members of team code 1, team B all others; then the
  /// sides are assigned and the own team is put in order.
  void Load(const MatchStartMessage& message);
  /// The first member of team A (of team B when A is empty) gives its team's
  /// side; the other team gets the other side (2 against 1, else 1).
  void AssignSides();
  /// The own team sorted by player id, with the local player moved to the
  /// front; a missing local player is logged and the order stays sorted.
  void PutOwnFirst();
  /// A player who joined after the start goes into the team of its team code (out of any team
  /// that held it before); the own team keeps its order. An id of 0 is refused (false).
  bool AddJoiner(const MatchStartMember& member);

  const std::shared_ptr<MatchTeam>& TeamA() const { return teamA_; }
  const std::shared_ptr<MatchTeam>& TeamB() const { return teamB_; }
  /// Team A when the own team code is 1, else team B.
  const std::shared_ptr<MatchTeam>& OwnTeam() const { return ownTeam == 1 ? teamA_ : teamB_; }

  int32_t valueA = 0;
  int32_t valueB = 0;
  bool flag = false;
  int32_t ownTeam = 0;
  int32_t valueC = 0;

 private:
  friend class Singleton<MatchTeams>;
  MatchTeams() = default;
  std::shared_ptr<MatchTeam> teamA_ = std::make_shared<MatchTeam>(1);
  std::shared_ptr<MatchTeam> teamB_ = std::make_shared<MatchTeam>(2);
};

/// A player record of a room team.
struct RoomPlayerRecord {
  int32_t playerId = 0;
  std::string name;
};

/// One of the room's two team records.
struct RoomTeamRecord {
  int32_t teamCode = 0;
  std::vector<RoomPlayerRecord> players;
};

/// The room message's mode and its two team records.
struct RoomTeamsMessage {
  int32_t mode = 0;
  RoomTeamRecord first;
  RoomTeamRecord second;
};

struct PlayerTeamEntry {
  int32_t playerId = 0;
  std::string name;
  int32_t teamCode = 0;
  /// Set only from battle members.
  int32_t extra = 0;
};

class PlayerTeamIndex final : public Singleton<PlayerTeamIndex> {
 public:
  /// The local player's entry, or null.
  std::shared_ptr<PlayerTeamEntry> GetOwn() const;
  /// Empty for an id that is not in the index.
  std::string GetName(int32_t playerId) const;
  /// 0 for an id that is not in the index.
  int32_t GetTeamCode(int32_t playerId) const;
  void SetFromRecord(int32_t teamCode, const RoomPlayerRecord& record);
  /// The member's first value is the entry's extra value.
  void SetFromMember(int32_t teamCode, const MatchStartMember& member);
  /// Mode 1 forgets the previous room first; other modes merge.
  void LoadFromRoom(const RoomTeamsMessage& message);
  void LoadFromBattle(const MatchStartMessage& message);
  void Clear() { entries_.clear(); }
  int Count() const { return static_cast<int>(entries_.size()); }

 private:
  friend class Singleton<PlayerTeamIndex>;
  PlayerTeamIndex() = default;
  PlayerTeamEntry& Entry(int32_t playerId);
  std::map<int32_t, std::shared_ptr<PlayerTeamEntry>> entries_;
};

/// A marker singleton that the scripts look up; it holds nothing.
class PlayerTeamIndexTag final : public Singleton<PlayerTeamIndexTag> {
 private:
  friend class Singleton<PlayerTeamIndexTag>;
  PlayerTeamIndexTag() = default;
};

}  // namespace kestrel::app
