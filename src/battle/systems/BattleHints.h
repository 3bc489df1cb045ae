#pragma once
// At most one battle hint on screen for the local player's item and action
// states: showing a hint replaces the current one; confirming the pending hint
// shows it and locks the slot for the hint's display time, during which
// showing and hiding do nothing. Hints are shown and hidden through the hint port.
// A battle system. Main thread only.

#include <cstdint>
#include <functional>
#include <utility>

#include "core/Singleton.h"
#include "core/SystemGroup.h"

namespace kestrel::battle {

class BattleHints final : public ISystem, public Singleton<BattleHints> {
 public:
  static constexpr float kHideLaterDelay = 1.5f;

  int32_t GetPendingHint() const { return pending_; }
  void SetPendingHint(int32_t id) {
    if (id != pending_) pending_ = id;
  }
  int32_t GetCurrentHint() const { return current_; }
  bool IsLocked() const { return locked_; }

  /// Unlocks and forgets both hints.
  void Init() override;
  void Update() override {}
  /// Hides the current hint even while locked; a pending unlock or hide is cancelled.
  void Release() override;

  /// Shows `first` when `useFirst`, else `second` (0: hides and shows nothing).
  void ShowHint(bool useFirst, int32_t first, int32_t second);
  void HideHint();
  /// Shows the pending hint and locks the slot for its display time. A
  /// pending hint without a row is skipped: nothing locks.
  void ConfirmHint();
  /// Hides the current hint 1.5 s later (unless locked then).
  void HideLater();
  void Unlock() { locked_ = false; }
  void ForceHide();
  /// The battle hint view's timed entries (a countdown with a callback the view runs when it decides);
  /// without a view nothing is shown and the callback is not run.
  using TimedEntrySink = std::function<void(float duration, std::function<void()> callback)>;
  void SetTimedEntrySink(TimedEntrySink sink) { timedSink_ = std::move(sink); }
  void PostTimedEntry(float duration, std::function<void()> callback) {
    if (timedSink_) timedSink_(duration, std::move(callback));
  }

 private:
  friend class Singleton<BattleHints>;
  BattleHints() = default;
  void CancelTimers();

  int32_t pending_ = 0;
  int32_t current_ = 0;
  bool locked_ = false;
  int32_t unlockTimer_ = 0;
  int32_t hideTimer_ = 0;
  TimedEntrySink timedSink_;
};

}  // namespace kestrel::battle
