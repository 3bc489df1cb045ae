#pragma once
// Turns an element's pointer down and up into press, hold-start and release
// events: mode 0 acts on press, mode 1 while held, mode 2 on press and, after
// a long press (more than 0.3 s of unscaled time), also on release.
// Main thread only.

#include <functional>

#include "engine/ui/UiEvent.h"
#include "ui/PointerEventListener.h"

namespace kestrel::ui {

class PressRelay {
 public:
  static constexpr float kLongPressSeconds = 0.3f;

  /// Subscribes to the listener's down and up (nothing for a null listener).
  explicit PressRelay(engine::Ref<PointerEventListener> listener);
  ~PressRelay() { Detach(); }
  PressRelay(const PressRelay&) = delete;
  PressRelay& operator=(const PressRelay&) = delete;

  /// Removes both handlers from the listener and forgets it.
  void Detach();
  void SetMode(int mode) { mode_ = mode; }
  int mode() const { return mode_; }
  void OnDown();
  void OnUp();

  engine::UiEvent<> OnPress;
  engine::UiEvent<> OnRelease;
  engine::UiEvent<> OnHoldStart;

 private:
  engine::Ref<PointerEventListener> listener_;
  int downToken_ = 0, upToken_ = 0;
  int mode_ = 0;
  float pressTime_ = 0;
};

}  // namespace kestrel::ui
