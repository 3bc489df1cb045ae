#pragma once
// Two heads-up markers the battle's world-marker layer updates every frame
// and removes once their update answers false: the distance marker follows a
// marked object on screen (clamped to the edge with an arrow off screen) with
// its distance in whole units and a side-dependent label; the thrown-object
// marker circles the screen centre in the direction of a thrown object while
// the local character is within its warning range, coloured by how close it
// is; the battle marker view makes one for each thrown-object entry the
// battle announces. Main thread only.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "battle/context/IdRegistry.h"
#include "core/GameObjectSingleton.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Geometry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::config {
class ThrowableRow;
}

namespace kestrel::ui {

class AtlasImage;

/// The battle scene's state value (0 to 6) that the distance label follows.
class BattleSceneState final : public engine::Behaviour, public ComponentSingleton<BattleSceneState> {
 public:
  int state = 0;
  void Awake() override { Register(this); }
  void OnDestroy() override { Deregister(this); }
  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::unique_ptr<BattleSceneState>(new BattleSceneState());
    copy->state = state;
    return copy;
  }
};

/// What a distance marker asks of its object.
class IDistanceMarked {
 public:
  virtual ~IDistanceMarked() = default;
  virtual engine::Vector3 GetWorldPosition() const = 0;
  virtual bool IsVisible() const { return true; }
  virtual bool IsRemoved() const { return false; }
};

class DistanceMarker {
 public:
  static constexpr const char* kArrowPath = "Arrow";
  static constexpr const char* kLabelPath = "Label";
  static constexpr const char* kDistancePath = "Distance";
  static constexpr int kAttackText = 51910;
  static constexpr int kDefendText = 51911;
  static constexpr int kOtherTeamText = 51912;

  DistanceMarker(engine::Ref<engine::GameObject> root, const IDistanceMarked* marked);
  /// False once the object is removed.
  bool Update();
  void Refresh();
  void Hide();
  void Destroy();
  /// The label's text id for the local team and the scene state; none for no label.
  static std::optional<int> LabelTextId(int localTeam, int sceneState);

  const engine::Ref<engine::Text>& distance() const { return distance_; }
  const engine::Ref<engine::Text>& label() const { return label_; }
  const engine::Rect& bounds() const { return bounds_; }

 private:
  engine::Ref<engine::GameObject> root_;
  const IDistanceMarked* marked_;
  engine::Ref<engine::RectTransform> rect_;
  engine::Ref<engine::Transform> arrow_;
  engine::Ref<engine::Text> label_, distance_;
  engine::Rect bounds_{};
  int lastDistance_ = std::numeric_limits<int>::max();
};

class ThrowableMarkerData {
 public:
  static constexpr engine::Color kOutOfRange{1, 0.9215686f, 0.01568627f, 1};

  /// The key of the battle context's thrown-object entries (filled as a throw leaves the hand); the entry
  /// names the thrown model, which the spawned models' table holds while it lies in the world.
  explicit ThrowableMarkerData(ecs::PackedId key);
  void Tick();
  /// The band colour at the local character's distance; none out of range or without a local character.
  std::optional<engine::Color> ComputeColour(engine::Vector3 objectPosition) const;

  const config::ThrowableRow* row() const { return row_; }
  std::string GetIconName() const;
  engine::Vector3 position;
  bool inRange = false;
  bool expired = false;
  engine::Color colour = engine::Color::white();
  float farRange = 0, nearRange = 0;
  engine::Color farColour = engine::Color::white(), nearColour = engine::Color::white();

 private:
  const config::ThrowableRow* row_ = nullptr;
  ecs::PackedId key_, thrownKey_;
};

class ThrowableMarker {
 public:
  static constexpr const char* kArrowPath = "Arrow";
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kIconFolder = "ui/battle/throwables/";
  static constexpr float kRadius = 230;
  static constexpr float kParkedY = 1000000;

  ThrowableMarker(engine::Ref<engine::GameObject> root, ecs::PackedId key);
  /// False once the object is gone.
  bool Update();
  void PointAt();
  void ApplyColour();
  void Park();
  void Destroy();

  ThrowableMarkerData& data() { return data_; }
  const engine::Ref<engine::RectTransform>& rect() const { return rect_; }
  const engine::Ref<engine::Transform>& arrow() const { return arrow_; }
  const engine::Ref<engine::Image>& arrowImage() const { return arrowImage_; }
  const engine::Ref<AtlasImage>& icon() const { return icon_; }

 private:
  engine::Ref<engine::GameObject> root_;
  engine::Ref<engine::RectTransform> rect_;
  engine::Ref<engine::Transform> arrow_;
  engine::Ref<engine::Image> arrowImage_;
  engine::Ref<AtlasImage> icon_;
  engine::Ref<engine::Transform> camera_;
  ThrowableMarkerData data_;
};

}  // namespace kestrel::ui
