#pragma once
// Module 801. Small script hooks into the running battle (each does nothing
// without one) and a one-shot timer: StartTimer sets a deadline, and the
// first update whose engine time is past it raises event 20005 once. Without
// a StartTimer the event never comes.

#include <optional>

#include "core/IModule.h"
#include "core/Singleton.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class BattleScriptModule final : public Singleton<BattleScriptModule>, public ModuleBase {
 public:
  static constexpr int kModuleId = 801;
  /// The position of the timer event in the event id table.
  static constexpr int kTimerEvent = 14;
  static constexpr int kFixedView = 11;
  static constexpr int kFixedViewLayer = 3;

  /// The timer step.
  void Update() override;

  void StartTimer(float seconds);
  bool IsTimerFired() const { return timerFired_; }
  float GetTimerDeadline() const { return timerDeadline_; }
  void SetStoredVector(engine::Vector3 v) { storedVector_ = v; }
  engine::Vector3 GetStoredVector() const { return storedVector_; }
  /// Whether the activity notices wait (the scripts clear it).
  bool GetHoldNotices() const { return holdNotices_; }
  void SetHoldNotices(bool hold) { holdNotices_ = hold; }

  /// The move the input uses while the player's own is zero; none clears it.
  static void SetForcedMove(std::optional<engine::Vector2> move);
  /// The three control-layout overrides of the running battle; a negative value clears one.
  static void SetControlLayoutA(int value);
  static void SetControlLayoutB(int value);
  static void SetControlLayoutC(int value);
  /// Opens view 11 on layer 3, or hides it.
  static void SetFixedViewVisible(bool visible);

 private:
  friend class Singleton<BattleScriptModule>;
  BattleScriptModule() = default;
  bool timerFired_ = true;
  float timerDeadline_ = 0;
  engine::Vector3 storedVector_;
  bool holdNotices_ = true;
};

}  // namespace kestrel::battle
