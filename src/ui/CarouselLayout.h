#pragma once
// The paged carousel: a horizontal scroll list whose content's children are
// pages 1920 units wide that wrap around, so it has no ends to spring back from.

#include <vector>

#include "engine/ui/Graphic.h"
#include "ui/framework/RecyclingScrollList.h"

namespace kestrel::ui {

class CarouselLayout final : public HorizontalRecyclingScrollList {
 public:
  static constexpr float kPageWidth = 1920.0f;

  CarouselLayout() { movementType = MovementMode::Unrestricted; }

  std::vector<engine::Ref<engine::Sprite>> sprites;

  /// Sprites onto the pages, pages side by side from one page left of the origin, page 0.
  void ApplyPages();
  /// Places each page at its wrapped position for the current page and content offset.
  void LayOut();
  /// Wraps x into (-1921 .. total - 1920] with total = pages * 1920; no pages: x as it is.
  float Wrap(float x) const;

  void StartStep() override {
    RecyclingScrollList::StartStep();
    ApplyPages();
  }
  void LayoutStep() override {
    RecyclingScrollList::LayoutStep();
    LayOut();
  }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new CarouselLayout(*this));
  }
};

}  // namespace kestrel::ui
