#pragma once
// Screen markers over the local team's controllable units: the unit's icon
// and its owner's name, at the unit's screen point, scaled by distance. They
// show only in battle phase 1, while the notice view is visible, and never
// for the unit the view was told to follow; a destroyed unit's marker goes
// for good. Main thread only.

#include <memory>
#include <vector>

#include "battle/context/HudReports.h"
#include "engine/ui/Graphic.h"
#include "engine/Camera.h"
#include "engine/ui/RectTransform.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

struct UnitMarker {
  engine::Ref<engine::GameObject> object;
  engine::Ref<engine::Transform> rect;
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Text> name;
  battle::IControllableUnit* unit = nullptr;
};

class UnitMarkerView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "UnitMarkerView";
  static constexpr const char* kParentPath = "Markers";
  static constexpr const char* kTemplatePath = "Template";
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kNamePath = "Name";
  /// The world point is this far above the unit.
  static constexpr float kLift = 0.2f;

  UnitMarkerView() { SetName(kPrefabName); }

  void OnBindControls() override;
  void OnInit() override;
  /// args[0]: the object to follow (a tracked object; anything else follows nothing).
  void OnMessage(BaseView* sender, const ViewArgs& args) override;
  void OnLateUpdate() override;

  const std::vector<std::shared_ptr<UnitMarker>>& markers() const { return markers_; }

 private:
  void BuildMarkers();
  void UpdateMarkers();
  void Bind(UnitMarker& marker);
  void Place(UnitMarker& marker, int phase, bool companionVisible, const engine::Ref<engine::Camera>& camera);

  engine::Ref<engine::GameObject> template_;
  engine::Ref<engine::Transform> parent_;
  bool dirty_ = false;
  std::vector<std::shared_ptr<UnitMarker>> markers_;
  std::vector<std::shared_ptr<UnitMarker>> ordered_;
  battle::ITrackedObject* followed_ = nullptr;
};

}  // namespace kestrel::ui
