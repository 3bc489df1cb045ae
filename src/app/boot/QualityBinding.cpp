#include "app/boot/QualityBinding.h"

#include "render/quality/QualityManager.h"
#include "script/binding/Binding.h"

namespace kestrel::app {

namespace {
render::QualityManager& Quality() { return render::QualityManager::GetInstance(); }
}  // namespace

void OpenQualityBinding(lua_State* L) {
  using render::QualityManager;
  script::binding::Class<QualityManager>(L, "QualityManager")
      .Static("GetQualityOption", [] { return Quality().GetQualityOption(); })
      .Static("SetQualityOption", [](int option) { Quality().SetQualityOption(option); })
      .Static("GetTargetFrameRate", [] { return Quality().GetTargetFrameRate(); })
      .Static("SetTargetFrameRate", [](int rate) { Quality().SetTargetFrameRate(rate); })
      .Static("GetFrameInterval", [] { return Quality().GetFrameInterval(); })
      .Static("SetFrameInterval", [](float seconds) { Quality().SetFrameInterval(seconds); })
      .Static("ApplyPreset", [](int preset) { Quality().ApplyPreset(preset); })
      .Static("SetResolution", [](int referenceLongSide, float scale) { Quality().SetResolution(referenceLongSide, scale); })
      .Static("ScaleBaseResolution", [](float scale) { Quality().ScaleBaseResolution(scale); })
      .Static("ApplyLobbySettings", [] { Quality().ApplyLobbySettings(); })
      .Static("ApplyBattleSettings", [] { Quality().ApplyBattleSettings(); })
      .Static("ApplyPreviewQuality", [] { Quality().ApplyPreviewQuality(); })
      .Static("RestorePresetQuality", [] { Quality().RestorePresetQuality(); })
      .Static("InitPresets", &QualityManager::InitPresets)
      .Static("ApplyGlobalSettings", &QualityManager::ApplyGlobalSettings);
}

}  // namespace kestrel::app
