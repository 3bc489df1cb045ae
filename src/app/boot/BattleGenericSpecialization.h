#pragma once
// The battle-side element pass as the client uses it: preparation, then the
// walk over the elements; nothing of its own.

#include "battle/BattleGenericBase.h"

namespace kestrel::app {

class BattleGenericSpecialization final : public battle::BattleGenericBase<int> {
 public:
  BattleGenericSpecialization() = default;
  void Run() override {
    Prepare();
    WalkElements();
  }
  /// Nothing to release.
  void Release() {}
};

}  // namespace kestrel::app
