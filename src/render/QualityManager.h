#pragma once
// Graphics quality module (102). Keeps the current quality values (shadows,
// shader level of detail, mesh level of detail, pixel lights) and the preset
// they return to; the battle scene raises them while it runs.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::render {

struct QualityValues {
  bool shadows = false;
  int shaderMaximumLod = 600;
  int maximumLodLevel = 1;
  int pixelLightCount = 1;
};

class QualityManager final : public Singleton<QualityManager>, public ModuleBase {
 public:
  static constexpr int kModuleId = 102;
  static constexpr int kBattleShaderLod = 300;
  static constexpr int kBattleLodLevel = 0;
  static constexpr int kBattlePixelLights = 3;
  /// The player preference that keeps the quality option.
  static constexpr const char* kOptionKey = "QualityOption";

  engine::EnumeratorPtr Init() override;

  /// Shadows (above tier 1 only), shader level 300, mesh level 0, 3 pixel lights.
  void ApplyBattleSettings();
  /// The preset's values again (shadows off).
  void RestorePreset();

  /// The player's quality option 0 to 3 (3 until one is set).
  int GetQualityOption() const { return option_; }
  /// Stores and saves the option; 0 to 3 also set the option's frame rate
  /// (30, 30, 50, 60). Other values are saved and apply nothing.
  void SetQualityOption(int option);
  /// The option saved by an earlier run, else the current one.
  int GetSavedQualityOption() const;
  int GetFrameRate() const { return frameRate_; }
  /// Stores the rate and sets the engine's target frame rate to it.
  void SetFrameRate(int framesPerSecond);

  const QualityValues& Current() const { return current_; }
  const QualityValues& Preset() const { return preset_; }
  void SetPreset(const QualityValues& preset) { preset_ = preset; }
  int DeviceTier() const { return deviceTier_; }
  void SetDeviceTier(int tier) { deviceTier_ = tier; }

 private:
  friend class Singleton<QualityManager>;
  QualityManager() = default;

  QualityValues preset_;
  QualityValues current_;
  int deviceTier_ = 2;
  int option_ = 3;
  int frameRate_ = 60;
};

}  // namespace kestrel::render
