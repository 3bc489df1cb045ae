#pragma once
// A marker where another player stood when the battle reported it acting on
// the local player: the position is taken once, the marker stays two seconds
// on screen, scaled by distance. Two marker objects are made ahead; expired
// markers' objects are destroyed. Main thread only.

#include <memory>
#include <vector>

#include "battle/context/HudReports.h"
#include "battle/context/ContextEvent.h"
#include "engine/Camera.h"
#include "engine/ui/RectTransform.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

class SourceMarker {
 public:
  static constexpr float kLifetime = 2.0f;

  SourceMarker(engine::Ref<engine::GameObject> object, engine::Vector3 position);
  /// False once the elapsed time is past the lifetime; else placed (hidden out of view) and counted on.
  bool Tick(float dt, const engine::Ref<engine::Camera>& camera);
  float GetElapsed() const { return elapsed_; }
  void SetElapsed(float elapsed) { elapsed_ = elapsed; }
  const engine::Ref<engine::GameObject>& object() const { return object_; }
  engine::Vector3 position() const { return position_; }

 private:
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::Transform> rect_;
  float elapsed_ = 0;
  engine::Vector3 position_;
};

class SourceMarkerView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "SourceMarkerView";
  static constexpr const char* kContainerPath = "Markers";
  static constexpr const char* kTemplatePath = "Template";
  static constexpr int kSpareCount = 2;

  SourceMarkerView() { SetName(kPrefabName); }

  void OnBindControls() override;
  void OnAddListeners() override;
  void OnUpdate() override;
  void OnDestroying() override;

  /// A report naming the local player as the target of another player.
  void OnReport(const battle::TargetReport& report);
  const std::vector<std::shared_ptr<SourceMarker>>& markers() const { return active_; }
  size_t SpareCount() const { return spares_.size(); }

 private:
  void TickMarkers();

  engine::Ref<engine::Transform> container_;
  engine::Ref<engine::GameObject> template_;
  bool dirty_ = false;
  std::vector<std::shared_ptr<SourceMarker>> active_;
  std::vector<std::shared_ptr<SourceMarker>> ticking_;
  std::vector<engine::Ref<engine::GameObject>> spares_;
  battle::ContextEvent<battle::TargetReport>::HandlerType handler_;
};

}  // namespace kestrel::ui
