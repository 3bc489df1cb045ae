/*
 * Keeps cells only for the items near the view and reuses them as the list scrolls. Drags, the
 * wheel, scrollbars and index jumps move the content; UpdateBounds then measures view and content
 * and lets UpdateCells add or remove rows at either edge. The live cells show the items from
 * firstIndex_ up to, but not including, endIndex_, in order. LayoutStep applies inertia, the
 * elastic pull back and change events, while Rebuild measures after a layout pass. Where a changed
 * row would push the others along, MoveContent shifts the content together with the stored drag
 * and speed positions.
 */
#include "ui/framework/RecyclingScrollList.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <type_traits>

#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/SerializedFields.h"
#include "engine/ui/RectTransformRefs.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "ui/CarouselLayout.h"

namespace kestrel::ui {

using engine::Bounds;
using engine::Ref;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

namespace {

// A jump steps one row at a time once near its item; far past any sensible list.
constexpr int kMaxJumpSteps = 100000;

// A negative count means an endless list, whose indices may run below 0; a count of 0 is a finite,
// empty list.
bool Finite(int count) { return count >= 0; }

Bounds FromRect(const engine::Rect& r) {
  return Bounds(Vector3(r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0), Vector3(r.width, r.height, 0));
}

}  // namespace

// ---- cells ---------------------------------------------------------------

float RecyclingScrollList::CellSpacing() {
  // A negative stored value means not measured yet. A grid is looked up after a line group, and
  // its spacing along the scroll axis wins. Without content or a group the spacing is 0.
  if (cellSpacing_ >= 0) return cellSpacing_;
  cellSpacing_ = 0;
  if (content) {
    if (auto group = content->gameObject()->GetComponent<engine::HorizontalOrVerticalLayoutGroup>()) {
      cellSpacing_ = group->spacing;
    }
    gridLayout_ = content->gameObject()->GetComponent<engine::GridLayoutGroup>();
    if (gridLayout_) cellSpacing_ = std::abs(GetAxisValue(gridLayout_->spacing));
  }
  return cellSpacing_;
}

int RecyclingScrollList::CellsPerRow() {
  // Found once and kept. Without content or a grid a row is one cell, so the row code below serves
  // plain lists too.
  if (cellsPerRow_ > 0) return cellsPerRow_;
  cellsPerRow_ = 1;
  if (content) {
    if (auto grid = content->gameObject()->GetComponent<engine::GridLayoutGroup>()) {
      if (grid->constraint == engine::GridLayoutGroup::Constraint::Flexible) {
        engine::Debug::LogWarning("Recycling scroll list: a flexible grid has no fixed row width; its constraint "
                                  "count is used.",
                                  this);
      }
      // Rows are counted by division: never fewer than one cell.
      cellsPerRow_ = std::max(1, grid->constraintCount);
    }
  }
  return cellsPerRow_;
}

Ref<RectTransform> RecyclingScrollList::TakeCell(int index, bool atEnd) {
  Ref<RectTransform> cell;
  // A pooled cell destroyed by other code is dropped; the next one or a new one serves.
  while (!cell && !pool_.empty()) {
    cell = pool_.back();
    pool_.pop_back();
  }
  if (cell) {
    cell->gameObject()->SetActive(true);
  } else {
    auto go = engine::GameObject::Create("Cell");
    go->transform()->SetParent(content->transform(), false);
    cell = RectTransform::Of(go);
    cell->SetPivot(GetCellPivot());
    cell->SetSizeDelta({});
  }
  // Sibling order and cells_ change together. Both run in item order, so cells_[i] shows item
  // firstIndex_ + i and a layout group places the cells in that order.
  if (atEnd) {
    cell->transform()->SetAsLastSibling();
    cells_.push_back(cell);
  } else {
    cell->transform()->SetAsFirstSibling();
    cells_.insert(cells_.begin(), cell);
  }
  // Keyed by the cell's address. ReturnCell erases the entry, so a pooled cell is not taken for a
  // live item.
  indexMap_[cell.get()] = index;
  engine::LayoutRebuilder::MarkLayoutForRebuild(content);
  return cell;
}

Ref<RectTransform> RecyclingScrollList::ProvideCell(int index, bool atEnd) {
  Ref<RectTransform> cell = TakeCell(index, atEnd);
  if (!onFillCell) return cell;
  // A failing owner leaves the cell blank; the row goes on, so the live range stays whole.
  try {
    onFillCell(index, cell);
  } catch (const std::exception& e) {
    engine::Debug::LogError("Recycling scroll list: filling cell " + std::to_string(index) + " failed: " + e.what(),
                            this);
  }
  return cell;
}

// Takes a cell out of the live list and the map, then pools it inactive. It leaves firstIndex_ and
// endIndex_ alone, so the caller must move the matching one.
void RecyclingScrollList::ReturnCell(size_t position) {
  if (position >= cells_.size()) return;
  Ref<RectTransform> cell = cells_[position];
  indexMap_.erase(cell.get());
  cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(position));
  if (!cell) return;  // destroyed by other code: nothing to pool
  cell->gameObject()->SetActive(false);
  pool_.push_back(cell);
  engine::LayoutRebuilder::MarkLayoutForRebuild(content);
}

// Works from the back, so erasing shifts no other cell. The index range is not touched; the
// refills set it themselves.
void RecyclingScrollList::ReturnAllCells() {
  while (!cells_.empty()) ReturnCell(cells_.size() - 1);
}

// Moves the content without this counting as scrolling. LayoutStep takes the speed from the
// anchored position minus prevPosition_, and OnDrag places the content relative to
// contentStartPosition_, so all three move by d. With a position of 40, a previous one of 30 and a
// d of 100, the difference stays 10.
void RecyclingScrollList::MoveContent(Vector2 d) {
  if (!content) return;
  content->SetAnchoredPosition(content->anchoredPosition() + d);
  prevPosition_ = prevPosition_ + d;
  contentStartPosition_ = contentStartPosition_ + d;
}

// Adds one row from endIndex_ on and returns its largest cell size, or 0 when there is no content
// or no item left. The loops in UpdateCells and the refills stop on 0. The last row of a finite
// list may be shorter.
float RecyclingScrollList::AddRowAtEnd() {
  if (!content || (Finite(totalCount) && endIndex_ >= totalCount)) return 0;
  // With 3 per row, 7 live cells leave 1 in the last row, so 2 are added; with 6 live cells a
  // whole row of 3 is added.
  const int perRow = CellsPerRow();
  // A partial last row is completed first.
  const int count = perRow - static_cast<int>(cells_.size() % static_cast<size_t>(perRow));
  float size = 0;
  for (int i = 0; i < count; ++i) {
    auto cell = ProvideCell(endIndex_, true);
    size = std::max(size, GetCellSize(*cell));
    ++endIndex_;
    if (Finite(totalCount) && endIndex_ >= totalCount) break;
  }
  // Rows are dropped only once they lie this far outside the view, at least one and a half times
  // the largest row seen. That is more than one row, so a row just added to close a gap is not
  // dropped again at once.
  recycleThreshold = std::max(recycleThreshold, size * 1.5f);
  if (reverseDirection) MoveContent(AxisVector(-size));
  return size;
}

