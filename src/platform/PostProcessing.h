#pragma once
// A stand-in for the post-processing stack's pieces that screen effects use:
// property sheets (a shader's material with keywords and a property block)
// made once per shader name by a factory, colour utilities, colour-grading
// settings with precomputed curve samples, and the stack's full-screen
// triangle blit recorded into a command buffer. Nothing is drawn; callers and
// tests read what was set and recorded. Main thread only.

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/Color.h"
#include "engine/CommandBuffer.h"
#include "engine/Material.h"
#include "engine/ScriptableObject.h"
#include "engine/Vector.h"

namespace kestrel::platform {

/// A shader's material with the keywords and properties one effect sets on it.
class PropertySheet {
 public:
  explicit PropertySheet(engine::Ref<engine::Material> material) : material_(std::move(material)) {}
  const engine::Ref<engine::Material>& material() const { return material_; }
  engine::MaterialPropertyBlock& properties() { return properties_; }
  const engine::MaterialPropertyBlock& properties() const { return properties_; }
  void EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
  void DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
  bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) != 0; }
  void ClearKeywords() { keywords_.clear(); }
  const std::set<std::string>& keywords() const { return keywords_; }

 private:
  engine::Ref<engine::Material> material_;
  engine::MaterialPropertyBlock properties_;
  std::set<std::string> keywords_;
};

/// One sheet per shader name, made on first request (a shader the engine does not know is defined).
class PropertySheetFactory {
 public:
  PropertySheet& Get(const std::string& shaderName);
  size_t size() const { return sheets_.size(); }
  void Release() { sheets_.clear(); }

 private:
  std::map<std::string, std::unique_ptr<PropertySheet>> sheets_;
};

/// The grading's colour formulas. Each leaves its neutral input unchanged: balance (0, 0) is
/// (1, 1, 1); lift, gamma and gain take a colour plus a fourth offset component, neutral at (1, 1, 1, 0).
struct ColorUtilities {
  /// Channel multipliers: warmer temperature (-100 to 100) lifts red and lowers blue, tint
  /// (-100 to 100) towards green lifts green and lowers red and blue by half as much.
  static engine::Vector3 ComputeColorBalance(float temperature, float tint);
  /// An offset per channel: the colour plus its offset, minus 1.
  static engine::Vector3 ComputeLift(engine::Vector4 lift);
  /// The reciprocal per channel of the colour plus its offset (at least 0.001 each).
  static engine::Vector3 ComputeInverseGamma(engine::Vector4 gamma);
  /// A multiplier per channel: the colour plus its offset, never below 0.
  static engine::Vector3 ComputeGain(engine::Vector4 gain);
};

/// A curve carried as 128 evenly spaced samples of x in [0, 1].
struct GradingCurve {
  static constexpr int kSamples = 128;
  std::array<float, kSamples> samples{};
  /// The straight line y = x (the neutral master and channel curves).
  static GradingCurve Identity();
  /// The same value everywhere (the neutral hue and saturation curves: 0.5).
  static GradingCurve Constant(float value);
};

/// The colour-grading settings asset.
class ColorGradingSettings final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "ColorGradingSettings";
  /// Registers the type and its fields for settings files (once). A curve is a list of its 128
  /// samples; a list of another length is refused and the curve stays as it was.
  static void Register();

  engine::Ref<engine::Object> userLookupTexture;
  int userLookupWidth = 0, userLookupHeight = 0;
  float userLookupContribution = 1;
  float temperature = 0, tint = 0;
  engine::Color colorFilter = {1, 1, 1, 1};
  float hueShift = 0, saturation = 0, brightness = 0, contrast = 0;
  /// Red, green and blue out, each from red, green and blue in (percent).
  std::array<engine::Vector3, 3> mixer = {engine::Vector3(100, 0, 0), engine::Vector3(0, 100, 0),
                                          engine::Vector3(0, 0, 100)};
  engine::Vector4 lift{1, 1, 1, 0}, gamma{1, 1, 1, 0}, gain{1, 1, 1, 0};
  GradingCurve master = GradingCurve::Identity(), red = GradingCurve::Identity(), green = GradingCurve::Identity(),
               blue = GradingCurve::Identity();
  GradingCurve hueVsHue = GradingCurve::Constant(0.5f), hueVsSaturation = GradingCurve::Constant(0.5f),
               saturationVsSaturation = GradingCurve::Constant(0.5f),
               luminanceVsSaturation = GradingCurve::Constant(0.5f);
};

/// The stack's full-screen triangle: recorded as a blit of the sheet's material and pass (no sheet: a copy).
void BlitFullscreenTriangle(engine::CommandBuffer& buffer, const engine::RenderTargetIdentifier& source,
                            const engine::RenderTargetIdentifier& destination, const PropertySheet* sheet, int pass,
                            bool clear = false);

}  // namespace kestrel::platform
