/*
 * Keeps the quality values as plain data and passes only the frame rate on to the engine; the
 * option is also written to the player preferences.
 */
#include "render/QualityManager.h"

#include "engine/Application.h"
#include "engine/PlayerPrefs.h"

namespace kestrel::render {

engine::EnumeratorPtr QualityManager::Init() { return nullptr; }

void QualityManager::SetQualityOption(int option) {
  static constexpr int kFrameRates[4] = {30, 30, 50, 60};
  option_ = option;
  // Option 2 gives 50; option 7 leaves the rate as it was.
  if (option >= 0 && option <= 3) SetFrameRate(kFrameRates[option]);
  engine::PlayerPrefs::SetInt(kOptionKey, option);
  engine::PlayerPrefs::Save();
}

int QualityManager::GetSavedQualityOption() const { return engine::PlayerPrefs::GetInt(kOptionKey, option_); }

void QualityManager::SetFrameRate(int framesPerSecond) {
  frameRate_ = framesPerSecond;
  engine::Application::SetTargetFrameRate(framesPerSecond);
}

void QualityManager::ApplyBattleSettings() {
  // Tier 2 gets shadows, tier 1 does not.
  current_.shadows = deviceTier_ > 1;
  current_.shaderMaximumLod = kBattleShaderLod;
  current_.maximumLodLevel = kBattleLodLevel;
  current_.pixelLightCount = kBattlePixelLights;
}

void QualityManager::RestorePreset() {
  current_ = preset_;
  // Overrides the preset's own shadows flag.
  current_.shadows = false;
}

}  // namespace kestrel::render