// Adds one whole row before firstIndex_. A finite list with less than a row of items in front gets
// none: with 3 per row and firstIndex_ 2 the result is 0. An endless list goes on into negative
// indices.
float RecyclingScrollList::AddRowAtStart() {
  const int perRow = CellsPerRow();
  if (!content || (Finite(totalCount) && firstIndex_ - perRow < 0)) return 0;
  float size = 0;
  // Counts down, as each cell is put in front of the one before. From firstIndex_ 6 with 3 per row
  // come items 5, 4 and 3, which end up in rising order.
  for (int i = 0; i < perRow; ++i) {
    --firstIndex_;
    auto cell = ProvideCell(firstIndex_, false);
    size = std::max(size, GetCellSize(*cell));
  }
  recycleThreshold = std::max(recycleThreshold, size * 1.5f);
  // Cells put in front push the live ones along unless the list is reversed, so the content moves
  // by the row's size to make up for it.
  if (!reverseDirection) MoveContent(AxisVector(size));
  ++frontShift_;
  return size;
}

// Pools the last row and returns its size, or 0 when nothing was removed. While a drag or a glide
// moves a finite list whose first row is live, the end is left alone.
float RecyclingScrollList::RemoveRowAtEnd() {
  const int perRow = CellsPerRow();
  const bool moving = dragging_ || velocity_ != Vector2();
  if (moving && Finite(totalCount) && firstIndex_ < perRow) return 0;
  if (cells_.empty()) return 0;
  float size = 0;
  for (int i = 0; i < perRow && !cells_.empty(); ++i) {
    if (cells_.back()) size = std::max(size, GetCellSize(*cells_.back()));
    ReturnCell(cells_.size() - 1);
    --endIndex_;
    // A shorter last row goes by itself. With 3 per row and 10 items, endIndex_ falls from 10 to 9
    // and the loop ends after one cell; the next call removes three.
    if (endIndex_ % perRow == 0) break;  // a whole row is gone
  }
  if (reverseDirection) MoveContent(AxisVector(size));
  return size;
}

// Mirrors RemoveRowAtEnd at the front. Here the guard for a moving finite list holds once the live
// range reaches the last item or the one before it.
float RecyclingScrollList::RemoveRowAtStart() {
  const int perRow = CellsPerRow();
  const bool moving = dragging_ || velocity_ != Vector2();
  if (moving && Finite(totalCount) && endIndex_ >= totalCount - 1) return 0;
  if (cells_.empty()) return 0;
  float size = 0;
  for (int i = 0; i < perRow && !cells_.empty(); ++i) {
    if (cells_.front()) size = std::max(size, GetCellSize(*cells_.front()));
    ReturnCell(0);
    ++firstIndex_;
  }
  if (!reverseDirection) MoveContent(AxisVector(-size));
  --frontShift_;
  return size;
}

// v is the view and c the content, both measured before the call. Changed rows are not measured
// inside the loops; endTotal and startTotal stand for them in the comparisons. The result says
// whether rows changed, which makes UpdateBounds lay out and measure again.
bool HorizontalRecyclingScrollList::UpdateCells(const Bounds& v, const Bounds& c) {
  const float t = recycleThreshold;
  float endTotal = 0, startTotal = 0, size = 0;
  // With the view's right edge at 500, the content's at 300 and rows of 100, the first row makes
  // endTotal 100 and the loop adds a second, as 500 > 400. At 200 it stops. A size of 0 means no
  // row was to be had and also ends the loop.
  if (v.max().x > c.max().x) {
    size = AddRowAtEnd();
    endTotal = size;
    while (size > 0 && v.max().x > c.max().x + endTotal) endTotal += size = AddRowAtEnd();
  } else if (v.max().x < c.max().x - t) {
    size = RemoveRowAtEnd();
    endTotal = size;
    while (size > 0 && v.max().x < c.max().x - t - endTotal) endTotal += size = RemoveRowAtEnd();
  }
  // The start is tested apart from the end, so one call can drop rows on one side and add them on
  // the other.
  if (v.min().x < c.min().x) {
    size = AddRowAtStart();
    startTotal = size;
    while (size > 0 && v.min().x < c.min().x - startTotal) startTotal += size = AddRowAtStart();
  } else if (v.min().x > c.min().x + t) {
    size = RemoveRowAtStart();
    startTotal = size;
    while (size > 0 && v.min().x > c.min().x + t + startTotal) startTotal += size = RemoveRowAtStart();
  }
  return endTotal > 0 || startTotal > 0;
}

// The same steps as in the horizontal list, turned to y. As y grows upwards, the end of the list
// is the lower edge (min y) and the start is the upper one (max y).
bool VerticalRecyclingScrollList::UpdateCells(const Bounds& v, const Bounds& c) {
  const float t = recycleThreshold;
  float endTotal = 0, startTotal = 0, size = 0;
  if (v.min().y < c.min().y) {
    size = AddRowAtEnd();
    endTotal = size;
    while (size > 0 && v.min().y < c.min().y - endTotal) endTotal += size = AddRowAtEnd();
  } else if (v.min().y > c.min().y + t) {
    size = RemoveRowAtEnd();
    endTotal = size;
    while (size > 0 && v.min().y > c.min().y + t + endTotal) endTotal += size = RemoveRowAtEnd();
  }
  if (v.max().y > c.max().y) {
    size = AddRowAtStart();
    startTotal = size;
    while (size > 0 && v.max().y > c.max().y + startTotal) startTotal += size = AddRowAtStart();
  } else if (v.max().y < c.max().y - t) {
    size = RemoveRowAtStart();
    startTotal = size;
    while (size > 0 && v.max().y < c.max().y - t - startTotal) startTotal += size = RemoveRowAtStart();
  }
  return endTotal > 0 || startTotal > 0;
}

// Gives 0 without a view, and the refills then add no rows.
float RecyclingScrollList::ViewSizeOnAxis() {
  auto view = ViewRect();
  if (!view) return 0;
  const engine::Rect r = view->rect();
  return axisSign_ == -1 ? r.height : r.width;
}

// Restarts the list at an item: pools the live cells, then adds rows until the view is covered.
// When reversed, offset counts from the last item and the rows grow backwards. With 20 items and
// offset 3 both indices start at 17, and the first cell made is item 16.
void RecyclingScrollList::Refill(int offset) {
  if (!engine::Application::isPlaying() || !content) return;
  if (Finite(totalCount)) {
    // For 0 items this gives -1; the test of totalCount below sets it back to 0.
    offset = std::min(std::max(offset, 0), totalCount - 1);
  }
  StopMovement();
  if (totalCount == 0) offset = 0;
  if (Finite(totalCount)) {
    firstIndex_ = endIndex_ = reverseDirection ? totalCount - offset : offset;
  } else {
    // Infinite: the item at `offset` starts the view (at the far end when reversed).
    firstIndex_ = endIndex_ = reverseDirection ? offset + 1 : offset;
  }
  if (Finite(totalCount) && firstIndex_ % CellsPerRow() != 0) {
    engine::Debug::LogWarning("Recycling scroll list: refill starts inside a row; rows will be misaligned.", this);
  }
  // Must come before the first new row, because AddRowAtEnd works out a partial row from the
  // number of live cells.
  ReturnAllCells();
  if (totalCount != 0) {
    const float toFill = ViewSizeOnAxis();
    float filled = 0;
    if (toFill > 0) {
      float size = 0;
      // The last row may reach past the view: rows of 100 in a view of 250 stop at 300.
      do {
        size = reverseDirection ? AddRowAtStart() : AddRowAtEnd();
        filled += size;
      } while (size > 0 && filled < toFill);
    }
  }
  // Only the scroll axis goes back to 0; the other coordinate is kept.
  Vector2 p = content->anchoredPosition();
  if (axisSign_ == 1) p.x = 0;
  if (axisSign_ == -1) p.y = 0;
  content->SetAnchoredPosition(p);
}

