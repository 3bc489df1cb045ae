#pragma once
// Grades the battle camera's image with a lookup table chosen by the active
// scene: once per enable the scene's grading settings (the default ones when
// the scene has none) are baked into a 1024 × 32 table, and a buffer on the
// camera applies it to every frame through the final pass. Without any
// settings the camera records a plain copy once. Main thread only.

#include <array>
#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/CommandBuffer.h"
#include "engine/Texture.h"
#include "platform/PostProcessing.h"

namespace kestrel::battle {

class ColorGradingCamera : public engine::Behaviour, public engine::ICameraRenderCallbacks {
 public:
  // Its sheets and tree of levels belong to this instance: a copy starts with none.
  ColorGradingCamera(const ColorGradingCamera&) = delete;
  ColorGradingCamera& operator=(const ColorGradingCamera&) = delete;
  static constexpr const char* kSettingsPrefix = "PostProcessing/Grading_";
  static constexpr const char* kDefaultSettings = "PostProcessing/Grading_Default";
  static constexpr const char* kBakeShader = "Hidden/ColorGradingBake";
  static constexpr const char* kFinalShader = "Hidden/ColorGradingFinal";
  static constexpr const char* kLdrKeyword = "COLOR_GRADING_LDR_2D";
  static constexpr const char* kFinalKeyword = "FINAL_PASS_UV";
  static constexpr int kLutWidth = 1024, kLutHeight = 32;
  /// The profiling ranges of the final pass and of the bake.
  static constexpr const char* kFinalSample = "Color grading";
  static constexpr const char* kBakeSample = "Color grading bake";

  ColorGradingCamera();
  ~ColorGradingCamera() override;
  std::unique_ptr<engine::Component> Clone() const override { return nullptr; }

  /// Registers the settings asset type for asset files (idempotent).
  static void RegisterSettings();

  void OnPreRender() override;

  // What it holds (tests and diagnostics).
  const platform::ColorGradingSettings* GetSettings() const { return settings_.get(); }
  const std::string& GetSettingsPath() const { return settingsPath_; }
  engine::Ref<engine::RenderTexture> GetLookupTexture() const { return lookup_; }
  const std::shared_ptr<engine::Texture2D>& GetCurvesTexture() const { return curves_; }
  const std::shared_ptr<engine::CommandBuffer>& GetCameraBuffer() const { return cameraBuffer_; }
  const std::shared_ptr<engine::CommandBuffer>& GetBakeBuffer() const { return bakeBuffer_; }
  engine::Ref<engine::RenderTexture> GetWorkTexture() const { return work_; }
  platform::PropertySheet* GetLutSheet() const { return lutSheet_; }
  platform::PropertySheet* GetFinalSheet() const { return finalSheet_; }
  bool IsTableBaked() const { return tableBaked_; }
  int GetBakeCount() const { return bakes_; }
  int GetCurveBakeCount() const { return curveBakes_; }
  /// Marks the curves to be baked again at the next render.
  void MarkCurvesDirty() { curvesDirty_ = true; }
  static engine::Vector4 UvTransform();

  /// What the grading cameras of the process did, for the host's summary.
  struct Tally {
    int enables = 0;
    int withSettings = 0;  ///< enables that found grading settings
    int tablesBaked = 0;
    int plainCopies = 0;   ///< enables that recorded the plain copy for want of settings
    std::string lastSettings;  ///< the asset the last enable graded with
  };
  static Tally& GetTally();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void LoadSettings();
  void EnsureLookupTexture();
  void BakeCurves(bool hdr);
  void BuildFinalPass();
  void BakeLookupTable();
  void DropTextures();

  engine::Ref<engine::Camera> camera_;
  engine::Ref<engine::RenderTexture> work_;
  std::shared_ptr<engine::CommandBuffer> bakeBuffer_, cameraBuffer_;
  engine::Ref<engine::RenderTexture> lookup_;
  std::shared_ptr<engine::Texture2D> curves_;
  std::array<engine::Color, 256> curvePixels_{};
  platform::PropertySheetFactory sheets_;
  std::string settingsPath_;
  engine::Ref<platform::ColorGradingSettings> settings_;
  bool curvesDirty_ = false, tableBaked_ = false, plainCopy_ = false;
  platform::PropertySheet* lutSheet_ = nullptr;
  platform::PropertySheet* finalSheet_ = nullptr;
  int bakes_ = 0, curveBakes_ = 0;
};

}  // namespace kestrel::battle
