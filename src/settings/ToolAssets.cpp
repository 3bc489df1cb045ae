/*
 * Registers the tool asset types by name and computes the values the assets derive from their
 * fields. The derived getters go through Once, which stores the first result in the asset's own
 * cache, so the fields must be filled before a getter is first called. The device position and
 * rotation of ToolAssetK come from the battle settings instead and are read anew on each call.
 */
#include "settings/ToolAssets.h"

#include <cmath>

#include "settings/AssetFields.h"
#include "settings/InstalledChargeConfigs.h"
#include "settings/PlaceableDeviceConfig.h"
#include "settings/PlacedToolConfigs.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"

namespace kestrel::settings {

namespace {
// Runs compute only while the cache is empty. The getters are const, so the cache has to accept a
// value through a const reference. Nothing resets it here: a DistanceA changed from 1 to 2 after
// the first request still yields 1.
template <class T, class F>
T Once(const DerivedCache<T>& cache, F compute) {
  if (!cache.value) cache.value = compute();
  return *cache.value;
}

engine::Vector3 Abs(engine::Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

// Rotation can turn components negative, while extents are lengths, hence the absolute value. A
// size of (2, 1, 4) turned 90 degrees about y goes from half size (1, 0.5, 2) to (2, 0.5, 1). The
// box's centre plays no part.
engine::Vector3 PlacementExtents(const engine::Quaternion& rotation, const ToolBounds& bounds) {
  return Abs(rotation * (bounds.Size * 0.5f));
}

void RegisterToolAssets() {
  // The static's initializer runs on the first call only, which is what makes repeated calls
  // harmless.
  static const bool registered = [] {
    // The null pointer only carries the type to the lambda and is never dereferenced.
    auto add = [](auto* tag) {
      using T = std::remove_pointer_t<decltype(tag)>;
      RegisterAssetFields<T>(T::kTypeName);
    };
    RegisterDeviceToolConfigs();
    add(static_cast<ToolAssetA*>(nullptr));
    add(static_cast<ToolAssetB*>(nullptr));
    add(static_cast<ToolAssetC*>(nullptr));
    add(static_cast<ToolAssetD*>(nullptr));
    add(static_cast<ToolAssetE*>(nullptr));
    add(static_cast<ToolAssetF*>(nullptr));
    add(static_cast<ScoutDroneSettings*>(nullptr));
    add(static_cast<ToolAssetG*>(nullptr));
    add(static_cast<ToolAssetH*>(nullptr));
    add(static_cast<ToolAssetI*>(nullptr));
    add(static_cast<ToolAssetJ*>(nullptr));
    add(static_cast<ToolAssetK*>(nullptr));
    add(static_cast<ToolAssetL*>(nullptr));
    add(static_cast<ToolAssetM*>(nullptr));
    add(static_cast<ToolAssetN*>(nullptr));
    add(static_cast<ToolAssetO*>(nullptr));
    add(static_cast<ToolAssetP*>(nullptr));
    add(static_cast<ToolAssetQ*>(nullptr));
    add(static_cast<ToolAssetR*>(nullptr));
    add(static_cast<ToolAssetS*>(nullptr));
    add(static_cast<ToolAssetT*>(nullptr));
    add(static_cast<ToolAssetU*>(nullptr));
    add(static_cast<ToolAssetV*>(nullptr));
    add(static_cast<ToolAssetW*>(nullptr));
    add(static_cast<ToolAssetX*>(nullptr));
    add(static_cast<VariantToolSettings*>(nullptr));
    add(static_cast<ZoneDeviceSettings*>(nullptr));
    add(static_cast<InterceptorConfig*>(nullptr));
    add(static_cast<SupplyPackConfig*>(nullptr));
    add(static_cast<WireObstacleConfig*>(nullptr));
    add(static_cast<PlaceableDeviceConfig*>(nullptr));
    add(static_cast<ExplosiveConfig*>(nullptr));
    add(static_cast<PlantedChargeConfig*>(nullptr));
    add(static_cast<HeatChargeConfig*>(nullptr));
    return true;
  }();
  (void)registered;
}

engine::Vector3 PlacedDeviceAsset::GetPlacementExtents() const {
  return Once(extents_, [this] { return PlacementExtents(engine::Quaternion::Euler(PoseAngles), Bounds); });
}

float ToolAssetBase::GetSquaredDistanceA() const { return Once(distanceA_, [this] { return DistanceA * DistanceA; }); }
float ToolAssetBase::GetSquaredDistanceB() const { return Once(distanceB_, [this] { return DistanceB * DistanceB; }); }
float ToolAssetBase::GetSquaredCosine() const {
  return Once(cosine_, [this] {
    // Degrees become radians first: 10 gives a cosine of about 0.985 and a result of about 0.970.
    // Squaring drops the sign, so 120 degrees gives the same 0.25 as 60.
    const float c = std::cos(Angle * 3.14159265358979f / 180.0f);
    return c * c;
  });
}

engine::Quaternion ToolAssetK::GetRotation() const {
  return Once(rotation_, [this] { return engine::Quaternion::Euler(Angles); });
}

engine::Vector3 ToolAssetK::GetPlacementExtents() const {
  // Turned by the battle settings' device rotation, not by this asset's Angles; the rotation in
  // force at the first call stays in the result.
  return Once(extents_, [this] { return PlacementExtents(GetDeviceRotation(), Bounds); });
}

engine::Vector3 ToolAssetK::GetDevicePosition() const { return BattleSettings::GetInstance().DeviceGroupB.Position; }
engine::Quaternion ToolAssetK::GetDeviceRotation() const {
  return BattleSettings::GetInstance().DeviceGroupB.Rotation();
}

engine::Ref<engine::GameObject> PlaceableDeviceConfig::LoadView(const std::string& path) const {
  // An empty path yields an empty reference silently, whereas a path that loads nothing is also
  // logged; callers must handle the empty reference in both cases.
  if (path.empty()) return {};
  engine::Ref<engine::GameObject> prefab = engine::Resources::Load<engine::GameObject>(path);
  if (!prefab) Log::Error("PlaceableDeviceConfig " + name() + ": the view prefab " + path + " loads nothing");
  return prefab;
}

float PlaceableDeviceConfig::GetReachDistanceSq() const {
  return Once(reachSq_, [this] { return ReachDistance * ReachDistance; });
}
float PlaceableDeviceConfig::GetReachLineDistanceSq() const {
  return Once(lineSq_, [this] { return ReachLineDistance * ReachLineDistance; });
}

}  // namespace kestrel::settings
