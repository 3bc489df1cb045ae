#pragma once
// Small interface components and records that views and panels place on their
// objects: a half-width aspect fitter,
// an input length counter, a scalable marker, a bobbing tween, a
// touch target that draws nothing, the static object hider and the null-safe
// activation helper the scripts use. Each stands alone; all run on the main
// thread.

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "core/GameObjectSingleton.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace kestrel::app {

/// Keeps its rect at half the width that the reference height spans at the
/// screen's aspect (never wider than the reference), offset a quarter to the left.
class HalfAspectFitter final : public engine::Behaviour {
 public:
  static constexpr float kAspectTolerance = 0.001f;
  std::array<int, 2> referenceResolution{1920, 1080};

  void Fit(float aspect);
  static float ScreenAspect();

 protected:
  void Awake() override;
  void Start() override { Check(); }
  void Update() override { Check(); }

 private:
  void Check();
  engine::Ref<engine::RectTransform> rect_;
  float referenceAspect_ = 0;
  float lastAspect_ = std::numeric_limits<float>::max();
};

/// "length/limit" of an input field, kept current as the text changes.
class InputLengthCounter final : public engine::Behaviour {
 public:
  static constexpr std::string_view kSeparator = "/";
  engine::Ref<engine::InputField> input;
  engine::Ref<engine::Text> label;
  void Refresh();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  int token_ = -1;
};

class ScalableMarker final : public engine::Behaviour {
 public:
  static constexpr std::string_view kAnimatorParameter = "Show";
  static int ParameterHash();

  engine::Ref<engine::Object> first;
  engine::Ref<engine::Object> second;
  engine::Ref<engine::Transform> scaleTransform;

  /// Shows or hides by scale, only on a change.
  void SetShown(bool shown);
  bool IsShown() const { return shown_; }
  void SetScale(float s);
  engine::Ref<engine::RectTransform> rect() const { return engine::RectTransform::Of(this); }

 private:
  bool shown_ = true;
};

/// Moves its object down `distance` and back, `loops` legs (-1: for ever), in yoyo fashion.
class BobTween final : public engine::Behaviour {
 public:
  float distance = 50;
  float duration = 1;
  int loops = 1;
  int LegsDone() const { return legs_; }

 protected:
  void Start() override;
  void OnDestroy() override { engine::Tween::Kill(this); }

 private:
  void Leg(float from, float to);
  int legs_ = 0;
};

/// An interface graphic that draws nothing (its mesh has no vertices) but still takes touches.
class EmptyGraphic final : public engine::MaskableGraphic {
 public:
  int vertexCount() const { return 0; }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new EmptyGraphic(*this));
  }
};

struct ActiveObjectHider {
  /// Set by the render helper that shows it.
  static engine::Ref<engine::GameObject>& current();
  static void HideCurrent();
};

/// Null-safe activation for the scripts.
class ComponentActivator final : public engine::Behaviour, public ComponentSingleton<ComponentActivator> {
 public:
  static void Show(engine::Ref<engine::Component> component) { SetActive(component, true); }
  /// A destroyed component or object is skipped.
  static void SetActive(engine::Ref<engine::Component> component, bool active);
};

/// A parameterless callback the scripts can hand to managers.
using VoidCallback = std::function<void()>;

struct IdRefPair {
  int id = 0;
  engine::Ref<engine::Object> first;
  engine::Ref<engine::Object> second;
  static std::shared_ptr<IdRefPair> Create(int id, engine::Ref<engine::Object> first, engine::Ref<engine::Object> second) {
    auto p = std::make_shared<IdRefPair>();
    p->id = id;
    p->first = first;
    p->second = second;
    return p;
  }
};

struct TextRecord11 {
  std::array<std::string, 11> fields;
};
struct TextRecord12 {
  std::array<std::string, 12> fields;
};

}  // namespace kestrel::app
