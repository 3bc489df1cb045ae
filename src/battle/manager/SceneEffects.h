#pragma once
// The scene-side pieces the battle manager drives, in the least form its
// callers need: the named parts of the camera rig (screen flash, backdrop,
// overlay, tint; the screen effect drivers live in ScreenEffects.h), the close-range effect, the camera mount, the throw
// trajectory view, the target markers of scene items, particle effects that follow the session clock, and the shake
// state every shaking battle object keeps. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ecs/PackedId.h"
#include "engine/Behaviour.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "render/SharedMaterialRef.h"
#include "render/culling/VisibilityManager.h"
#include "battle/session/ReplayFocus.h"

namespace kestrel::engine {
class Camera;
class Collider;
}

namespace kestrel::battle {

/// A named part of the camera rig: a screen effect component whose key is its part name.
class ScreenEffectPart final : public render::SharedMaterialRef {
 public:
  std::string partName;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ScreenEffectPart(*this));
  }
};

/// One part bound to one shader property.
class MaterialPropertyBinding {
 public:
  /// A missing part is logged and leaves the binding unbound.
  void Bind(engine::Ref<ScreenEffectPart> part, const std::string& property);
  bool IsBound() const { return static_cast<bool>(part_.get()); }
  void Set(float value);

 private:
  engine::Ref<ScreenEffectPart> part_;
  int propertyId_ = 0;
};

/// The camera root's timed close-range screen effect: Play enables it.
class CloseRangeEffect final : public engine::Behaviour {
 public:
  void Play();
  int GetPlays() const { return plays_; }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new CloseRangeEffect(*this));
  }

 private:
  int plays_ = 0;
};

/// The throw trajectory preview: hidden every step, drawn on request. A request goes to the drawer installed
/// at start-up, which puts the landing markers and the path line on the view.
class TrajectoryView final : public engine::Behaviour {
 public:
  using Drawer = void (*)(int itemId, bool showPath, engine::Component* anchor, TrajectoryView& view);
  static void SetDrawer(Drawer drawer);

  /// Markers and line off.
  void Hide();
  /// The landing markers at `point`, turned to `rotation`; the area ring at `ringScale` (0 hides its area).
  void ShowLanding(engine::Vector3 point, engine::Quaternion rotation, float markerSize, float ringScale);
  /// The path line through the points, in order.
  void SetPath(const std::vector<engine::Vector3>& points);
  /// Shows the preview of the row's throw from the camera (with no drawer installed it only notes the request).
  void Draw(int rowId, bool flag, engine::Camera* camera);

  bool IsShown() const { return requested_ || landingShown_ || pathShown_; }
  bool IsLandingShown() const { return landingShown_; }
  engine::Vector3 GetLandingPoint() const { return landingPoint_; }
  engine::Quaternion GetLandingRotation() const { return landingRotation_; }
  float GetMarkerSize() const { return markerSize_; }
  float GetRingScale() const { return ringScale_; }
  bool IsPathShown() const { return pathShown_; }
  const std::vector<engine::Vector3>& GetPath() const { return path_; }
  int GetDrawnRow() const { return drawnRow_; }
  bool GetDrawnFlag() const { return drawnFlag_; }
  int GetDraws() const { return draws_; }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new TrajectoryView(*this));
  }

 private:
  bool requested_ = false;
  bool landingShown_ = false;
  bool pathShown_ = false;
  engine::Vector3 landingPoint_;
  engine::Quaternion landingRotation_;
  float markerSize_ = 0;
  float ringScale_ = 0;
  std::vector<engine::Vector3> path_;
  int drawnRow_ = 0;
  bool drawnFlag_ = false;
  int draws_ = 0;
};

/// The marker of the scene item a list targets: shown while its position is known.
class TargetMarkers {
 public:
  using PositionQuery = std::function<bool(ecs::PackedId, engine::Vector3&)>;
  using OwnerQuery = std::function<bool(ecs::PackedId)>;
  TargetMarkers(PositionQuery position, OwnerQuery local) : position_(std::move(position)), local_(std::move(local)) {}
  /// A new id hides the old marker and shows the new one; the same id drops
  /// the marker when its position is no longer known.
  void Update(ecs::PackedId id);
  /// The id whose marker shows, or none.
  std::optional<ecs::PackedId> GetShown() const { return shown_; }
  engine::Vector3 GetPosition() const { return markerPosition_; }
  bool IsShownLocal() const { return shownLocal_; }

 private:
  PositionQuery position_;
  OwnerQuery local_;
  ecs::PackedId current_;
  std::optional<ecs::PackedId> shown_;
  engine::Vector3 markerPosition_;
  bool shownLocal_ = false;
};

/// What a hit object tells of the surface of one of its colliders.
class ImpactSurface : public engine::Behaviour {
 public:
  struct Surface {
    int kind = 0;
    bool allowDecal = false;
    bool attachDecal = false;
  };
  /// False when it cannot say (the impact keeps its defaults and places no hole).
  virtual bool TryGetSurface(const engine::Ref<engine::Collider>& collider, Surface& surface) const {
    (void)collider;
    surface = this->surface;
    return known;
  }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<ImpactSurface>(*this); }
  Surface surface;
  bool known = true;
};

/// The surface kind of an object a thrown object can hit.
class SurfaceKindMarker final : public engine::Behaviour {
 public:
  int surfaceKind = 0;
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<SurfaceKindMarker>(*this); }
};

/// An effect prefab's particle systems kept in step with the session clock:
/// while it has a start time the battle manager re-simulates it when the clock
/// jumps, and with a positive radius the battle's culling manager switches its
/// renderers off while its sphere is out of view.
class ClockedParticleEffect : public engine::Behaviour, public render::ICullable {
 public:
  /// Bounding sphere in local units; culling is used only when it is above 0.
  float radius = -1;
  engine::Vector3 center{};
  /// Written into every particle system's main module at awake.
  engine::ParticleSystemCullingMode particleCullingMode = engine::ParticleSystemCullingMode::kAutomatic;
  std::vector<engine::Ref<engine::ParticleSystem>> particleSystems;
  std::vector<engine::Ref<engine::Renderer>> renderers;
  /// The session time at the battle manager's last pass.
  float lastSeen = 0;

  /// Leaves the battle manager's set, takes the time, and joins it again when it is above 0.
  void SetStartTime(float time);
  float GetStartTime() const { return startTime_; }
  /// Every particle system, in list order, restarted and simulated `seconds` in fixed steps, then played.
  virtual void Resimulate(float seconds);
  /// Switches every renderer on or off.
  void SetVisible(bool visible);
  const std::vector<engine::Ref<engine::Renderer>>& GetRenderers() const { return renderers; }
  void OnCullingStateChanged(const engine::CullingGroupEvent& e) { SetVisible(e.isVisible); }

  bool HasMoved() const override;
  void SetMoved(bool moved) override;
  /// The centre in world space; the radius times the length of the local scale.
  engine::BoundingSphere GetBoundingSphere() const override;
  int GetCullIndex() const override { return cullingIndex_; }
  void SetCullIndex(int index) override { cullingIndex_ = index; }
  void OnVisibilityEvent(const engine::CullingGroupEvent& e) override { OnCullingStateChanged(e); }

  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Leave();
  engine::Ref<engine::Transform> cachedTransform_;
  int cullingIndex_ = -1;
  float startTime_ = -1;
};

}  // namespace kestrel::battle
