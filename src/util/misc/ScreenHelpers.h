#pragma once
// Small scene helpers of interface prefabs and battle scenes: a rectangle
// that follows the screen's aspect, an object destroyed by the restart event,
// a publisher of one object's position for shaders and effects, the runtime
// platform, and a gizmo line between two nodes. Main thread only.

#include <limits>
#include <memory>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Gizmos.h"
#include "engine/Vector.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::util {

/// Sizes its rectangle to the screen: by height (scaled) or, by width, the
/// reference width between the reference aspect and the widest the margins allow.
class ScreenFitter final : public engine::Behaviour {
 public:
  engine::Vector2Int referenceSize{1920, 1080};
  bool fitByHeight = false;
  float scale = 1.0f;
  /// Reference units a very wide screen may add on each side.
  float margin = 0.0f;

  /// Sets the rectangle's size for the aspect.
  void Apply(float aspect);
  /// Applies the current aspect even when unchanged.
  void ForceApply() { Apply(GetAspect()); }
  /// The screen's width over its height.
  float GetAspect() const;
  float GetMaxAspect() const { return maxAspect_; }
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Ref<engine::RectTransform> rect_;
  float referenceAspect_ = 16.0f / 9.0f;
  float lastAspect_ = std::numeric_limits<float>::max();
  float maxAspect_ = 16.0f / 9.0f;
};

/// Kept across scene loads until the restart event destroys it.
class DestroyOnEvent final : public engine::Behaviour {
 public:
  static constexpr int kEventIndex = 8;
  void OnEvent();
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<DestroyOnEvent>(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool listening_ = false;
};

/// While switched on, writes (x, y, z, radius) of its object into the shared value every frame.
class PositionPublisher final : public engine::Behaviour {
 public:
  float radius = 1.0f;
  void SetPublishing(bool on) { publishing_ = on; }
  bool IsPublishing() const { return publishing_; }
  static engine::Vector4 Value();
  static void ResetValue();
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<PositionPublisher>(*this); }

 protected:
  void Update() override;

 private:
  bool publishing_ = false;
};

class PlatformInfo {
 public:
  /// The engine's runtime platform code.
  static int GetPlatform();
};

}  // namespace kestrel::util
