#pragma once
// Runs a tree of enumerators inside one engine coroutine. A yielded enumerator
// is pushed and run to its end before its parent resumes; only engine wait
// objects (YieldInstruction and its family) are handed to the engine. One
// advance performs at most `stepsPerFrame` steps. Main thread only.

#include <vector>

#include "engine/Enumerator.h"

namespace kestrel {

class NestedCoroutine final : public engine::IEnumerator {
 public:
  /// A null root gives a runner that has already finished. A step count below 1 is taken as 1.
  NestedCoroutine(engine::EnumeratorPtr root, int stepsPerFrame);

  /// One advance: false once the whole tree has ended. An error from any
  /// enumerator propagates and abandons the tree (later advances report the end).
  bool MoveNext() override;
  /// The wait object the last advance handed out, or null (resume next frame).
  const engine::YieldValue& Current() const override { return current_; }
  /// Drops every enumerator; the next advance reports the end.
  void Reset() override;

  /// One advance of the top enumerator: true when another step may follow in
  /// the same advance, false when a wait object was handed out.
  bool Step();

  int stepsPerFrame() const { return stepsPerFrame_; }
  size_t Depth() const { return stack_.size(); }

 private:
  std::vector<engine::EnumeratorPtr> stack_;
  int stepsPerFrame_;
  engine::YieldValue current_;
};

}  // namespace kestrel
