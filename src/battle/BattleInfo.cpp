/*
 * Turns the battle start data into two lookups. BattleInfo copies both player lists by side and
 * indexes them from player id to side and position, so FindEntry needs no search through the
 * lists. BattleRoster groups the ids of the same entries by kind. Each Take first drops what the
 * previous one stored.
 */
#include "battle/BattleInfo.h"

namespace kestrel::battle {

void BattleInfo::Take(const net::BattleMessage1006Fields& start) {
  mode_ = static_cast<int32_t>(start.Field1);
  state_ = static_cast<int32_t>(start.Field2.Value());
  configId_ = start.Field3.Value();
  valueB_ = start.Field4.Value();
  flag_ = start.Field9.Value();
  byPlayer_.clear();
  const net::NetArray<net::BattleData11>* lists[] = {&start.Field6, &start.Field7};
  for (int side = 0; side < 2; ++side) {
    sides_[side].assign(lists[side]->begin(), lists[side]->end());
    for (size_t i = 0; i < sides_[side].size(); ++i) {
      const auto& id = sides_[side][i].Field1;
      if (id) byPlayer_.emplace(id->Value(), std::make_pair(side, i));  // the first entry of an id is its own
    }
  }
}

void BattleInfo::Clear() {
  mode_ = state_ = 0;
  configId_ = valueB_ = 0;
  flag_ = 0;
  for (auto& side : sides_) side.clear();
  byPlayer_.clear();
}

const std::vector<net::BattleData11>& BattleInfo::GetSide(int side) const {
  static const std::vector<net::BattleData11> none;
  // Callers count sides from 1 and the storage from 0: GetSide(2) returns sides_[1], which Take
  // filled from Field7.
  return side == 1 || side == 2 ? sides_[side - 1] : none;
}

const net::BattleData11* BattleInfo::FindEntry(uint32_t playerId) const {
  auto it = byPlayer_.find(playerId);
  return it == byPlayer_.end() ? nullptr : &sides_[it->second.first][it->second.second];
}

void BattleRoster::Take(const net::BattleMessage1006Fields& start) {
  byKind_.clear();
  for (const auto* list : {&start.Field6, &start.Field7}) {
    for (const net::BattleData11& entry : *list) {
      const int kind = entry.Field4 ? static_cast<int32_t>(*entry.Field4) : 1;
      // An entry without an id is filed as 0, so the list still has one element per entry.
      byKind_[kind].push_back(entry.Field1 ? entry.Field1->Value() : 0);
    }
  }
}

const std::vector<uint32_t>& BattleRoster::GetPlayers(int kind) const {
  static const std::vector<uint32_t> none;
  auto it = byKind_.find(kind);
  return it == byKind_.end() ? none : it->second;
}

}  // namespace kestrel::battle
