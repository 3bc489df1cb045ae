/*
 * Keeps a byte table from slot to owner that is rented on the first accepted SetOwner and replaced
 * by a longer one when a slot past its end arrives. Without a table, or beyond its end, GetOwner
 * answers the slot number itself, and FillIdentity writes that same default into new entries.
 * Release returns the table.
 */
#include "world/game/SlotOwnerMap.h"

#include <algorithm>

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "core/ArrayPool.h"
#include "core/Log.h"

namespace kestrel::world {

namespace {
constexpr int kLargestByte = 255;
}

void SlotOwnerMap::SetOwner(int slot, int owner) {
  if (slot < 0 || slot > kLargestByte || owner < 0 || owner > kLargestByte) {
    Log::ErrorFormat("SlotOwnerMap: slot {0} and owner {1} must lie in 0..255; ignored", slot, owner);
    return;
  }
  if (!rented_ || Length() < slot + 1) {
    std::vector<uint8_t> larger = ArrayPool::Rent<uint8_t>(slot + 1);
    const int kept = rented_ ? Length() : 0;
    std::copy(entries_.begin(), entries_.begin() + kept, larger.begin());
    if (rented_) ArrayPool::Return(std::move(entries_));
    entries_ = std::move(larger);
    rented_ = true;
    // Entries after the copied ones get their default before the slot is written: a first
    // SetOwner(3, 7) fills 0, 1, 2, 3 and then turns entry 3 into 7.
    FillIdentity(kept);
  }
  entries_[static_cast<size_t>(slot)] = static_cast<uint8_t>(owner);
}

void SlotOwnerMap::Reset() {
  if (rented_) FillIdentity(0);
}

void SlotOwnerMap::FillIdentity(int from) {
  for (size_t i = static_cast<size_t>(std::max(from, 0)); i < entries_.size(); ++i) {
    entries_[i] = static_cast<uint8_t>(i);
  }
}

int SlotOwnerMap::GetOwner(int slot) const {
  return rented_ && slot >= 0 && slot < Length() ? entries_[static_cast<size_t>(slot)] : slot;
}

bool SlotOwnerMap::IsLocalOwner(int slot) const {
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return session && GetOwner(slot) == session->GetLocalPlayerId();
}

void SlotOwnerMap::Release() {
  if (rented_) ArrayPool::Return(std::move(entries_));
  // A moved-from vector has no promised size; clearing it makes Length 0.
  entries_.clear();
  rented_ = false;
}

}  // namespace kestrel::world
