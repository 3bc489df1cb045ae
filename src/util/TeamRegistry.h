#pragma once
// The client's picture of the two sides of the current room or match: one
// table of players per side, the two scores, per-player slot numbers from the
// battle start, the last received room and battle messages and a change
// callback. The application context owns one registry.
//
// The sides are filled from the room's message, the players' records and the
// match result; what the registry reads from above (the current room, the
// latest result, the battle start's lists, names and sides) comes through
// ITeamSources. Lookups that miss give -1, empty text or null and log
// nothing. Main thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::net {
class BattleMessage223;
class Lobby1014Request;
class Lobby1029Request;
class Lobby1031Request;
class LobbyRecord104;
class LobbyRecord105;
class LobbyRecord111;
class LobbyRecord113;
class TaggedMessage;
}

namespace kestrel::util {

struct TeamEntry {
  int64_t id = 0;
  std::string name;
  int32_t slot = -1;  ///< the player's number in the battle start data; -1 unknown
  int32_t counters[4] = {0, 0, 0, 0};
  int32_t extra = 0;
  bool flag = false;        ///< the room's entry flag (push 1037)
  bool secondFlag = false;  ///< cleared with every entry flag
  bool lastFlag = false;    ///< push 155
  bool voiceFlag = false;   ///< the voice chat's flag for the member

  std::shared_ptr<TeamEntry> Clone() const { return std::make_shared<TeamEntry>(*this); }
};

/// One reward line of the match's settlement: a table-64 row and its signed value.
struct SettlementEntry {
  int32_t configId = 0;
  int64_t value = 0;
};

/// The two sides; the first is the local player's.
class TeamPair {
 public:
  using Side = std::map<int64_t, std::shared_ptr<TeamEntry>>;

  Side& First() { return first_; }
  Side& Second() { return second_; }
  const Side& First() const { return first_; }
  const Side& Second() const { return second_; }
  bool IsEmpty() const { return first_.empty() && second_.empty(); }
  /// Clones of a's entries, then of b's entries whose id the new side lacks (a wins).
  static TeamPair Merge(const TeamPair& a, const TeamPair& b);
  /// Every entry of both sides gets slot -1.
  void ClearSlots();

 private:
  Side first_;
  Side second_;
};

/// One player record of the battle start's per-side lists.
struct StartSlot {
  uint32_t playerId = 0;
  int32_t slot = -1;
};

/// One player's record of the battle's team-entry list.
struct BattleListEntry {
  uint32_t playerId = 0;
  int32_t value = 0;
  uint8_t values[3] = {0, 0, 0};
};

/// An award of the current round: its score-event id (a ConfigTable64 key) and count.
struct RoundAward {
  int32_t id = 0;
  int32_t count = 0;
};

/// What the registry reads from the layers above it.
class ITeamSources {
 public:
  virtual ~ITeamSources() = default;
  /// The current room's message, or null.
  virtual const net::Lobby1014Request* GetCurrentRoom() const = 0;
  /// The latest match result, or null.
  virtual const net::LobbyRecord111* GetLatestResult() const = 0;
  /// The battle start's two per-side lists; false without start data.
  virtual bool GetStartLists(std::vector<StartSlot>& first, std::vector<StartSlot>& second) const = 0;
  /// Empty when unknown.
  virtual std::string GetName(int64_t playerId) const = 0;
  virtual int32_t GetSide(int64_t playerId) const = 0;
  virtual int32_t GetLocalSide() const = 0;
};

class TeamRegistry {
 public:
  using Records = std::vector<std::shared_ptr<net::LobbyRecord104>>;

  /// Shared by every registry; null leaves the room, result and start data absent.
  static void SetSources(std::shared_ptr<ITeamSources> sources);
  static ITeamSources* Sources();

  /// The sides again from the current room's two member lists (a missing
  /// side counts as empty; of two equal ids the first is kept).
  void RefreshFromRoom();
  /// Only while both sides are empty: the match start's two sides (fields 6
  /// and 7) into the first and second side, as the room refresh does.
  void FillFromMatchStart(const net::Lobby1029Request& start);
  /// Empties the sides, then puts in every record, the room's members first
  /// when the sides were empty, each record's ready flag from its field 7.
  void ReplaceFromRecords(const Records& records);
  /// Puts every record into the sides as they are, then the change callback.
  void UpdateFromRecords(const Records& records);
  /// The two fills from the room's push of player records (its field 0).
  void ReplaceFromRecords(const net::Lobby1031Request& message);
  void UpdateFromRecords(const net::Lobby1031Request& message);
  /// The sides become the result's records; scores, ahead, result value and detail.
  void LoadResult(const net::LobbyRecord111& result);
  /// The player's number in the battle start data (first list, then second), or -1.
  int32_t GetStartSlot(int64_t playerId) const;
  /// The first side only: the player's ready flag is the value's lowest bit
  /// (the entry is made when missing).
  void SetPlayerReady(bool firstSide, int64_t playerId, int32_t value);
  /// The mark of a player who has an entry.
  void SetPlayerMark(int64_t playerId, int32_t value) { SetEntryLastFlag(playerId, value != 0); }
  /// The entry of the latest result's first listed player, or null.
  std::shared_ptr<TeamEntry> FindFirstListed() const;

