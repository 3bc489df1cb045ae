/*
 * Works out the layer mask and the box sizes the install check takes; the planted charge keeps its
 * derived values after the first call.
 */
#include "settings/InstalledChargeConfigs.h"

#include <cmath>

#include "settings/BattleSettings.h"

namespace kestrel::settings {

namespace {
engine::Vector3 Abs(engine::Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

int32_t LayerListToMask(const std::vector<int32_t>& layers) {
  uint32_t mask = 0;
  // Layer 33 sets bit 1, and -1 wraps as unsigned to bit 31.
  for (int32_t n : layers) mask |= 1u << (static_cast<uint32_t>(n) % 32u);
  return static_cast<int32_t>(mask);
}

engine::Vector3 PlantedChargeConfig::GetSizeVector() const {
  if (HasSizeVector) return SizeVector;
  if (!size_.value) {
    const engine::Quaternion model =
        engine::Quaternion::Euler(BattleSettings::GetInstance().DeployPlacement.PlantedModelRotation);
    // Turning the box can make components negative, so the signs are dropped.
    size_.value = Abs(model * (ChargeBounds.Size * 0.5f));
  }
  return *size_.value;
}

engine::Quaternion PlantedChargeConfig::GetAimRotation() const {
  if (!aim_.value) aim_.value = engine::Quaternion::Euler(AimEuler);
  return *aim_.value;
}

engine::Vector3 HeatChargeConfig::GetSizeVector() const { return Abs(ChargeBounds.Size * 0.5f); }

}  // namespace kestrel::settings
