/*
 * Turns differently shaped messages into one table of shared TeamEntry objects per side. Room and
 * match-start members pass through AddRoomSide, while player records and the match result pass
 * through Upsert, which picks the side by comparing the player's side with the local one. Names,
 * sides and start lists come from a single static sources pointer, so SetSources has to run before
 * a fill that needs them. The battle start also writes a separate slot table, which
 * UpdateFromBattleList reads later. Only UpdateFromRecords and UpdateFromBattleList run the
 * changed callbacks; the other fills alter the sides silently.
 */
#include "util/TeamRegistry.h"

#include "net/lobby/lobby.gen.h"

namespace kestrel::util {

TeamPair TeamPair::Merge(const TeamPair& a, const TeamPair& b) {
  TeamPair out;
  auto copy = [](const Side& from, Side& to) {
    for (const auto& [id, entry] : from) {
      // Cloning keeps later edits of the merged pair away from a and b. The duplicate check looks
      // at one side only, so an id in a's first side and b's second side ends up on both. A null
      // entry is skipped and does not block the other pair's entry.
      if (entry && to.count(id) == 0) to.emplace(id, entry->Clone());
    }
  };
  copy(a.first_, out.first_);
  copy(a.second_, out.second_);
  copy(b.first_, out.first_);
  copy(b.second_, out.second_);
  return out;
}

void TeamPair::ClearSlots() {
  for (Side* side : {&first_, &second_}) {
    for (auto& [id, entry] : *side) {
      if (entry) entry->slot = -1;
    }
  }
}

namespace {
std::shared_ptr<ITeamSources>& SourcesSlot() {
  static std::shared_ptr<ITeamSources> sources;
  return sources;
}

// side[id] inserts a null pointer for a new id, which is filled at once. The returned reference
// stays valid while other ids are added, because std::map does not move its nodes.
std::shared_ptr<TeamEntry>& FindOrAdd(TeamPair::Side& side, int64_t id) {
  std::shared_ptr<TeamEntry>& entry = side[id];
  if (!entry) {
    entry = std::make_shared<TeamEntry>();
    entry->id = id;
  }
  return entry;
}
}  // namespace

void TeamRegistry::SetSources(std::shared_ptr<ITeamSources> sources) { SourcesSlot() = std::move(sources); }

// The raw pointer does not extend the sources' lifetime; fetch it again rather than keeping it
// across a SetSources call.
ITeamSources* TeamRegistry::Sources() { return SourcesSlot().get(); }

void TeamRegistry::AddRoomSide(const net::LobbyRecord105* side, TeamPair::Side& into) {
  if (side == nullptr) return;
  for (const std::shared_ptr<net::LobbyRecord108>& member : side->GetField3()) {
    if (!member || into.count(member->GetField0()) != 0) continue;
    auto entry = std::make_shared<TeamEntry>();
    entry->id = member->GetField0();
    entry->name = member->GetField2();
    // std::move is only a cast here, so entry->id is still readable for the key before the
    // assignment empties the pointer.
    into[entry->id] = std::move(entry);
  }
}

void TeamRegistry::RefreshFromRoom() {
  // The old sides go before the room is looked up, so without sources, a room or its field 5 they
  // end up empty, not stale.
  if (!teams_.IsEmpty()) teams_ = TeamPair();
  ITeamSources* sources = Sources();
  const net::Lobby1014Request* room = sources ? sources->GetCurrentRoom() : nullptr;
  if (room == nullptr || !room->HasField5() || !room->GetField5()) return;
  AddRoomSide(room->GetField5().get(), teams_.First());
  if (room->HasField6()) AddRoomSide(room->GetField6().get(), teams_.Second());
}

void TeamRegistry::FillFromMatchStart(const net::Lobby1029Request& start) {
  if (!teams_.IsEmpty()) return;
  AddRoomSide(start.HasField6() ? start.GetField6().get() : nullptr, teams_.First());
  AddRoomSide(start.HasField7() ? start.GetField7().get() : nullptr, teams_.Second());
}

void TeamRegistry::ReplaceFromRecords(const net::Lobby1031Request& message) { ReplaceFromRecords(message.GetField0()); }

void TeamRegistry::UpdateFromRecords(const net::Lobby1031Request& message) { UpdateFromRecords(message.GetField0()); }

// Without sources no record counts as own: it lands in the second side with an empty name.
void TeamRegistry::Upsert(const net::LobbyRecord104& record, bool refresh) {
  ITeamSources* sources = Sources();
  // This must come before FindOrAdd: once the record has its entry the sides are no longer empty
  // and the room would not be read.
  if (refresh && teams_.IsEmpty()) RefreshFromRoom();
  const int64_t id = record.GetField0();
  const bool own = sources && sources->GetSide(id) == sources->GetLocalSide();
  std::shared_ptr<TeamEntry>& entry = FindOrAdd(own ? teams_.First() : teams_.Second(), id);
  entry->name = sources ? sources->GetName(id) : std::string();
  entry->counters[0] = static_cast<int32_t>(record.GetField1());
  entry->counters[1] = static_cast<int32_t>(record.GetField2());
  entry->counters[2] = static_cast<int32_t>(record.GetField3());
  entry->counters[3] = static_cast<int32_t>(record.GetField4());
  std::vector<StartSlot> first, second;
  // In a refresh without start data the slot already in the entry is kept. With refresh false the
  // slot is always overwritten, with -1 when the start lists lack the player.
  if (!refresh || (sources && sources->GetStartLists(first, second))) entry->slot = GetStartSlot(id);
  entry->extra = static_cast<int32_t>(record.GetField8());
  if (refresh) SetPlayerReady(own, id, static_cast<int32_t>(record.GetField7()));
}

void TeamRegistry::ReplaceFromRecords(const Records& records) {
  // Emptying the sides makes the first non-null record load the room's members in Upsert; later
  // records find the sides filled and skip that step.
  teams_ = TeamPair();
  for (const auto& record : records) {
    if (record) Upsert(*record, true);
  }
}

void TeamRegistry::UpdateFromRecords(const Records& records) {
  for (const auto& record : records) {
    if (record) Upsert(*record, false);
  }
  // Called once after the loop, so callbacks see all records applied and not a half-updated table.
  NotifyChanged();
}

void TeamRegistry::LoadResult(const net::LobbyRecord111& result) {
  teams_ = TeamPair();
  // Passing false keeps the room's members out: only players with a record in the result get an
  // entry.
  for (const auto& record : result.GetField3()) {
    if (record) Upsert(*record, false);
  }
  resultDetail_ = result.GetField4();
  if (result.GetField4()) experience_ = result.GetField4();
  resultField8_ = result.HasField8() ? result.GetField8() : 0;
  resultHasField6_ = result.HasField6();
  loaded_ = true;
  ownScore_ = static_cast<int32_t>(result.GetField0());
  otherScore_ = static_cast<int32_t>(result.GetField1());
  // A draw is not ahead: 3 to 2 gives true, 2 to 2 gives false.
  ahead_ = result.GetField1() < result.GetField0();
  resultValue_ = static_cast<int32_t>(result.GetField5());
}

int32_t TeamRegistry::GetStartSlot(int64_t playerId) const {
  ITeamSources* sources = Sources();
  std::vector<StartSlot> first, second;
  if (!sources || !sources->GetStartLists(first, second)) return -1;
  for (const std::vector<StartSlot>* list : {&first, &second}) {
    for (const StartSlot& s : *list) {
      if (s.playerId == playerId) return s.slot;
    }
  }
  return -1;
}

void TeamRegistry::SetPlayerReady(bool firstSide, int64_t playerId, int32_t value) {
  // Only bit 0 counts: 3 sets the flag, 2 clears it. Players of the second side are ignored, so no
  // first-side entry is made for them.
  if (firstSide) SetEntryFlag(playerId, (value & 1) != 0);
}

std::shared_ptr<TeamEntry> TeamRegistry::FindFirstListed() const {
  ITeamSources* sources = Sources();
  const net::LobbyRecord111* result = sources ? sources->GetLatestResult() : nullptr;
  if (result == nullptr || result->GetField2().empty()) return nullptr;
  return FindEntry(result->GetField2().front());
}

void TeamRegistry::CountRoundResult(bool ownSideWon) {
  if (ownSideWon) {
    ++ownScore_;
  } else {
    ++otherScore_;
  }
}

void TeamRegistry::FillOwnFromBattleStart(int localSide, const std::vector<StartSlot>& firstList,
                                          const std::vector<StartSlot>& secondList) {
  const std::vector<StartSlot>* list = localSide == 1 ? &firstList : localSide == 2 ? &secondList : nullptr;
  if (!list) return;
  for (const StartSlot& record : *list) {
    std::shared_ptr<TeamEntry>& entry = teams_.First()[record.playerId];
    if (!entry) {
      entry = std::make_shared<TeamEntry>();
      entry->id = record.playerId;
    }
    if (ITeamSources* sources = Sources()) entry->name = sources->GetName(record.playerId);
    entry->slot = record.slot;
    // The slot is stored twice on purpose: DropMatch discards the entry, while slots_ survives it
    // and is what UpdateFromBattleList reads through GetPlayerSlot.
    SetPlayerSlot(record.playerId, record.slot);
  }
}

void TeamRegistry::UpdateFromBattleList(const std::vector<BattleListEntry>& list,
                                        const std::function<bool(int64_t)>& isOwnSide) {
  for (const BattleListEntry& record : list) {
    const int64_t id = record.playerId;
    ITeamSources* sources = Sources();
    bool own = teams_.First().count(id) != 0;
    if (isOwnSide) {
      // The caller's predicate outranks the sources. Without it, side 0 counts as unknown, and the
      // player stays wherever the lookup in the first side put them.
      own = isOwnSide(id);
    } else if (sources && sources->GetSide(id) != 0) {
      own = sources->GetSide(id) == sources->GetLocalSide();
    }
    std::shared_ptr<TeamEntry>& entry = (own ? teams_.First() : teams_.Second())[id];
    if (!entry) {
      entry = std::make_shared<TeamEntry>();
      entry->id = id;
    }
    if (sources) entry->name = sources->GetName(id);
    entry->counters[0] = record.value;
    // The record's bytes shift by one because counters[0] holds its value: value 9 with bytes 1,
    // 2, 3 gives counters 9, 1, 2, 3.
    for (int i = 0; i < 3; ++i) entry->counters[i + 1] = record.values[i];
    // This reads slots_, not the start lists, so a player without a stored slot gets -1 even if
    // the entry had a number before.
    entry->slot = GetPlayerSlot(id);
  }
  NotifyChanged();
}

void TeamRegistry::SetEntryFlag(int64_t entryId, bool flag) {
  std::shared_ptr<TeamEntry>& entry = teams_.First()[entryId];
  if (!entry) {
    entry = std::make_shared<TeamEntry>();
    entry->id = entryId;
  }
  entry->flag = flag;
  entry->secondFlag = false;
}

void TeamRegistry::SetEntryLastFlag(int64_t entryId, bool flag) {
  // Unlike SetEntryFlag, this makes no entry for an unknown id; the flag is simply dropped.
  if (std::shared_ptr<TeamEntry> entry = FindEntry(entryId)) entry->lastFlag = flag;
}

std::shared_ptr<TeamEntry> TeamRegistry::FindEntry(int64_t entryId) const {
  for (const TeamPair::Side* side : {&teams_.First(), &teams_.Second()}) {
    auto it = side->find(entryId);
    // A null entry does not end the search, and the first side wins when an id is on both.
    if (it != side->end() && it->second) return it->second;
  }
  return nullptr;
}

int32_t TeamRegistry::GetPlayerSlot(int64_t playerId) const {
  auto it = slots_.find(playerId);
  return it == slots_.end() ? -1 : it->second;
}

void TeamRegistry::ClearHolders() {
  lastBattle_.reset();
  lastRoom_.reset();
}

void TeamRegistry::Reset() {
  if (ownScore_ == 0 && otherScore_ == 0 && changed_.empty()) return;
  // DropMatch leaves the callbacks alone because Clear shares it and must keep them, so they are
  // cleared separately here.
  DropMatch();
  changed_.clear();
}

void TeamRegistry::SetChangedCallback(std::function<void()> callback, const void* holder) {
  if (!callback) {
    changed_.erase(holder);
    return;
  }
  changed_[holder] = std::move(callback);
}

void TeamRegistry::NotifyChanged() {
  // A copy: a callback may drop itself or another holder's while this runs.
  const auto callbacks = changed_;
  for (const auto& [holder, callback] : callbacks) {
    // Skips a holder that an earlier callback dropped. A holder that replaced its callback during
    // the run still gets the copied one this time, and a newly added holder waits for the next
    // change.
    if (changed_.count(holder)) callback();
  }
}

void TeamRegistry::DropMatch() {
  loaded_ = false;
  ownScore_ = 0;
  otherScore_ = 0;
  teams_ = TeamPair();
  entryList_.reset();
  ClearHolders();
}

int32_t TeamRegistry::GetIconCharacterId(int64_t playerId) const {
  auto it = iconCharacters_.find(playerId);
  return it == iconCharacters_.end() ? -1 : it->second;
}

const TeamEntry* TeamRegistry::FindMemberState(int64_t playerId) const {
  auto it = teams_.First().find(playerId);
  // The pointer belongs to the entry in teams_, so it must not be held across a call that replaces
  // the sides.
  return it == teams_.First().end() ? nullptr : it->second.get();
}

void TeamRegistry::Clear() {
  DropMatch();
  experience_.reset();
  rewardAmount_ = 0;
  mode_ = 0;
  kind_ = 0;
  iconCharacters_.clear();
  settlements_.clear();
  // Clearing the vector alone would make GetSettlements return an empty list; this flag is what
  // turns it back into null.
  hasSettlements_ = false;
  flag_ = 0;
}

}  // namespace kestrel::util
