#pragma once
// An invisible touch area that tracks up to four pointers and reports, once
// per frame, how far they moved, and the one update in which a press turned
// into a drag. The pointers live in a fixed pool kept compact (active records
// first, in press order), so touching allocates nothing. Main thread only.

#include <optional>
#include <vector>

#include "engine/Vector.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"

namespace kestrel::ui {

struct TouchRecord {
  static constexpr int kFree = -1;
  int pointerId = kFree;
  engine::Vector2 previousPosition;
  engine::Vector2 position;
  /// Movement during the last per-frame update.
  engine::Vector2 delta;
  float startTime = 0;
  engine::Vector2 lastPosition;
  /// Where the pointer went down.
  engine::Vector2 pressPosition;

  void Reset() { *this = TouchRecord(); }
};

/// Equal when both ids are valid and the same; ordered by press time.
struct TouchRecordComparer {
  static bool Equals(const TouchRecord& a, const TouchRecord& b) {
    return a.pointerId != TouchRecord::kFree && b.pointerId != TouchRecord::kFree && a.pointerId == b.pointerId;
  }
  static int Compare(const TouchRecord& a, const TouchRecord& b) {
    return a.startTime > b.startTime ? 1 : (a.startTime < b.startTime ? -1 : 0);
  }
};

class TouchList {
 public:
  static constexpr int kDefaultCapacity = 4;
  /// A capacity below 1 takes the default.
  explicit TouchList(int capacity = kDefaultCapacity);

  /// The next free record (index 0 while empty); null when full.
  TouchRecord* GetFree();
  /// Stores the record at the end of the active ones; ignored when full.
  void Add(const TouchRecord& record);
  TouchRecord* Find(int pointerId);
  /// Resets the record and closes the gap, keeping press order.
  void Remove(int pointerId);
  /// The most recent active record; null when none.
  TouchRecord* GetLast();
  bool IsEmpty() const { return count_ <= 0; }
  bool IsFull() const { return count_ == capacity_; }
  void Clear();
  /// The largest delta over every record (free ones hold zero).
  engine::Vector2 GetMaxDelta() const;
  int Count() const { return count_; }
  int Capacity() const { return capacity_; }

  using iterator = std::vector<TouchRecord>::iterator;
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.begin() + count_; }
  using const_iterator = std::vector<TouchRecord>::const_iterator;
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.begin() + count_; }

 private:
  std::vector<TouchRecord> items_;
  int capacity_;
  int lastIndex_ = -1;
  int count_ = 0;
};

class TouchPad : public engine::MaskableGraphic,
                 public engine::IPointerDownHandler,
                 public engine::IDragHandler,
                 public engine::IPointerUpHandler {
 public:
  /// Once per frame, by the owning panel: deltas since the last update.
  void UpdateTouches();
  engine::Vector2 GetMaxDelta() const { return touches_.GetMaxDelta(); }
  std::optional<engine::Vector2> GetLatestPosition();
  /// Where the most recent active pointer went down; zero without one.
  engine::Vector2 GetFirstTouchPosition();
  bool DragStarted() const { return dragStarted_; }
  void SetDragStarted(bool started) { dragStarted_ = started; }
  const TouchList& Touches() const { return touches_; }

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnDisable() override;
  /// Draws nothing; the area still takes hits.
  void OnPopulateMesh(engine::VertexHelper& vh) override { vh.Clear(); }

 private:
  bool dragStarted_ = false;
  TouchList touches_{4};
  bool pressPending_ = false;
};

}  // namespace kestrel::ui