// Fills from the far end towards the start, with offset as the number of items left out at that
// end. A finite list of 50 with offset 0 starts both indices at 50 and adds rows in front. A
// reversed list starts at offset and adds rows after it.
void RecyclingScrollList::RefillFromEnd(int offset) {
  if (!engine::Application::isPlaying() || !content) return;
  StopMovement();
  firstIndex_ = endIndex_ = reverseDirection ? offset : totalCount - offset;
  if (Finite(totalCount) && firstIndex_ % CellsPerRow() != 0) {
    engine::Debug::LogWarning("Recycling scroll list: refill from the end starts inside a row; rows will be "
                              "misaligned.",
                              this);
  }
  ReturnAllCells();
  const float toFill = ViewSizeOnAxis();
  float filled = 0;
  if (toFill > 0) {
    do {
      const float size = reverseDirection ? AddRowAtEnd() : AddRowAtStart();
      if (size <= 0) break;
      filled += size;
    } while (filled < toFill);
  }
  // How far the rows reach past the view. Rows of 100 in a view of 250 fill 300, so the content is
  // placed at a distance of 50 and the last row ends flush with the view. The scroll coordinate is
  // set outright, which replaces the shifts MoveContent made while rows were added.
  float distance = std::max(0.0f, filled - toFill);
  if (reverseDirection) distance = -distance;
  Vector2 p = content->anchoredPosition();
  if (axisSign_ == 1) p.x = -distance;
  if (axisSign_ == -1) p.y = distance;
  content->SetAnchoredPosition(p);
}

// Refill sets the scroll coordinate back to 0, so the old position is read before it and restored
// after it. That move then brings in the rows belonging there.
void RecyclingScrollList::RefillKeepingPosition() {
  if (!content) return;
  const Vector2 kept = content->anchoredPosition();
  Refill(0);
  SetContentPosition(kept);
}

// With items 5 to 11 live, endIndex_ is 12. A count of 8 drops items 11 to 8 and leaves endIndex_
// at 8. A count of 3 drops all the cells and sets both indices to 3. A negative count drops
// nothing.
void RecyclingScrollList::SetTotalCount(int count) {
  // Every cell of an item at or past a lowered count goes (row guards do not apply:
  // such cells would show items that no longer exist).
  if (count >= 0) {
    while (!cells_.empty() && endIndex_ > std::max(firstIndex_, count)) {
      ReturnCell(cells_.size() - 1);
      --endIndex_;
    }
  }
  totalCount = count;
  if (count >= 0 && firstIndex_ > count) firstIndex_ = count;
  if (cells_.empty()) endIndex_ = firstIndex_;
  // A raised count may leave room in the view for more rows, which this adds.
  UpdateBounds(true);
}

void RecyclingScrollList::AppendItem() {
  // Infinite mode has no count to grow.
  if (Finite(totalCount)) ++totalCount;
  UpdateBounds(true);
}

void RecyclingScrollList::StickToEnd() {
  if (IsAtEnd()) RefillFromEnd(0);
}

Vector2 RecyclingScrollList::GetContentPosition() const {
  return content ? content->anchoredPosition() : Vector2();
}

// ---- bounds --------------------------------------------------------------

Ref<RectTransform> RecyclingScrollList::ViewRect() const {
  return viewport ? viewport : gameObject() ? gameObject()->GetComponent<RectTransform>() : Ref<RectTransform>();
}

float RecyclingScrollList::ViewportWidth() const {
  auto view = ViewRect();
  return view ? view->rect().width : 0.0f;
}

// The box of a rect in the view's local space, built from its four world corners. View, content
// and cells share that space, so their edges can be compared directly. A rotated rect gets the box
// around it. Without a view the box is in world space.
Bounds RecyclingScrollList::BoxOf(const RectTransform& rect) const {
  auto view = ViewRect();
  Vector3 corners[4];
  rect.GetWorldCorners(corners);
  const engine::Matrix4x4 toView = view ? view->transform()->worldToLocalMatrix() : engine::Matrix4x4::identity();
  constexpr float kBig = std::numeric_limits<float>::max();
  Vector3 lo(kBig, kBig, kBig), hi(-kBig, -kBig, -kBig);
  for (const Vector3& corner : corners) {
    const Vector3 p = toView.MultiplyPoint3x4(corner);
    lo = Vector3::Min(lo, p);
    hi = Vector3::Max(hi, p);
  }
  Bounds b;
  b.SetMinMax(lo, hi);
  return b;
}

Bounds RecyclingScrollList::GetBounds() {
  if (!content) return Bounds();
  // A layout the cells asked for lands before the content is measured, as the
  // canvas update would have done before the frame.
  if (engine::LayoutRebuilder::IsMarked(content.get()) && !engine::CanvasUpdateRegistry::IsRebuildingLayout()) {
    // During a layout pass this is skipped and the content is measured as it stands.
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
  }
  return BoxOf(*content);
}

Bounds RecyclingScrollList::ViewBoundsNow() {
  auto view = ViewRect();
  return view ? FromRect(view->rect()) : Bounds();
}

// What measured bounds depend on: which view and content, their pose versions and the hierarchy
// epoch. UpdateBounds stores such a snapshot and BoundsStillHold compares the present state with
// it.
RecyclingScrollList::BoundsInputs RecyclingScrollList::CurrentBoundsInputs() const {
  BoundsInputs in;
  in.hierarchy = engine::Transform::HierarchyEpoch();
  if (auto view = ViewRect()) {
    in.view = view.get();
    if (auto t = view->transform()) in.viewPose = t->poseVersion();
  }
  if (content) {
    in.content = content.get();
    if (auto t = content->transform()) in.contentPose = t->poseVersion();
  }
  return in;
}

bool RecyclingScrollList::BoundsStillHold() const {
  // A marked content still has a layout to come, so its size may be about to change although the
  // snapshot matches.
  if (!boundsMeasured_ || !content || engine::LayoutRebuilder::IsMarked(content.get())) return false;
  return CurrentBoundsInputs() == boundsInputs_;
}

// Measures view and content and stores the result with its inputs. With updateCells set, and only
// in play, rows are recycled too. Position reads and drag events pass false, so looking at the
// list does not change its cells.
void RecyclingScrollList::UpdateBounds(bool updateCells) {
  // Cleared first, so a return without content leaves the bounds marked as not measured.
  boundsMeasured_ = false;
  viewBounds_ = ViewBoundsNow();
  contentBounds_ = GetBounds();
  if (!content) return;
  if (engine::Application::isPlaying() && updateCells && UpdateCells(viewBounds_, contentBounds_)) {
    // Changed cells reach the content's size through the layout, so the layout runs now and the
    // content is measured again.
    engine::Canvas::ForceUpdateCanvases();
    contentBounds_ = GetBounds();
  }
  // A content smaller than the view keeps the side its pivot gives it.
  Vector3 size = contentBounds_.size(), center = contentBounds_.center;
  const Vector2 pivot = content->pivot();
  const Vector3 excess = viewBounds_.size() - size;
  // Take a view from -150 to 150 and content from 50 to 150 with pivot 1. The excess is 200, so
  // the centre goes from 100 to 0 and the size becomes 300. The upper edge stays at 150 and the
  // box fills the view, so CalculateOffset sees no gap at the other end.
  for (int axis = 0; axis < 2; ++axis) {
    if (excess[axis] > 0) {
      center[axis] -= excess[axis] * (pivot[axis] - 0.5f);
      size[axis] = viewBounds_.size()[axis];
    }
  }
  contentBounds_.center = center;
  contentBounds_.SetSize(size);
  // Taken last, since recycling rows can move the content and outdate an earlier snapshot.
  boundsInputs_ = CurrentBoundsInputs();
  boundsMeasured_ = true;
}

