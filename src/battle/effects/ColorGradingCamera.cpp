/*
 * Turns a scene's grading settings into a lookup table and records the camera commands that apply
 * it. OnEnable makes new command buffers, loads the settings and fills the curves texture. The
 * first OnPreRender then bakes the table at once through one buffer and records the final pass
 * into the other, which stays attached to the camera. The flags tableBaked_ and plainCopy_ mark
 * that recording as done, so later frames return early. OnDisable drops the settings, table and
 * curves, while the working texture is kept until OnDestroy.
 */
#include "battle/effects/ColorGradingCamera.h"

#include <vector>

#include "battle/BattleManager.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "render/CameraRenderTarget.h"

namespace kestrel::battle {

namespace {

using engine::RenderTargetIdentifier;
using engine::Vector4;

int Id(const char* name) { return engine::Shader::PropertyToID(name); }

struct Ids {
  int value = Id("_GradingValue"), lutParams = Id("_Lut2D_Params"), lut = Id("_Lut2D"), balance = Id("_ColorBalance"),
      filter = Id("_ColorFilter"), hueSatCon = Id("_HueSatCon"), mixerRed = Id("_ChannelMixerRed"),
      mixerGreen = Id("_ChannelMixerGreen"), mixerBlue = Id("_ChannelMixerBlue"), lift = Id("_Lift"),
      invGamma = Id("_InvGamma"), gain = Id("_Gain"), brightness = Id("_Brightness"), curves = Id("_Curves"),
      userLutParams = Id("_UserLut_Params"), userLut = Id("_UserLut"), uv = Id("_UVTransform"),
      target = Id("_TargetColor");
};
// The ids are looked up once, on first use, and not during static initialisation.
const Ids& P() {
  static const Ids ids;
  return ids;
}

Vector4 V(engine::Vector3 v, float w = 0) { return {v.x, v.y, v.z, w}; }

}  // namespace

ColorGradingCamera::ColorGradingCamera() : settingsPath_(kDefaultSettings) {}

ColorGradingCamera::~ColorGradingCamera() = default;

ColorGradingCamera::Tally& ColorGradingCamera::GetTally() {
  static Tally tally;
  return tally;
}

void ColorGradingCamera::RegisterSettings() { platform::ColorGradingSettings::Register(); }

engine::Vector4 ColorGradingCamera::UvTransform() {
  // The first two numbers scale and the last two offset: where textures start at the top, v
  // becomes 1 - v, so 0.25 reads at 0.75.
  return engine::SystemInfo::graphicsUVStartsAtTop() ? Vector4(1, -1, 0, 1) : Vector4(1, 1, 0, 0);
}

void ColorGradingCamera::Awake() { camera_ = GetComponent<engine::Camera>(); }

void ColorGradingCamera::OnEnable() {
  RegisterSettings();
  if (!camera_) camera_ = GetComponent<engine::Camera>();
  bakeBuffer_ = std::make_shared<engine::CommandBuffer>();
  bakeBuffer_->name = "Color grading bake";
  cameraBuffer_ = std::make_shared<engine::CommandBuffer>();
  cameraBuffer_->name = "Color grading";
  // The buffer is still empty here; OnPreRender records into this same object later.
  if (camera_) camera_->AddCommandBuffer(engine::CameraEvent::kBeforeImageEffects, cameraBuffer_);
  settingsPath_ = std::string(kSettingsPrefix) + engine::SceneManager::GetActiveScene().name();
  // LoadSettings returns early while settings are held, so the old ones must go first or a new
  // scene would keep the previous scene's grading.
  if (settings_) engine::Resources::UnloadAsset(engine::Ref<engine::Object>(settings_.get()));
  settings_ = nullptr;
  LoadSettings();
  Tally& tally = GetTally();
  ++tally.enables;
  if (settings_) {
    ++tally.withSettings;
    tally.lastSettings = settings_->name();
  }
  EnsureLookupTexture();
  // LoadSettings has just marked the curves dirty; baking them here and clearing the mark spares
  // the first render a second upload.
  BakeCurves(false);
  curvesDirty_ = false;
  // The new camera buffer holds no commands, so both marks must fall with it; a mark left set
  // would make OnPreRender return before recording anything.
  tableBaked_ = false;
  plainCopy_ = false;
}

void ColorGradingCamera::OnDisable() {
  if (camera_) camera_->RemoveAllCommandBuffers();
  if (settings_) engine::Resources::UnloadAsset(engine::Ref<engine::Object>(settings_.get()));
  settings_ = nullptr;
  curvesDirty_ = false;
  DropTextures();
}

void ColorGradingCamera::OnDestroy() {
  DropTextures();
  if (work_) engine::RenderTexture::ReleaseTemporary(work_);
  work_ = nullptr;
  bakeBuffer_.reset();
  cameraBuffer_.reset();
}

// Runs on disable and again on destroy; the null check makes the second call do nothing.
void ColorGradingCamera::DropTextures() {
  if (lookup_) engine::Object::DestroyImmediate(lookup_.get());
  lookup_ = nullptr;
  curves_.reset();
}

void ColorGradingCamera::LoadSettings() {
  if (settings_) return;
  settings_ = engine::Resources::Load<platform::ColorGradingSettings>(settingsPath_);
  // When the default is absent too, settings_ stays null and OnPreRender falls back to the plain
  // copy.
  if (!settings_) settings_ = engine::Resources::Load<platform::ColorGradingSettings>(kDefaultSettings);
  curvesDirty_ = true;
}

void ColorGradingCamera::EnsureLookupTexture() {
  // A table that is still created is reused; one that exists but is no longer created is destroyed
  // and built again.
  if (lookup_ && lookup_->IsCreated()) return;
  if (lookup_) engine::Object::DestroyImmediate(lookup_.get());
  lookup_ = engine::RenderTexture::Create(kLutWidth, kLutHeight, 0);
  lookup_->SetFormat(engine::RenderTextureFormat::kARGBHalf);
  lookup_->SetName("Color grading lookup");
  // The table is 32 slices of 32 × 32 side by side. Clamping keeps reads at the border from
  // wrapping to the opposite edge, and mipmaps would blend neighbouring slices.
  lookup_->filterMode = engine::FilterMode::kBilinear;
  lookup_->wrapMode = engine::TextureWrapMode::kClamp;
  lookup_->anisoLevel = 0;
  lookup_->useMipMap = false;
  lookup_->hideFlags = engine::HideFlags::kDontSave;
  lookup_->Create();
}

// The texture has two rows of 128 texels: the hue, saturation and luminance curves in the first,
// red, green, blue and master in the second. Sample 2 therefore lands at indexes 2 and 130. With
// hdr set the second row keeps its earlier values, and without settings both rows do.
void ColorGradingCamera::BakeCurves(bool hdr) {
  if (!curves_) {
    const engine::TextureFormat format = engine::SystemInfo::supportsHalfFloatTextures()
                                             ? engine::TextureFormat::kRGBAHalf
                                             : engine::TextureFormat::kARGB32;
    curves_ = std::make_shared<engine::Texture2D>("Color grading curves", 128, 2, format);
    curves_->hideFlags = engine::HideFlags::kDontSave;
  }
  ++curveBakes_;
  if (settings_) {
    const platform::ColorGradingSettings& s = *settings_;
    for (size_t i = 0; i < 128; ++i) {
      curvePixels_[i] = {s.hueVsHue.samples[i], s.hueVsSaturation.samples[i], s.saturationVsSaturation.samples[i],
                         s.luminanceVsSaturation.samples[i]};
      if (!hdr) curvePixels_[128 + i] = {s.red.samples[i], s.green.samples[i], s.blue.samples[i], s.master.samples[i]};
    }
  }
  curves_->SetPixels(std::vector<engine::Color>(curvePixels_.begin(), curvePixels_.end()));
  curves_->Apply(false);
}

void ColorGradingCamera::OnPreRender() {
  if (!cameraBuffer_) return;
  if (!work_) {
    work_ = engine::RenderTexture::GetTemporary(engine::Screen::width(), engine::Screen::height(), 0,
                                                engine::RenderTextureFormat::kARGB32);
  }
  if (curvesDirty_) {
    BakeCurves(false);
    curvesDirty_ = false;
  }
  // The recorded commands replay every frame, so nothing needs recording again until the next
  // enable.
  if (tableBaked_) return;
  const RenderTargetIdentifier target =
      camera_ && camera_->targetTexture() ? RenderTargetIdentifier::Of(camera_->targetTexture())
                                          : RenderTargetIdentifier::CameraTarget();
  if (!settings_) {
    // Nothing to grade with: a plain copy, recorded once, instead of an unbaked table rebuilt every frame.
    if (plainCopy_) return;
    cameraBuffer_->Clear();
    platform::BlitFullscreenTriangle(*cameraBuffer_, target, RenderTargetIdentifier::Of(work_), nullptr, 0);
    platform::BlitFullscreenTriangle(*cameraBuffer_, RenderTargetIdentifier::Of(work_), target, nullptr, 0);
    plainCopy_ = true;
    ++GetTally().plainCopies;
    return;
  }
  cameraBuffer_->Clear();
  BuildFinalPass();
  // The final pass writes to the working texture because it cannot read and write the camera's
  // target at once; this copy brings the result back.
  platform::BlitFullscreenTriangle(*cameraBuffer_, RenderTargetIdentifier::Of(work_), target, nullptr, 0);
}

void ColorGradingCamera::BuildFinalPass() {
  if (!finalSheet_) finalSheet_ = &sheets_.Get(kFinalShader);
  finalSheet_->ClearKeywords();
  finalSheet_->properties().Clear();
  cameraBuffer_->BeginSample(kFinalSample);
  // The bake runs immediately on its own buffer, so the table is filled before the camera buffer
  // recorded here first reads it.
  BakeLookupTable();
  engine::MaterialPropertyBlock& block = finalSheet_->properties();
  finalSheet_->EnableKeyword(kLdrKeyword);
  // One texel's width and height, then the highest slice index, 31.
  block.SetVector(P().lutParams, Vector4(1.0f / kLutWidth, 1.0f / kLutHeight, kLutHeight - 1.0f, 0));
  block.SetTexture(P().lut, engine::Ref<engine::Object>(lookup_.get()));
  finalSheet_->EnableKeyword(kFinalKeyword);
  block.SetVector(P().uv, UvTransform());
  render::CameraRenderTarget* provider = render::CameraRenderTarget::GetInstance();
  block.SetTexture(P().target, provider ? engine::Ref<engine::Object>(provider->GetColorTexture().get()) : nullptr);
  const RenderTargetIdentifier source =
      camera_ && camera_->targetTexture() ? RenderTargetIdentifier::Of(camera_->targetTexture())
                                          : RenderTargetIdentifier::CameraTarget();
  platform::BlitFullscreenTriangle(*cameraBuffer_, source, RenderTargetIdentifier::Of(work_), finalSheet_, 0);
  cameraBuffer_->EndSample(kFinalSample);
}

void ColorGradingCamera::BakeLookupTable() {
  if (tableBaked_ || !settings_) return;
  if (!lutSheet_) lutSheet_ = &sheets_.Get(kBakeShader);
  lutSheet_->ClearKeywords();
  const platform::ColorGradingSettings& s = *settings_;
  engine::MaterialPropertyBlock& b = lutSheet_->properties();
  b.SetFloat(P().value, 1.0f);
  // The slice size, half a texel across (0.5 / 1024) and down (0.5 / 32), and a scale that
  // stretches texel centres over the full range: the last centre gives (31.5 / 32 - 1 / 64) × 32 /
  // 31 = 1.
  b.SetVector(P().lutParams, Vector4(32, 1.0f / 2048, 1.0f / 64, 32.0f / 31));
  b.SetVector(P().balance, V(platform::ColorUtilities::ComputeColorBalance(s.temperature, s.tint)));
  b.SetColor(P().filter, s.colorFilter);
  // A hue shift in degrees becomes a fraction of a turn, so 90 gives 0.25. Saturation and contrast
  // are percentages around a neutral 0: 0 gives 1 and -100 gives 0.
  b.SetVector(P().hueSatCon, Vector4(s.hueShift / 360, s.saturation / 100 + 1, s.contrast / 100 + 1, 0));
  b.SetVector(P().mixerRed, V(s.mixer[0] / 100.0f));
  b.SetVector(P().mixerGreen, V(s.mixer[1] / 100.0f));
  b.SetVector(P().mixerBlue, V(s.mixer[2] / 100.0f));
  b.SetVector(P().lift, V(platform::ColorUtilities::ComputeLift(s.lift)));
  b.SetVector(P().invGamma, V(platform::ColorUtilities::ComputeInverseGamma(s.gamma)));
  b.SetVector(P().gain, V(platform::ColorUtilities::ComputeGain(s.gain)));
  // Brightness 0 gives a factor of 1, and 50 gives 1.5.
  b.SetFloat(P().brightness, (s.brightness + 100) / 100);
  b.SetTexture(P().curves, engine::Ref<engine::Object>(curves_.get()));
  bakeBuffer_->Clear();
  bakeBuffer_->BeginSample(kBakeSample);
  // A user table must be a strip of square slices, as many as it is high: 256 × 16 or 1024 × 32
  // passes. Any other size is ignored without a message and the bake uses pass 0.
  const bool user = s.userLookupTexture && s.userLookupWidth == s.userLookupHeight * s.userLookupHeight;
  if (user) {
    b.SetVector(P().userLutParams, Vector4(1.0f / s.userLookupWidth, 1.0f / s.userLookupHeight,
                                           s.userLookupHeight - 1.0f, s.userLookupContribution));
    b.SetTexture(P().userLut, s.userLookupTexture);
    platform::BlitFullscreenTriangle(*bakeBuffer_, RenderTargetIdentifier::None(), RenderTargetIdentifier::Of(lookup_),
                                     lutSheet_, 1);
  } else {
    platform::BlitFullscreenTriangle(*bakeBuffer_, RenderTargetIdentifier::None(), RenderTargetIdentifier::Of(lookup_),
                                     lutSheet_, 0);
  }
  bakeBuffer_->EndSample(kBakeSample);
  engine::Graphics::ExecuteCommandBuffer(*bakeBuffer_);
  // Set only after the commands have run; from here on OnPreRender returns early.
  tableBaked_ = true;
  ++bakes_;
  ++GetTally().tablesBaked;
}

}  // namespace kestrel::battle
