/*
 * Chooses and applies graphics settings for the device. RunInit measures the screen, detects the
 * tier, picks the table that maps options 0 to 3 to presets, and applies the saved option or the
 * tier's own. The lobby and battle calls then set their resolution and keyword from the current
 * preset, so they need the values RunInit stored. The preset table and the hooks are shared by the
 * whole process rather than held by a manager.
 */
#include "render/quality/QualityManager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/Log.h"
#include "core/StepOnceInit.h"
#include "engine/Application.h"
#include "engine/Material.h"
#include "engine/PlayerPrefs.h"
#include "engine/QualitySettings.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "engine/Time.h"
#include "render/CameraRenderTarget.h"
#include "render/SceneCaptureRig.h"
#include "render/quality/DeviceTier.h"

namespace kestrel::render {

namespace {

using engine::QualitySettings;

// Indexed by option, not by preset; options 0 and 1 share a rate and differ through their presets.
constexpr int kOptionFrameRates[4] = {30, 30, 50, 60};

using PresetTable = std::array<QualityPreset, QualityManager::kPresetCount>;

// Values match the members of QualityPreset by position, so both orders must change together.
// Tiers 0 and 1 use rows 0 to 3; tiers 2 and 3 use rows 0, 4, 5 and 6.
PresetTable MakePresets() {
  //        LodBias Limit MaxLod Rig  Depth  ShaderLod Lights Interval Scale Keyword
  return {{
      {1.0f, 1, 1, false, false, 100, 0, 6, 0.6f, QualityManager::kPresetKeyword},
      {1.0f, 1, 1, false, false, 200, 0, 5, 0.7f, QualityManager::kPresetKeyword},
      {1.0f, 1, 0, false, false, 300, 0, 4, 0.85f, ""},
      {1.0f, 0, 0, false, true, 300, 3, 3, 1.0f, ""},
      {1.0f, 1, 1, false, false, 200, 0, 5, 0.8f, QualityManager::kPresetKeyword},
      {1.0f, 0, 0, false, true, 300, 3, 3, 0.9f, ""},
      {1.0f, 0, 0, false, true, 300, 3, 2, 1.0f, ""},
  }};
}

// Filled on first use too, so a preset read before start-up is a real one.
PresetTable& Presets() {
  static PresetTable presets = MakePresets();
  return presets;
}

struct GameMainHooks {
  QualityManager::IntSink presentationInterval;
  QualityManager::FlagSink rigStage;
};
GameMainHooks& Hooks() {
  static GameMainHooks hooks;
  return hooks;
}

bool IsOption(int option) { return option >= 0 && option <= 3; }

}  // namespace

engine::EnumeratorPtr QualityManager::Init() {
  // The step captures this as a raw pointer, so the manager must still be alive when the step
  // runs.
  return std::make_shared<StepOnceInit>([this] { RunInit(); }, "the quality module's init cannot be reset");
}

void QualityManager::RunInit() {
  SetTargetFrameRate(60);
  engine::Time::SetFixedDeltaTime(kFixedStep);
  referenceLongSide_ = kLobbyReferenceLongSide;
  const int width = engine::Screen::width(), height = engine::Screen::height();
  const int longSide = std::max(width, height);
  baseLongSide_ = longSide;
  baseShortSide_ = std::min(width, height);
  tier_ = DeviceTier::Detect(engine::SystemInfo::graphicsDeviceName());
  if (tier_ == 1) {
    // A 2400x1080 screen gives max(1920, 1600) / 2400 = 0.8 and a base of 1920x864. Where the 1600
    // floor exceeds the long side the factor passes 1 and the base stays as measured.
    ScaleBaseResolution(std::max(0.8f * static_cast<float>(width), 1600.0f) / static_cast<float>(longSide));
  } else if (tier_ == 0) {
    // A 1920x1080 screen gives 0.75 and a base of 1440x810.
    ScaleBaseResolution(1440.0f / static_cast<float>(longSide));
  }
  optionTable_ = tier_ < 2 ? std::array<int, 4>{0, 1, 2, 3} : std::array<int, 4>{0, 4, 5, 6};
  // Rebuilds the shared table, so rig stage changes made before this point are dropped.
  InitPresets();
  ApplyGlobalSettings();
  // Tiers and options both run from 0 to 3, so the tier serves directly as the default option.
  int option = tier_;
  if (engine::PlayerPrefs::HasKey(kOptionKey)) {
    option = engine::PlayerPrefs::GetInt(kOptionKey, tier_);
    // A damaged saved value would leave the presets unapplied for good.
    if (!IsOption(option)) {
      Log::Error("quality: the saved option " + std::to_string(option) + " is not 0 to 3; the tier's option " +
                 std::to_string(tier_) + " replaces it");
      option = tier_;
    }
  }
  // Comes last because it needs the option table, the base size and the presets. It also saves the
  // option, so the next start finds the key and no longer takes the default from the tier.
  SetQualityOption(option);
}

void QualityManager::SetQualityOption(int option) {
  option_ = option;
  if (IsOption(option)) {
    SetTargetFrameRate(kOptionFrameRates[option]);
    ApplyPreset(optionTable_[static_cast<size_t>(option)]);
  }
  engine::PlayerPrefs::SetInt(kOptionKey, option);
  engine::PlayerPrefs::Save();
}

int QualityManager::GetSavedQualityOption() const { return engine::PlayerPrefs::GetInt(kOptionKey, option_); }

void QualityManager::SetTargetFrameRate(int rate) {
  targetFrameRate_ = rate;
  engine::Application::SetTargetFrameRate(rate);
  frameInterval_ = 1.0f / static_cast<float>(rate);
}

int QualityManager::GetCurrentPresetIndex() const {
  // An option outside 0 to 3 falls back to the clamped tier, which keeps the table index in range.
  const int option = IsOption(option_) ? option_ : std::clamp(tier_, 0, 3);
  return optionTable_[static_cast<size_t>(option)];
}

void QualityManager::SetPresetRigStage(int index, bool on) {
  if (index < 0 || index >= kPresetCount) return;
  // Changes only the table; the rig stage hook gets the new value when ApplyBattleSettings next
  // runs with this preset.
  Presets()[static_cast<size_t>(index)].RigStageEnabled = on;
}

const QualityPreset& QualityManager::GetPreset(int index) {
  // Clamps instead of failing: -1 gives preset 0 and 9 gives preset 6. The reference points into
  // the shared table, so later changes show through it.
  return Presets().at(static_cast<size_t>(std::clamp(index, 0, kPresetCount - 1)));
}

void QualityManager::ApplyPreset(int presetIndex) {
  if (presetIndex < 0 || presetIndex >= kPresetCount) {
    Log::Error("quality: there is no preset " + std::to_string(presetIndex));
    return;
  }
  const QualityPreset& p = GetPreset(presetIndex);
  QualitySettings::SetMasterTextureLimit(p.MasterTextureLimit);
  QualitySettings::SetPixelLightCount(p.PixelLightCount);
  engine::Shader::SetGlobalMaximumLOD(p.ShaderLod);
  // The old keyword goes off before the new one comes on; in the reverse order, moving between two
  // presets with the same keyword would leave it disabled.
  if (!currentKeyword_.empty()) engine::Shader::DisableKeyword(currentKeyword_);
  currentKeyword_ = p.Keyword;
  if (!currentKeyword_.empty()) engine::Shader::EnableKeyword(currentKeyword_);
  if (Hooks().presentationInterval) Hooks().presentationInterval(p.PresentationInterval);
  // Uses the stored reference length, so an option changed during a battle keeps the battle's
  // minimum size.
  SetResolution(referenceLongSide_, p.ResolutionScale);
}

void QualityManager::SetResolution(int referenceLongSide, float scale) {
  // A failure is logged and goes no further, so callers still finish their remaining steps, such
  // as switching the lobby keyword.
  try {
    // A base no longer than the reference leaves the screen as it is. With a reference of 0 or
    // more this also rules out a division by zero below.
    if (baseLongSide_ <= referenceLongSide) return;
    // The reference is a lower limit: base 2400x1080 at scale 0.5 with reference 1280 gives 1200,
    // raised to 1280, and a short side of 1080 * 1280 / 2400 = 576.
    const int longSide = std::max(static_cast<int>(static_cast<float>(baseLongSide_) * scale), referenceLongSide);
    const int shortSide =
        static_cast<int>(static_cast<long long>(baseShortSide_) * longSide / static_cast<long long>(baseLongSide_));
    if (engine::Screen::width() == longSide && engine::Screen::height() == shortSide) return;
    engine::Screen::SetResolution(longSide, shortSide, true);
    if (CameraRenderTarget* target = CameraRenderTarget::GetInstance()) target->SetResolution(longSide, shortSide);
  } catch (const std::exception& e) {
    Log::Error(std::string("quality: setting the resolution failed: ") + e.what());
  }
}

void QualityManager::ScaleBaseResolution(float scale) {
  // Only ever shrinks the base. It starts from the current screen size, so it belongs before the
  // first SetResolution, or the reductions would multiply.
  if (scale > 1.0f) return;
  const int w = static_cast<int>(static_cast<float>(engine::Screen::width()) * scale);
  const int h = static_cast<int>(static_cast<float>(engine::Screen::height()) * scale);
  baseLongSide_ = std::max(w, h);
  baseShortSide_ = std::min(w, h);
}

void QualityManager::ApplyLobbySettings() {
  const QualityPreset& p = GetPreset(GetCurrentPresetIndex());
  referenceLongSide_ = kLobbyReferenceLongSide;
  SetResolution(kLobbyReferenceLongSide, p.ResolutionScale);
  engine::Shader::EnableKeyword(kLobbyKeyword);
}

void QualityManager::ApplyBattleSettings() {
  const QualityPreset& p = GetPreset(GetCurrentPresetIndex());
  QualitySettings::SetShadows(engine::ShadowQuality::Disable);
  QualitySettings::SetBlendWeights(engine::SkinWeights::FourBones);
  // Rig stage, LOD bias, maximum LOD level and capture level are taken from the preset here and
  // not in ApplyPreset.
  if (Hooks().rigStage) Hooks().rigStage(p.RigStageEnabled);
  QualitySettings::SetLodBias(p.LodBias);
  QualitySettings::SetMaximumLODLevel(p.MaximumLodLevel);
  referenceLongSide_ = kBattleReferenceLongSide;
  SceneCaptureRig::SetCaptureLevel(p.DepthEffectEnabled ? 1 : 3);
  SetResolution(kBattleReferenceLongSide, p.ResolutionScale);
  engine::Shader::DisableKeyword(kLobbyKeyword);
}

// Overrides up to four settings for a preview, and RestorePresetQuality puts the same four back; a
// setting added to one needs its counterpart in the other.
void QualityManager::ApplyPreviewQuality() {
  if (option_ >= 2) QualitySettings::SetShadows(engine::ShadowQuality::All);
  engine::Shader::SetGlobalMaximumLOD(kPreviewShaderLod);
  QualitySettings::SetMaximumLODLevel(kPreviewLodLevel);
  QualitySettings::SetPixelLightCount(kPreviewPixelLights);
}

void QualityManager::RestorePresetQuality() {
  const QualityPreset& p = GetPreset(GetCurrentPresetIndex());
  QualitySettings::SetShadows(engine::ShadowQuality::Disable);
  engine::Shader::SetGlobalMaximumLOD(p.ShaderLod);
  QualitySettings::SetMaximumLODLevel(p.MaximumLodLevel);
  QualitySettings::SetPixelLightCount(p.PixelLightCount);
}

// Assigns into the existing array, so references handed out by GetPreset stay valid and see the
// fresh values.
void QualityManager::InitPresets() { Presets() = MakePresets(); }

void QualityManager::ApplyGlobalSettings() {
  // RunInit calls this before applying an option, so the preset's own values are written last.
  QualitySettings::SetQualityLevel(2, true);
  QualitySettings::SetAsyncUploadTimeSlice(2);
  QualitySettings::SetAsyncUploadBufferSize(8);
  QualitySettings::SetAsyncUploadPersistentBuffer(true);
  QualitySettings::SetParticleRaycastBudget(8);
  QualitySettings::SetRealtimeReflectionProbes(false);
  QualitySettings::SetSoftParticles(false);
  QualitySettings::SetSoftVegetation(false);
  QualitySettings::SetVSyncCount(0);
  QualitySettings::SetStreamingMipmapsActive(false);
}

void QualityManager::SetGameMainHooks(IntSink presentationInterval, FlagSink rigStage) {
  // Installing does not call the hooks; they first receive values at the next preset or battle
  // apply.
  Hooks() = GameMainHooks{std::move(presentationInterval), std::move(rigStage)};
}

// Restores the members only: the preset table, the hooks, the saved option and the engine's
// settings keep their state. The option table is the one for tier 3, matching tier_.
void QualityManager::ResetForTests() {
  option_ = 3;
  targetFrameRate_ = 60;
  optionTable_ = {0, 4, 5, 6};
  baseLongSide_ = baseShortSide_ = 0;
  referenceLongSide_ = kLobbyReferenceLongSide;
  frameInterval_ = 1.0f / 60.0f;
  currentKeyword_.clear();
  tier_ = 3;
}

}  // namespace kestrel::render
