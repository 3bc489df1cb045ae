/*
 * Positions child rects in rows, columns or grids and computes the size that encloses them. Both
 * the measuring and the arranging start from LayoutChildren, which is read anew on each call, so
 * no child list has to be kept current. Arrange works out a top-left offset for each child and
 * leaves the conversion to anchors and pivot to Place. Since both axis calls of a layout pass lead
 * to Arrange, it has to give the same result when repeated.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace kestrel::engine {

std::vector<Ref<RectTransform>> LayoutGroup::LayoutChildren() const {
  std::vector<Ref<RectTransform>> out;
  Ref<Transform> t = transform();
  if (!t) return out;
  for (const Ref<Transform>& child : t->children()) {
    if (!child->gameObject()->activeInHierarchy()) continue;
    if (Ref<RectTransform> rt = child->GetComponent<RectTransform>()) out.push_back(rt);
  }
  return out;
}

void LayoutGroup::Place(RectTransform& child, float x, float y) {
  const Vector2 size = child.sizeDelta();
  const Vector2 pivot = child.pivot();
  child.SetAnchors({0, 1}, {0, 1});
  // Anchored y grows upward, so going down is negative, and the pivot's distance from the top-left
  // corner is added. A 40 by 20 child with a centred pivot placed at (10, 30) gets (10 + 20, -30 -
  // 10) = (30, -40).
  child.SetAnchoredPosition({x + size.x * pivot.x, -y - size.y * (1 - pivot.y)});
}

float HorizontalOrVerticalLayoutGroup::AlongSize() const {
  const auto children = LayoutChildren();
  float total = 0;
  for (const auto& c : children) total += vertical_ ? c->rect().height : c->rect().width;
  // Gaps lie only between children: three of width 50 with spacing 10 take 170. The guard also
  // keeps the unsigned size() - 1 from wrapping when there are none.
  if (children.size() > 1) total += spacing * static_cast<float>(children.size() - 1);
  return total;
}

float HorizontalOrVerticalLayoutGroup::AcrossSize() const {
  float most = 0;
  for (const auto& c : LayoutChildren()) most = std::max(most, vertical_ ? c->rect().width : c->rect().height);
  return most;
}

void HorizontalOrVerticalLayoutGroup::Arrange() {
  float at = 0;
  for (const auto& c : LayoutChildren()) {
    if (vertical_) {
      Place(*c, 0, at);
      at += c->rect().height + spacing;
    } else {
      Place(*c, at, 0);
      at += c->rect().width + spacing;
    }
  }
}

void GridLayoutGroup::CellCounts(int& columns, int& rows) const {
  const int n = static_cast<int>(LayoutChildren().size());
  const int fixed = std::max(1, constraintCount);
  // Rounds up, so a partly filled line counts: 5 children in 2 columns need 3 rows, and 0 children
  // need 0.
  auto ceilDiv = [](int a, int b) { return (a + b - 1) / b; };
  switch (constraint) {
    case Constraint::FixedColumnCount:
      columns = fixed;
      rows = ceilDiv(n, fixed);
      break;
    case Constraint::FixedRowCount:
      rows = fixed;
      columns = ceilDiv(n, fixed);
      break;
    case Constraint::Flexible: {
      // As many columns as the own width holds, at least one.
      Ref<RectTransform> own = RectTransform::Of(this);
      const float width = own ? own->rect().width : 0;
      const float step = cellSize.x + spacing.x;
      // The last column has no gap after it, hence the one added spacing: width 320 with cells of
      // 100 and gaps of 10 gives 330 / 110 = 3 columns. The small addend keeps an exact fit from
      // being cut to 2 by float rounding. A step of 0 or less would not divide sensibly and gives
      // one column.
      columns = step > 0 ? std::max(1, static_cast<int>((width + spacing.x + 0.001f) / step)) : 1;
      rows = ceilDiv(n, columns);
      break;
    }
  }
}

float GridLayoutGroup::preferredWidth() const {
  int columns = 0, rows = 0;
  CellCounts(columns, rows);
  // A fixed column count stays above 0 without children, so the empty group needs its own test.
  if (LayoutChildren().empty()) return 0;
  return columns > 0 ? columns * cellSize.x + (columns - 1) * spacing.x : 0;
}

float GridLayoutGroup::preferredHeight() const {
  int columns = 0, rows = 0;
  CellCounts(columns, rows);
  if (LayoutChildren().empty()) return 0;
  return rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0;
}

void GridLayoutGroup::Arrange() {
  const auto children = LayoutChildren();
  int columns = 0, rows = 0;
  CellCounts(columns, rows);
  const int perLine = std::max(1, startAxis == Axis::Horizontal ? columns : rows);
  for (size_t i = 0; i < children.size(); ++i) {
    // Child 4 with three per line has along 1 and across 1. With a vertical start axis and two
    // rows, it lands in row 0 of column 2.
    const int along = static_cast<int>(i) % perLine, across = static_cast<int>(i) / perLine;
    const int column = startAxis == Axis::Horizontal ? along : across;
    const int row = startAxis == Axis::Horizontal ? across : along;
    RectTransform& c = *children[i];
    // Has to come before Place, which reads the size delta to find the pivot offset.
    c.SetSizeDelta(cellSize);
    Place(c, column * (cellSize.x + spacing.x), row * (cellSize.y + spacing.y));
  }
}

}  // namespace kestrel::engine
