#pragma once
// A value against its maximum shown as a fill split into equal segments
// (health, say). When the value drops, every segment passed plays its
// segment-lost step once (by default it shows that segment's overlay); a rise
// or a reset only records the segments already passed. SegmentBar fills by the
// fraction and colours its one fill image; InverseSegmentBar fills by one minus
// the fraction and colours a row of per-segment images. Plain objects over a
// bar prefab, made and driven by their host views. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

/// The alpha a segment's overlay keeps whatever its colour (on the overlay's image object).
class SegmentAlpha final : public engine::Behaviour {
 public:
  float alpha = 1.0f;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SegmentAlpha(*this));
  }
};

class SegmentBar {
 public:
  static constexpr const char* kFillPath = "Fill";
  /// Segment i's object is kSegmentsPath/kSegmentPrefix<i>; its overlay image is the kOverlayPath child.
  static constexpr const char* kSegmentsPath = "Segments";
  static constexpr const char* kSegmentPrefix = "Segment";
  static constexpr const char* kOverlayPath = "Overlay";
  /// The lost mask has 8 bits, so at most 8 segments are tracked.
  static constexpr int kMaxSegments = 8;
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  explicit SegmentBar(engine::Ref<engine::GameObject> root);
  virtual ~SegmentBar() = default;
  SegmentBar(const SegmentBar&) = delete;
  SegmentBar& operator=(const SegmentBar&) = delete;

  /// Binds the fill, stores the count (1 to 8) and flags, hides every overlay and colours it.
  void Init(int count, bool normalColour, bool secondFlag);
  /// A drop plays the segments passed when `play`; a rise replays nothing.
  void SetValue(uint32_t value, uint32_t maximum, bool play);
  void Reset(uint32_t value, uint32_t maximum, int count, bool normalColour, bool secondFlag);
  void Clear();
  /// Re-applies the fill colour while more than two segments remain of the last value.
  void CheckColour(uint32_t maximum);

  int count() const { return count_; }
  uint8_t lostMask() const { return lostMask_; }
  uint32_t lastValue() const { return lastValue_; }
  engine::Ref<engine::Image> fillImage() const { return fill_; }
  engine::Ref<engine::GameObject> segmentObject(int index) const;
  const engine::Ref<engine::GameObject>& root() const { return root_; }
  const engine::Ref<engine::RectTransform>& rect() const { return rect_; }

 protected:
  /// Shows segment `index`'s overlay.
  virtual void OnSegmentLost(int index);
  /// The fill colour onto what the bar colours.
  virtual void ApplyColour(engine::Color colour);
  virtual void SetFill(float fraction);
  virtual void CollectSegmentImages() {}
  engine::Color FillColour() const;

 private:
  static float Fraction(uint32_t value, uint32_t maximum);
  /// 1 to 8 (the lost mask's bits); anything else is clamped and logged.
  static int ClampCount(int count);
  int Remaining(float fraction) const;
  void ResetColour() { ApplyColour(FillColour()); }
  void UpdateSegments(float fraction);
  void LoseSegments(float fraction);

 protected:
  engine::Ref<engine::GameObject> root_;
  engine::Ref<engine::RectTransform> rect_;
  engine::Ref<engine::Image> fill_;
  int count_ = 0;
  int lastIndex_ = 0;
  bool normalColour_ = false;
  bool secondFlag_ = false;
  uint8_t lostMask_ = 0;
  uint32_t lastValue_ = kNone;
};

class InverseSegmentBar final : public SegmentBar {
 public:
  /// The per-segment images: children "0" .. "count-1" of this container.
  static constexpr const char* kImagesPath = "SegmentImages";
  using SegmentBar::SegmentBar;
  const std::vector<engine::Ref<engine::Image>>& segmentImages() const { return images_; }

 protected:
  void ApplyColour(engine::Color colour) override;
  void SetFill(float fraction) override;
  void CollectSegmentImages() override;

 private:
  std::vector<engine::Ref<engine::Image>> images_;
};

void RegisterSegmentBarComponents();

}  // namespace kestrel::ui
