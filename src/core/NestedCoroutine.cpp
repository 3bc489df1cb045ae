#include "core/NestedCoroutine.h"

#include "core/Log.h"

namespace kestrel {

NestedCoroutine::NestedCoroutine(engine::EnumeratorPtr root, int stepsPerFrame) : stepsPerFrame_(stepsPerFrame) {
  // With no steps the runner would report "running" forever without progress.
  if (stepsPerFrame_ < 1) {
    Log::ErrorFormat("NestedCoroutine: steps per frame {0} taken as 1", stepsPerFrame);
    stepsPerFrame_ = 1;
  }
  if (root) stack_.push_back(std::move(root));
}

bool NestedCoroutine::MoveNext() {
  current_ = engine::YieldValue();
  for (int i = 0; i < stepsPerFrame_; ++i) {
    if (stack_.empty()) return false;
    bool more;
    try {
      more = Step();
    } catch (...) {
      stack_.clear();
      throw;
    }
    if (!more) break;
  }
  return true;
}

bool NestedCoroutine::Step() {
  if (stack_.empty()) return false;
  // Hold the top by value: pushing may move the stack's storage.
  engine::EnumeratorPtr top = stack_.back();
  if (!top->MoveNext()) {
    stack_.pop_back();
    return true;
  }
  const engine::YieldValue& value = top->Current();
  switch (value.kind()) {
    case engine::YieldValue::Kind::Enumerator:
      stack_.push_back(value.enumerator());
      return true;
    case engine::YieldValue::Kind::Instruction:
      current_ = value;
      return false;
    case engine::YieldValue::Kind::Null:
    case engine::YieldValue::Kind::Boxed:
      return true;
  }
  return true;
}

void NestedCoroutine::Reset() {
  stack_.clear();
  current_ = engine::YieldValue();
}

}  // namespace kestrel
