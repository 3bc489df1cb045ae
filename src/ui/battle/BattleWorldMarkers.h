#pragma once
// The battle marker view's markers: where a teammate died, the own team's
// placed objects (an icon, and a model faded by one of its buffs), objects of
// the own team that carry a count, marked scene objects and networked
// objects. Each is ticked every frame until its tick answers false. Markers
// that lose their conditions are parked off screen and keep ticking.
// Main thread only.

#include <cstdint>
#include <memory>

#include "ecs/PackedId.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Geometry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "session/AssetProvider.h"
#include "session/PreloadList.h"
#include "ui/battle/DistanceMarkers.h"

namespace kestrel::battle {
class IBattleParticipant;
class IMarkedSceneObject;
class ITeamCountedObject;
class ITeamPlacedObject;
}  // namespace kestrel::battle

namespace kestrel::ui {

class IBattleMarker {
 public:
  virtual ~IBattleMarker() = default;
  virtual void Init() = 0;
  /// False asks the owner to remove the marker.
  virtual bool Tick(float dt) = 0;
  virtual void Release() = 0;
};

/// Shared by the markers: the battle camera, parking, the battle-paused test.
struct BattleMarkerBase {
  static void Park(const engine::Ref<engine::RectTransform>& rect);
  static bool IsBattlePaused();
};

class TeammateDeathMarker final : public IBattleMarker {
 public:
  TeammateDeathMarker(engine::Ref<engine::GameObject> object, battle::IBattleParticipant* teammate);
  void Init() override;
  bool Tick(float dt) override;
  void Release() override;
  const engine::Ref<engine::RectTransform>& rect() const { return rect_; }
  battle::IBattleParticipant* teammate() const { return teammate_; }

 private:
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::RectTransform> rect_;
  float elapsed_ = 0;
  float lifetime_ = 0;
  battle::IBattleParticipant* teammate_;
};

/// The two placed-object markers share their tick; `Place` differs.
class PlacedObjectMarker : public IBattleMarker {
 public:
  static constexpr const char* kArrowPath = "Arrow";
  static constexpr float kBoundsInset = 60;
  void Init() override {}
  bool Tick(float dt) override;
  const engine::Ref<engine::RectTransform>& rect() const { return rect_; }
  const engine::Ref<engine::Transform>& arrow() const { return arrow_; }
  /// Over the run: ticks that placed a marker for its object.
  static int& PlacedTicks() {
    static int ticks = 0;
    return ticks;
  }

 protected:
  PlacedObjectMarker(battle::ITeamPlacedObject* object, engine::Ref<engine::GameObject> marker);
  virtual void Place() = 0;

  battle::ITeamPlacedObject* object_;
  engine::Ref<engine::GameObject> markerObject_;
  engine::Ref<engine::RectTransform> rect_;
  engine::Rect bounds_{};
  engine::Ref<engine::Transform> arrow_;
};

class PlacedObjectIconMarker final : public PlacedObjectMarker {
 public:
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kSpritePrefix = "ui/battle/placed/";
  PlacedObjectIconMarker(battle::ITeamPlacedObject* object, engine::Ref<engine::GameObject> marker);
  /// The icon sprite from the row, the arrow hidden, the marker active.
  void Setup();
  void Release() override;
  /// 1 below 5 units, 1 - 0.02 per unit beyond, 0.6 from 25 on.
  static float Scale(float d) { return d < 5 ? 1.0f : d < 25 ? 1.0f - 0.02f * (d - 5) : 0.6f; }
  const engine::Ref<engine::Image>& icon() const { return icon_; }

 private:
  void Place() override;
  engine::Ref<engine::Image> icon_;
};

class PlacedObjectModelMarker final : public PlacedObjectMarker {
 public:
  /// The object markers' folder, the one the battle's preload fills from the same row column.
  static constexpr const char* kModelPrefix = session::ConfigAssetPreloader::kMarkerFolder;
  static constexpr int kFadeTag = 2;
  PlacedObjectModelMarker(battle::ITeamPlacedObject* object, engine::Ref<engine::GameObject> marker);
  /// Loads and places the row's model under the marker; its first canvas group fades.
  void Setup();
  void Release() override;
  const engine::Ref<engine::GameObject>& model() const { return model_; }
  engine::CanvasGroup* fade() const { return fade_.get(); }

 private:
  void Place() override;
  engine::Ref<engine::GameObject> model_;
  engine::Ref<engine::CanvasGroup> fade_;
  session::AssetHolder assets_;
};

class TeamObjectMarker final : public IBattleMarker {
 public:
  static constexpr const char* kCountPath = "Count";
  static constexpr const char* kArrowPath = "Arrow";
  static constexpr const char* kThirdPath = "Badge";
  TeamObjectMarker(battle::ITeamCountedObject* object, engine::Ref<engine::GameObject> marker,
                   engine::Ref<engine::Camera> camera);
  /// The view calls this one; the interface's Init does nothing.
  void Init(float margin);
  void Init() override {}
  bool Tick(float dt) override;
  void RefreshCount();
  void Release() override;
  ecs::PackedId GetTrackedId() const;
  const engine::Ref<engine::Camera>& GetCamera() const { return camera_; }
  void SetCamera(engine::Ref<engine::Camera> camera) { camera_ = std::move(camera); }
  const engine::Ref<engine::Text>& countLabel() const { return countLabel_; }
  const engine::Ref<engine::GameObject>& markerObject() const { return markerObject_; }
  float lastAngle() const { return lastAngle_; }

 private:
  engine::Ref<engine::GameObject> markerObject_;
  engine::Ref<engine::RectTransform> rect_;
  engine::Ref<engine::RectTransform> arrow_;
  engine::Ref<engine::GameObject> arrowObject_;
  engine::Ref<engine::GameObject> thirdChild_;
  int count_ = 0;
  engine::Ref<engine::Text> countLabel_;
  battle::ITeamCountedObject* tracked_;
  float lastAngle_;
  engine::Rect insetRect_{};
  engine::Ref<engine::Camera> camera_;
};

/// A scene object that asked for a marker: at its place while it is marked and in view.
class SceneObjectMarker final : public IBattleMarker {
 public:
  SceneObjectMarker(engine::Ref<engine::GameObject> marker, battle::IMarkedSceneObject* object);
  void Init() override {}
  bool Tick(float dt) override;
  void Release() override;

 private:
  engine::Ref<engine::GameObject> marker_;
  battle::IMarkedSceneObject* object_;
};

/// A thrown object the battle announced (its thrown-object entry's id): the thrown-object marker, kept
/// while the thrown model lies in the world.
class NetObjectMarker final : public IBattleMarker {
 public:
  NetObjectMarker(engine::Ref<engine::GameObject> marker, ecs::PackedId id);
  void Init() override {}
  bool Tick(float dt) override;
  void Release() override;
  ecs::PackedId id() const { return id_; }
  ThrowableMarker& marker() { return marker_; }

 private:
  ThrowableMarker marker_;
  ecs::PackedId id_;
};

}  // namespace kestrel::ui
