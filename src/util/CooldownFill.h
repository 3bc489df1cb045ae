#pragma once
// A cooldown over a button: while it runs the button is locked, its fill
// child shows the progress (counting down when reversed), and its main image
// and tint child are dimmed; at the end the button comes back. Started,
// asked and stopped through the static calls on the button's object (added
// there when missing). Real time since start-up. Main thread only.

#include <limits>
#include <memory>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace kestrel::util {

class CooldownFill final : public engine::Behaviour {
 public:
  static constexpr const char* kTintName = "CooldownTint";
  static constexpr const char* kFillName = "CooldownFill";

  /// Nothing for a duration of 0 or less.
  static void Play(const engine::Ref<engine::GameObject>& target, bool tint, bool reverse, bool clearAtEnd,
                   float duration);
  static bool IsRunning(const engine::Ref<engine::GameObject>& target);
  static void Stop(const engine::Ref<engine::GameObject>& target);

  bool running() const { return running_; }
  const engine::Ref<engine::Image>& fill() const { return fill_; }
  const engine::Ref<engine::Graphic>& mainImage() const { return main_; }
  const engine::Ref<engine::Image>& tintImage() const { return tint_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new CooldownFill());
  }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void SetTint(bool on);

  engine::Ref<engine::Selectable> button_;
  engine::Ref<engine::Graphic> main_;
  float mainAlpha_ = 1;
  engine::Ref<engine::Image> tint_;
  engine::Ref<engine::Image> fill_;
  float duration_ = 0;
  float startTime_ = std::numeric_limits<float>::max();
  bool running_ = false;
  bool tintOn_ = true;
  bool reverse_ = true;
  bool clearAtEnd_ = false;
};

}  // namespace kestrel::util
