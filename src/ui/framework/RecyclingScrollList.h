#pragma once
// A scroll view over a long or endless list that keeps cells only for the
// items in view plus a margin. The list makes the cells (empty rect objects
// under the content) and hands each out through `onFillCell`(index, cell);
// the owner fills the cell and sets its size along the scroll axis. Cells
// that leave the margin are deactivated and pooled for reuse. The content's
// row, column or grid layout group arranges the cells, and a size fitter on
// it encloses them; rows of several cells come from a grid.
//
// A negative `totalCount` is infinite mode: indices run without bound both
// ways. `reverseDirection` grows the list from its far end.
//
// It carries its own scroll mechanics: drag with a rubber band past the ends
// (scaled by `rubberScale`), inertia, elastic return, wheel steps, bounds,
// scrollbars and normalized positions estimated from the live cells.
// Main thread only.

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Enumerator.h"
#include "engine/Geometry.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::ui {

class RecyclingScrollList : public engine::Behaviour,
                            public engine::IInitializePotentialDragHandler,
                            public engine::IBeginDragHandler,
                            public engine::IDragHandler,
                            public engine::IEndDragHandler,
                            public engine::IScrollHandler,
                            public engine::ICanvasElement,
                            public engine::ILayoutElement,
                            public engine::ILayoutController {
 public:
  enum class MovementMode { Unrestricted = 0, Elastic = 1, Clamped = 2 };
  enum class ScrollbarVisibility { AlwaysShown = 0, AutoHide = 1, AutoHideAndExpandView = 2 };
  using FillCell = std::function<void(int index, engine::Ref<engine::RectTransform> cell)>;
  using Vector2 = engine::Vector2;

  /// Number of items; negative means infinite mode.
  int totalCount = 0;
  FillCell onFillCell;
  /// Margin beyond the view before rows go; grows to 1.5 x the largest row seen.
  float recycleThreshold = 0;
  bool reverseDirection = false;
  float rubberScale = 1;
  bool horizontal = true;
  bool vertical = true;
  MovementMode movementType = MovementMode::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1.0f;
  engine::UiEvent<Vector2> onValueChanged;
  /// The container of the cells; it must be set before the list wakes.
  engine::Ref<engine::RectTransform> content;
  /// The visible area; the list's own rect when null (SetViewport also marks the layout).
  engine::Ref<engine::RectTransform> viewport;
  /// The page a paged subclass shows.
  int currentPage = 0;

  int firstIndex() const { return firstIndex_; }
  int endIndex() const { return endIndex_; }
  int axisSign() const { return axisSign_; }
  const std::vector<engine::Ref<engine::RectTransform>>& liveCells() const { return cells_; }
  int pooledCount() const { return static_cast<int>(pool_.size()); }

  // Cells and counts.
  void Refill(int offset = 0);
  void RefillFromEnd(int offset = 0);
  void RefillKeepingPosition();
  void SetTotalCount(int count);
  void AppendItem();
  void StickToEnd();
  bool IsAtEnd() const { return endIndex_ >= totalCount - 1; }
  void ScrollToIndex(int index, float speed);
  void JumpToIndex(int index);
  /// The bounds of an item's cell in the view's space; empty when it has none.
  engine::Bounds GetCellBounds(int index) const;
  bool FindCellBounds(int index, engine::Bounds& bounds) const;
  void ResetFrontShift() { frontShift_ = 0; }
  int GetFrontShift() const { return frontShift_; }
  void IncrementFrontShift() { ++frontShift_; }
  void DecrementFrontShift() { --frontShift_; }
  Vector2 GetContentPosition() const;
  /// The content's anchored x position (0 without content).
  float ContentX() const { return GetContentPosition().x; }
  float ViewportWidth() const;

  // Rows (each returns the row's size, 0 when it did nothing).
  float AddRowAtEnd();
  float AddRowAtStart();
  float RemoveRowAtEnd();
  float RemoveRowAtStart();

  // Scroll view.
  void SetContent(engine::Ref<engine::RectTransform> c) { content = std::move(c); }
  void SetViewport(engine::Ref<engine::RectTransform> viewport);
  engine::Ref<engine::Scrollbar> horizontalScrollbar() const { return hScrollbar_; }
  engine::Ref<engine::Scrollbar> verticalScrollbar() const { return vScrollbar_; }
  void SetHorizontalScrollbar(engine::Ref<engine::Scrollbar> bar);
  void SetVerticalScrollbar(engine::Ref<engine::Scrollbar> bar);
  ScrollbarVisibility horizontalScrollbarVisibility() const { return hVisibility_; }
  ScrollbarVisibility verticalScrollbarVisibility() const { return vVisibility_; }
  void SetHorizontalScrollbarVisibility(ScrollbarVisibility v);
  void SetVerticalScrollbarVisibility(ScrollbarVisibility v);
  float horizontalScrollbarSpacing() const { return hSpacing_; }
  float verticalScrollbarSpacing() const { return vSpacing_; }
  void SetHorizontalScrollbarSpacing(float s);
  void SetVerticalScrollbarSpacing(float s);
  Vector2 velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  bool dragging() const { return dragging_; }

  Vector2 normalizedPosition();
  void SetNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition();
  float verticalNormalizedPosition();
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
  void SetNormalizedPosition(float value, int axis);

  virtual void SetContentPosition(Vector2 position);
  virtual void StopMovement() { velocity_ = {}; }
  /// The per-frame step: movement, bounds, scrollbars, change events.
  void LateUpdate() override { LayoutStep(); }
  void UpdateBounds(bool updateCells);
  void UpdatePrevData();
  /// The view's and the content's bounds of the last measure, in the view's space.
  const engine::Bounds& viewBounds() const { return viewBounds_; }
  const engine::Bounds& contentBounds() const { return contentBounds_; }

  void OnInitializePotentialDrag(engine::PointerEventData& e) override;
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;
  void OnScroll(engine::PointerEventData& e) override;

  // Canvas update and layout.
  void Rebuild(engine::CanvasUpdate phase) override;
  bool IsDestroyed() const override;
  float minWidth() const override { return -1; }
  float preferredWidth() const override { return -1; }
  float flexibleWidth() const override { return flexibleWidth_; }
  void SetFlexibleWidth(float w) { flexibleWidth_ = w; }
  float minHeight() const override { return -1; }
  float preferredHeight() const override { return -1; }
  float flexibleHeight() const override { return -1; }
  int layoutPriority() const override { return -1; }
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  /// The own rect changed size: the layout is dirty.
  void OnRectTransformDimensionsChange() { SetDirty(); }
  /// Active, enabled and with a content.
  bool IsActive() const;
  const engine::DrivenRectTransformTracker& tracker() const { return tracker_; }

  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  RecyclingScrollList() = default;
  RecyclingScrollList(const RecyclingScrollList&) = default;

  virtual float GetCellSize(const engine::RectTransform& cell) = 0;
  virtual float GetAxisValue(Vector2 v) const = 0;
  virtual Vector2 AxisVector(float d) const = 0;
  virtual bool UpdateCells(const engine::Bounds& view, const engine::Bounds& content) {
    (void)view;
    (void)content;
    return false;
  }
  virtual Vector2 GetCellPivot() const { return {0.5f, 0.5f}; }
  /// Start and per-frame steps; subclasses call the base first.
  virtual void StartStep() {}
  virtual void LayoutStep();
  void Start() override { StartStep(); }

  void OnEnable() override;
  void OnDisable() override;
  /// Sets the axis sign and checks the content's grid constraint.
  void Wake(int sign, engine::GridLayoutGroup::Constraint required);

  float CellSpacing();
  int CellsPerRow();

 private:
  engine::Ref<engine::RectTransform> TakeCell(int index, bool atEnd);
  engine::Ref<engine::RectTransform> ProvideCell(int index, bool atEnd);
  void ReturnCell(size_t position);
  void ReturnAllCells();
  void MoveContent(Vector2 d);
  /// Fills the view from the live range's ends; true when a row was added.
  float ViewSizeOnAxis();
  engine::Ref<engine::RectTransform> ViewRect() const;
  engine::Bounds GetBounds();
  engine::Bounds BoxOf(const engine::RectTransform& rect) const;
  engine::Bounds ViewBoundsNow();
  /// What the measured bounds were computed from: the view and the content
  /// with their pose versions (a pose or rect change of them or of a parent
  /// bumps these) and the hierarchy's epoch.
  struct BoundsInputs {
    const void* view = nullptr;
    const void* content = nullptr;
    uint32_t viewPose = 0, contentPose = 0;
    uint64_t hierarchy = 0;
    bool operator==(const BoundsInputs&) const = default;
  };
  BoundsInputs CurrentBoundsInputs() const;
  /// Whether the bounds measured last still hold (nothing they depend on moved).
  bool BoundsStillHold() const;
  Vector2 CalculateOffset(Vector2 delta) const;
  void UpdateScrollbars(Vector2 offset);
  void UpdateScrollbarVisibility();
  void EnsureLayoutHasRebuilt();
  void UpdateCachedData();
  void LayoutScrollbars();
  bool HScrollingNeeded() const;
  bool VScrollingNeeded() const;
  void SetDirty();
  void SetDirtyCaching();
  void AttachScrollbarListeners();
  void DetachScrollbarListeners();
  float ItemOffset(const engine::Bounds& view, const engine::Bounds& item) const;
  /// Whether the range's far item is already inside the view (finite lists).
  bool EndReached(float offset, const engine::Bounds& view) const;
  engine::Routine ScrollToIndexRoutine(int index, float speed);
  engine::Routine JumpToIndexRoutine(int index);
  /// The running per-item size and where item 0 starts, on one axis.
  bool Estimate(int axis, float& size, float& total, float& start) const;

  int firstIndex_ = 0, endIndex_ = 0;
  int axisSign_ = 0;
  float cellSpacing_ = -1;
  engine::Ref<engine::GridLayoutGroup> gridLayout_;
  int cellsPerRow_ = 0;
  engine::Ref<engine::Scrollbar> hScrollbar_, vScrollbar_;
  ScrollbarVisibility hVisibility_ = ScrollbarVisibility::AlwaysShown;
  ScrollbarVisibility vVisibility_ = ScrollbarVisibility::AlwaysShown;
  float hSpacing_ = 0, vSpacing_ = 0;
  int hToken_ = 0, vToken_ = 0;
  bool updatingScrollbars_ = false;
  Vector2 pointerStart_, contentStartPosition_;
  engine::Ref<engine::RectTransform> hScrollbarRect_, vScrollbarRect_;
  engine::Bounds contentBounds_, viewBounds_;
  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 prevPosition_;
  engine::Bounds prevContentBounds_, prevViewBounds_;
  BoundsInputs boundsInputs_;
  bool boundsMeasured_ = false;
  bool hasRebuiltLayout_ = false;
  bool hSliderExpand_ = false, vSliderExpand_ = false;
  float hSliderHeight_ = 0, vSliderWidth_ = 0;
  engine::DrivenRectTransformTracker tracker_;
  std::vector<engine::Ref<engine::RectTransform>> cells_;
  std::unordered_map<const engine::RectTransform*, int> indexMap_;
  std::vector<engine::Ref<engine::RectTransform>> pool_;
  float flexibleWidth_ = -1;
  int frontShift_ = 0;
};