  int32_t GetResultValue() const { return resultValue_; }
  /// Kept for the scripts; 1 unless they set it.
  int32_t GetNumber() const { return number_; }
  void SetNumber(int32_t number) { number_ = number; }
  const std::shared_ptr<const net::TaggedMessage>& GetResultDetail() const { return resultDetail_; }
  void SetResultDetail(std::shared_ptr<const net::TaggedMessage> detail) { resultDetail_ = std::move(detail); }
  bool ResultHasField6() const { return resultHasField6_; }
  int64_t GetResultField8() const { return resultField8_; }

  /// The current round's awards (filled by the round's message handling; the round result view clears them).
  std::vector<RoundAward>& GetRoundAwards() { return roundAwards_; }
  void ClearRoundAwards() { roundAwards_.clear(); }
  bool IsLoaded() const { return loaded_; }
  void SetLoaded(bool loaded) { loaded_ = loaded; }
  bool IsAhead() const { return ahead_; }
  void SetAhead(bool ahead) { ahead_ = ahead; }
  /// The battle start's value B.
  uint32_t GetBattleValue() const { return battleValue_; }
  void SetBattleValue(uint32_t value) { battleValue_ = value; }
  int32_t GetOwnScore() const { return ownScore_; }
  void SetOwnScore(int32_t score) { ownScore_ = score; }
  int32_t GetOtherScore() const { return otherScore_; }
  void SetOtherScore(int32_t score) { otherScore_ = score; }

  TeamPair& GetTeams() { return teams_; }
  const TeamPair& GetTeams() const { return teams_; }
  /// Entries on both sides.
  int GetCount() const { return static_cast<int>(teams_.First().size() + teams_.Second().size()); }

  /// A round result: true counts for the own side, false for the other.
  void CountRoundResult(bool ownSideWon);
  /// The local side's list of the battle start (side 1 the first list, side 2
  /// the second; any other side does nothing) into the first side and the
  /// slots, the names from the sources.
  void FillOwnFromBattleStart(int localSide, const std::vector<StartSlot>& firstList,
                              const std::vector<StartSlot>& secondList);

  /// The battle's team-entry list: each record into its player's side (the
  /// first when `isOwnSide` says so; without it, by the player's side against
  /// the local side when the sources know it, else where the player already
  /// is, else the second), the name from the sources, counter 1 the record's
  /// value, counters 2 to 4 its three bytes, the slot from the battle start's
  /// slots; then the change callback.
  void UpdateFromBattleList(const std::vector<BattleListEntry>& list,
                            const std::function<bool(int64_t)>& isOwnSide = nullptr);

  /// The match's per-entry states (kept until the match ends).
  void SetEntryState(int64_t entryId, int32_t value) { entryStates_[entryId] = value; }
  /// The fallback for an entry without a state.
  int32_t GetEntryState(int64_t entryId, int32_t fallback = 0) const {
    auto it = entryStates_.find(entryId);
    return it == entryStates_.end() ? fallback : it->second;
  }
  void ClearEntryStates() { entryStates_.clear(); }

  /// The room's current id (pushes 1004 and 1014).
  int64_t GetCurrentId() const { return currentId_; }
  void SetCurrentId(int64_t id) { currentId_ = id; }
  /// The room's pending message (push 1034), kept as it came.
  void SetPendingMessage(std::any message) { pending_ = std::move(message); }
  const std::any& GetPendingMessage() const { return pending_; }
  /// The entry of the first side gets the flag and loses its second flag; a missing entry is made.
  void SetEntryFlag(int64_t entryId, bool flag);
  /// The entry's last flag, when the entry exists on either side.
  void SetEntryLastFlag(int64_t entryId, bool flag);
  /// The entry of either side, or null.
  std::shared_ptr<TeamEntry> FindEntry(int64_t entryId) const;

  void SetPlayerSlot(int64_t playerId, int32_t slot) { slots_[playerId] = slot; }
  int32_t GetPlayerSlot(int64_t playerId) const;
  void ClearPlayerSlots() { slots_.clear(); }