// The correction that would bring the content back to its limits after a move by delta. A delta of
// zero tests the present position. The result is zero where no limit is passed, and in
// unrestricted movement.
Vector2 RecyclingScrollList::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementMode::Unrestricted) return offset;
  Vector2 mn(contentBounds_.min().x + delta.x, contentBounds_.min().y + delta.y);
  Vector2 mx(contentBounds_.max().x + delta.x, contentBounds_.max().y + delta.y);
  const Vector3 vmin = viewBounds_.min(), vmax = viewBounds_.max();
  // Along the scroll axis the content holds only the live cells: a gap is an
  // end only where the live range reaches the first or the last item. Elsewhere
  // the rows follow the move, and holding the content back would keep a list
  // whose cells just cover the view from moving at all.
  const int perRow = cellsPerRow_ > 0 ? cellsPerRow_ : 1;
  // The same test as in AddRowAtStart: with less than a row of items in front, nothing more can be
  // added there. An endless list has no ends, so it is not held back along its scroll axis.
  const bool atStart = !Finite(totalCount) ? false : firstIndex_ - perRow < 0;
  const bool atEnd = !Finite(totalCount) ? false : endIndex_ >= totalCount;
  // The axis that is not recycled has no rows to come, so both its edges count as ends.
  const bool startX = axisSign_ != 1 || atStart, endX = axisSign_ != 1 || atEnd;
  const bool startY = axisSign_ != -1 || atStart, endY = axisSign_ != -1 || atEnd;
  if (horizontal) {
    if (mn.x > vmin.x) {
      if (startX) offset.x = vmin.x - mn.x;
    } else if (mx.x < vmax.x) {
      if (endX) offset.x = vmax.x - mx.x;
    }
  }
  if (vertical) {
    // With the view's top at 0 and the content's top at -30 on the first item, offset.y is 30.
    // Only one edge per axis is corrected, the start before the end.
    if (mx.y < vmax.y) {
      if (startY) offset.y = vmax.y - mx.y;
    } else if (mn.y > vmin.y) {
      if (endY) offset.y = vmin.y - mn.y;
    }
  }
  return offset;
}

namespace {
// Resistance past an edge. Small stretches give about 0.55 of their length, and large ones
// approach viewSize without reaching it. A stretch of 100 in a view of 500 gives (1 - 1 / 1.11) *
// 500, about 50, with the sign of the stretch.
float RubberDelta(float overStretch, float viewSize) {
  if (viewSize == 0) return 0;
  return (1 - 1 / (std::abs(overStretch) * 0.55f / viewSize + 1)) * viewSize * engine::Mathf::Sign(overStretch);
}
}  // namespace

// ---- dragging and the frame ----------------------------------------------

bool RecyclingScrollList::IsActive() const { return isActiveAndEnabled() && content; }

bool RecyclingScrollList::IsDestroyed() const { return !engine::IsAlive(this); }

void RecyclingScrollList::OnInitializePotentialDrag(engine::PointerEventData& e) {
  if (e.button != engine::PointerEventData::InputButton::Left) return;
  // A press stops a gliding list, even if no drag follows.
  velocity_ = {};
}

// Records where the pointer and the content are, the pair from which OnDrag works out each later
// position. The bounds are measured without recycling, so the content does not move under the
// pointer here.
void RecyclingScrollList::OnBeginDrag(engine::PointerEventData& e) {
  if (e.button != engine::PointerEventData::InputButton::Left || !IsActive()) return;
  UpdateBounds(false);
  pointerStart_ = {};
  engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(ViewRect(), e.position, &pointerStart_);
  contentStartPosition_ = content->anchoredPosition();
  dragging_ = true;
}

void RecyclingScrollList::OnDrag(engine::PointerEventData& e) {
  if (e.button != engine::PointerEventData::InputButton::Left || !IsActive()) return;
  Vector2 local;
  if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(ViewRect(), e.position, &local)) return;
  UpdateBounds(false);
  // Worked out from the start of the drag and not from the last event, so small errors do not add
  // up. Rows recycled on the way shift contentStartPosition_ as well, which keeps the sum valid.
  Vector2 position = contentStartPosition_ + (local - pointerStart_);
  const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
  position = position + offset;
  // The offset has just taken away the whole stretch. An elastic list gives part of it back, so
  // the content trails the pointer past the edge. The offset points inwards, hence the minus.
  if (movementType == MovementMode::Elastic) {
    const Vector3 viewSize = viewBounds_.size();
    if (offset.x != 0) position.x -= RubberDelta(offset.x, viewSize.x) * rubberScale;
    if (offset.y != 0) position.y -= RubberDelta(offset.y, viewSize.y) * rubberScale;
  }
  SetContentPosition(position);
}

// There is no active check, so a drag also ends on a list disabled in between. velocity_ is left
// as it is, for LayoutStep to glide on with.
void RecyclingScrollList::OnEndDrag(engine::PointerEventData& e) {
  if (e.button != engine::PointerEventData::InputButton::Left) return;
  dragging_ = false;
}

void RecyclingScrollList::OnScroll(engine::PointerEventData& e) {
  if (!IsActive()) return;
  EnsureLayoutHasRebuilt();
  UpdateBounds(false);
  Vector2 delta = e.scrollDelta;
  delta.y = -delta.y;
  // A list with one axis takes the stronger wheel direction. In a vertical list (3, 1) becomes (0,
  // 3), so a sideways wheel scrolls it too.
  if (vertical && !horizontal) {
    if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
  // An elastic list may overshoot here; LayoutStep draws it back.
  if (movementType == MovementMode::Clamped) position = position + CalculateOffset(position - content->anchoredPosition());
  SetContentPosition(position);
  UpdateBounds(false);
}

// Drags, the wheel, the glide and jumps set the position here. An axis that is not enabled keeps
// its coordinate, and an unchanged position costs no measuring.
void RecyclingScrollList::SetContentPosition(Vector2 position) {
  if (!content) return;
  const Vector2 current = content->anchoredPosition();
  if (!horizontal) position.x = current.x;
  if (!vertical) position.y = current.y;
  if (position != current) {
    content->SetAnchoredPosition(position);
    UpdateBounds(true);
    // The end may only have become live with the rows this move brought in.
    if (movementType == MovementMode::Clamped) {
      const Vector2 offset = CalculateOffset({});
      if (offset != Vector2()) {
        // Added to the present position and not to the argument, since recycled rows may have
        // shifted the content.
        content->SetAnchoredPosition(content->anchoredPosition() + offset);
        UpdateBounds(true);
      }
    }
  }
}

// One frame of movement: measure if needed, pull back or glide while no drag is on, take up the
// drag's speed, then report changes. The speed must be read before UpdatePrevData overwrites
// prevPosition_.
void RecyclingScrollList::LayoutStep() {
  if (!content) return;
  EnsureLayoutHasRebuilt();
  UpdateScrollbarVisibility();
  // An idle list measures nothing: its bounds hold until a pose, a rect or the layout changes.
  if (!BoundsStillHold()) UpdateBounds(false);
  // Unscaled, so the list still moves while game time is slowed or stopped.
  const float dt = engine::Time::unscaledDeltaTime();
  Vector2 offset = CalculateOffset({});
  if (!dragging_ && (offset != Vector2() || velocity_ != Vector2())) {
    Vector2 position = content->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementMode::Elastic && offset[axis] != 0) {
        float speed = velocity_[axis];
        // The offset leads back to the edge, so the target is the edge itself. The damped speed is
        // kept in velocity_ for the next frame.
        position[axis] = engine::Mathf::SmoothDamp(content->anchoredPosition()[axis],
                                                   content->anchoredPosition()[axis] + offset[axis], speed,
                                                   elasticity, std::numeric_limits<float>::infinity(), dt);
        velocity_[axis] = speed;
      } else if (inertia) {
        // decelerationRate is the share of speed left after one second: at 0.25, half a second
        // halves the speed. The power keeps this the same at different frame rates. Below 1 unit
        // per second the axis is stopped, as the decay alone would only creep towards 0.
        velocity_[axis] *= std::pow(decelerationRate, dt);
        if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
        position[axis] += velocity_[axis] * dt;
      } else {
        velocity_[axis] = 0;
      }
    }
    if (velocity_ != Vector2()) {
      if (movementType == MovementMode::Clamped) {
        offset = CalculateOffset(position - content->anchoredPosition());
        position = position + offset;
      }
      SetContentPosition(position);
    }
  }
  if (dragging_ && inertia && dt > 0) {
    const Vector2 newVelocity = (content->anchoredPosition() - prevPosition_) * (1 / dt);
    // Smooths the speed over several frames. At 0.02 s per frame the old value goes a fifth of the
    // way to the new one, so a single uneven frame before release has little effect.
    velocity_ = Vector2::Lerp(velocity_, newVelocity, dt * 10);
  }
  // Compared with the last stored state, so an idle list neither touches the scrollbars nor calls
  // listeners.
  if (!(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
      content->anchoredPosition() != prevPosition_) {
    UpdateScrollbars(offset);
    // The estimate measures the bounds twice: only for someone listening.
    if (onValueChanged.listenerCount() > 0) onValueChanged.Invoke(normalizedPosition());
    UpdatePrevData();
  }
}

