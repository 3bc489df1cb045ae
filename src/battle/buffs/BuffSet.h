#pragma once
// A battle object's active buffs by buff id, each with its start data and
// owner. So far the table itself; the buffs' effects come with the buff rules.

#include <cstdint>
#include <map>

#include "battle/commands/CommandRecords.h"

namespace kestrel::battle {

class IBattleObject;

class BuffSet {
 public:
  struct Buff {
    IBattleObject* owner = nullptr;
    BuffData data;
  };

  /// Adds the buff or replaces its data (the owner of an existing buff stays).
  void AddOrUpdate(uint32_t buffId, const BuffData& data, IBattleObject* owner);
  /// An unknown id is logged.
  void Remove(uint32_t buffId);
  const Buff* Find(uint32_t buffId) const;
  bool Contains(uint32_t buffId) const { return Find(buffId) != nullptr; }
  int Count() const { return static_cast<int>(buffs_.size()); }
  /// Removes every buff.
  void Clear() { buffs_.clear(); }
  /// The per-frame work of the active buffs.
  void Update() {}

 private:
  std::map<uint32_t, Buff> buffs_;
};

}  // namespace kestrel::battle
