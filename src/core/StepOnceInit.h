#pragma once
// The init coroutine of a module whose start-up is one piece of work: the
// first step does it and yields once (the module manager resumes the
// coroutine on the next frame), the next step finishes. It cannot be reset.

#include <functional>
#include <string>

#include "engine/Enumerator.h"

namespace kestrel {

class StepOnceInit final : public engine::IEnumerator {
 public:
  StepOnceInit(std::function<void()> step, std::string resetError)
      : step_(std::move(step)), resetError_(std::move(resetError)) {}

  bool MoveNext() override {
    if (state_ != 0) {
      state_ = -1;
      return false;
    }
    state_ = -1;  // a step that throws leaves the coroutine finished
    step_();
    current_ = engine::YieldValue();
    state_ = 1;
    return true;
  }
  const engine::YieldValue& Current() const override { return current_; }
  void Reset() override { throw engine::NotSupportedError(resetError_); }

 private:
  std::function<void()> step_;
  std::string resetError_;
  int state_ = 0;  // 0 at creation, 1 after the first step, -1 finished
  engine::YieldValue current_;
};

}  // namespace kestrel
