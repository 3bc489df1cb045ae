/*
 * Registers the quality manager with the scripts as a class of static functions. The checkers
 * return an accepted value unchanged, so they sit inside the argument of the manager's call, and a
 * refused value throws before that method runs.
 */
#include "app/boot/QualityBinding.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "render/quality/QualityManager.h"
#include "script/binding/Binding.h"

namespace kestrel::app {

namespace {
// Called inside the lambdas, so the manager is fetched when a script calls, not when the binding
// is opened.
render::QualityManager& Quality() { return render::QualityManager::GetInstance(); }

// A script's value the manager would save, divide by or turn into a pixel
// count is refused with a script error before it reaches the manager.
int Option(int option) {
  if (option < 0 || option > 3) throw std::invalid_argument("a quality option is 0 to 3, not " + std::to_string(option));
  return option;
}

int Rate(int rate) {
  // Zero is refused along with the negatives: 1 is the lowest rate that passes.
  if (rate <= 0) throw std::invalid_argument("a frame rate is above 0, not " + std::to_string(rate));
  return rate;
}

float Positive(float value, const char* what) {
  // The finite test is needed beside the comparison: NaN compares false with everything and
  // infinity is above 0, so both would pass the second test alone.
  if (!std::isfinite(value) || value <= 0) throw std::invalid_argument(std::string(what) + " must be a number above 0");
  return value;
}

// The base is the screen's own size: a scale never enlarges it.
float Scale(float scale) {
  // Runs first because NaN would also slip through the comparison with 1 below. 0.5 and 1 pass,
  // while 0 and 1.2 throw.
  Positive(scale, "a resolution scale");
  if (scale > 1) throw std::invalid_argument("a resolution scale is at most 1");
  return scale;
}
}  // namespace

void OpenQualityBinding(lua_State* L) {
  using render::QualityManager;
  // InitPresets and ApplyGlobalSettings are bound by address, without a lambda, so the binding
  // fetches no manager instance for them.
  script::binding::Class<QualityManager>(L, "QualityManager")
      .Static("GetQualityOption", [] { return Quality().GetQualityOption(); })
      .Static("SetQualityOption", [](int option) { Quality().SetQualityOption(Option(option)); })
      .Static("GetTargetFrameRate", [] { return Quality().GetTargetFrameRate(); })
      .Static("SetTargetFrameRate", [](int rate) { Quality().SetTargetFrameRate(Rate(rate)); })
      .Static("GetFrameInterval", [] { return Quality().GetFrameInterval(); })
      .Static("SetFrameInterval", [](float seconds) { Quality().SetFrameInterval(Positive(seconds, "a frame interval")); })
      .Static("ApplyPreset", [](int preset) { Quality().ApplyPreset(preset); })
      .Static("SetResolution", [](int referenceLongSide, float scale) { Quality().SetResolution(referenceLongSide, Scale(scale)); })
      .Static("ScaleBaseResolution", [](float scale) { Quality().ScaleBaseResolution(Positive(scale, "a resolution scale")); })
      .Static("ApplyLobbySettings", [] { Quality().ApplyLobbySettings(); })
      .Static("ApplyBattleSettings", [] { Quality().ApplyBattleSettings(); })
      .Static("ApplyPreviewQuality", [] { Quality().ApplyPreviewQuality(); })
      .Static("RestorePresetQuality", [] { Quality().RestorePresetQuality(); })
      .Static("InitPresets", &QualityManager::InitPresets)
      .Static("ApplyGlobalSettings", &QualityManager::ApplyGlobalSettings);
}

}  // namespace kestrel::app