void RecyclingScrollList::UpdatePrevData() {
  prevPosition_ = content ? content->anchoredPosition() : Vector2();
  prevViewBounds_ = viewBounds_;
  prevContentBounds_ = contentBounds_;
}

void RecyclingScrollList::EnsureLayoutHasRebuilt() {
  // The flag is set in Rebuild after a layout pass and cleared on disable. Until it is set,
  // positions would rest on a layout that has not run, so one is forced.
  if (!hasRebuiltLayout_ && !engine::CanvasUpdateRegistry::IsRebuildingLayout()) engine::Canvas::ForceUpdateCanvases();
}

// ---- normalized positions and scrollbars ---------------------------------

bool RecyclingScrollList::Estimate(int axis, float& size, float& total, float& start) const {
  // Judges the whole list by its live part. With 10 live items covering 500, an item takes 50 and
  // 100 items take 5000; with firstIndex_ 20 the list starts 1000 before the content. The length
  // is divided by items and not rows, so grids need no extra step. Endless and empty lists have no
  // estimate.
  if (totalCount <= 0 || firstIndex_ >= endIndex_) return false;
  const Vector3 contentSize = contentBounds_.size();
  size = contentSize[axis] / static_cast<float>(endIndex_ - firstIndex_);
  total = size * static_cast<float>(totalCount);
  start = axis == 0 ? contentBounds_.min().x - size * static_cast<float>(firstIndex_)
                    : contentBounds_.max().y + size * static_cast<float>(firstIndex_);
  return true;
}

float RecyclingScrollList::horizontalNormalizedPosition() {
  UpdateBounds(false);
  float size = 0, total = 0, start = 0;
  if (!Estimate(0, size, total, start)) return 0.5f;
  const float viewMin = viewBounds_.min().x, viewSize = viewBounds_.size().x;
  // A list that fits the view has no distance to scroll, and the division below would be by zero
  // or less, so the answer is one of the two ends.
  if (total <= viewSize) return viewMin > start ? 1.0f : 0.0f;
  return (viewMin - start) / (total - viewSize);
}

float RecyclingScrollList::verticalNormalizedPosition() {
  UpdateBounds(false);
  float size = 0, total = 0, start = 0;
  if (!Estimate(1, size, total, start)) return 0.5f;
  const float viewMax = viewBounds_.max().y, viewSize = viewBounds_.size().y;
  if (total <= viewSize) return start > viewMax ? 1.0f : 0.0f;
  // Measured from the top down, so 0 is the first item here as well.
  return (start - viewMax) / (total - viewSize);
}

Vector2 RecyclingScrollList::normalizedPosition() {
  const float x = horizontalNormalizedPosition();
  return {x, verticalNormalizedPosition()};
}

void RecyclingScrollList::SetNormalizedPosition(Vector2 p) {
  SetNormalizedPosition(p.x, 0);
  SetNormalizedPosition(p.y, 1);
}

// The inverse of the position reads: finds the anchored position at which they would return value.
// Endless lists, empty ones and an unknown axis are ignored.
void RecyclingScrollList::SetNormalizedPosition(float value, int axis) {
  if (totalCount <= 0 || firstIndex_ >= endIndex_ || !content || (axis != 0 && axis != 1)) return;
  EnsureLayoutHasRebuilt();
  UpdateBounds(false);
  float size = 0, total = 0, start = 0;
  if (!Estimate(axis, size, total, start)) return;
  const float p = content->anchoredPosition()[axis];
  const Vector3 viewSize = viewBounds_.size();
  // The list's start belongs value * (total - view) before the view's start, and the content moves
  // by what is missing. Horizontally, with both starts at 0, a total of 5000, a view of 1000 and
  // value 0.5, the target is p - 2000.
  const float target = axis == 0 ? p + viewBounds_.min().x - value * (total - viewSize.x) - start
                                 : p - (start - value * (total - viewSize.y) - viewBounds_.max().y);
  if (std::abs(p - target) > 0.01f) {
    // The rect owns the local position: moving its anchored position by the
    // same amount moves the local position there.
    Vector2 anchored = content->anchoredPosition();
    anchored[axis] = target;
    content->SetAnchoredPosition(anchored);
    // A glide still under way would carry the list off the chosen place.
    velocity_[axis] = 0;
    UpdateBounds(true);
  }
}

void RecyclingScrollList::UpdateScrollbars(Vector2 offset) {
  // Values set here reach the bars' other listeners, not this list again.
  updatingScrollbars_ = true;
  const Vector3 contentSize = contentBounds_.size(), viewSize = viewBounds_.size();
  const float live = static_cast<float>(endIndex_ - firstIndex_);
  if (hScrollbar_) {
    float size = 1;
    if (contentSize.x > 0 && totalCount > 0) {
      // The visible share of the live content times the live share of the list. A view of 500,
      // content of 600 and 12 live items of 100 give 500 / 600 * 12 / 100 = 0.1. Overstretching
      // makes the handle smaller through the offset. Without a finite count the size stays 1.
      size = engine::Mathf::Clamp01((viewSize.x - std::abs(offset.x)) / contentSize.x * live / totalCount);
    }
    hScrollbar_->SetSize(size);
    hScrollbar_->SetValue(horizontalNormalizedPosition());
  }
  if (vScrollbar_) {
    float size = 1;
    if (contentSize.y > 0 && totalCount > 0) {
      size = engine::Mathf::Clamp01((viewSize.y - std::abs(offset.y)) / contentSize.y * live / totalCount);
    }
    vScrollbar_->SetSize(size);
    vScrollbar_->SetValue(verticalNormalizedPosition());
  }
  updatingScrollbars_ = false;
}

