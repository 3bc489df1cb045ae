#pragma once
// A bar of segments: the direct children's graphics, the first n drawn in the
// active colour and the rest dark. Rating bars of the interface use it; the
// count is applied once per frame, only after it changed.

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/ui/Graphic.h"

namespace kestrel::util {

class SegmentBar final : public engine::Behaviour {
 public:
  static constexpr engine::Color kInactiveColor{0.2f, 0.2f, 0.2f, 1.0f};

  SegmentBar() = default;
  SegmentBar(const SegmentBar& other) : engine::Behaviour(other), activeColor(other.activeColor) {}
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SegmentBar(*this));
  }

  void SetActiveCount(int count);
  int activeCount() const { return activeCount_; }
  /// The segments found when the bar woke.
  const std::vector<engine::Ref<engine::Graphic>>& graphics() const { return graphics_; }

  engine::Color activeColor{0.0f, 1.0f, 0.0f, 1.0f};

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  std::vector<engine::Ref<engine::Graphic>> graphics_;
  int activeCount_ = 0;
  bool dirty_ = true;
};

}  // namespace kestrel::util
