#include "ui/framework/TouchPad.h"

#include "engine/Time.h"

namespace kestrel::ui {

TouchList::TouchList(int capacity) : capacity_(capacity < 1 ? kDefaultCapacity : capacity) {
  items_.resize(static_cast<size_t>(capacity_));
}

TouchRecord* TouchList::GetFree() {
  if (count_ < 1) return &items_[0];
  return count_ < capacity_ ? &items_[static_cast<size_t>(count_)] : nullptr;
}

void TouchList::Add(const TouchRecord& record) {
  if (count_ == capacity_) return;
  TouchRecord& slot = items_[static_cast<size_t>(count_)];
  if (&slot != &record) slot = record;
  lastIndex_ = count_;
  ++count_;
}

TouchRecord* TouchList::Find(int pointerId) {
  for (int i = 0; i < count_; ++i) {
    if (items_[static_cast<size_t>(i)].pointerId == pointerId) return &items_[static_cast<size_t>(i)];
  }
  return nullptr;
}

void TouchList::Remove(int pointerId) {
  for (int i = 0; i < count_; ++i) {
    if (items_[static_cast<size_t>(i)].pointerId != pointerId) continue;
    for (int j = i; j + 1 < count_; ++j) items_[static_cast<size_t>(j)] = items_[static_cast<size_t>(j + 1)];
    items_[static_cast<size_t>(count_ - 1)].Reset();
    lastIndex_ = count_ - 2;
    --count_;
    return;
  }
}

TouchRecord* TouchList::GetLast() { return count_ <= 0 ? nullptr : &items_[static_cast<size_t>(lastIndex_)]; }

void TouchList::Clear() {
  lastIndex_ = -1;
  count_ = 0;
  for (TouchRecord& r : items_) r.Reset();
}

engine::Vector2 TouchList::GetMaxDelta() const {
  engine::Vector2 best;
  for (const TouchRecord& r : items_) {
    if (r.delta.sqrMagnitude() > best.sqrMagnitude()) best = r.delta;
  }
  return best;
}

void TouchPad::OnPointerDown(engine::PointerEventData& e) {
  if (touches_.IsFull() || touches_.Find(e.pointerId)) return;
  TouchRecord* record = touches_.GetFree();
  record->pointerId = e.pointerId;
  record->startTime = engine::Time::realtimeSinceStartup();
  record->pressPosition = record->lastPosition = record->position = record->previousPosition = e.position;
  pressPending_ = true;
  touches_.Add(*record);
}

void TouchPad::OnDrag(engine::PointerEventData& e) {
  if (TouchRecord* record = touches_.Find(e.pointerId)) record->lastPosition = record->position = e.position;
}

void TouchPad::OnPointerUp(engine::PointerEventData& e) {
  if (touches_.Find(e.pointerId)) touches_.Remove(e.pointerId);
}

void TouchPad::OnDisable() {
  Graphic::OnDisable();
  touches_.Clear();
}

void TouchPad::UpdateTouches() {
  if (touches_.IsEmpty()) return;
  for (TouchRecord& r : touches_) {
    r.delta = r.position - r.previousPosition;
    r.previousPosition = r.position;
  }
  dragStarted_ = false;
  TouchRecord* latest = touches_.GetLast();
  if (pressPending_ && latest && latest->delta.sqrMagnitude() > 0) {
    dragStarted_ = true;
    pressPending_ = false;
  }
}

engine::Vector2 TouchPad::GetFirstTouchPosition() {
  TouchRecord* latest = touches_.GetLast();
  return latest ? latest->pressPosition : engine::Vector2();
}

std::optional<engine::Vector2> TouchPad::GetLatestPosition() {
  TouchRecord* latest = touches_.GetLast();
  if (!latest) return std::nullopt;
  return latest->lastPosition;
}

}  // namespace kestrel::ui
