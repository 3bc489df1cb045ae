#pragma once
// A clipping plane through the wall between a character and the eye point,
// handed to the character's renderers as a material property so that what
// lies beyond the wall can be cut away. All enabled targets share the
// updates: each frame one of them (frame count modulo the count) may compute
// its plane, at most every 0.1 s; every frame each target hands its last
// plane, or (0, 1, 0, +infinity) without one, to its renderers. Main thread only.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::engine {
class Collider;
struct RaycastHit;
}  // namespace kestrel::engine

namespace kestrel::character {

using RendererList = std::vector<engine::Ref<engine::Renderer>>;

class ClipPlaneTarget : public engine::Behaviour {
 public:
  static constexpr float kInterval = 0.1f;
  static constexpr const char* kClipProperty = "_ClipPlane";

  float nextUpdateTime = 0;
  engine::Ref<engine::Transform> cachedTransform;
  engine::Ref<engine::GameObject> cachedGameObject;
  std::optional<engine::Plane> lastPlane;

  /// The empty plane.
  static const std::optional<engine::Plane>& NoPlane();
  const std::optional<engine::Plane>& GetPlane() const { return lastPlane; }
  void SetPlane(const std::optional<engine::Plane>& plane) { lastPlane = plane; }
  /// Whether a point is on the kept side (no plane keeps everything).
  bool Keeps(const engine::Vector3& point) const;

  static void Unregister(ClipPlaneTarget* target);
  /// The target's place in the list of enabled targets; -1 when not there.
  static int IndexOf(const ClipPlaneTarget* target);
  /// Stops every target's update (false at start).
  static void SetPaused(bool paused);

  /// What the targets did in this process (the run's summary).
  struct Tally {
    int enabled = 0;
    int updates = 0;
    int planesComputed = 0;
    int wallCasts = 0;
    int planesFound = 0;
  };
  static Tally& GetTally();

  // The four renderer lists and the plane; empty in the base.
  virtual RendererList GetBodyRenderers() { return {}; }
  virtual RendererList GetExtraRenderers() { return {}; }
  virtual RendererList GetItemRenderers() { return {}; }
  virtual RendererList GetSecondItemRenderers() { return {}; }
  virtual std::optional<engine::Plane> ComputePlane(float nextTime, float interval) {
    (void)nextTime, (void)interval;
    return std::nullopt;
  }

  void Update() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

/// Tuning of the wall probe (defaults of the game's data).
struct WallProbeSettings {
  /// Points closer than this to the eye horizontally give no segment.
  float clipDistance = 0.3f;
  /// Layers the probe treats as walls.
  int wallLayerMask = ~0;
  /// How far OffsetTowards moves a point.
  float offsetDistance = 0.1f;
  /// The tags of colliders the probe sees through.
  std::array<std::string, 5> seeThroughTags{"Glass", "Fence", "Foliage", "Curtain", "SeeThrough"};
  /// Colliders skipped on one cast at most; a cast that finds only see-through colliders past it finds nothing.
  int maxSkips = 8;
};

struct WallSegment {
  engine::Vector3 from;
  engine::Vector3 to;
};

class WallProbe {
 public:
  WallProbe() = delete;
  static WallProbeSettings& Settings();

  static void AddSegment(std::vector<WallSegment>& list, const engine::Vector3& point, const engine::Vector3& eye);
  /// The wall hit between the points: see-through colliders are skipped (and
  /// enabled again however the probe ends); a floor or slope is no wall.
  static std::optional<engine::RaycastHit> FindWall(const engine::Vector3& from, const engine::Vector3& to);
  static std::optional<engine::Plane> PlaneOf(const WallSegment& segment);
  /// The first segment of the points toward the eye that meets a wall gives the plane.
  static std::optional<engine::Plane> ComputePlane(const std::vector<engine::Vector3>& points, const engine::Vector3& eye);
  static engine::Vector3 OffsetTowards(const engine::Vector3& target, const engine::Vector3& point);
};

/// What a character's clip plane reads of its character and view.
class IClipPlaneSource {
 public:
  virtual ~IClipPlaneSource() = default;
  virtual RendererList GetBodyRenderers() const = 0;
  virtual RendererList GetExtraRenderers() const { return {}; }
  virtual RendererList GetItemRenderers() const { return {}; }
  virtual RendererList GetSecondItemRenderers() const { return {}; }
  virtual int GetExcludedState() const { return 0; }
  virtual int GetMotionState() const = 0;
  virtual int GetActionId() const = 0;
  /// The held item's point list (null entries are missing ones), whether it
  /// asks for the second height anchor, and its asset's name for messages.
  virtual std::vector<engine::Ref<engine::Transform>> GetItemPoints() const { return {}; }
  virtual bool ItemUsesSecondAnchor() const { return false; }
  virtual std::string GetItemAssetName() const { return {}; }
  virtual std::vector<engine::Ref<engine::Transform>> GetSecondItemPoints() const { return {}; }
  virtual engine::Vector3 GetEyePosition() const = 0;
};

class CharacterClipPlaneTarget final : public ClipPlaneTarget {
 public:
  std::vector<engine::Ref<engine::Transform>> boneTransforms;
  engine::Ref<engine::Transform> heightAnchorA;
  engine::Ref<engine::Transform> heightAnchorB;
  /// The character and view the plane is for; none gives no plane.
  IClipPlaneSource* source = nullptr;

  RendererList GetBodyRenderers() override { return source ? source->GetBodyRenderers() : RendererList{}; }
  RendererList GetExtraRenderers() override { return source ? source->GetExtraRenderers() : RendererList{}; }
  RendererList GetItemRenderers() override { return source ? source->GetItemRenderers() : RendererList{}; }
  RendererList GetSecondItemRenderers() override { return source ? source->GetSecondItemRenderers() : RendererList{}; }
  std::optional<engine::Plane> ComputePlane(float nextTime, float interval) override;

  /// Motion states and action ids a plane is computed in.
  static bool ClipsInMotionState(int state);
  static bool ClipsInAction(int action);

  std::unique_ptr<engine::Component> Clone() const override;
};

}  // namespace kestrel::character
