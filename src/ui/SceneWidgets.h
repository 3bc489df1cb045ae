#pragma once
// Small interface and scene widgets: a five-axis radar chart of values from
// 0 to 1 with percentage labels (its graphic builds its own mesh in the
// canvas update), an image showing a video player's picture, a screen
// marker kept over a world point and shrunk with distance, and a coloured
// sphere drawn in the editor's gizmo pass. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/Gizmos.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/VertexHelper.h"

namespace kestrel::engine {
class VideoPlayer;
}

namespace kestrel::ui {

/// Spokes from the centre, one per value, axis 0 up and the rest clockwise; fewer than three draw nothing.
class RadarGraphic final : public engine::MaskableGraphic, public engine::ICanvasElement {
 public:
  void SetValues(const std::vector<float>& values);
  int GetCount() const { return static_cast<int>(values_.size()); }
  void UpdateDirections();
  void Update() override { UpdateDirections(); }
  void OnPopulateMesh(engine::VertexHelper& vh) override;
  void Rebuild(engine::CanvasUpdate phase) override;
  bool IsDestroyed() const override { return !gameObject(); }
  void OnDestroy() override { engine::CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this); }
  /// The mesh of the last rebuild.
  const engine::VertexHelper& mesh() const { return mesh_; }
  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::unique_ptr<RadarGraphic>(new RadarGraphic());
    copy->values_ = values_;
    return copy;
  }

 private:
  std::vector<engine::Vector3> directions_;
  std::vector<float> values_;
  engine::VertexHelper mesh_;
};

class RadarChart final : public engine::Behaviour {
 public:
  static constexpr int kValueCount = 5;
  static constexpr float kMinimumDisplay = 0.1f;
  static constexpr const char* kLabelFormat = "{0:F0}";

  engine::Ref<RadarGraphic> graphic;
  std::array<engine::Ref<engine::Text>, kValueCount> labels;

  /// An index outside 0 to 4 raises std::out_of_range.
  void SetValue(int index, float value);
  void Refresh();
  void Update() override { Refresh(); }
  const std::vector<float>& display() const { return display_; }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new RadarChart(*this));
  }

 private:
  bool dirty_ = true;
  std::vector<float> display_;
  std::array<float, kValueCount> values_{};
};

class VideoImage final : public engine::Behaviour {
 public:
  void Awake() override;
  void Update() override;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new VideoImage(*this));
  }

 private:
  engine::Ref<engine::VideoPlayer> player_;
  engine::Ref<engine::RawImage> image_;
};

/// A screen-space marker over a world point (hidden while the point is out of view).
class WorldPointMarker {
 public:
  explicit WorldPointMarker(engine::Ref<engine::Transform> marker) : marker_(std::move(marker)) {}
  void Bind(std::function<engine::Vector3()> position, engine::Ref<engine::Camera> camera);
  /// Needs a bound position (else std::logic_error).
  void Update();
  void Hide();
  const engine::Ref<engine::Camera>& GetCamera() const { return camera_; }
  /// 1 up to 5 units, then 0.01 less per unit, 0.8 from 25 on.
  static float ScaleForDistance(engine::Vector3 a, engine::Vector3 b);

 private:
  engine::Ref<engine::Transform> marker_;
  engine::Ref<engine::Camera> camera_;
  std::function<engine::Vector3()> position_;
};

/// A solid sphere at the object's position in the gizmo pass; the pass's colour is put back after it.
class GizmoSphere final : public engine::Behaviour, public engine::IGizmoDrawer {
 public:
  float radius = 0.5f;
  engine::Color colour{0, 1, 0, 1};

  void Awake() override { cached_ = transform(); }
  void OnEnable() override { engine::Gizmos::Register(this); }
  void OnDisable() override { engine::Gizmos::Unregister(this); }
  void OnDestroy() override { engine::Gizmos::Unregister(this); }
  void OnDrawGizmos() override;
  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::unique_ptr<GizmoSphere>(new GizmoSphere());
    copy->radius = radius;
    copy->colour = colour;
    return copy;
  }

 private:
  engine::Ref<engine::Transform> cached_;
};

}  // namespace kestrel::ui
