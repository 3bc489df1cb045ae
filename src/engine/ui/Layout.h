#pragma once
// Layout helpers of the interface toolkit. Headless there is no layout pass:
// a content size fitter sizes its rect to its text's preferred size when
// asked, and the rebuilder records which rects were marked, so callers and
// tests see what a layout pass would redo.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::engine {

class ContentSizeFitter final : public Behaviour {
 public:
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  /// Sizes the rect along the fitted axes to the preferred size of a text on
  /// the same object (min and preferred are the same headless). Nothing while disabled.
  void Fit();

  std::unique_ptr<Component> Clone() const override {
    return std::unique_ptr<Component>(new ContentSizeFitter(*this));
  }
};

class LayoutRebuilder {
 public:
  /// Queues the rect's layout for the next pass; a null or dead rect is ignored.
  static void MarkLayoutForRebuild(const Ref<RectTransform>& rect);
  /// Fits the rect and its children now.
  static void ForceRebuildLayoutImmediate(const Ref<RectTransform>& rect);
  /// Marks so far (each call counts, a rect marked twice counts twice).
  static int markCount();
  /// Whether the rect was marked and not yet rebuilt.
  static bool IsMarked(const RectTransform* rect);
  /// Runs the queued rebuilds (the frame's layout pass).
  static void RebuildMarked();
  /// Forgets the queue and the count (tests).
  static void Reset();
};

}  // namespace kestrel::engine
