#pragma once
// Visibility that changes after a while of scaled game time (paused while
// the time scale is 0). DelayedActivator activates its target once, some
// time after it starts. AutoHideTimer is added on demand by
// UIHelper::ShowTimed: the object shows for a duration, then is deactivated
// or handed to a callback.

#include <functional>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/GameObject.h"

namespace kestrel::ui {

class DelayedActivator final : public engine::Behaviour {
 public:
  float delay = 1.0f;
  float startTime = 0;
  bool pending = true;
  engine::Ref<engine::GameObject> target;

  void OnEnable() override;
  /// Activates the target once the time since the start exceeds the delay; never re-arms.
  void Update() override;
};

class AutoHideTimer final : public engine::Behaviour {
 public:
  using Elapsed = std::function<void(const engine::Ref<engine::GameObject>&)>;

  float duration = 0;
  float startTime = 0;
  bool running = false;
  Elapsed elapsed;  ///< null: the object is deactivated

  /// Once the time since the start exceeds the duration: the callback (then
  /// forgotten; hiding is its job) or deactivation; then stops.
  void Update() override;
};

}  // namespace kestrel::ui
