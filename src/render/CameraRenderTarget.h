#pragma once
// The battle scene's render target: the resolution the world cameras render
// at. So far it keeps the resolution the quality code sets; the target
// providers and the blit camera come with the camera helpers.

#include <optional>

#include "core/BattleSingleton.h"
#include "engine/Camera.h"
#include "render/ObservableValue.h"

namespace kestrel::render {

class CameraRenderTarget final : public BattleSingleton<CameraRenderTarget> {
 public:
  /// Stored only; it takes effect when a provider is installed next.
  void SetResolution(int width, int height) { resolution_ = {width, height}; }
  IntPair GetResolution() const { return resolution_; }
  /// The size of the target the world cameras render into while a provider
  /// has one active; none while they render to the screen.
  std::optional<IntPair> GetActiveTargetSize() const { return activeTarget_; }
  void SetActiveTargetSize(std::optional<IntPair> size) { activeTarget_ = size; }
  /// The active provider's colour texture; none while the world renders to the screen.
  engine::Ref<engine::RenderTexture> GetColorTexture() const { return colorTexture_; }
  void SetColorTexture(engine::Ref<engine::RenderTexture> texture) { colorTexture_ = std::move(texture); }

 protected:
  /// Starts at the screen's size.
  void OnInit() override;

 private:
  IntPair resolution_;
  std::optional<IntPair> activeTarget_;
  engine::Ref<engine::RenderTexture> colorTexture_;
};

}  // namespace kestrel::render
