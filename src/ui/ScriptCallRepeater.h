#pragma once
// A debug widget that calls the script's log-count hook repeatedly: a start
// button starts a repetition at the period typed in the input (seconds), a
// stop button cancels every repetition. Each call passes the running count
// as text, starting at "0"; the count continues across stop and start.

#include <string>

#include "engine/Behaviour.h"
#include "engine/ui/Selectable.h"

namespace kestrel::ui {

class ScriptCallRepeater final : public engine::Behaviour {
 public:
  static constexpr const char* kStartButtonName = "StartButton";
  static constexpr const char* kPeriodInputName = "PeriodInput";
  static constexpr const char* kStopButtonName = "StopButton";

  /// One call of the hook, then the count goes up by one (not when the call fails).
  void Tick();
  int counter() const { return counter_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ScriptCallRepeater(*this));
  }

 protected:
  void Start() override;

 private:
  void OnStartClicked();
  void OnStopClicked() { CancelInvoke(); }

  engine::Ref<engine::Button> startButton_;
  engine::Ref<engine::InputField> periodInput_;
  engine::Ref<engine::Button> stopButton_;
  int counter_ = 0;
};

}  // namespace kestrel::ui
