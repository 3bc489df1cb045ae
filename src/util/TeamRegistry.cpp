#include "util/TeamRegistry.h"

namespace kestrel::util {

TeamPair TeamPair::Merge(const TeamPair& a, const TeamPair& b) {
  TeamPair out;
  auto copy = [](const Side& from, Side& to) {
    for (const auto& [id, entry] : from) {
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
    entry->slot = record.slot;
    SetPlayerSlot(record.playerId, record.slot);
  }
}

void TeamRegistry::UpdateFromBattleList(const std::vector<BattleListEntry>& list,
                                        const std::function<bool(int64_t)>& isOwnSide) {
  for (const BattleListEntry& record : list) {
    const int64_t id = record.playerId;
    const bool own = isOwnSide ? isOwnSide(id) : teams_.First().count(id) != 0;
    std::shared_ptr<TeamEntry>& entry = (own ? teams_.First() : teams_.Second())[id];
    if (!entry) {
      entry = std::make_shared<TeamEntry>();
      entry->id = id;
    }
    entry->counters[0] = record.value;
    for (int i = 0; i < 3; ++i) entry->counters[i + 1] = record.values[i];
    entry->slot = GetPlayerSlot(id);
  }
  if (changed_) changed_();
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
  if (std::shared_ptr<TeamEntry> entry = FindEntry(entryId)) entry->lastFlag = flag;
}

void TeamRegistry::ReplaceFirstSide(const std::vector<TeamEntry>& entries) {
  TeamPair::Side side;
  for (const TeamEntry& entry : entries) side[entry.id] = std::make_shared<TeamEntry>(entry);
  teams_.First() = std::move(side);
}

std::shared_ptr<TeamEntry> TeamRegistry::FindEntry(int64_t entryId) const {
  for (const TeamPair::Side* side : {&teams_.First(), &teams_.Second()}) {
    auto it = side->find(entryId);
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
  if (ownScore_ == 0 && otherScore_ == 0 && !changed_) return;
  DropMatch();
}

void TeamRegistry::DropMatch() {
  loaded_ = false;
  ownScore_ = 0;
  otherScore_ = 0;
  teams_ = TeamPair();
  ClearHolders();
  changed_ = nullptr;
}

int32_t TeamRegistry::GetIconCharacterId(int64_t playerId) const {
  auto it = iconCharacters_.find(playerId);
  return it == iconCharacters_.end() ? -1 : it->second;
}

const TeamEntry* TeamRegistry::FindMemberState(int64_t playerId) const {
  auto it = teams_.First().find(playerId);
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
  hasSettlements_ = false;
  flag_ = 0;
}

}  // namespace kestrel::util
