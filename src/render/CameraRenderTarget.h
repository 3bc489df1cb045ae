#pragma once
// The battle scene's render target: the resolution the world cameras render
// at, and the provider whose texture they render into instead of the screen.
// So far it keeps the provider and the blit switch; the client cameras and the
// blit camera come with the camera helpers.

#include <optional>

#include "core/BattleSingleton.h"
#include "engine/Camera.h"
#include "render/ObservableValue.h"

namespace kestrel::render {

/// Something that owns a texture the world cameras can render into.
class IRenderTargetProvider {
 public:
  virtual ~IRenderTargetProvider() = default;
  /// Makes (or remakes) the target at the size.
  virtual void Allocate(int width, int height) = 0;
  virtual engine::Ref<engine::RenderTexture> GetColorTexture() const = 0;
  /// Frees the target.
  virtual void Release() = 0;
};

class CameraRenderTarget final : public BattleSingleton<CameraRenderTarget> {
 public:
  /// Stored only; it takes effect when a provider is installed next.
  void SetResolution(int width, int height) { resolution_ = {width, height}; }
  IntPair GetResolution() const { return resolution_; }
  /// The installed provider; null when none is, or when it was an engine object since destroyed.
  IRenderTargetProvider* GetTargetProvider() const;
  /// The same provider again changes nothing; else the old one is released, the new one is made at
  /// the stored resolution, and the blit is active exactly while a provider is installed.
  void SetProvider(IRenderTargetProvider* provider);
  /// Whether the provider's texture is copied to the screen after the cameras render.
  void SetBlitActive(bool on) { blitActive_ = on; }
  bool IsBlitActive() const { return blitActive_; }
  /// The size of the target the world cameras render into while a provider
  /// has one active; none while they render to the screen.
  std::optional<IntPair> GetActiveTargetSize() const { return activeTarget_; }
  void SetActiveTargetSize(std::optional<IntPair> size) { activeTarget_ = size; }
  /// The provider's colour texture, else the one set here; none while the world renders to the screen.
  engine::Ref<engine::RenderTexture> GetColorTexture() const;
  void SetColorTexture(engine::Ref<engine::RenderTexture> texture) { colorTexture_ = std::move(texture); }

 protected:
  /// Starts at the screen's size.
  void OnInit() override;
  /// Releases the provider.
  void OnRelease() override;

 private:
  IntPair resolution_;
  std::optional<IntPair> activeTarget_;
  engine::Ref<engine::RenderTexture> colorTexture_;
  IRenderTargetProvider* provider_ = nullptr;
  // A provider that is an engine object is tested for life before use.
  engine::Ref<engine::Object> providerObject_;
  bool providerIsObject_ = false;
  bool blitActive_ = false;
};

}  // namespace kestrel::render
