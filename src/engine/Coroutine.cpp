/*
 * Carries an AsyncOperation from progress to completion, calling its handlers inside guards, and
 * sets up the Coroutine handle.
 */
#include "engine/Coroutine.h"

#include "engine/Behaviour.h"
#include "engine/Debug.h"
#include "engine/detail/Guard.h"

namespace kestrel::engine {

void AsyncOperation::AddCompleted(Completed handler) {
  if (!handler) return;
  if (done_) {
    detail::Guarded(nullptr, [&] { handler(*this); });
    return;
  }
  completed_.push_back(std::move(handler));
}

void AsyncOperation::SetProgress(float progress) {
  if (done_) return;
  progress_ = Mathf::Clamp01(progress);
}

void AsyncOperation::Complete() {
  if (done_) return;
  done_ = true;
  progress_ = 1.0f;
  // The list is moved out and done_ is already set, so a handler that adds another has it called
  // at once instead of growing the list being walked.
  std::vector<Completed> handlers = std::move(completed_);
  completed_.clear();
  for (auto& h : handlers) detail::Guarded(nullptr, [&] { h(*this); });
}

Coroutine::Coroutine(EnumeratorPtr routine, Behaviour* owner) : routine_(std::move(routine)), owner_(owner) {}

Coroutine::~Coroutine() = default;

}  // namespace kestrel::engine
