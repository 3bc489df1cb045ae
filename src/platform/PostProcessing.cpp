/*
 * Supplies shader property sheets, colour-grading arithmetic, sampled curves and a blit helper,
 * and registers the grading settings for loading. The factory caches a sheet per shader name, and
 * BlitFullscreenTriangle takes the material from such a sheet. Register connects field names to
 * the members of ColorGradingSettings, with custom setters where a plain member pointer does not
 * fit.
 */
#include "platform/PostProcessing.h"

#include <algorithm>
#include <vector>

#include "engine/SerializedFields.h"

namespace kestrel::platform {

PropertySheet& PropertySheetFactory::Get(const std::string& shaderName) {
  // The reference is to the map's own slot, so filling it below also stores the sheet. Sheets are
  // held by pointer and keep their address as others are added; a returned reference is valid
  // until Release or the factory's destruction.
  std::unique_ptr<PropertySheet>& sheet = sheets_[shaderName];
  if (!sheet) {
    engine::Ref<engine::Shader> shader = engine::Shader::Find(shaderName);
    if (!shader) shader = engine::Shader::Define(shaderName);
    sheet = std::make_unique<PropertySheet>(engine::Material::Create(shader));
  }
  return *sheet;
}

engine::Vector3 ColorUtilities::ComputeColorBalance(float temperature, float tint) {
  // Dividing by 200 turns the range -100 to 100 into -0.5 to 0.5. Temperature 100 with tint 0
  // gives (1.5, 1, 0.5); tint 100 with temperature 0 gives (0.75, 1.5, 0.75). The three
  // multipliers add up to 3, apart from rounding.
  const float t = temperature / 200.0f, g = tint / 200.0f;
  return {1 + t - g / 2, 1 + g, 1 - t - g / 2};
}

// The neutral (1, 1, 1, 0) gives (0, 0, 0), and a fourth component of 0.2 raises each of those to
// about 0.2.
engine::Vector3 ColorUtilities::ComputeLift(engine::Vector4 c) { return {c.x + c.w - 1, c.y + c.w - 1, c.z + c.w - 1}; }

engine::Vector3 ColorUtilities::ComputeInverseGamma(engine::Vector4 c) {
  // The floor prevents division by zero and negative results: a sum of 2 gives 0.5, while a sum of
  // 0 or less gives about 1000.
  auto inv = [&](float v) { return 1.0f / std::max(0.001f, v + c.w); };
  return {inv(c.x), inv(c.y), inv(c.z)};
}

engine::Vector3 ColorUtilities::ComputeGain(engine::Vector4 c) {
  return {std::max(0.0f, c.x + c.w), std::max(0.0f, c.y + c.w), std::max(0.0f, c.z + c.w)};
}

GradingCurve GradingCurve::Identity() {
  GradingCurve c;
  // Dividing by kSamples - 1 puts the ends exactly on 0 and 1: sample 0 is 0 and sample 127 is
  // 127/127.
  for (int i = 0; i < kSamples; ++i) c.samples[static_cast<size_t>(i)] = static_cast<float>(i) / (kSamples - 1);
  return c;
}

GradingCurve GradingCurve::Constant(float value) {
  GradingCurve c;
  c.samples.fill(value);
  return c;
}

void BlitFullscreenTriangle(engine::CommandBuffer& buffer, const engine::RenderTargetIdentifier& source,
                            const engine::RenderTargetIdentifier& destination, const PropertySheet* sheet, int pass,
                            bool clear) {
  // The target is set before the optional clear so that the clear applies to the destination.
  buffer.SetRenderTarget(destination);
  if (clear) buffer.ClearRenderTarget(true, true, engine::Color(0, 0, 0, 0));
  // Without a sheet the caller's pass is ignored and -1 is sent with a null material. Only the
  // material is handed over; the sheet's keywords and property block are not passed.
  buffer.Blit(source, destination, sheet ? sheet->material() : nullptr, sheet ? pass : -1);
}

void ColorGradingSettings::Register() {
  // The static initialiser runs the registration on the first call only; later calls do nothing.
  static const bool done = [] {
    engine::ScriptableObjectRegistry::Register<ColorGradingSettings>(kTypeName);
    auto curve = [](GradingCurve ColorGradingSettings::*member) {
      return [member](ColorGradingSettings& s, const engine::FieldValue& v) {
        std::vector<float> samples;
        // The length is checked before anything is copied, so a list of 127 samples returns false
        // and leaves the curve whole.
        if (!v.Get(samples) || samples.size() != GradingCurve::kSamples) return false;
        std::copy(samples.begin(), samples.end(), (s.*member).samples.begin());
        return true;
      };
    };
    // A pointer to member cannot name one element of the mixer array, so each row gets a setter
    // that captures its index.
    auto mixer = [](size_t row) {
      return [row](ColorGradingSettings& s, const engine::FieldValue& v) { return v.Get(s.mixer[row]); };
    };
    engine::SerializedFields::Of<ColorGradingSettings>(kTypeName)
        .Field("userLookupWidth", &ColorGradingSettings::userLookupWidth)
        .Field("userLookupHeight", &ColorGradingSettings::userLookupHeight)
        .Field("userLookupContribution", &ColorGradingSettings::userLookupContribution)
        .Field("temperature", &ColorGradingSettings::temperature)
        .Field("tint", &ColorGradingSettings::tint)
        .Field("colorFilter", &ColorGradingSettings::colorFilter)
        .Field("hueShift", &ColorGradingSettings::hueShift)
        .Field("saturation", &ColorGradingSettings::saturation)
        .Field("brightness", &ColorGradingSettings::brightness)
        .Field("contrast", &ColorGradingSettings::contrast)
        .Custom("mixerRed", mixer(0))
        .Custom("mixerGreen", mixer(1))
        .Custom("mixerBlue", mixer(2))
        .Field("lift", &ColorGradingSettings::lift)
        .Field("gamma", &ColorGradingSettings::gamma)
        .Field("gain", &ColorGradingSettings::gain)
        .Custom("master", curve(&ColorGradingSettings::master))
        .Custom("red", curve(&ColorGradingSettings::red))
        .Custom("green", curve(&ColorGradingSettings::green))
        .Custom("blue", curve(&ColorGradingSettings::blue))
        .Custom("hueVsHue", curve(&ColorGradingSettings::hueVsHue))
        .Custom("hueVsSaturation", curve(&ColorGradingSettings::hueVsSaturation))
        .Custom("saturationVsSaturation", curve(&ColorGradingSettings::saturationVsSaturation))
        .Custom("luminanceVsSaturation", curve(&ColorGradingSettings::luminanceVsSaturation));
    return true;
  }();
  (void)done;
}

}  // namespace kestrel::platform
