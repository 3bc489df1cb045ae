/*
 * Compares scaled game time with a stored start on each update to show a target late or to end a
 * timed showing. ShowTimed arms the timer that CancelTimed disarms.
 */
#include "ui/panels/widgets/TimedVisibility.h"

#include <limits>

#include "engine/Time.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

// Each enable restarts the wait, but pending is not set again, so a finished activator stays
// finished.
void DelayedActivator::OnEnable() { startTime = engine::Time::time(); }

void DelayedActivator::Update() {
  if (!pending || engine::Time::time() - startTime <= delay) return;
  if (target) target->SetActive(true);
  pending = false;
}


void AutoHideTimer::Update() {
  if (!running || engine::Time::time() - startTime <= duration) return;
  if (elapsed) {
    Elapsed done = std::move(elapsed);
    elapsed = nullptr;
    done(gameObject());
  } else {
    gameObject()->SetActive(false);
  }
  running = false;
}

void UIHelper::ShowTimed(const engine::Ref<engine::GameObject>& object, AutoHideTimer::Elapsed callback,
                         float duration) {
  if (!object) return;
  // An existing timer is reused, so a second call restarts the time and replaces the callback
  // instead of stacking timers.
  engine::Ref<AutoHideTimer> timer = object->GetComponent<AutoHideTimer>();
  if (!timer) timer = object->AddComponent<AutoHideTimer>();
  timer->duration = duration > 0 ? duration : 0;
  timer->startTime = engine::Time::time();
  object->SetActive(true);
  timer->running = true;
  timer->elapsed = std::move(callback);
}

void UIHelper::CancelTimed(const engine::Ref<engine::GameObject>& object) {
  if (!object) return;
  engine::Ref<AutoHideTimer> timer = object->GetComponent<AutoHideTimer>();
  if (!timer) return;
  timer->running = false;
  timer->startTime = std::numeric_limits<float>::lowest();
}

}  // namespace kestrel::ui
