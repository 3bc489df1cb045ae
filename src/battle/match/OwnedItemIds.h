#pragma once
// The player's owned cosmetic item ids, as the scripts supply them (the
// wardrobe knows them); the ranking's appearance entry counts them by kind.

#include <cstdint>
#include <vector>

#include "core/Singleton.h"

namespace kestrel::battle {

class OwnedItemIds final : public Singleton<OwnedItemIds> {
 public:
  /// Replaces the list; an id given twice is kept once.
  void Set(const std::vector<int32_t>& ids) {
    ids_.clear();
    for (int32_t id : ids) {
      bool held = false;
      for (int32_t kept : ids_) held = held || kept == id;
      if (!held) ids_.push_back(id);
    }
  }
  const std::vector<int32_t>& Get() const { return ids_; }
  void Clear() { ids_.clear(); }

 private:
  std::vector<int32_t> ids_;
};

}  // namespace kestrel::battle