bool RecyclingScrollList::HScrollingNeeded() const {
  // Outside play a bar counts as needed. UpdateBounds grows short content to exactly the view's
  // size, so the 0.01 keeps rounding from showing a bar there.
  return !engine::Application::isPlaying() || contentBounds_.size().x > viewBounds_.size().x + 0.01f;
}

bool RecyclingScrollList::VScrollingNeeded() const {
  return !engine::Application::isPlaying() || contentBounds_.size().y > viewBounds_.size().y + 0.01f;
}

void RecyclingScrollList::UpdateScrollbarVisibility() {
  auto update = [](const Ref<engine::Scrollbar>& bar, ScrollbarVisibility visibility, bool needed) {
    if (!bar || visibility == ScrollbarVisibility::AlwaysShown) return;
    // Switched only on a change, since LayoutStep comes through here on every run.
    if (bar->gameObject()->activeSelf() != needed) bar->gameObject()->SetActive(needed);
  };
  update(hScrollbar_, hVisibility_, HScrollingNeeded());
  update(vScrollbar_, vVisibility_, VScrollingNeeded());
}

// ---- setters, layout and the canvas update -------------------------------

void RecyclingScrollList::SetViewport(Ref<RectTransform> viewport) {
  this->viewport = std::move(viewport);
  SetDirtyCaching();
}

void RecyclingScrollList::SetHorizontalScrollbar(Ref<engine::Scrollbar> bar) {
  // The old bar must be left before it is replaced, because the token belongs to it.
  DetachScrollbarListeners();
  hScrollbar_ = std::move(bar);
  AttachScrollbarListeners();
  SetDirtyCaching();
}

void RecyclingScrollList::SetVerticalScrollbar(Ref<engine::Scrollbar> bar) {
  DetachScrollbarListeners();
  vScrollbar_ = std::move(bar);
  AttachScrollbarListeners();
  SetDirtyCaching();
}

// Detaches first, so a call from a setter and another from OnEnable leave one listener per bar.
// The listeners hold a plain this, which is why OnDisable has to remove them.
void RecyclingScrollList::AttachScrollbarListeners() {
  DetachScrollbarListeners();
  if (hScrollbar_) {
    hToken_ = hScrollbar_->onValueChanged.AddListener([this](float v) {
      if (!updatingScrollbars_) SetHorizontalNormalizedPosition(v);
    });
  }
  if (vScrollbar_) {
    vToken_ = vScrollbar_->onValueChanged.AddListener([this](float v) {
      if (!updatingScrollbars_) SetVerticalNormalizedPosition(v);
    });
  }
}

void RecyclingScrollList::DetachScrollbarListeners() {
  if (hScrollbar_ && hToken_) hScrollbar_->onValueChanged.RemoveListener(hToken_);
  if (vScrollbar_ && vToken_) vScrollbar_->onValueChanged.RemoveListener(vToken_);
  hToken_ = vToken_ = 0;
}

void RecyclingScrollList::SetHorizontalScrollbarVisibility(ScrollbarVisibility v) {
  hVisibility_ = v;
  SetDirtyCaching();
}

void RecyclingScrollList::SetVerticalScrollbarVisibility(ScrollbarVisibility v) {
  vVisibility_ = v;
  SetDirtyCaching();
}

void RecyclingScrollList::SetHorizontalScrollbarSpacing(float s) {
  hSpacing_ = s;
  SetDirty();
}

void RecyclingScrollList::SetVerticalScrollbarSpacing(float s) {
  vSpacing_ = s;
  SetDirty();
}

void RecyclingScrollList::SetDirty() {
  if (IsActive()) engine::LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(this));
}

// Unlike SetDirty this also registers for the canvas update, whose Prelayout phase runs
// UpdateCachedData again. A change of view, bar or visibility needs that; a new spacing is read
// directly and does not.
void RecyclingScrollList::SetDirtyCaching() {
  if (!IsActive()) return;
  engine::CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
  engine::LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(this));
}

// The sign picks the axis for the shared code, 1 for horizontal and -1 for vertical. It is set
// even without content. A grid with another constraint is reported, and the list carries on.
void RecyclingScrollList::Wake(int sign, engine::GridLayoutGroup::Constraint required) {
  axisSign_ = sign;
  if (!content) return;
  auto grid = content->gameObject()->GetComponent<engine::GridLayoutGroup>();
  if (grid && grid->constraint != required) {
    engine::Debug::LogError(sign == 1 ? "Horizontal recycling scroll list: the content's grid must have a fixed row "
                                        "count."
                                      : "Vertical recycling scroll list: the content's grid must have a fixed column "
                                        "count.",
                            this);
  }
}

void RecyclingScrollList::OnEnable() {
  AttachScrollbarListeners();
  // This leads to Rebuild, which reads the bar sizes and takes the first measurement.
  engine::CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
}

void RecyclingScrollList::OnDisable() {
  engine::CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
  DetachScrollbarListeners();
  // The next use after enabling forces a layout again, as the old one may no longer fit.
  hasRebuiltLayout_ = false;
  tracker_.Clear();
  velocity_ = {};
  // Also reached while the object is destroyed: mark an existing rect, add none.
  if (gameObject()) engine::LayoutRebuilder::MarkLayoutForRebuild(gameObject()->GetComponent<RectTransform>());
}

// Prelayout reads the bar sizes that the layout calls then use, and PostLayout measures the
// finished layout. Storing the previous data there keeps the next LayoutStep from reporting the
// layout as a scroll.
void RecyclingScrollList::Rebuild(engine::CanvasUpdate phase) {
  if (phase == engine::CanvasUpdate::Prelayout) {
    UpdateCachedData();
  } else if (phase == engine::CanvasUpdate::PostLayout) {
    UpdateBounds(false);
    UpdateScrollbars({});
    UpdatePrevData();
    hasRebuiltLayout_ = true;
  }
}

// The view may make room for bars only when it and the bars are direct children of this object, as
// its anchors then refer to this rect. A bar that is not set does not stand in the way. With no
// viewport the view is the list's own rect, which is not its own child and so is not resized.
void RecyclingScrollList::UpdateCachedData() {
  Ref<engine::Transform> own = transform();
  hScrollbarRect_ = hScrollbar_ ? RectTransform::Of(hScrollbar_.get()) : Ref<RectTransform>();
  vScrollbarRect_ = vScrollbar_ ? RectTransform::Of(vScrollbar_.get()) : Ref<RectTransform>();
  auto view = ViewRect();
  const bool viewIsChild = view && view->transform()->parent() == own;
  const bool hIsChild = !hScrollbarRect_ || hScrollbarRect_->transform()->parent() == own;
  const bool vIsChild = !vScrollbarRect_ || vScrollbarRect_->transform()->parent() == own;
  const bool allAreChildren = viewIsChild && hIsChild && vIsChild;
  hSliderExpand_ = allAreChildren && hScrollbarRect_ && hVisibility_ == ScrollbarVisibility::AutoHideAndExpandView;
  vSliderExpand_ = allAreChildren && vScrollbarRect_ && vVisibility_ == ScrollbarVisibility::AutoHideAndExpandView;
  hSliderHeight_ = hScrollbarRect_ ? hScrollbarRect_->rect().height : 0;
  vSliderWidth_ = vScrollbarRect_ ? vScrollbarRect_->rect().width : 0;
}

