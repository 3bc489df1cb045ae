/*
 * Colours child graphics by a count; setting the count only marks the bar dirty, and LateUpdate
 * repaints it.
 */
#include "util/SegmentBar.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace kestrel::util {

void SegmentBar::Awake() {
  graphics_.clear();
  graphics_.reserve(32);
  engine::Ref<engine::Transform> t = transform();
  for (int i = 0; i < t->childCount(); ++i) {
    // Children without a graphic take no place, so the count runs over graphics, not children.
    if (engine::Ref<engine::Graphic> g = t->GetChild(i)->gameObject()->GetComponent<engine::Graphic>()) {
      graphics_.push_back(g);
    }
  }
}

void SegmentBar::SetActiveCount(int count) {
  if (count == activeCount_) return;
  activeCount_ = count;
  dirty_ = true;
}

void SegmentBar::LateUpdate() {
  if (!dirty_) return;
  dirty_ = false;
  // Clamped first, since -1 cast to size_t would light every segment.
  const size_t on = static_cast<size_t>(std::max(activeCount_, 0));
  for (size_t i = 0; i < graphics_.size(); ++i) {
    if (graphics_[i]) graphics_[i]->SetColor(i < on ? activeColor : kInactiveColor);
  }
}

}  // namespace kestrel::util
