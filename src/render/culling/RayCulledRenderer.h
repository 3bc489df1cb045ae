#pragma once
// What sits on scene objects the visibility probe acts on:
// - RayCulledRenderer, on a renderer of the cullable layer: shown while probe
//   rays keep hitting it; not hit for longer than the probe's hold frames, it
//   re-checks with one ray (every fourth frame) and otherwise hides: 0.05 s
//   later its renderer goes off, its wall's colliders move to the hidden
//   layer and its destructible wall hides its decals. A sighting in between
//   cancels the hide.
// - VolumeLinkedRenderer: a renderer shown while a culling volume it overlaps is visible.
// - SeeThroughRaycast: a first-hit cast that passes through the colliders of the pass-through layer.
// Main thread only.

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Renderer.h"
#include "engine/physics/Physics.h"

namespace kestrel::render {

class CullingVolume;
class IDestructibleWall;
class VisibilityProbe;
class WallColliderSet;

/// The layer names the culling uses (scene data).
struct CullingLayers {
  static constexpr const char* kCullable = "Cullable";
  static constexpr const char* kHidden = "CulledHidden";
  static constexpr const char* kSeeThrough = "SeeThrough";
  static constexpr const char* kPassThrough = "PassThrough";
  static constexpr const char* kVolume = "CullingVolume";
  /// Blocking layers of the see-through cast besides the cullable one.
  static constexpr const char* kBlockingA = "Default";
  static constexpr const char* kBlockingB = "Ground";
  /// The tag of culling-volume objects.
  static constexpr const char* kVolumeTag = "CullingVolume";
  /// The project's layer numbers of these names.
  static constexpr int kCullableLayer = 20, kSeeThroughLayer = 21, kPassThroughLayer = 22, kHiddenLayer = 23,
                       kGroundLayer = 24, kVolumeLayer = 25;
  /// Names the layers (start-up).
  static void Install();
};

/// The culling and wall renderer components by type name for scene and prefab files, and the layer names.
void RegisterCullingComponents();

class RayCulledRenderer final : public engine::Behaviour {
 public:
  static constexpr float kHideDelay = 0.05f;

  bool IsHidden() const { return hidden_; }
  void SetHidden(bool h) { hidden_ = h; }
  bool IsExempt() const { return exempt_; }
  void SetExempt(bool e) { exempt_ = e; }
  bool IsHideApplied() const { return hideApplied_; }
  int GetLastSeenFrame() const { return lastSeenFrame_; }
  bool GetBackCheck() const { return backCheck_; }
  bool GetNotifyWall() const { return notifyWall_; }

  void OnRaySeen(const engine::RaycastHit& hit);
  void Show(bool force);
  void ShowIfHidden();
  /// Before a destructible wall switches this component off: shown, and the wall no longer told.
  void ResetVisible();
  void SetLayerVisible(bool visible);
  void BeginHide();
  void ApplyHide();
  void SetBackCheck(bool value, bool overwrite) { backCheck_ = overwrite ? value : backCheck_ || value; }
  void CheckVisibility();

  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<RayCulledRenderer>(); }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void ShowStep();
  void FindLayerSource();
  IDestructibleWall* Wall() const;

  bool backCheck_ = false;
  bool hidden_ = false;
  bool hideApplied_ = false;
  bool exempt_ = false;
  int framePhase_ = 0;
  int lastSeenFrame_ = 0;
  bool notifyWall_ = true;
  engine::Vector3 localPoint_;
  engine::Ref<VisibilityProbe> probe_;
  engine::Ref<engine::Component> wall_;
  engine::Ref<WallColliderSet> layerSource_;
  int hiddenLayer_ = -1;
};

class VolumeLinkedRenderer final : public engine::Behaviour {
 public:
  /// Raised by the culling volumes when a probe ray sees them.
  int seenCounter = 0;
  std::vector<engine::Ref<engine::Collider>> colliders;

  bool IsShown() const { return shown_; }
  bool IsInitialized() const { return initialized_; }
  const std::vector<engine::Ref<CullingVolume>>& GetVolumes() const { return volumes_; }
  void Init();
  void Refresh();
  void ApplyFlags();

  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<VolumeLinkedRenderer>(); }

 protected:
  void Update() override { Refresh(); }

 private:
  bool shown_ = false;
  bool initialized_ = false;
  engine::Ref<engine::Renderer> renderer_;
  std::vector<engine::Ref<CullingVolume>> volumes_;
};

class SeeThroughRaycast {
 public:
  /// The first hit on a blocking layer behind any pass-through colliders, with the distance summed
  /// along the ray; false for no hit or a hit on the see-through layer. Every collider it
  /// disables on the way is enabled again.
  static bool Cast(const engine::Ray& ray, engine::RaycastHit& hit, float& distance, float maxDistance);
};

}  // namespace kestrel::render
