#pragma once
// Counts objective events during a battle: an objective site adds 1 each time
// it becomes active; the objective mode reads the count to pick its hint. A
// battle system; its start resets the count, so every battle counts from 0.

#include <cstdint>

#include "core/Singleton.h"
#include "core/SystemGroup.h"

namespace kestrel::battle {

class ObjectiveEventCounter final : public ISystem, public Singleton<ObjectiveEventCounter> {
 public:
  int32_t GetCount() const { return count_; }
  void SetCount(int32_t value) { count_ = value; }
  void Reset() { count_ = 0; }

  void Init() override { Reset(); }
  void Update() override {}
  void Release() override {}

 private:
  friend class Singleton<ObjectiveEventCounter>;
  ObjectiveEventCounter() = default;
  int32_t count_ = 0;
};

}  // namespace kestrel::battle
