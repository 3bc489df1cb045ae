#pragma once
// The lobby's slot list state the scripts ask about: a flag and the first
// selected index beside the current slot. Main thread only.

#include "core/Singleton.h"

namespace kestrel::app {

class SlotListManager final : public Singleton<SlotListManager> {
 public:
  bool GetFlag() const { return flag_; }
  void SetFlag(bool flag) { flag_ = flag; }
  int GetFirstIndex() const { return firstIndex_; }
  void SetFirstIndex(int index) { firstIndex_ = index; }
  int GetCurrentSlot() const { return currentSlot_; }
  void SetCurrentSlot(int slot) { currentSlot_ = slot; }

 private:
  friend class Singleton<SlotListManager>;
  SlotListManager() = default;
  bool flag_ = false;
  int firstIndex_ = 0;
  int currentSlot_ = -1;
};

}  // namespace kestrel::app