// Fits the view beside the bars. It is stretched over the whole list and measured, then narrowed
// for the vertical bar and shortened for the horizontal one, each only if the content is larger
// than the view. Every step can change the answer for the next, so the bounds are measured in
// between.
void RecyclingScrollList::SetLayoutHorizontal() {
  tracker_.Clear();
  auto view = ViewRect();
  if (!view) return;
  using P = engine::DrivenTransformProperties;
  auto measure = [&] {
    // These boxes lack the growth to the view's size that UpdateBounds applies, so they must not
    // pass for its result.
    boundsMeasured_ = false;
    viewBounds_ = FromRect(view->rect());
    contentBounds_ = GetBounds();
  };
  if (hSliderExpand_ || vSliderExpand_) {
    tracker_.Add(view, P::Anchors | P::SizeDelta | P::AnchoredPosition);
    view->SetAnchors({0, 0}, {1, 1});
    view->SetSizeDelta({});
    view->SetAnchoredPosition({});
    if (content) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
    measure();
  }
  if (vSliderExpand_ && VScrollingNeeded()) {
    view->SetSizeDelta({-(vSliderWidth_ + vSpacing_), view->sizeDelta().y});
    // The content's size may depend on the view's width, so it is laid out again before measuring.
    if (content) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
    measure();
  }
  if (hSliderExpand_ && HScrollingNeeded()) {
    view->SetSizeDelta({view->sizeDelta().x, -(hSliderHeight_ + hSpacing_)});
    measure();
  }
  // The horizontal bar can make the vertical one necessary. Content of 400 by 295 fits the height
  // of a 300 by 300 view, but a horizontal bar of 20 leaves only 280, so the width is now reduced
  // as well.
  if (vSliderExpand_ && VScrollingNeeded() && view->sizeDelta().x == 0 && view->sizeDelta().y < 0) {
    view->SetSizeDelta({-(vSliderWidth_ + vSpacing_), view->sizeDelta().y});
  }
}

// Relies on SetLayoutHorizontal having sized the view, since the bars are cut to what that size
// leaves visible.
void RecyclingScrollList::SetLayoutVertical() {
  LayoutScrollbars();
  auto view = ViewRect();
  boundsMeasured_ = false;
  if (view) viewBounds_ = FromRect(view->rect());
  contentBounds_ = GetBounds();
}

// Stretches each bar along its side and shortens it by the other bar where that one is needed, so
// the two do not overlap in the corner. A vertical bar 20 wide with a spacing of 3 gives the
// horizontal bar a size delta of -23.
void RecyclingScrollList::LayoutScrollbars() {
  using P = engine::DrivenTransformProperties;
  if (vSliderExpand_ && hScrollbar_ && hScrollbarRect_) {
    tracker_.Add(hScrollbarRect_, P::AnchorMinX | P::AnchorMaxX | P::SizeDeltaX | P::AnchoredPositionX);
    auto& r = *hScrollbarRect_;
    r.SetAnchors({0, r.anchorMin().y}, {1, r.anchorMax().y});
    r.SetAnchoredPosition({0, r.anchoredPosition().y});
    r.SetSizeDelta({VScrollingNeeded() ? -(vSliderWidth_ + vSpacing_) : 0, r.sizeDelta().y});
  }
  if (hSliderExpand_ && vScrollbar_ && vScrollbarRect_) {
    tracker_.Add(vScrollbarRect_, P::AnchorMinY | P::AnchorMaxY | P::SizeDeltaY | P::AnchoredPositionY);
    auto& r = *vScrollbarRect_;
    r.SetAnchors({r.anchorMin().x, 0}, {r.anchorMax().x, 1});
    r.SetAnchoredPosition({r.anchoredPosition().x, 0});
    r.SetSizeDelta({r.sizeDelta().x, HScrollingNeeded() ? -(hSliderHeight_ + hSpacing_) : 0});
  }
}

void RecyclingScrollList::RemapReferences(const engine::CloneMap& map) {
  content = map.Remap(content);
  viewport = map.Remap(viewport);
  hScrollbar_ = map.Remap(hScrollbar_);
  vScrollbar_ = map.Remap(vScrollbar_);
  // Cells belong to the original list; a copy makes its own.
  cells_.clear();
  indexMap_.clear();
  pool_.clear();
  // The listeners belong to the original. With a copied token, the copy could remove the
  // original's listener from a bar they share.
  hToken_ = vToken_ = 0;
}

// ---- index navigation ----------------------------------------------------

Bounds RecyclingScrollList::GetCellBounds(int index) const {
  if (!content) return Bounds();
  // With firstIndex_ 10, item 12 is cells_[2]. The wider type keeps the subtraction from
  // overflowing for far apart indices. An item that is not live, or whose cell is gone, gives an
  // empty box.
  const long long position = static_cast<long long>(index) - firstIndex_;
  if (position < 0 || position >= static_cast<long long>(cells_.size())) return Bounds();
  const auto& cell = cells_[static_cast<size_t>(position)];
  return cell ? BoxOf(*cell) : Bounds();
}

// Finds the item by the index stored for its cell. Unlike GetCellBounds, the result tells a
// missing item from an empty box.
bool RecyclingScrollList::FindCellBounds(int index, Bounds& bounds) const {
  bounds = Bounds();
  if (!content) return false;
  for (const auto& cell : cells_) {
    auto it = indexMap_.find(cell.get());
    if (cell && it != indexMap_.end() && it->second == index) {
      bounds = BoxOf(*cell);
      return true;
    }
  }
  return false;
}

// The distance along the scroll axis from the view's start edge to the item's, positive when the
// item lies towards the end. With the view's top at 0 and the item's at -250, a vertical list
// gives 250. A reversed list compares the opposite edges.
float RecyclingScrollList::ItemOffset(const Bounds& view, const Bounds& item) const {
  if (axisSign_ == 1) return reverseDirection ? item.max().x - view.max().x : item.min().x - view.min().x;
  if (axisSign_ == -1) return reverseDirection ? view.min().y - item.min().y : view.max().y - item.max().y;
  return 0;
}

// True when the list can go no further: the last item is live and already ends inside the view,
// or, for a reversed list, the first one does. Without this the routine would keep pushing for an
// item that cannot reach the view's edge.
bool RecyclingScrollList::EndReached(float offset, const Bounds& view) const {
  if (!Finite(totalCount)) return false;
  if (offset > 0 && endIndex_ == totalCount && !reverseDirection) {
    const Bounds last = GetCellBounds(totalCount - 1);
    return (axisSign_ == -1 && last.min().y > view.min().y) || (axisSign_ == 1 && last.max().x < view.max().x);
  }
  if (offset < 0 && firstIndex_ == 0 && reverseDirection) {
    const Bounds first = GetCellBounds(0);
    return (axisSign_ == -1 && first.max().y < view.max().y) || (axisSign_ == 1 && first.min().x > view.min().x);
  }
  return false;
}

void RecyclingScrollList::ScrollToIndex(int index, float speed) {
  if (Finite(totalCount) && (index < 0 || index >= totalCount)) {
    engine::Debug::LogWarning("ScrollToIndex: index " + std::to_string(index) + " is outside the list.", this);
    return;
  }
  // Written as a negation so that a NaN speed is refused as well.
  if (!(speed > 0)) {
    engine::Debug::LogWarning("ScrollToIndex: speed " + std::to_string(speed) + " must be above 0.", this);
    return;
  }
  // A scroll or jump still under way would work against the new one.
  StopAllCoroutines();
  if (gameObject()->activeSelf()) StartCoroutine(ScrollToIndexRoutine(index, speed));
}

