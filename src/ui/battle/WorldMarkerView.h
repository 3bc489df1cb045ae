#pragma once
// The players' position marks over the scene: one widget per mark at its
// screen point, with its distance from the camera and the name of the map
// area it lies in, shrinking with distance and hidden while the mark is
// inactive or behind the camera. Built from the mark registry when shown,
// then following its added event; all markers go when the view hides.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/BaseView.h"

namespace kestrel::world {
struct PositionMarker;
}

namespace kestrel::ui {

/// A marker widget: its rect, a distance text and an area text, shown by scale.
class MarkerWidget final : public engine::Behaviour {
 public:
  static constexpr const char* kDistancePath = "Distance";
  static constexpr const char* kAreaPath = "Area";

  engine::Ref<engine::RectTransform> rect();
  engine::Ref<engine::Text> distanceText();
  engine::Ref<engine::Text> areaText();
  /// Only a change of state touches the scale.
  void SetVisible(bool visible);
  bool IsVisible() const { return visible_; }
  void SetScale(float scale);

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new MarkerWidget(*this));
  }

 private:
  bool visible_ = true;
};

/// One player's mark as the marker reads it (looked up by its owner each time, so a cleared registry leaves none).
class WorldMarkTarget {
 public:
  explicit WorldMarkTarget(uint8_t owner) : owner_(owner) {}
  const world::PositionMarker* Mark() const;
  /// Active and in front of the camera.
  bool IsValid() const;
  engine::Vector3 GetPosition() const;
  /// The distance from the battle camera, negative behind it.
  float GetSignedDistance() const;
  /// 0 expired, 3 about to vanish (under 2 s left), 1 just placed (under 1 s old), else 2.
  int GetState() const;
  void Dispose() { disposed_ = true; }

 private:
  uint8_t owner_;
  bool disposed_ = false;
};

class WorldMarkerEntry {
 public:
  static constexpr const char* kUnit = "m";
  void Init(engine::Ref<MarkerWidget> widget, uint8_t owner, engine::Ref<engine::GameObject> root);
  void Update();
  void Release();
  static float GetScale(float d);
  const engine::Ref<MarkerWidget>& widget() const { return widget_; }

 private:
  engine::Ref<MarkerWidget> widget_;
  std::unique_ptr<WorldMarkTarget> target_;
  engine::Ref<engine::GameObject> root_;
};

class WorldMarkerView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "WorldMarkerView";
  static constexpr const char* kTemplatePath = "Markers/Template";

  WorldMarkerView();
  void OnShow(const std::any& data) override;
  void OnUpdate() override;
  void OnHide() override;
  void OnDestroying() override;

  void OnMarkAdded(const world::PositionMarker& mark);
  void UpdateAll();
  void Clear();
  const std::vector<std::unique_ptr<WorldMarkerEntry>>& entries() const { return entries_; }

 private:
  engine::Ref<MarkerWidget> CreateWidget();

  std::vector<std::unique_ptr<WorldMarkerEntry>> entries_;
  engine::Ref<MarkerWidget> template_;
  int addedHandler_ = 0;
};

void RegisterMarkerWidget();

}  // namespace kestrel::ui
