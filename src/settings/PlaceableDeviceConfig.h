#pragma once
// The tool config of the devices the character sets down and operates again
// from a distance: the deploy and operate timings, the aim blend, how often
// the placement check and the target search run, the device's box and the
// reach of the target search, and the views the placeable item makes from it
// (the placement view, whose root carries the placement view object, a second
// and a third view, and the box the placement preview is scaled to). Times are
// seconds, distances metres.

#include <cstdint>
#include <vector>

#include <string>

#include "engine/GameObject.h"
#include "engine/Geometry.h"
#include "engine/ScriptableObject.h"
#include "settings/ToolAssets.h"

namespace kestrel::settings {

/// What a placeable item's tool-config asset gives it.
class IPlaceableToolConfig {
 public:
  virtual ~IPlaceableToolConfig() = default;
  virtual engine::Ref<engine::GameObject> GetViewPrefab() const = 0;
  virtual engine::Ref<engine::GameObject> GetSecondPrefab() const = 0;
  virtual engine::Bounds GetBounds() const = 0;
  virtual engine::Ref<engine::GameObject> GetThirdPrefab() const = 0;
};

class PlaceableDeviceConfig : public engine::ScriptableObject, public IPlaceableToolConfig {
 public:
  static constexpr const char* kTypeName = "PlaceableDeviceConfig";
  /// The two deploy phases together, and the time before the first.
  float DeployTime = 2.0f;
  float DeployLeadTime = 0.3f;
  /// The first deploy phase's share of the deploy time.
  float DeploySplit = 0.5f;
  float OperateTime = 2.0f;
  float OperateSplit = 0.5f;
  /// The countdown shown at the operate start: the operate time x this.
  float CountdownScale = 1.0f;
  float AimOnSeconds = 0.2f;
  float AimOffSeconds = 0.2f;
  /// Every n-th frame when n >= 2, else every frame.
  int32_t PlacementCheckInterval = 0;
  int32_t SearchInterval = 0;
  /// The deployed device's box, relative to the deploy pose.
  ToolBounds DeviceBounds{{0, 0.1f, 0}, {0.3f, 0.2f, 0.3f}};
  /// The farthest a target may be from the eye, and from the aim line.
  float ReachDistance = 3.0f;
  float ReachLineDistance = 0.5f;
  float ReachEdgeAngle = 30.0f;
  ToolBounds TargetBounds{{0, 0.1f, 0}, {0.3f, 0.2f, 0.3f}};
  /// Another player's device: the deploy and recall actions' times, and the
  /// share of the recall time after which its model hides.
  float DeployActionTime = 1.0f;
  float RecallActionTime = 1.0f;
  float RecallHideFactor = 0.5f;
  /// The views' prefabs (resource paths; empty: none) and the preview's box.
  std::string ViewPrefab;
  std::string SecondPrefab;
  ToolBounds ViewBounds{{0, 0, 0}, {0, 0, 0}};
  std::string ThirdPrefab;

  /// The prefabs loaded from their paths (null for an empty path; a path that loads nothing is logged).
  engine::Ref<engine::GameObject> GetViewPrefab() const override { return LoadView(ViewPrefab); }
  engine::Ref<engine::GameObject> GetSecondPrefab() const override { return LoadView(SecondPrefab); }
  engine::Bounds GetBounds() const override { return engine::Bounds(ViewBounds.Center, ViewBounds.Size); }
  engine::Ref<engine::GameObject> GetThirdPrefab() const override { return LoadView(ThirdPrefab); }

  /// Squared once, from the distances as they were then.
  float GetReachDistanceSq() const;
  float GetReachLineDistanceSq() const;

  template <class A>
  void Fields(A& a) {
    a("DeployTime", DeployTime);
    a("DeployLeadTime", DeployLeadTime);
    a("DeploySplit", DeploySplit);
    a("OperateTime", OperateTime);
    a("OperateSplit", OperateSplit);
    a("CountdownScale", CountdownScale);
    a("AimOnSeconds", AimOnSeconds);
    a("AimOffSeconds", AimOffSeconds);
    a("PlacementCheckInterval", PlacementCheckInterval);
    a("SearchInterval", SearchInterval);
    a("DeviceBounds", DeviceBounds);
    a("ReachDistance", ReachDistance);
    a("ReachLineDistance", ReachLineDistance);
    a("ReachEdgeAngle", ReachEdgeAngle);
    a("TargetBounds", TargetBounds);
    a("DeployActionTime", DeployActionTime);
    a("RecallActionTime", RecallActionTime);
    a("RecallHideFactor", RecallHideFactor);
    a("ViewPrefab", ViewPrefab);
    a("SecondPrefab", SecondPrefab);
    a("ViewBounds", ViewBounds);
    a("ThirdPrefab", ThirdPrefab);
  }

 private:
  engine::Ref<engine::GameObject> LoadView(const std::string& path) const;
  DerivedCache<float> reachSq_;
  DerivedCache<float> lineSq_;
};

/// The Explosive charge ("Tools/Explosive"): the surface probe and the charge's pose on the surface.
class ExplosiveConfig final : public PlaceableDeviceConfig {
 public:
  static constexpr const char* kTypeName = "ExplosiveConfig";
  /// The length of every probe ray, and the layers the rays hit.
  float ProbeDistance = 2.0f;
  int32_t SurfaceMask = -1;
  /// What makes the charge's clearance box occupied.
  int32_t ObstacleMask = 0;
  /// The charge's box in its own space; its half height is the stand-off from the surface.
  ToolBounds ChargeBounds{{0, 0.05f, 0}, {0.3f, 0.1f, 0.3f}};
  /// A random yaw (drawn again by the re-roll rule) instead of the fixed offset.
  bool RandomYaw = false;
  float YawRerollDelay = 0.5f;
  float YawOffset = 0;  ///< degrees
  /// Object kinds: stuck to (and reported as overlapped), failing the probe when hit first, accepted
  /// behind the first hit when close to it, accepted behind a first hit of the same kind.
  std::vector<int32_t> SurfaceKinds;
  std::vector<int32_t> BlockingKinds;
  std::vector<int32_t> NearJoinKinds;
  std::vector<int32_t> SameKindJoinKinds;
  /// The side rays' offset from the centre ray.
  float SideProbeOffset = 0.15f;
  int32_t MaxProbeHits = 8;
  float JoinDistance = 0.1f;
  template <class A>
  void Fields(A& a) {
    PlaceableDeviceConfig::Fields(a);
    a("ProbeDistance", ProbeDistance);
    a("SurfaceMask", SurfaceMask);
    a("ObstacleMask", ObstacleMask);
    a("ChargeBounds", ChargeBounds);
    a("RandomYaw", RandomYaw);
    a("YawRerollDelay", YawRerollDelay);
    a("YawOffset", YawOffset);
    a("SurfaceKinds", SurfaceKinds);
    a("BlockingKinds", BlockingKinds);
    a("NearJoinKinds", NearJoinKinds);
    a("SameKindJoinKinds", SameKindJoinKinds);
    a("SideProbeOffset", SideProbeOffset);
    a("MaxProbeHits", MaxProbeHits);
    a("JoinDistance", JoinDistance);
  }
};

}  // namespace kestrel::settings
