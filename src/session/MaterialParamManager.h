#pragma once
// The material parameters battle presentation sets during a frame: the ids
// set this frame and two 16-entry value arrays, emptied at the start of every
// frame by the main game. Main thread only.

#include <array>
#include <set>

#include "core/Singleton.h"

namespace kestrel::session {

class MaterialParamManager final : public Singleton<MaterialParamManager> {
 public:
  static constexpr int kSlots = 16;

  /// Stores the value in slot (0..15) of array 0 or 1 and marks the id set; other slots are ignored.
  void Set(int id, int array, int slot, float value) {
    if (array < 0 || array > 1 || slot < 0 || slot >= kSlots) return;
    (array == 0 ? first_ : second_)[static_cast<size_t>(slot)] = value;
    setThisFrame_.insert(id);
  }
  bool IsSet(int id) const { return setThisFrame_.count(id) != 0; }
  float Get(int array, int slot) const {
    if (array < 0 || array > 1 || slot < 0 || slot >= kSlots) return 0;
    return (array == 0 ? first_ : second_)[static_cast<size_t>(slot)];
  }
  void ResetFrame() {
    setThisFrame_.clear();
    first_.fill(0);
    second_.fill(0);
  }

 private:
  friend class Singleton<MaterialParamManager>;
  MaterialParamManager() = default;
  std::set<int> setThisFrame_;
  std::array<float, kSlots> first_{};
  std::array<float, kSlots> second_{};
};

}  // namespace kestrel::session