  /// Each holder keeps one changed callback of its own (the scripts' side is
  /// the holder null); a change calls them all. Setting an empty callback
  /// drops the holder's.
  void SetChangedCallback(std::function<void()> callback, const void* holder = nullptr);
  /// Drops this holder's callback only; another holder's stays.
  void ClearChangedCallback(const void* holder = nullptr) { changed_.erase(holder); }
  bool HasChangedCallback(const void* holder = nullptr) const { return changed_.count(holder) != 0; }
  void SetLastBattleMessage(std::any message) { lastBattle_ = std::move(message); }
  void SetLastRoomMessage(std::any message) { lastRoom_ = std::move(message); }
  const std::any& GetLastBattleMessage() const { return lastBattle_; }
  const std::any& GetLastRoomMessage() const { return lastRoom_; }
  /// The battle's entry list (223) the scripts were given, kept as it came; null before one and after a reset.
  const std::shared_ptr<const net::BattleMessage223>& GetEntryList() const { return entryList_; }
  void KeepEntryList(std::shared_ptr<const net::BattleMessage223> list) { entryList_ = std::move(list); }
  /// The match's experience record (level and experience before and after), or null.
  const std::shared_ptr<const net::LobbyRecord113>& GetExperienceRecord() const { return experience_; }
  void SetExperienceRecord(std::shared_ptr<const net::LobbyRecord113> record) { experience_ = std::move(record); }
  /// The match's mode (which result actions it offers).
  int32_t GetMode() const { return mode_; }
  void SetMode(int32_t mode) { mode_ = mode; }
  /// The match's reward amount the result page shows.
  int64_t GetRewardAmount() const { return rewardAmount_; }
  void SetRewardAmount(int64_t amount) { rewardAmount_ = amount; }
  /// How the result screen shows the match: 3 hides the member toggles, 4
  /// stays on the rosters, 5 opens on the experience page.
  int32_t GetKind() const { return kind_; }
  void SetKind(int32_t kind) { kind_ = kind; }
  /// The character the player was shown with, or -1.
  int32_t GetIconCharacterId(int64_t playerId) const;
  void SetIconCharacterId(int64_t playerId, int32_t characterId) { iconCharacters_[playerId] = characterId; }
  /// The result screen's names: the two scores, whether a result is loaded
  /// (the side marks follow it) and whether the own side won (the roll and
  /// the winner's anchor follow it).
  int32_t GetSideValue1() const { return ownScore_; }
  int32_t GetSideValue2() const { return otherScore_; }
  bool HasSideMark() const { return loaded_; }
  bool GetRollFlag() const { return ahead_; }
  /// The last settlement's reward entries; null while none came.
  const std::vector<SettlementEntry>* GetSettlements() const { return hasSettlements_ ? &settlements_ : nullptr; }
  void SetSettlements(std::vector<SettlementEntry> entries) {
    settlements_ = std::move(entries);
    hasSettlements_ = true;
  }
  /// The battle result sound's flag (non-zero: the first sound).
  int32_t GetFlag() const { return flag_; }
  void SetFlag(int32_t flag) { flag_ = flag; }
  /// The player's per-member flags (ready, its second flag, muted by me, the
  /// mark): only the first side has them; null for anybody else.
  const TeamEntry* FindMemberState(int64_t playerId) const;
  /// The match is over for its last reader: the sides, scores, holders and
  /// the result's own values (experience, reward, kind, mode, icon
  /// characters, settlement, flag) all go; the slots, the ahead flag and the
  /// changed callbacks stay (each is dropped by the holder that set it).
  void Clear();

  /// Both message holders empty (the application context's scene clean-up).
  void ClearHolders();
  /// Back to the empty state: nothing happens while both scores are 0 and no
  /// callback is set; otherwise loaded false, scores 0, new empty sides and
  /// holders, no callbacks (the slots and the ahead flag stay).
  void Reset();

 private:
  /// Loaded false, scores 0, new empty sides and holders.
  void DropMatch();
  /// Every holder's callback; one may drop or set callbacks while it runs.
  void NotifyChanged();
  void AddRoomSide(const net::LobbyRecord105* side, TeamPair::Side& into);
  /// One record into its side; `refresh`: the room first when the sides are
  /// empty, the slot only with start data, and the ready flag.
  void Upsert(const net::LobbyRecord104& record, bool refresh);

  std::vector<RoundAward> roundAwards_;
  bool loaded_ = false;
  bool ahead_ = false;
  uint32_t battleValue_ = 0;
  int32_t ownScore_ = 0;
  int32_t otherScore_ = 0;
  std::map<int64_t, int32_t> slots_;
  std::map<int64_t, int32_t> entryStates_;
  int64_t currentId_ = 0;
  std::any pending_;
  TeamPair teams_;
  std::any lastBattle_;
  std::any lastRoom_;
  std::shared_ptr<const net::BattleMessage223> entryList_;
  std::map<const void*, std::function<void()>> changed_;
  std::shared_ptr<const net::LobbyRecord113> experience_;
  int64_t rewardAmount_ = 0;
  int32_t mode_ = 0;
  int32_t kind_ = 0;
  std::map<int64_t, int32_t> iconCharacters_;
  std::vector<SettlementEntry> settlements_;
  bool hasSettlements_ = false;
  int32_t flag_ = 0;
  int32_t resultValue_ = 0;
  int32_t number_ = 1;
  std::shared_ptr<const net::TaggedMessage> resultDetail_;
  bool resultHasField6_ = false;
  int64_t resultField8_ = 0;
};

}  // namespace kestrel::util
