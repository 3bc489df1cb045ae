/*
 * Walks the listed members for each pass and lets them be added or removed while it runs. Pass
 * sets running_, which makes Remove leave a null entry instead of shifting the list, and EndPass
 * compacts those entries afterwards.
 */
#include "battle/util/CharacterRegistry.h"

#include <algorithm>

#include "core/Log.h"

namespace kestrel::battle {

void CharacterRegistry::Add(RegistryMember* member) { members_.push_back(member); }

void CharacterRegistry::Remove(RegistryMember* member) {
  auto it = std::find(members_.begin(), members_.end(), member);
  // A null argument could match a hole left earlier in the pass, so it is refused too.
  if (it == members_.end() || !member) return;
  if (running_) {
    *it = nullptr;
    dirty_ = true;
  } else {
    members_.erase(it);
  }
  member->Release();
}

template <class F>
void CharacterRegistry::Pass(F&& visit) {
  running_ = true;
  try {
    // Indexing survives a reallocation by Add, and a member added during the pass is visited in
    // it.
    for (size_t i = 0; i < members_.size(); ++i) {
      if (RegistryMember* member = members_[i]) visit(*member);
    }
  } catch (...) {
    // Without this a throwing member would leave running_ set and ReleaseAll refused.
    EndPass();
    throw;
  }
  EndPass();
}

void CharacterRegistry::Tick() {
  Pass([](RegistryMember& m) { m.Tick(); });
}

void CharacterRegistry::LateTick() {
  Pass([](RegistryMember& m) { m.LateTick(); });
}

void CharacterRegistry::ReleaseAll() {
  // A nested pass would clear running_ and compact the list under the outer loop.
  if (running_) {
    Log::Error("CharacterRegistry: ReleaseAll during a pass is refused");
    return;
  }
  Pass([](RegistryMember& m) { m.Release(); });
}

void CharacterRegistry::EndPass() {
  running_ = false;
  if (!dirty_) return;
  dirty_ = false;
  members_.erase(std::remove(members_.begin(), members_.end(), nullptr), members_.end());
}

}  // namespace kestrel::battle
