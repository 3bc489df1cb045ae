/*
 * Captures the scene into a colour and a depth texture and offers them to shaders under global
 * names. The rig attaches to a main camera and links itself to its capture camera; before each
 * render CaptureBufferCamera gives back the rig's last pair, takes a new one and draws into it,
 * then copies the colour on to the destination. The capture level, the marker setting, the
 * replacement switch and the camera source are shared by all instances, while textures and cameras
 * belong to one. ReplacementCamera and GlobalTextureCamera work apart from that pair, with targets
 * of their own.
 */
#include "render/SceneCaptureRig.h"

#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

namespace kestrel::render {

namespace {
int g_captureLevel = 1;
int g_markersEnabled = 1;
bool g_replacementEnabled = false;

// A function-local static is built on first use, so a source can be set during static
// initialisation of another file.
std::function<SceneCaptureRig::BattleCameras()>& CameraSource() {
  static std::function<SceneCaptureRig::BattleCameras()> source;
  return source;
}

// Runs a one-command buffer at once. A null texture publishes None, so the id does not go on
// naming an earlier texture.
void PublishGlobal(int id, const engine::Ref<engine::RenderTexture>& texture) {
  engine::CommandBuffer publish;
  publish.SetGlobalTexture(id, texture ? engine::RenderTargetIdentifier::Of(texture) : engine::RenderTargetIdentifier::None());
  engine::Graphics::ExecuteCommandBuffer(publish);
}

// Copies the lens only; pose, culling mask and clear flags stay the target camera's own.
void MirrorProjection(const engine::Camera& from, engine::Camera& to) {
  to.SetAspect(from.aspect());
  to.SetNearClipPlane(from.nearClipPlane());
  to.SetFarClipPlane(from.farClipPlane());
  to.SetFieldOfView(from.fieldOfView());
}
}  // namespace

// ---- rig ----

void SceneCaptureRig::SetCameraSource(std::function<BattleCameras()> source) { CameraSource() = std::move(source); }
int SceneCaptureRig::captureLevel() { return g_captureLevel; }
// Only stores the level; a rig takes it up at its next ApplyCaptureLevel.
void SceneCaptureRig::SetCaptureLevel(int level) { g_captureLevel = level; }
int SceneCaptureRig::markersEnabled() { return g_markersEnabled; }
void SceneCaptureRig::SetMarkersEnabled(int enabled) { g_markersEnabled = enabled; }
// The two levels at which ApplyCaptureLevel shows the capture objects.
bool SceneCaptureRig::IsHighCaptureLevel() { return g_captureLevel == 0 || g_captureLevel == 1; }

SceneCaptureRig::SceneCaptureRig()
    : colorTextureId_(engine::Shader::PropertyToID(kColorTextureName)),
      depthTextureId_(engine::Shader::PropertyToID(kDepthTextureName)) {}

// Copies the two mode flags only. Cameras, textures and the command buffer stay with this rig, and
// the copy gets its own when it attaches.
std::unique_ptr<engine::Component> SceneCaptureRig::Clone() const {
  auto copy = std::make_unique<SceneCaptureRig>();
  copy->captureMode = captureMode;
  copy->depthNormalsMode = depthNormalsMode;
  return copy;
}

void SceneCaptureRig::Start() {
  // Calling an empty std::function would throw.
  if (!CameraSource()) return;
  const BattleCameras cameras = CameraSource()();
  // One camera is enough to go on. With only a battle camera AttachCamera returns at once, and
  // Refresh later attaches the engine's main camera.
  if (!cameras.main && !cameras.battle) return;
  mainCamera_ = cameras.main;
  battleCamera_ = cameras.battle;
  // Must come before AttachCamera, which reaches ShowCaptureObjects through the capture level and
  // registers this rig as provider there.
  targetSwitch_ = engine::Ref<CameraRenderTarget>(CameraRenderTarget::GetInstance());
  AttachCamera(cameras.main);
}

void SceneCaptureRig::AttachCamera(engine::Ref<engine::Camera> camera) {
  if (!camera) return;
  mainCamera_ = camera;
  if (engine::Ref<engine::Transform> child = transform()->Find(kCaptureCameraPath)) {
    child->SetPositionAndRotation(transform()->position(), transform()->rotation());
    captureCamera_ = child->gameObject()->GetComponent<engine::Camera>();
    if (captureCamera_) {
      captureCamera_->clearFlags = 4;
      MirrorProjection(*camera, *captureCamera_);
      captureCamera_->allowHDR = false;
      captureCamera_->allowMSAA = false;
      captureCamera_->allowDynamicResolution = false;
    }
    // Makes the camera a direct child of the rig wherever the path found it; true keeps the world
    // pose set above.
    child->SetParent(transform(), true);
    captureCameraLink_ = child->gameObject()->AddComponent<CaptureCameraLink>();
    captureCameraLink_->mainCamera = camera;
    // The way back from the camera's object to the rig: CaptureBufferCamera reads this link when
    // it has no rig of its own.
    captureCameraLink_->rig = engine::Ref<engine::Behaviour>(this);
  }
  // Capture mode wins when both flags are set: turning it on clears depthNormalsMode, so the next
  // call passes false.
  SetCaptureMode(captureMode);
  SetDepthNormalsMode(depthNormalsMode);
  // Matches none of the levels 0 to 3, so the level is applied in full even if it has not changed
  // since the last attach.
  appliedLevel_ = -1;
  ApplyCaptureLevel();
  if (commandBuffer_) mainCamera_->RemoveCommandBuffer(engine::CameraEvent::kBeforeForwardOpaque, commandBuffer_);
  commandBuffer_ = std::make_shared<engine::CommandBuffer>();
  commandBuffer_->name = kCommandBufferName;
  mainCamera_->AddCommandBuffer(engine::CameraEvent::kBeforeForwardOpaque, commandBuffer_);
}

// Level 0 shows the capture objects with effect A, level 1 the objects alone, levels 2 and 3
// neither. Another level keeps what is on screen: going from 1 to 4 leaves the objects shown.
void SceneCaptureRig::ApplyCaptureLevel() {
  const int level = g_captureLevel;
  if (level == appliedLevel_) return;
  appliedLevel_ = level;
  switch (level) {
    case 0:
      ShowCaptureObjects(true), SetEffectA(true), SetEffectB(false);
      break;
    case 1:
      ShowCaptureObjects(true), SetEffectA(false), SetEffectB(false);
      break;
    case 2:
    case 3:
      ShowCaptureObjects(false), SetEffectA(false), SetEffectB(false);
      break;
    default:
      break;  // remembered, nothing changed
  }
}

// The two modes exclude each other: turning one on turns the other off. The calls between the
// setters end after one step, because neither off branch calls back.
void SceneCaptureRig::SetCaptureMode(bool on) {
  captureMode = on;
  if (on) {
    SetDepthNormalsMode(false);
    engine::Shader::EnableKeyword(kCaptureKeyword);
  } else {
    if (mainCamera_) mainCamera_->SetTargetTexture(nullptr);
    engine::Shader::DisableKeyword(kCaptureKeyword);
  }
  engine::Shader::DisableKeyword(kDepthNormalsKeyword);
}

void SceneCaptureRig::SetDepthNormalsMode(bool on) {
  depthNormalsMode = on;
  if (on) {
    SetCaptureMode(false);
    if (mainCamera_) {
      mainCamera_->SetTargetTexture(nullptr);
      mainCamera_->SetDepthTextureMode(2);
    }
    engine::Shader::DisableKeyword(kCaptureKeyword);
    engine::Shader::DisableKeyword(kDepthNormalsKeyword);
  } else if (mainCamera_) {
    mainCamera_->SetDepthTextureMode(engine::Camera::kDepthTextureNone);
  }
}

void SceneCaptureRig::ShowCaptureObjects(bool on) {
  if (engine::Ref<engine::Transform> objects = transform()->Find(kCaptureObjectsPath)) {
    if (on) {
      // Setup comes before activation, so the camera has its target texture by the time the object
      // can render.
      if (auto global = objects->gameObject()->GetComponent<GlobalTextureCamera>()) global->Setup();
    }
    objects->gameObject()->SetActive(on);
  }
  if (captureCamera_) captureCamera_->gameObject()->SetActive(on);
  if (targetSwitch_) targetSwitch_->SetProvider(on ? this : nullptr);
}

// Finds the effect for a slot, 0 or 1, on first use and keeps the answer. A miss is kept too, so
// an effect component added later is not found; of two with the same slot the first wins.
engine::Behaviour* SceneCaptureRig::Effect(int slot) {
  if (!effectsLooked_[slot]) {
    effectsLooked_[slot] = true;
    for (const engine::Ref<SceneCaptureEffect>& e : gameObject()->GetComponents<SceneCaptureEffect>()) {
      if (e->slot == slot) {
        effects_[slot] = engine::Ref<engine::Behaviour>(e.get());
        break;
      }
    }
  }
  return effects_[slot].get();
}

void SceneCaptureRig::SetEffectA(bool on) {
  if (engine::Behaviour* e = Effect(0)) e->SetEnabled(on);
}

void SceneCaptureRig::SetEffectB(bool on) {
  if (engine::Behaviour* e = Effect(1)) e->SetEnabled(on);
}

// Leaves appliedLevel_ as it was, so ApplyCaptureLevel does nothing afterwards until the level
// changes or a camera is attached.
void SceneCaptureRig::DisableAll() {
  ShowCaptureObjects(false);
  SetEffectA(false);
  SetEffectB(false);
}

void SceneCaptureRig::PublishTextures() {
  PublishGlobal(colorTextureId_, colorTexture_);
  PublishGlobal(depthTextureId_, depthTexture_);
}

void SceneCaptureRig::Refresh() {
  if (!mainCamera_) {
    engine::Camera* main = engine::Camera::main();
    if (!main) return;
    AttachCamera(engine::Ref<engine::Camera>(main));
  }
  // Repeated at each refresh, so a changed field of view or aspect reaches the capture camera.
  if (mainCamera_ && captureCamera_) MirrorProjection(*mainCamera_, *captureCamera_);
  if (captureMode) {
    PublishTextures();
    // No null test is needed: without a main camera the method has either attached one or
    // returned.
    mainCamera_->SetDepthTextureMode(engine::Camera::kDepthTextureNone);
    engine::Shader::EnableKeyword(kCaptureKeyword);
  } else {
    engine::Shader::DisableKeyword(kCaptureKeyword);
  }
  engine::Shader::DisableKeyword(kDepthNormalsKeyword);
}

// Gives the pair back to the temporary pool and forgets it, since a pooled texture may be handed
// to another user.
void SceneCaptureRig::ReleaseTextures() {
  engine::RenderTexture::ReleaseTemporary(colorTexture_);
  engine::RenderTexture::ReleaseTemporary(depthTexture_);
  colorTexture_ = nullptr;
  depthTexture_ = nullptr;
}

void SceneCaptureRig::Allocate(int width, int height) {
  // The colour texture's size stands for both, as the two are allocated together below.
  if (colorTexture_ && colorTexture_->width() == width && colorTexture_->height() == height) return;
  ReleaseTextures();
  // No depth bits here: depth goes to the separate 24-bit texture.
  colorTexture_ = engine::RenderTexture::GetTemporary(width, height, 0, engine::RenderTextureFormat::kDefault);
  depthTexture_ = engine::RenderTexture::GetTemporary(width, height, 24, engine::RenderTextureFormat::kDepth);
  colorTexture_->filterMode = engine::FilterMode::kPoint;
  // Point sampling reads a single texel; blending across an edge would give a depth that belongs
  // to neither surface.
  depthTexture_->filterMode = engine::FilterMode::kPoint;
}

engine::RenderBuffer SceneCaptureRig::GetDepthBuffer() const {
  return depthTexture_ ? depthTexture_->depthBuffer() : engine::RenderBuffer{};
}

// Keeps the references, unlike ReleaseTextures, which gives the pair up.
void SceneCaptureRig::Release() {
  if (colorTexture_) colorTexture_->Release();
  if (depthTexture_) depthTexture_->Release();
}

// Does not release the pair it replaces, so call ReleaseTextures first, as OnPreRender does.
void SceneCaptureRig::SetFrameTextures(engine::Ref<engine::RenderTexture> color,
                                       engine::Ref<engine::RenderTexture> depth) {
  colorTexture_ = std::move(color);
  depthTexture_ = std::move(depth);
}

void SceneCaptureRig::OnDestroy() {
  ReleaseTextures();
  if (mainCamera_ && commandBuffer_) {
    mainCamera_->RemoveCommandBuffer(engine::CameraEvent::kBeforeForwardOpaque, commandBuffer_);
  }
  // Another provider may have taken over since; only this rig's own registration is withdrawn.
  if (targetSwitch_ && targetSwitch_->GetTargetProvider() == this) targetSwitch_->SetProvider(nullptr);
}

// ---- capture camera ----

std::unique_ptr<engine::Component> CaptureBufferCamera::Clone() const {
  auto copy = std::make_unique<CaptureBufferCamera>();
  // camera_ is left out: the copy's Start looks up the camera on its own object.
  copy->rig = rig;
  return copy;
}

void CaptureBufferCamera::Start() { camera_ = GetComponent<engine::Camera>(); }

void CaptureBufferCamera::OnPreRender() {
  // The rig links itself when it attaches to the main camera, possibly after this start.
  if (!rig) {
    if (auto link = GetComponent<CaptureCameraLink>()) rig = link->rig.As<SceneCaptureRig>();
  }
  if (!rig) return;
  // The rig's buffers are taken afresh each frame.
  rig->ReleaseTextures();
  // Tested after the release, so when capture is switched off the last pair still goes back at the
  // next render.
  if (!rig->captureMode || !camera_) return;
  // Read at each render, so a new screen size takes effect with the next pair.
  const int w = engine::Screen::width(), h = engine::Screen::height();
  engine::Ref<engine::RenderTexture> color = engine::RenderTexture::GetTemporary(w, h, 0);
  color->readWrite = engine::RenderTextureReadWrite::kLinear;
  engine::Ref<engine::RenderTexture> depth =
      engine::RenderTexture::GetTemporary(w, h, 24, engine::RenderTextureFormat::kDepth);
  rig->SetFrameTextures(color, depth);
  // Only depth is published here; the colour texture follows in PublishTextures, which Refresh
  // calls in capture mode.
  PublishGlobal(rig->depthTextureId(), depth);
  camera_->SetTargetBuffers(color->colorBuffer(), depth->depthBuffer());
}

void CaptureBufferCamera::OnRenderImage(const engine::Ref<engine::RenderTexture>& source,
                                        const engine::Ref<engine::RenderTexture>& destination) {
  // The camera drew into the rig's buffers, so the picture is taken from there. Without them the
  // source passes through and the destination is still filled.
  const bool capture = rig && rig->captureMode && rig->GetColorTexture();
  engine::Graphics::Blit(capture ? rig->GetColorTexture() : source, destination);
}

// ---- replacement camera ----

bool ReplacementCamera::enabled() { return g_replacementEnabled; }

// The switch is shared, but only the given instance follows at once; another one keeps its state
// until its own Apply runs.
void ReplacementCamera::SetEnabled(bool on, ReplacementCamera* instance) {
  g_replacementEnabled = on;
  if (instance) instance->Apply();
}

std::unique_ptr<engine::Component> ReplacementCamera::Clone() const {
  auto copy = std::make_unique<ReplacementCamera>();
  copy->displayObject = displayObject;
  copy->sourceCamera = sourceCamera;
  copy->configObject = configObject;
  return copy;
}

void ReplacementCamera::Start() {
  camera_ = GetComponent<engine::Camera>();
  if (!camera_) return;
  target_ = engine::RenderTexture::GetTemporary(engine::Screen::width(), engine::Screen::height(), 16);
  globalTextureId_ = engine::Shader::PropertyToID(kGlobalTextureName);
  PublishGlobal(globalTextureId_, target_);
  if (configObject) {
    if (auto other = configObject->GetComponent<engine::Camera>()) other->SetCullingMask(camera_->cullingMask());
  }
  // Must be read before Apply, which writes 0 to the camera while the switch is off. A mask of 5
  // is kept here and comes back when the switch goes on.
  savedCullingMask_ = camera_->cullingMask();
  screenMaterial_ = engine::Material::Create(engine::Shader::Find(kScreenShader));
  // Needs the target, the saved mask and the screen material, all set above.
  Apply();
  overlayMaterial_ = engine::Material::Create(engine::Shader::Find(kOverlayShader));
  if (engine::Ref<engine::Shader> replacement = engine::Shader::Find(kReplacementShader)) {
    camera_->SetReplacementShader(replacement, kReplacementTag);
  }
}

void ReplacementCamera::Apply() {
  // SetEnabled can come before Start has found the camera; Start then applies the switch itself.
  if (!camera_) return;
  const bool on = g_replacementEnabled;
  if (displayObject) {
    displayObject->SetActive(on);
    if (auto renderer = displayObject->GetComponent<engine::Renderer>(); renderer && on) {
      renderer->SetSharedMaterial(screenMaterial_);
    }
  }
  camera_->SetTargetTexture(on ? target_ : nullptr);
  camera_->clearFlags = on ? 2 : 4;
  // A mask of 0 selects no layer, so the camera draws no objects while the switch is off.
  camera_->SetCullingMask(on ? savedCullingMask_ : 0);
}

void ReplacementCamera::LateUpdate() {
  // Runs after the frame's ordinary updates, so changes they make to the source camera are
  // included.
  if (g_replacementEnabled && sourceCamera && camera_) MirrorProjection(*sourceCamera, *camera_);
}

void ReplacementCamera::OnDestroy() {
  engine::RenderTexture::ReleaseTemporary(target_);
  target_ = nullptr;
}

// ---- global texture camera ----

std::unique_ptr<engine::Component> GlobalTextureCamera::Clone() const {
  // The texture is not copied, so the copy takes its own in Setup and does not release this one's.
  auto copy = std::make_unique<GlobalTextureCamera>();
  copy->globalName = globalName;
  copy->linkedObject = linkedObject;
  return copy;
}

void GlobalTextureCamera::Setup() {
  camera_ = GetComponent<engine::Camera>();
  globalTextureId_ = engine::Shader::PropertyToID(globalName);
  // ShowCaptureObjects runs Setup each time it shows the objects; a texture already present is
  // kept and only published again.
  if (!texture) {
    texture = engine::RenderTexture::GetTemporary(kSize, kSize, 0);
    ownsTexture_ = true;
  }
  PublishGlobal(globalTextureId_, texture);
  if (camera_) camera_->SetTargetTexture(texture);
  if (linkedObject) {
    if (auto renderer = linkedObject->GetComponent<engine::Renderer>()) {
      // The object is not drawn in the scene; its material is used for the blit in OnPostRender
      // instead.
      renderer->SetEnabled(false);
      material_ = renderer->sharedMaterial();
    }
  }
}

void GlobalTextureCamera::OnPostRender() {
  if (material_) engine::Graphics::Blit(nullptr, engine::Graphics::GetActiveTarget(), material_);
}

void GlobalTextureCamera::OnDestroy() {
  // A texture assigned from outside is only forgotten, as releasing it is up to its owner.
  if (texture && ownsTexture_) engine::RenderTexture::ReleaseTemporary(texture);
  texture = nullptr;
}

}  // namespace kestrel::render
