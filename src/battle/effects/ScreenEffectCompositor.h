#pragma once
// Full-screen effects drawn over the battle camera's image. The effect camera
// on the main battle camera decides each frame whether the scene renders into
// an off-screen buffer, at what fraction of the screen (the smallest render
// scale a filter asks for), and which two buffers the filters ping-pong
// between; the compositor on its child camera chains the shown filters through
// those buffers and draws the overlays on top, scaling the reduced image up
// with the last copy. With no effect shown the child camera is off and costs
// nothing. Main thread only.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "render/CameraRenderTarget.h"
#include "session/ScreenEffectSlots.h"

namespace kestrel::battle {

class ScreenEffectCompositor;

class ScreenEffectCamera : public engine::Behaviour, public engine::ICameraRenderCallbacks {
 public:
  static constexpr int kDefaultWidth = 1920, kDefaultHeight = 1080;

  /// Collects the shown effects; the child camera renders exactly while any is shown, the render
  /// target's blit exactly while none is (each frame, after the effects were activated).
  void CollectAndShow();
  /// Turns capture on, rescales or off from the latest collection, then lays out the buffers
  /// (each frame before the main camera culls).
  void Decide();
  /// Capture at a fraction of the screen (on) or back at the full size (off); nothing without the
  /// main camera or a target provider.
  void SetCapture(bool on, float scale);
  /// Manages the temporary buffer and the render target's provider for the size (see the source).
  void ApplyCapture(bool on, render::IntPair size);
  /// Source and destination: the provider's texture and the temporary buffer, in that order unless
  /// `startOnTemporary`; both null without a provider.
  void PrepareBuffers(bool startOnTemporary);
  void SwapBuffers();
  /// Gives the temporary buffer back to the pool.
  void ReleaseBuffer();

  engine::Ref<engine::RenderTexture> GetSourceBuffer() const { return source_; }
  engine::Ref<engine::RenderTexture> GetDestinationBuffer() const { return destination_; }
  engine::Ref<engine::RenderTexture> GetTemporaryBuffer() const { return temporary_; }
  /// -1 no buffers, 0 the provider's texture first, 1 the temporary buffer first.
  int GetBufferPhase() const { return phase_; }
  float GetRenderScale() const { return renderScale_; }
  bool IsFilterCapture() const { return filterCapture_; }
  bool IsOverlayCapture() const { return overlayCapture_; }
  render::IntPair GetFullSize() const { return fullSize_; }
  bool HasFilters() const { return hasFilters_; }
  bool HasOverlays() const { return hasOverlays_; }
  float GetMinimumRenderScale() const { return minimumScale_; }
  engine::Ref<engine::Camera> GetEffectCamera() const { return effectCamera_; }
  engine::Ref<ScreenEffectCompositor> GetCompositor() const { return compositor_; }

  void OnPreCull() override { Decide(); }
  std::unique_ptr<engine::Component> Clone() const override;

  /// What the effect cameras of the process did, for the host's summary.
  struct Tally {
    int starts = 0;            ///< effect cameras started
    int withCompositor = 0;    ///< of them, those that found a compositor among their children
    long long collections = 0; ///< frames the shown effects were collected
    long long shownFrames = 0; ///< of them, frames with an effect shown
    long long compositions = 0;///< effect camera images composed
  };
  static Tally& GetTally();

 protected:
  void Start() override;
  void LateUpdate() override { CollectAndShow(); }
  void OnDestroy() override { ReleaseBuffer(); }

 private:
  render::IRenderTargetProvider* Provider();
  void EnsureTemporary(render::IntPair size);

  engine::Ref<engine::Camera> mainCamera_;
  engine::Ref<engine::Camera> effectCamera_;
  render::IntPair fullSize_{kDefaultWidth, kDefaultHeight};
  render::IRenderTargetProvider* provider_ = nullptr;
  engine::Ref<engine::Component> providerComponent_;
  engine::Ref<render::CameraRenderTarget> renderTarget_;
  bool filterCapture_ = false, overlayCapture_ = false;
  float renderScale_ = 1.0f;
  int phase_ = -1;
  engine::Ref<engine::RenderTexture> temporary_;
  engine::Ref<engine::RenderTexture> source_, destination_;
  engine::Ref<ScreenEffectCompositor> compositor_;
  bool hasFilters_ = false, hasOverlays_ = false;
  float minimumScale_ = 1.0f;
};

class ScreenEffectCompositor : public engine::Behaviour, public engine::ICameraRenderCallbacks {
 public:
  /// The source texture property every effect material reads.
  static constexpr const char* kSourceTexture = "_MainTex";
  static int SourceTextureId();

  struct Collection {
    bool hasFilters = false, hasOverlays = false;
    float minimumScale = 1.0f;
  };
  ScreenEffectCompositor();
  /// Refills both lists from the shown effects in slot order (their storage is kept).
  Collection CollectEffects();
  /// With the depth effect on and no filters, the source buffer is copied into the destination.
  void PreRender();
  /// The filter chain, then the overlays (see the source for the targets).
  void Compose();

  const std::vector<session::ScreenEffect>& GetFilters() const { return filters_; }
  const std::vector<session::ScreenEffect>& GetOverlays() const { return overlays_; }
  void SetParent(engine::Ref<ScreenEffectCamera> parent) { parent_ = parent; }

  void OnPreRender() override { PreRender(); }
  void OnPostRender() override { Compose(); }
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override;

 private:
  engine::Ref<ScreenEffectCamera> parent_;
  std::vector<session::ScreenEffect> filters_, overlays_;
};

/// Applies one material pass to its camera's image.
class MaterialBlitEffect : public engine::Behaviour, public engine::ICameraRenderCallbacks {
 public:
  engine::Ref<engine::Material> material;
  int pass = 0;

  bool WantsRenderImage() const override { return true; }
  void OnRenderImage(const engine::Ref<engine::RenderTexture>& source,
                     const engine::Ref<engine::RenderTexture>& destination) override;
  std::unique_ptr<engine::Component> Clone() const override;
};

}  // namespace kestrel::battle
