#pragma once
// The battle's scene-capture cameras. The rig mirrors the main camera on a
// child capture camera, hands out a colour and a depth texture as the scene's
// render-target provider, publishes them as global textures while capture
// mode is on, and follows the class-wide capture level (0 to 3, set by the
// battle quality) with its capture objects and two effects. The capture
// camera's CaptureBufferCamera renders into screen-sized buffers each frame;
// ReplacementCamera draws the scene with a replacement shader into a global
// texture; GlobalTextureCamera renders into a 512 x 512 global texture and
// post-processes it with a linked renderer's material. Main thread only.

#include <functional>
#include <memory>
#include <utility>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/CommandBuffer.h"
#include "engine/Material.h"
#include "render/CameraRenderTarget.h"

namespace kestrel::render {

/// An effect of the rig switched by the capture level: slot 0 is effect A, slot 1 effect B.
class SceneCaptureEffect final : public engine::Behaviour {
 public:
  int slot = 0;
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<SceneCaptureEffect>(*this); }
};

/// On the capture camera's child: the camera it mirrors and the rig.
class CaptureCameraLink final : public engine::Behaviour {
 public:
  engine::Ref<engine::Camera> mainCamera;
  engine::Ref<engine::Behaviour> rig;
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<CaptureCameraLink>(*this); }
};

class SceneCaptureRig final : public engine::Behaviour, public IRenderTargetProvider {
 public:
  static constexpr const char* kCaptureCameraPath = "CaptureCamera";
  static constexpr const char* kCaptureObjectsPath = "CaptureObjects";
  static constexpr const char* kCaptureKeyword = "_SCENE_CAPTURE";
  static constexpr const char* kDepthNormalsKeyword = "_SCENE_DEPTH_NORMALS";
  static constexpr const char* kColorTextureName = "_SceneColorTexture";
  static constexpr const char* kDepthTextureName = "_SceneDepthTexture";
  static constexpr const char* kCommandBufferName = "SceneCapture";

  /// The battle's main and battle cameras (the battle layer fills it; none outside a battle).
  struct BattleCameras {
    engine::Ref<engine::Camera> main;
    engine::Ref<engine::Camera> battle;
  };
  static void SetCameraSource(std::function<BattleCameras()> source);

  /// 1 at start.
  static int captureLevel();
  static void SetCaptureLevel(int level);
  /// Levels 0 and 1.
  static bool IsHighCaptureLevel();
  /// The object markers run while this is non-zero (1 at start); 0 drops them all.
  static int markersEnabled();
  static void SetMarkersEnabled(int enabled);

  bool captureMode = false;
  bool depthNormalsMode = false;

  SceneCaptureRig();
  void AttachCamera(engine::Ref<engine::Camera> camera);
  /// The level's objects and effects, once per level change.
  void ApplyCaptureLevel();
  void SetCaptureMode(bool on);
  void SetDepthNormalsMode(bool on);
  void ShowCaptureObjects(bool on);
  void SetEffectA(bool on);
  void SetEffectB(bool on);
  void DisableAll();
  void PublishTextures();
  /// Each frame: the main camera mirrored, the textures published in capture mode.
  void Refresh();

  // Provider: a colour and a depth texture at the size.
  void Allocate(int width, int height) override;
  engine::Ref<engine::RenderTexture> GetColorTexture() const override { return colorTexture_; }
  engine::RenderBuffer GetDepthBuffer() const override;
  void Release() override;

  const engine::Ref<engine::Camera>& GetMainCamera() const { return mainCamera_; }
  const engine::Ref<engine::Camera>& GetCaptureCamera() const { return captureCamera_; }
  const engine::Ref<engine::RenderTexture>& GetDepthTexture() const { return depthTexture_; }
  const std::shared_ptr<engine::CommandBuffer>& GetCommandBuffer() const { return commandBuffer_; }
  int GetAppliedLevel() const { return appliedLevel_; }
  int colorTextureId() const { return colorTextureId_; }
  int depthTextureId() const { return depthTextureId_; }
  /// Gives both textures back to the pool and forgets them.
  void ReleaseTextures();
  /// The capture camera's buffers, kept for a frame.
  void SetFrameTextures(engine::Ref<engine::RenderTexture> color, engine::Ref<engine::RenderTexture> depth);
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override;
  void LateUpdate() override { Refresh(); }
  void OnDestroy() override;

