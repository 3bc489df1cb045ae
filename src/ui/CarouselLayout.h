#pragma once
// Scroll lists that lay out their content's children themselves, and the
// paged carousel over it: pages 1920 units wide that wrap around.

#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"

namespace kestrel::ui {

class RecyclingScrollList : public engine::ScrollRect {
 public:
  int currentPage = 0;
  /// The content's x position (its anchored position).
  float ContentX() const;
  float ViewportWidth() const;

  /// The start step (once) and the per-frame layout step; subclasses call the base first.
  virtual void StartStep() {}
  virtual void LayoutStep() {}

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new RecyclingScrollList(*this));
  }

 protected:
  void Start() override { StartStep(); }
  void LateUpdate() override { LayoutStep(); }
};

class CarouselLayout final : public RecyclingScrollList {
 public:
  static constexpr float kPageWidth = 1920.0f;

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
