#pragma once
// Which player owns each item slot of the battle. Entry i holds the owner of
// slot i; a slot never set, or beyond the array, belongs to the player whose
// id is the slot number. Entries are bytes, so slots and owners run from 0 to
// 255; others are logged and ignored. The array is rented from the array pool
// and returned by Release. Main thread only.

#include <cstdint>
#include <vector>

namespace kestrel::world {

class SlotOwnerMap {
 public:
  SlotOwnerMap() = default;
  ~SlotOwnerMap() { Release(); }
  SlotOwnerMap(const SlotOwnerMap&) = delete;
  SlotOwnerMap& operator=(const SlotOwnerMap&) = delete;

  void SetOwner(int slot, int owner);
  /// Every entry back to its own slot number.
  void Reset();
  void FillIdentity(int from);
  int GetOwner(int slot) const;
  /// The slot's owner is the running session's local player.
  bool IsLocalOwner(int slot) const;
  void Release();
  int Length() const { return static_cast<int>(entries_.size()); }

 private:
  std::vector<uint8_t> entries_;
  bool rented_ = false;
};

}  // namespace kestrel::world
