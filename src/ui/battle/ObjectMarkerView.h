#pragma once
// Screen markers of the battle's marked objects: one widget per object that
// stands over its place (kept on screen with an arrow when it is not), with
// its distance, name, captions, colours and fill. The view makes the markers
// once, for the objects marked when it is created, and drops each whose
// object ends or while the markers' switch is off. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Geometry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/BaseView.h"

namespace kestrel::battle {
class IMarkerTarget;
}
namespace kestrel::settings {
class IRouteTarget;
}

namespace kestrel::ui {

/// One marked object's widget.
class WorldMarkerItem {
 public:
  static constexpr const char* kPointerPath = "Pointer";
  static constexpr const char* kArrowPath = "Arrow";
  static constexpr const char* kFillPath = "Fill";
  static constexpr const char* kCaptionPath = "Caption";
  static constexpr const char* kCaption2Path = "Caption2";
  static constexpr const char* kDistancePath = "Distance";
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kIconCaptionPath = "IconCaption";
  static constexpr const char* kNamePath = "Name";
  static constexpr const char* kUnit = "m";
  /// Optional: shown while the target is the end of the followed character's route.
  static constexpr const char* kRoutePath = "Route";

  WorldMarkerItem(battle::IMarkerTarget* target, engine::Ref<engine::GameObject> widget);
  /// Activates the widget and binds its parts; the inner rect is the canvas (the arrow's grandparent) less the margin.
  /// A target that a route can lead to makes the widget a button that asks the battle's route guide for it.
  void Init(float margin);
  /// False when there is no battle or the target is no longer active.
  bool Update(int mode);
  void SetFill();
  /// The pointer moves under the marker's parent, last among its siblings.
  void BringToFront();
  /// The pointer goes back under the marker; the widget is destroyed.
  void Destroy();

  const engine::Ref<engine::GameObject>& widget() const { return widget_; }
  const engine::Ref<engine::Text>& distanceLabel() const { return distanceLabel_; }
  const engine::Ref<engine::Text>& nameLabel() const { return nameLabel_; }
  const engine::Ref<engine::RectTransform>& arrowRect() const { return arrowRect_; }
  const engine::Ref<engine::RectTransform>& pointerRect() const { return pointerRect_; }
  const engine::Rect& innerRect() const { return innerRect_; }

 private:
  static void AskRouteTo(settings::IRouteTarget* route);
  engine::Ref<engine::GameObject> widget_;
  engine::Ref<engine::RectTransform> markerRect_;
  battle::IMarkerTarget* target_;
  settings::IRouteTarget* route_ = nullptr;
  engine::Ref<engine::GameObject> routeMark_;
  engine::Ref<engine::RectTransform> pointerRect_;
  engine::Ref<engine::Image> markerImage_;
  engine::Ref<engine::RectTransform> arrowRect_;
  engine::Ref<engine::GameObject> arrowObject_;
  engine::Ref<engine::Image> fillImage_;
  engine::Ref<engine::Text> captionLabel_;
  engine::Ref<engine::Text> caption2Label_;
  engine::Ref<engine::Text> distanceLabel_;
  engine::Ref<engine::Image> iconImage_;
  engine::Ref<engine::Text> iconCaptionLabel_;
  std::string lastIconCaption_;
  engine::Ref<engine::Text> nameLabel_;
  std::string lastName_;
  engine::Rect innerRect_{};
  float lastDistance_;
  std::string lastCaption_;
  std::string lastCaption2_;
};

class ObjectMarkerView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "ObjectMarkerView";
  static constexpr const char* kContainerPath = "Markers";
  static constexpr const char* kTemplatePath = "Template";

  ObjectMarkerView();
  void OnBindControls() override;
  void OnInit() override;
  void OnUpdate() override;

  void BuildMarkers(const std::vector<battle::IMarkerTarget*>* objects);
  void AddMarkerFor(battle::IMarkerTarget* object);
  void AddMarker(std::shared_ptr<WorldMarkerItem> marker);
  void RemoveMarker(const std::shared_ptr<WorldMarkerItem>& marker);
  void SyncList();
  void UpdateMarkers();
  const std::vector<std::shared_ptr<WorldMarkerItem>>& markers() const { return markers_; }

 private:
  engine::Ref<engine::RectTransform> container_;
  engine::Ref<engine::GameObject> template_;
  bool dirty_ = false;
  std::vector<std::shared_ptr<WorldMarkerItem>> markers_;
  std::vector<std::shared_ptr<WorldMarkerItem>> iteration_;
  int localSide_ = 0;
};

}  // namespace kestrel::ui
