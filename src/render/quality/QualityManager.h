#pragma once
// Graphics quality module (102). The player's option (0 lowest to 3 highest)
// stands for a frame rate and one of seven presets; which presets the options
// reach depends on the GPU tier. A preset drives the engine's quality values,
// a global shader keyword, the battle's presentation interval and the
// rendering resolution. Beside the option sit the lobby and battle settings
// and a temporary high quality for model previews with its restore.
// Main thread only.

#include <array>
#include <functional>
#include <string>

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::render {

struct QualityPreset {
  float LodBias = 1.0f;
  int MasterTextureLimit = 0;
  int MaximumLodLevel = 0;
  bool RigStageEnabled = false;
  bool DepthEffectEnabled = false;
  int ShaderLod = 300;
  int PixelLightCount = 0;
  int PresentationInterval = 3;
  float ResolutionScale = 1.0f;
  /// A global shader keyword kept on while the preset applies; empty for none.
  std::string Keyword;
};

class QualityManager final : public Singleton<QualityManager>, public ModuleBase {
 public:
  static constexpr int kModuleId = 102;
  static constexpr int kPresetCount = 7;
  /// The player preference that keeps the quality option.
  static constexpr const char* kOptionKey = "QualityOption";
  /// On in the low presets (0, 1 and 4).
  static constexpr const char* kPresetKeyword = "KESTREL_LOW_QUALITY";
  /// On while the lobby's settings apply.
  static constexpr const char* kLobbyKeyword = "KESTREL_LOBBY";
  static constexpr int kLobbyReferenceLongSide = 1440;
  static constexpr int kBattleReferenceLongSide = 960;
  static constexpr float kFixedStep = 0.04f;
  /// The preview's raised values.
  static constexpr int kPreviewShaderLod = 300;
  static constexpr int kPreviewLodLevel = 0;
  static constexpr int kPreviewPixelLights = 3;

  /// Frame timing, screen measure, tier, presets and the saved option (else
  /// the tier's) in its first step; then yields one frame.
  engine::EnumeratorPtr Init() override;

  int GetQualityOption() const { return option_; }
  /// Stores, applies (0 to 3: the option's frame rate and preset) and saves
  /// the option; other values are saved and apply nothing.
  void SetQualityOption(int option);
  /// The option saved by an earlier run, else the current one.
  int GetSavedQualityOption() const;
  int GetTargetFrameRate() const { return targetFrameRate_; }
  /// The rate and the frame interval; the option and preset stay.
  void SetTargetFrameRate(int rate);
  float GetFrameInterval() const { return frameInterval_; }
  void SetFrameInterval(float seconds) { frameInterval_ = seconds; }

  /// Engine values, keyword, presentation interval and resolution of preset 0 to 6.
  void ApplyPreset(int presetIndex);
  /// The long side becomes the base's scaled by `scale`, never below the
  /// reference; nothing while the base is not above the reference.
  void SetResolution(int referenceLongSide, float scale);
  /// Lowers the base size by `scale`; above 1 nothing.
  void ScaleBaseResolution(float scale);
  void ApplyLobbySettings();
  void ApplyBattleSettings();
  /// The model preview's high quality (shadows from option 2 on).
  void ApplyPreviewQuality();
  /// The preset's values again, shadows off.
  void RestorePresetQuality();

  static void InitPresets();
  static void ApplyGlobalSettings();
  static const QualityPreset& GetPreset(int index);
  /// The rig-stage flag of one preset (testers flip it; an index outside the presets is ignored).
  static void SetPresetRigStage(int index, bool on);

  int GetDeviceTier() const { return tier_; }
  /// The preset the stored option stands for; an option outside 0 to 3 uses the tier's.
  int GetCurrentPresetIndex() const;
  const std::array<int, 4>& GetOptionTable() const { return optionTable_; }
  int GetReferenceLongSide() const { return referenceLongSide_; }
  int GetBaseLongSide() const { return baseLongSide_; }
  int GetBaseShortSide() const { return baseShortSide_; }
  const std::string& GetCurrentKeyword() const { return currentKeyword_; }

  /// The main game's presentation interval and rig-stage flag live above
  /// this library; the start-up installs where they go.
  using IntSink = std::function<void(int)>;
  using FlagSink = std::function<void(bool)>;
  static void SetGameMainHooks(IntSink presentationInterval, FlagSink rigStage);

  /// Back to the state before start-up (tests).
  void ResetForTests();

 private:
  friend class Singleton<QualityManager>;
  QualityManager() = default;
  void RunInit();

  int option_ = 3;
  int targetFrameRate_ = 60;
  std::array<int, 4> optionTable_{0, 4, 5, 6};
  int baseLongSide_ = 0;
  int baseShortSide_ = 0;
  int referenceLongSide_ = kLobbyReferenceLongSide;
  float frameInterval_ = 1.0f / 60.0f;
  std::string currentKeyword_;
  int tier_ = 3;
};

}  // namespace kestrel::render
