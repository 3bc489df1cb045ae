#pragma once
// Layout groups of the interface toolkit: they place their active children in
// a row, a column or a grid from the upper-left corner and report the size
// that encloses them (a content size fitter reads it). Row and column groups
// keep each child's own size; the grid gives every child the cell size.

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::engine {

class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutController {
 public:
  float minWidth() const override { return preferredWidth(); }
  float minHeight() const override { return preferredHeight(); }
  void SetLayoutHorizontal() override { Arrange(); }
  void SetLayoutVertical() override { Arrange(); }

  /// The children that take part: active, with a rect, in sibling order.
  std::vector<Ref<RectTransform>> LayoutChildren() const;

 protected:
  virtual void Arrange() = 0;
  /// Puts a child's top-left corner at (x, y) below and right of the group's top-left corner.
  static void Place(RectTransform& child, float x, float y);
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
  float AlongSize() const;
  float AcrossSize() const;
  void Arrange() override;

 private:
  bool vertical_;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
  float preferredWidth() const override { return AlongSize(); }
  float preferredHeight() const override { return AcrossSize(); }
  std::unique_ptr<Component> Clone() const override {
    return std::unique_ptr<Component>(new HorizontalLayoutGroup(*this));
  }
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
  float preferredWidth() const override { return AcrossSize(); }
  float preferredHeight() const override { return AlongSize(); }
  std::unique_ptr<Component> Clone() const override {
    return std::unique_ptr<Component>(new VerticalLayoutGroup(*this));
  }
};

class GridLayoutGroup final : public LayoutGroup {
 public:
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
  /// Horizontal fills a row before the next; Vertical a column.
  enum class Axis { Horizontal = 0, Vertical = 1 };

  Vector2 cellSize{100, 100};
  Vector2 spacing;
  Constraint constraint = Constraint::Flexible;
  /// Columns or rows of a fixed constraint (at least 1).
  int constraintCount = 2;
  Axis startAxis = Axis::Horizontal;

  float preferredWidth() const override;
  float preferredHeight() const override;
  /// Columns and rows the children fill.
  void CellCounts(int& columns, int& rows) const;

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new GridLayoutGroup(*this)); }

 protected:
  void Arrange() override;
};

/// Which properties of a rect another component sets (and owns).
enum class DrivenTransformProperties : unsigned {
  None = 0,
  AnchoredPositionX = 1 << 1,
  AnchoredPositionY = 1 << 2,
  AnchorMinX = 1 << 8,
  AnchorMinY = 1 << 9,
  AnchorMaxX = 1 << 10,
  AnchorMaxY = 1 << 11,
  SizeDeltaX = 1 << 12,
  SizeDeltaY = 1 << 13,
  AnchoredPosition = AnchoredPositionX | AnchoredPositionY,
  Anchors = AnchorMinX | AnchorMinY | AnchorMaxX | AnchorMaxY,
  SizeDelta = SizeDeltaX | SizeDeltaY,
};
constexpr DrivenTransformProperties operator|(DrivenTransformProperties a, DrivenTransformProperties b) {
  return static_cast<DrivenTransformProperties>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

/// Records the rect properties a component drives, until cleared. Headless
/// nothing edits rects by hand, so the record is all there is to it.
class DrivenRectTransformTracker {
 public:
  struct Entry {
    Ref<RectTransform> rect;
    DrivenTransformProperties properties;
  };
  void Add(const Ref<RectTransform>& rect, DrivenTransformProperties properties) {
    if (rect) entries_.push_back({rect, properties});
  }
  void Clear() { entries_.clear(); }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace kestrel::engine
