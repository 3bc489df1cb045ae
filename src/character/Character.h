#pragma once
// The character core as its controllers see it so far: the motion state
// (1 to 49) with a change event that carries the previous state, and the
// items registered under their 16-bit slot ids. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kestrel::character {

class Equipment;

class Character {
 public:
  static constexpr int kMinMotionState = 1;
  static constexpr int kMaxMotionState = 49;
  using MotionStateHandler = std::function<void(int previous)>;

  int GetMotionState() const { return motionState_; }
  /// Ids outside 1..49 are logged and ignored; a change raises the event with the previous id.
  void SetMotionState(int id);
  /// Returns a token for RemoveMotionStateChanged.
  int AddMotionStateChanged(MotionStateHandler handler);
  void RemoveMotionStateChanged(int token);

  /// Registers an item under its slot id; false (nothing changes) when the slot is taken.
  bool AddItem(uint16_t slotId, Equipment* item);
  /// Drops the slot's entry when it holds this item.
  void RemoveItem(uint16_t slotId, const Equipment* item);
  Equipment* GetItem(uint16_t slotId) const;
  size_t ItemCount() const { return items_.size(); }
  /// The item that stands for a loadout item (the last one registered as such).
  Equipment* GetLinkedItem() const { return linkedItem_; }
  void SetLinkedItem(Equipment* item) { linkedItem_ = item; }

 private:
  std::map<uint16_t, Equipment*> items_;
  Equipment* linkedItem_ = nullptr;
  int motionState_ = kMinMotionState;
  int nextToken_ = 1;
  std::vector<std::pair<int, std::shared_ptr<MotionStateHandler>>> handlers_;
};

}  // namespace kestrel::character