class HorizontalRecyclingScrollList : public RecyclingScrollList {
 public:
  HorizontalRecyclingScrollList() = default;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new HorizontalRecyclingScrollList(*this));
  }

 protected:
  void Awake() override { Wake(1, engine::GridLayoutGroup::Constraint::FixedRowCount); }
  float GetCellSize(const engine::RectTransform& cell) override { return CellSpacing() + cell.sizeDelta().x; }
  float GetAxisValue(Vector2 v) const override { return -v.x; }
  Vector2 AxisVector(float d) const override { return {-d, 0}; }
  bool UpdateCells(const engine::Bounds& view, const engine::Bounds& content) override;
  Vector2 GetCellPivot() const override { return {0, 0.5f}; }
};

class VerticalRecyclingScrollList final : public RecyclingScrollList {
 public:
  VerticalRecyclingScrollList() = default;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new VerticalRecyclingScrollList(*this));
  }

 protected:
  void Awake() override { Wake(-1, engine::GridLayoutGroup::Constraint::FixedColumnCount); }
  float GetCellSize(const engine::RectTransform& cell) override { return CellSpacing() + cell.sizeDelta().y; }
  float GetAxisValue(Vector2 v) const override { return v.y; }
  Vector2 AxisVector(float d) const override { return {0, d}; }
  bool UpdateCells(const engine::Bounds& view, const engine::Bounds& content) override;
  Vector2 GetCellPivot() const override { return {0.5f, 1}; }
};

/// Registers the two list components for scene files.
void RegisterRecyclingScrollLists();

}  // namespace kestrel::ui
