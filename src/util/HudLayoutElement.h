#pragma once
// A customisable battle-interface widget: it keeps its look at awake and
// shows it multiplied and moved by its key's value of the custom layout,
// re-reading the value on every layout-changed event once started.

#include <cstdint>
#include <memory>

#include "core/Callback.h"
#include "engine/Behaviour.h"
#include "engine/Vector.h"
#include "util/HudLayoutStore.h"

namespace kestrel::engine {
class CanvasGroup;
class RectTransform;
}  // namespace kestrel::engine

namespace kestrel::util {

class HudLayoutElement final : public engine::Behaviour {
 public:
  int32_t key = 0;

  int32_t Key() const { return key; }
  const HudLayoutValue& Value() const { return value_; }
  /// Stores the value without applying it.
  void SetValue(const HudLayoutValue& value) { value_ = value; }
  /// Opacity, uniform size and position from the look at awake and the value.
  void Apply();
  /// The default value, applied once started.
  void ResetToDefault();
  engine::Vector2 ComputeAnchoredPosition(engine::Vector2 offset) const { return basePosition_ + offset; }
  /// Reads the store's value and applies it, started or not.
  void OnLayoutChanged();

  bool IsStarted() const { return started_; }
  float GetBaseAlpha() const { return baseAlpha_; }
  engine::RectTransform* GetRect() const { return rect_; }
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::CanvasGroup* group_ = nullptr;
  engine::RectTransform* rect_ = nullptr;
  HudLayoutValue value_;
  float baseAlpha_ = 1;
  float baseScale_ = 1;
  engine::Vector2 basePosition_;
  bool started_ = false;
  bool listening_ = false;
  Callback<> onChanged_;
};

}  // namespace kestrel::util
