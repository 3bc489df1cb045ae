/*
 * Keeps two hash tables that mirror each other, one per lookup direction, so neither lookup scans.
 * Add and Clear are the only methods that change entries, and both touch the two tables together.
 * No lock is taken here.
 */
#include "core/IdIndexMap.h"

#include <string>

#include "core/CollectionErrors.h"
#include "core/Log.h"

namespace kestrel {

IdIndexMap::IdIndexMap() {
  // Room for 48 pairs up front; a larger table still works but rehashes as it grows.
  indexToId_.reserve(48);
  idToIndex_.reserve(48);
}

void IdIndexMap::Add(uint32_t playerId, uint8_t index) {
  // Both keys are checked before either insert so the tables never disagree.
  if (idToIndex_.count(playerId) != 0) {
    throw DuplicateKeyError("player id " + std::to_string(playerId) + " is already mapped");
  }
  // After Add(7, 3), Add(9, 3) passes the id check and throws here, with 9 in neither table.
  if (indexToId_.count(index) != 0) {
    throw DuplicateKeyError("player index " + std::to_string(index) + " is already mapped");
  }
  idToIndex_.emplace(playerId, index);
  indexToId_.emplace(index, playerId);
}

void IdIndexMap::Clear() {
  indexToId_.clear();
  idToIndex_.clear();
}

uint8_t IdIndexMap::GetIndex(uint32_t playerId) const {
  auto it = idToIndex_.find(playerId);
  if (it == idToIndex_.end()) {
    Log::ErrorFormat("IdIndexMap: no index for player id {0}", playerId);
    return 0;
  }
  return it->second;
}

uint32_t IdIndexMap::GetId(uint8_t index) const {
  auto it = indexToId_.find(index);
  if (it == indexToId_.end()) {
    Log::ErrorFormat("IdIndexMap: no player id for index {0}", static_cast<int>(index));
    return 0;
  }
  return it->second;
}

bool IdIndexMap::TryGetIndex(uint32_t playerId, uint8_t& index) const {
  auto it = idToIndex_.find(playerId);
  // On a miss the caller's variable keeps its old value.
  if (it == idToIndex_.end()) return false;
  index = it->second;
  return true;
}

bool IdIndexMap::TryGetId(uint8_t index, uint32_t& playerId) const {
  auto it = indexToId_.find(index);
  if (it == indexToId_.end()) return false;
  playerId = it->second;
  return true;
}

}  // namespace kestrel