 private:
  engine::Behaviour* Effect(int slot);
  engine::Ref<engine::RenderTexture> colorTexture_;
  engine::Ref<engine::RenderTexture> depthTexture_;
  int colorTextureId_;
  int depthTextureId_;
  engine::Ref<engine::Camera> mainCamera_;
  engine::Ref<engine::Camera> battleCamera_;
  engine::Ref<engine::Camera> captureCamera_;
  engine::Ref<CaptureCameraLink> captureCameraLink_;
  engine::Ref<CameraRenderTarget> targetSwitch_;
  std::shared_ptr<engine::CommandBuffer> commandBuffer_;
  int appliedLevel_ = -1;
  engine::Ref<engine::Behaviour> effects_[2];
  bool effectsLooked_[2] = {false, false};
};

/// On the capture camera: screen-sized buffers for the rig each frame, its colour as the output.
class CaptureBufferCamera final : public engine::Behaviour, public engine::ICameraRenderCallbacks {
 public:
  engine::Ref<SceneCaptureRig> rig;
  void OnPreRender() override;
  bool WantsRenderImage() const override { return true; }
  void OnRenderImage(const engine::Ref<engine::RenderTexture>& source,
                     const engine::Ref<engine::RenderTexture>& destination) override;
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override;

 private:
  engine::Ref<engine::Camera> camera_;
};

class ReplacementCamera final : public engine::Behaviour {
 public:
  static constexpr const char* kGlobalTextureName = "_ReplacementTexture";
  static constexpr const char* kScreenShader = "Hidden/ReplacementScreen";
  static constexpr const char* kOverlayShader = "Hidden/ReplacementOverlay";
  static constexpr const char* kReplacementShader = "Hidden/ReplacementPass";
  static constexpr const char* kReplacementTag = "RenderType";

  /// Shown with the screen material while the replacement pass runs.
  engine::Ref<engine::GameObject> displayObject;
  /// The camera whose projection is mirrored.
  engine::Ref<engine::Camera> sourceCamera;
  /// Its first camera takes this camera's culling mask at start.
  engine::Ref<engine::GameObject> configObject;

  static bool enabled();
  /// Stores the switch and applies it to the given camera's rig (null: the switch alone).
  static void SetEnabled(bool on, ReplacementCamera* instance = nullptr);

  const engine::Ref<engine::RenderTexture>& targetTexture() const { return target_; }
  const engine::Ref<engine::Material>& screenMaterial() const { return screenMaterial_; }
  const engine::Ref<engine::Material>& overlayMaterial() const { return overlayMaterial_; }
  int globalTextureId() const { return globalTextureId_; }
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Apply();
  int globalTextureId_ = -1;
  engine::Ref<engine::RenderTexture> target_;
  engine::Ref<engine::Material> screenMaterial_;
  engine::Ref<engine::Material> overlayMaterial_;
  engine::Ref<engine::Camera> camera_;
  int32_t savedCullingMask_ = -1;
};

class GlobalTextureCamera final : public engine::Behaviour, public engine::ICameraRenderCallbacks {
 public:
  static constexpr const char* kDefaultGlobalName = "_GlobalCameraTexture";
  static constexpr int kSize = 512;
  std::string globalName = kDefaultGlobalName;
  /// Its renderer is switched off and its material post-processes the image.
  engine::Ref<engine::GameObject> linkedObject;
  engine::Ref<engine::RenderTexture> texture;

  /// Runs the set-up again (the capture objects turned on).
  void Setup();
  void OnPostRender() override;
  const engine::Ref<engine::Material>& material() const { return material_; }
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override { Setup(); }
  void OnDestroy() override;

 private:
  engine::Ref<engine::Camera> camera_;
  int globalTextureId_ = 0;
  bool ownsTexture_ = false;
  engine::Ref<engine::Material> material_;
};

/// Keeps its object's camera from the start (for code that reads it later).
class CameraCache final : public engine::Behaviour {
 public:
  const engine::Ref<engine::Camera>& GetCamera() const { return camera_; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<CameraCache>(); }

 protected:
  void Start() override { camera_ = GetComponent<engine::Camera>(); }

 private:
  engine::Ref<engine::Camera> camera_;
};

}  // namespace kestrel::render
