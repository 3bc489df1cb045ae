#pragma once
// The battle's variant sighting reports as a battle system: the timer is
// reset as the battle starts and again once the battle manager takes the
// session (its scene content, the variant switcher among it, is loaded by
// then), and every update checks through the battle manager's main camera
// (the checks throttle and switch themselves off).

#include "core/SystemGroup.h"

namespace kestrel::battle {
class BattleSession;
}

namespace kestrel::character {

class VariantSightingSystem final : public ISystem {
 public:
  static VariantSightingSystem& GetInstance();
  /// The checks' mode: 1 reports the variants in sight, any other value stops the checks.
  static constexpr int kMode = 1;
  void Init() override;
  void Update() override;
  void Release() override { session_ = nullptr; }

 private:
  /// The session the timer was last reset for.
  const battle::BattleSession* session_ = nullptr;
};

}  // namespace kestrel::character
