#include "render/QualityManager.h"

namespace kestrel::render {

engine::EnumeratorPtr QualityManager::Init() { return nullptr; }

void QualityManager::ApplyBattleSettings() {
  current_.shadows = deviceTier_ > 1;
  current_.shaderMaximumLod = kBattleShaderLod;
  current_.maximumLodLevel = kBattleLodLevel;
  current_.pixelLightCount = kBattlePixelLights;
}

void QualityManager::RestorePreset() {
  current_ = preset_;
  current_.shadows = false;
}

}  // namespace kestrel::render
