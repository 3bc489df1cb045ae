#pragma once
// Two small counters that views place over buttons: a countdown with a fill
// and whole seconds, run for one owner at a time, and a number beside a fill
// image. Main thread only.

#include <cstdint>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Component.h"
#include "engine/ui/Graphic.h"

namespace kestrel::ui {

/// A countdown shown over a button: fill and whole seconds, for one owner's run at a time
/// (an owner is a 64-bit id: the placed object's packed id, say).
class CooldownOverlay {
 public:
  static constexpr std::string_view kFillName = "Fill";
  static constexpr std::string_view kLabelName = "Label";

  /// Finds the fill image and the label below `root`, then hides it.
  void Bind(engine::Ref<engine::Component> root);
  void SetActive(bool active);
  /// Ignored for 0 seconds or less.
  void Start(uint64_t owner, float seconds);
  void SetShown(bool shown);
  /// Only the owner of the current run stops it.
  void Stop(uint64_t owner);
  /// Called by its owner each frame with the frame time.
  void Update(float deltaTime);

  bool IsActive() const { return active_; }
  float Remaining() const { return remaining_; }
  engine::Ref<engine::Image> fillImage() const { return fillImage_; }
  engine::Ref<engine::Text> label() const { return label_; }

 private:
  engine::Ref<engine::Component> root_;
  engine::Ref<engine::Image> fillImage_;
  engine::Ref<engine::Text> label_;
  float remaining_ = 0;
  float total_ = 0;
  int shownSeconds_ = 0;
  bool active_ = false;
  uint64_t owner_ = 0;
};

class CountFillWidget final : public engine::Behaviour {
 public:
  static constexpr std::string_view kFillPath = "Fill";
  static constexpr std::string_view kBackPath = "Back";
  static constexpr std::string_view kCountPath = "Count";

  engine::Ref<engine::Image> fillImage;
  engine::Ref<engine::Image> backImage;
  engine::Ref<engine::Image> ownImage;
  engine::Ref<engine::Text> countText;

  void SetCount(int value, bool show);
  void SetFill(float value);

 protected:
  void Awake() override;
};

}  // namespace kestrel::ui
