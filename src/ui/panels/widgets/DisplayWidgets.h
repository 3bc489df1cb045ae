#pragma once
// Small display components that prefabs carry and other code drives with
// one call each: a character portrait by config id, the device's battery
// level as a bar coloured by level, an animator state by the sign of a
// value, and a two-object switch that dims its image.

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiEvent.h"
#include "session/AssetProvider.h"

namespace kestrel::ui {

/// The portrait of a character chosen by its config id; keeps every portrait
/// it loaded until it is destroyed.
class ConfigIcon final : public engine::Behaviour {
 public:
  static constexpr const char* kNoImage = "config icon: no image";
  static constexpr const char* kNoCharacter = "config icon: no character ";

  ConfigIcon() = default;
  ConfigIcon(const ConfigIcon& other) : engine::Behaviour(other), iconId_(other.iconId_) {}

  /// An unchanged id does nothing (0 on a new icon included). The id is kept
  /// before any check, so a failing id logs once until it changes.
  void SetIconId(int id);
  int iconId() const { return iconId_; }
  /// The image on this object (added when there is none), looked up again once destroyed.
  engine::Ref<engine::Image> GetImage();
  int LoadedCount() const { return holder_.Count(); }

  void OnDestroy() override;

 private:
  session::AssetHolder holder_;
  int iconId_ = 0;
  engine::Ref<engine::Image> image_;
};

/// A level bar: the slider's value, the graphic's colour by level (high from
/// 0.7, middle from 0.2, low below).
class BatteryIndicator final : public engine::Behaviour {
 public:
  engine::Ref<engine::Slider> slider;
  engine::Ref<engine::Graphic> graphic;
  engine::Color high{0, 1, 0, 1};
  engine::Color middle{1, 0.9215686f, 0.01568627f, 1};
  engine::Color low{1, 0, 0, 1};

  void OnLevelChanged(float level);
};

/// Polls the device's battery level every 10 seconds and raises its event on a change.
class BatteryLevelSource final : public engine::Behaviour {
 public:
  engine::UiEvent<float>& levelEvent() { return levelEvent_; }
  void SetLevelEvent(const engine::UiEvent<float>& event) { levelEvent_ = event; }
  float level = 1.0f;
  float interval = 10.0f;
  float elapsed = 0;
  /// The indicators the prefab registers as listeners of the level event.
  std::vector<engine::Ref<BatteryIndicator>> indicators;

  void Awake() override;
  void Start() override { Refresh(); }
  /// The device's level; a device that reports none counts as full.
  void Refresh();
  /// Stores and raises the event when the level differs (exactly).
  void SetLevel(float value);
  float GetLevel() const { return level; }
  void Update() override;

 private:
  engine::UiEvent<float> levelEvent_;
};


/// Plays one of two animator states by the sign of `value` when asked to apply it.
class AnimatorSignSwitch final : public engine::Behaviour {
 public:
  static constexpr const char* kInitialState = "Idle";
  static constexpr const char* kPositiveState = "Highlight";
  static constexpr const char* kNonPositiveState = "Normal";

  float value = 0;
  float lastApplied = 0;
  std::string positiveState = kPositiveState;
  std::string nonPositiveState = kNonPositiveState;

  engine::Ref<engine::Animator> GetAnimator();
  /// Starts in the initial state; the current value counts as applied.
  void Start() override;
  /// A changed value plays the positive state above 0, else the other one.
  void Apply();

 private:
  engine::Ref<engine::Animator> animator_;
};

/// Switches between an on-object and an off-object and dims its image.
class DimToggleWidget final : public engine::Behaviour {
 public:
  engine::Ref<engine::Image> image;
  engine::Ref<engine::CanvasGroup> group;
  engine::Ref<engine::GameObject> onObject;
  engine::Ref<engine::GameObject> offObject;
  bool isOn = false;

  /// White, or half transparent; the group's alpha 1 or 0.
  void SetLook(bool enabled);
  /// An unchanged state does nothing unless forced.
  void SetOn(bool on, bool force);
  void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace kestrel::ui
