#pragma once
// The battle scene's render target: the resolution the world cameras render
// at, and the provider whose texture they render into instead of the screen.
// Cameras that take part carry a CameraTargetClient; the target points every
// listed client at the provider's texture when one is installed and back at
// the screen when it goes, and a blit camera drawn last (depth 100) copies
// the texture to the screen while a provider is installed. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/BattleSingleton.h"
#include "engine/Camera.h"
#include "engine/ui/UiEvent.h"
#include "render/ObservableValue.h"

namespace kestrel::render {

/// Something that owns a texture the world cameras can render into.
class IRenderTargetProvider {
 public:
  virtual ~IRenderTargetProvider() = default;
  /// Makes (or remakes) the target at the size.
  virtual void Allocate(int width, int height) = 0;
  virtual engine::Ref<engine::RenderTexture> GetColorTexture() const = 0;
  /// The depth buffer to render into; by default the colour texture's own.
  virtual engine::RenderBuffer GetDepthBuffer() const {
    engine::Ref<engine::RenderTexture> t = GetColorTexture();
    return t ? t->depthBuffer() : engine::RenderBuffer{};
  }
  /// Frees the target.
  virtual void Release() = 0;
};

/// A provider of one render texture: 24-bit depth, point filtering, no mip maps.
class RenderTextureTarget final : public IRenderTargetProvider {
 public:
  ~RenderTextureTarget() override { Release(); }
  /// Releases a held texture first.
  void Allocate(int width, int height) override;
  engine::Ref<engine::RenderTexture> GetColorTexture() const override { return texture_; }
  engine::RenderBuffer GetDepthBuffer() const override;
  void Release() override;

 private:
  engine::Ref<engine::RenderTexture> texture_;
};

class CameraTargetClient;

/// The blit camera's hook: after its camera rendered, the scene's target copies its texture.
class BlitHook final : public engine::Behaviour, public engine::ICameraRenderCallbacks {
 public:
  void OnPostRender() override;
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<BlitHook>(*this); }
};

class CameraRenderTarget final : public BattleSingleton<CameraRenderTarget> {
 public:
  static constexpr const char* kBlitCameraName = "RenderTargetBlit";
  static constexpr float kBlitDepth = 100.0f;

  float scale = 1.0f;

  /// Stored only; it takes effect when a provider is installed next.
  void SetResolution(int width, int height) { resolution_ = {width, height}; }
  IntPair GetResolution() const { return resolution_; }
  /// The installed provider; null when none is, or when it was an engine object since destroyed.
  IRenderTargetProvider* GetTargetProvider() const;
  /// The same provider again changes nothing; else the listed cameras go back to the screen,
  /// the old provider is released, the new one is made at the stored resolution and the
  /// cameras pointed at it, and the blit is active exactly while a provider is installed.
  void SetProvider(IRenderTargetProvider* provider);
  /// Activates the blit camera's object (or reports whether it is active).
  void SetBlitActive(bool on);
  bool IsBlitActive() const;
  /// The provider's texture to the screen, when the blit hook is enabled and a provider installed.
  void Blit();
  const engine::Ref<BlitHook>& GetBlitHook() const { return blitHook_; }
  /// The size of the target the world cameras render into while a provider
  /// has one active; none while they render to the screen.
  std::optional<IntPair> GetActiveTargetSize() const { return activeTarget_; }
  void SetActiveTargetSize(std::optional<IntPair> size) { activeTarget_ = size; }
  /// The provider's colour texture, else the one set here; none while the world renders to the screen.
  engine::Ref<engine::RenderTexture> GetColorTexture() const;
  void SetColorTexture(engine::Ref<engine::RenderTexture> texture) { colorTexture_ = std::move(texture); }

  // ---- the client cameras, class-wide ----
  /// Listed once; CamerasChanged only when the list changed.
  static void AddCamera(CameraTargetClient* client);
  static void RemoveCamera(CameraTargetClient* client);
  /// Every listed live client's camera gets the provider's texture (none: the screen).
  static void ApplyToCameras(IRenderTargetProvider* provider);
  static size_t CameraCount();
  static int AddCamerasChangedListener(std::function<void()> listener);
  static void RemoveCamerasChangedListener(int token);

 protected:
  /// Starts at the screen's size and makes the blit camera.
  void OnInit() override;
  /// Sends the cameras back to the screen, releases the provider and destroys the blit camera.
  void OnRelease() override;

 private:
  IntPair resolution_;
  std::optional<IntPair> activeTarget_;
  engine::Ref<engine::RenderTexture> colorTexture_;
  IRenderTargetProvider* provider_ = nullptr;
  // A provider that is an engine object is tested for life before use.
  engine::Ref<engine::Object> providerObject_;
  bool providerIsObject_ = false;
  engine::Ref<engine::GameObject> blitObject_;
  engine::Ref<BlitHook> blitHook_;
  // Without a blit camera (a target made outside a scene) the switch alone is kept.
  bool blitActive_ = false;
};

/// On a camera that renders into the scene's target while one is installed.
class CameraTargetClient final : public engine::Behaviour, public engine::ICameraRenderCallbacks {
 public:
  /// Whether the camera re-binds the target itself before culling and rendering.
  bool renderIntoTarget = true;

  const engine::Ref<engine::Camera>& GetCamera() const { return camera_; }
  void OnPreCull() override;
  void OnPreRender() override;
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  IRenderTargetProvider* ActiveProvider() const;
  engine::Ref<engine::Camera> camera_;
};

}  // namespace kestrel::render
