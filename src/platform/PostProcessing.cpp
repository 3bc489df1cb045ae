#include "platform/PostProcessing.h"

#include <algorithm>

namespace kestrel::platform {

PropertySheet& PropertySheetFactory::Get(const std::string& shaderName) {
  std::unique_ptr<PropertySheet>& sheet = sheets_[shaderName];
  if (!sheet) {
    engine::Ref<engine::Shader> shader = engine::Shader::Find(shaderName);
    if (!shader) shader = engine::Shader::Define(shaderName);
    sheet = std::make_unique<PropertySheet>(engine::Material::Create(shader));
  }
  return *sheet;
}

engine::Vector3 ColorUtilities::ComputeColorBalance(float temperature, float tint) {
  const float t = temperature / 200.0f, g = tint / 200.0f;
  return {1 + t - g / 2, 1 + g, 1 - t - g / 2};
}

engine::Vector3 ColorUtilities::ComputeLift(engine::Vector4 c) { return {c.x + c.w - 1, c.y + c.w - 1, c.z + c.w - 1}; }

engine::Vector3 ColorUtilities::ComputeInverseGamma(engine::Vector4 c) {
  auto inv = [&](float v) { return 1.0f / std::max(0.001f, v + c.w); };
  return {inv(c.x), inv(c.y), inv(c.z)};
}

engine::Vector3 ColorUtilities::ComputeGain(engine::Vector4 c) {
  return {std::max(0.0f, c.x + c.w), std::max(0.0f, c.y + c.w), std::max(0.0f, c.z + c.w)};
}

GradingCurve GradingCurve::Identity() {
  GradingCurve c;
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
  buffer.SetRenderTarget(destination);
  if (clear) buffer.ClearRenderTarget(true, true, engine::Color(0, 0, 0, 0));
  buffer.Blit(source, destination, sheet ? sheet->material() : nullptr, sheet ? pass : -1);
}

}  // namespace kestrel::platform
