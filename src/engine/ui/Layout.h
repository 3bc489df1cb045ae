#pragma once
// Layout helpers of the interface toolkit. Headless there is no automatic
// layout pass: the rebuilder records which rects were marked, and its pass
// (run when asked) calls the layout controllers of each marked rect and its
// children, every horizontal axis first, then every vertical one. Elements
// report their sizes through ILayoutElement; LayoutUtility reads an object's
// sizes from them the way the toolkit does (highest priority wins).

#include <vector>

#include "engine/Behaviour.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::engine {

/// Something whose size a layout reads. A value below 0 means "no opinion";
/// among the enabled elements of one object the highest priority with an
/// opinion wins, and equal priorities take the largest value.
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual float minWidth() const { return 0; }
  virtual float preferredWidth() const { return 0; }
  virtual float flexibleWidth() const { return -1; }
  virtual float minHeight() const { return 0; }
  virtual float preferredHeight() const { return 0; }
  virtual float flexibleHeight() const { return -1; }
  virtual int layoutPriority() const { return 0; }
};

/// Something the layout pass asks to size rects, one axis at a time.
class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

/// Overrides the sizes an object reports (each -1 until set), at priority 1.
class LayoutElement final : public Behaviour, public ILayoutElement {
 public:
  float minWidthValue = -1, minHeightValue = -1;
  float preferredWidthValue = -1, preferredHeightValue = -1;
  float flexibleWidthValue = -1, flexibleHeightValue = -1;
  int priority = 1;

  float minWidth() const override { return minWidthValue; }
  float preferredWidth() const override { return preferredWidthValue; }
  float flexibleWidth() const override { return flexibleWidthValue; }
  float minHeight() const override { return minHeightValue; }
  float preferredHeight() const override { return preferredHeightValue; }
  float flexibleHeight() const override { return flexibleHeightValue; }
  int layoutPriority() const override { return priority; }

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new LayoutElement(*this)); }
};

class LayoutUtility {
 public:
  using Axis = RectTransform::Axis;
  /// 0 for a null rect or an object without elements.
  static float GetMinSize(const Ref<RectTransform>& rect, Axis axis);
  /// Never below the minimum size.
  static float GetPreferredSize(const Ref<RectTransform>& rect, Axis axis);
  static float GetFlexibleSize(const Ref<RectTransform>& rect, Axis axis);
  static float GetMinWidth(const Ref<RectTransform>& rect) { return GetMinSize(rect, Axis::Horizontal); }
  static float GetMinHeight(const Ref<RectTransform>& rect) { return GetMinSize(rect, Axis::Vertical); }
  static float GetPreferredWidth(const Ref<RectTransform>& rect) { return GetPreferredSize(rect, Axis::Horizontal); }
  static float GetPreferredHeight(const Ref<RectTransform>& rect) { return GetPreferredSize(rect, Axis::Vertical); }
  /// The winning value of one property among the object's enabled elements, or fallback.
  static float GetLayoutProperty(const Ref<RectTransform>& rect, float (ILayoutElement::*property)() const,
                                 float fallback);
};

class ContentSizeFitter final : public Behaviour, public ILayoutController {
 public:
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  /// Sizes the rect along the fitted axes to the object's own minimum or
  /// preferred layout size. Nothing while disabled.
  void Fit();
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

  std::unique_ptr<Component> Clone() const override {
    return std::unique_ptr<Component>(new ContentSizeFitter(*this));
  }
};

class LayoutRebuilder {
 public:
  /// Queues the rect's layout for the next pass; a null or dead rect is ignored.
  static void MarkLayoutForRebuild(const Ref<RectTransform>& rect);
  /// Runs the layout controllers of the rect and its children now.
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
