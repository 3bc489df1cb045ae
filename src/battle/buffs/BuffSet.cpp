#include "battle/buffs/BuffSet.h"

#include <string>

#include "core/Log.h"

namespace kestrel::battle {

void BuffSet::AddOrUpdate(uint32_t buffId, const BuffData& data, IBattleObject* owner) {
  auto [it, added] = buffs_.try_emplace(buffId, Buff{owner, data});
  if (!added) it->second.data = data;
}

void BuffSet::Remove(uint32_t buffId) {
  if (buffs_.erase(buffId) == 0) Log::Error("BuffSet: no buff " + std::to_string(buffId) + " to remove");
}

const BuffSet::Buff* BuffSet::Find(uint32_t buffId) const {
  auto it = buffs_.find(buffId);
  return it == buffs_.end() ? nullptr : &it->second;
}

}  // namespace kestrel::battle