// Moves at most dt * speed per frame: 1000 at 0.02 s is 20 units. Until the item is live only its
// direction is known, so full steps are taken. After that the real offset counts, and a rest of 12
// is covered exactly in the last step. A drag pauses the scroll without ending it.
engine::Routine RecyclingScrollList::ScrollToIndexRoutine(int index, float speed) {
  co_yield nullptr;
  bool moving = true;
  while (moving) {
    if (!dragging_) {
      const float dt = engine::Time::deltaTime();
      float move = 0;
      if (index < firstIndex_) {
        move = -dt * speed;
      } else if (index >= endIndex_) {
        move = dt * speed;
      } else {
        const Bounds view = ViewBoundsNow();
        const float offset = ItemOffset(view, GetCellBounds(index));
        if (EndReached(offset, view)) break;
        const float maxMove = dt * speed;
        if (std::abs(offset) < maxMove) {
          move = offset;
          moving = false;
        } else {
          move = engine::Mathf::Sign(offset) * maxMove;
        }
      }
      if (move != 0) {
        MoveContent(AxisVector(move));
        // Rows follow each step, so the item becomes live whatever the movement type.
        UpdateBounds(true);
      }
    }
    if (moving) co_yield nullptr;
  }
  StopMovement();
  UpdatePrevData();
}

void RecyclingScrollList::JumpToIndex(int index) {
  if (Finite(totalCount) && (index < 0 || index >= totalCount)) {
    engine::Debug::LogWarning("JumpToIndex: index " + std::to_string(index) + " is outside the list.", this);
    return;
  }
  StopAllCoroutines();
  if (gameObject()->activeSelf()) StartCoroutine(JumpToIndexRoutine(index));
}

// Does not yield, so the whole jump happens in one go: restart at the first item, leap by an
// estimate, then close in row by row.
engine::Routine RecyclingScrollList::JumpToIndexRoutine(int index) {
  Refill(0);
  LateUpdate();
  // Rows set the threshold to one and a half times their size, so this gets the largest row back:
  // 150 gives 100. Index 40 then leaps by 4000.
  const float step = recycleThreshold / 1.5f;
  float estimate = step * static_cast<float>(index);
  if (estimate != 0 && content) {
    // Towards the item: a negative index of an infinite list lies before the start.
    estimate = index < firstIndex_ ? -std::abs(estimate) : std::abs(estimate);
    SetContentPosition(content->anchoredPosition() + AxisVector(estimate));
    for (int steps = 0; steps < kMaxJumpSteps; ++steps) {
      const Bounds view = ViewBoundsNow();
      Bounds item;
      const bool found = FindCellBounds(index, item);
      const float offset = found ? ItemOffset(view, item) : (index < firstIndex_ ? -step : step);
      const Vector2 before = content->anchoredPosition();
      const int firstBefore = firstIndex_, endBefore = endIndex_;
      // A live item is brought to the view's edge by this move, and the loop ends. Otherwise the
      // content goes one row towards it and recycles rows on the way.
      SetContentPosition(before + AxisVector(offset));
      // A step that changed neither the position nor the live range gets no further.
      const bool stuck = content->anchoredPosition() == before && firstIndex_ == firstBefore && endIndex_ == endBefore;
      if (found || stuck) break;
    }
  }
  co_return;
}

// ---- scene files -----------------------------------------------------------

namespace {

/// A reference field written as a path from the list's object, resolved once the scene is built.
template <class L, class R>
void PathField(const std::string& type, const std::string& name, void (RecyclingScrollList::*set)(Ref<R>)) {
  engine::RefField<L, R>(type, name, [set](L& list, Ref<R> target) { (list.*set)(target); });
}

// The fields a list reads from a file; a list type registered elsewhere (the carousel) takes them too.
template <class L>
void RegisterListFields(const std::string& type) {
  // Numbers outside 0 to 2 are refused before the cast, so no other value reaches the enum.
  auto enumField = [&](const char* name, auto apply) {
    engine::SerializedFields::Of<L>(type).Custom(name, [apply](L& l, const engine::FieldValue& v) {
      int n = 0;
      if (!v.Get(n) || n < 0 || n > 2) return false;
      apply(l, n);
      return true;
    });
  };
  auto field = [&](const char* name, auto RecyclingScrollList::*member) {
    engine::SerializedFields::Of<L>(type).Custom(
        name, [member](L& l, const engine::FieldValue& v) { return v.Get(l.*member); });
  };
  // These fields are written straight to the members. A totalCount read here neither drops cells
  // nor measures, unlike SetTotalCount.
  field("totalCount", &RecyclingScrollList::totalCount);
  field("reverseDirection", &RecyclingScrollList::reverseDirection);
  field("rubberScale", &RecyclingScrollList::rubberScale);
  field("horizontal", &RecyclingScrollList::horizontal);
  field("vertical", &RecyclingScrollList::vertical);
  field("elasticity", &RecyclingScrollList::elasticity);
  field("inertia", &RecyclingScrollList::inertia);
  field("decelerationRate", &RecyclingScrollList::decelerationRate);
  field("scrollSensitivity", &RecyclingScrollList::scrollSensitivity);
  auto spacing = [&](const char* name, void (RecyclingScrollList::*set)(float)) {
    engine::SerializedFields::Of<L>(type).Custom(name, [set](L& l, const engine::FieldValue& v) {
      float f = 0;
      if (!v.Get(f)) return false;
      (l.*set)(f);
      return true;
    });
  };
  // Read through the setters, which mark the layout if the list is already active.
  spacing("horizontalScrollbarSpacing", &RecyclingScrollList::SetHorizontalScrollbarSpacing);
  spacing("verticalScrollbarSpacing", &RecyclingScrollList::SetVerticalScrollbarSpacing);
  enumField("movementType", [](L& l, int n) { l.movementType = static_cast<RecyclingScrollList::MovementMode>(n); });
  enumField("horizontalScrollbarVisibility", [](L& l, int n) {
    l.SetHorizontalScrollbarVisibility(static_cast<RecyclingScrollList::ScrollbarVisibility>(n));
  });
  enumField("verticalScrollbarVisibility", [](L& l, int n) {
    l.SetVerticalScrollbarVisibility(static_cast<RecyclingScrollList::ScrollbarVisibility>(n));
  });
  // The references use the setters too, so a scrollbar gets its listener as soon as its path is
  // resolved.
  PathField<L, RectTransform>(type, "content", &RecyclingScrollList::SetContent);
  PathField<L, RectTransform>(type, "viewport", &RecyclingScrollList::SetViewport);
  PathField<L, engine::Scrollbar>(type, "horizontalScrollbar", &RecyclingScrollList::SetHorizontalScrollbar);
  PathField<L, engine::Scrollbar>(type, "verticalScrollbar", &RecyclingScrollList::SetVerticalScrollbar);
}

template <class L>
void RegisterList(const std::string& type) {
  engine::ComponentRegistry::Register<L>(type);
  RegisterListFields<L>(type);
}

}  // namespace

void RegisterRecyclingScrollLists() {
  RegisterList<HorizontalRecyclingScrollList>("HorizontalRecyclingScrollList");
  RegisterList<VerticalRecyclingScrollList>("VerticalRecyclingScrollList");
  RegisterListFields<CarouselLayout>("CarouselLayout");
}

}  // namespace kestrel::ui
