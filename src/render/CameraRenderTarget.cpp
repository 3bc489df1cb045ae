/*
 * Redirects the listed cameras into a provider's texture and copies that texture to the screen
 * once the blit camera has rendered. Installing a provider sizes it and points the cameras at it;
 * after that, clients with their switch on bind it again before culling and before rendering. The
 * client list is static and separate from the target, so clients can register while no target
 * exists. Whenever a provider goes, the cameras are detached before its texture is released.
 */
#include "render/CameraRenderTarget.h"

#include <algorithm>

#include "engine/CommandBuffer.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

namespace kestrel::render {

namespace {
struct Clients {
  std::vector<CameraTargetClient*> list;
  engine::UiEvent<> changed;
};
// Built on first use, so a client may register at any point of start-up.
Clients& TheClients() {
  static Clients clients;
  return clients;
}
}  // namespace

// ---- one render texture ----

void RenderTextureTarget::Allocate(int width, int height) {
  // Allocating again would otherwise drop the only reference to the old texture without freeing
  // it.
  Release();
  texture_ = engine::RenderTexture::Create(width, height, 24);
  texture_->filterMode = engine::FilterMode::kPoint;
  texture_->useMipMap = false;
  // The filter and mip map settings come first because this call makes the actual texture from
  // them.
  texture_->Create();
}

engine::RenderBuffer RenderTextureTarget::GetDepthBuffer() const {
  return texture_ ? texture_->depthBuffer() : engine::RenderBuffer{};
}

void RenderTextureTarget::Release() {
  // Makes a repeated release harmless, which the destructor relies on after an explicit one.
  if (!texture_) return;
  texture_->Release();
  engine::Object::Destroy(texture_.get());
  texture_ = nullptr;
}

// ---- blit ----

void BlitHook::OnPostRender() {
  if (CameraRenderTarget* target = CameraRenderTarget::GetInstance()) target->Blit();
}

// ---- target ----

void CameraRenderTarget::OnInit() {
  BattleSingleton::OnInit();
  resolution_ = {engine::Screen::width(), engine::Screen::height()};
  blitObject_ = engine::GameObject::Create(kBlitCameraName);
  blitObject_->transform()->SetParent(transform(), false);
  engine::Ref<engine::Camera> camera = blitObject_->AddComponent<engine::Camera>();
  camera->allowDynamicResolution = false;
  camera->allowHDR = false;
  camera->allowMSAA = false;
  camera->SetUseOcclusionCulling(false);
  // An empty mask: this camera draws no objects and exists for its post-render callback.
  camera->SetCullingMask(0);
  camera->clearFlags = 4;
  camera->SetDepth(kBlitDepth);
  blitHook_ = blitObject_->AddComponent<BlitHook>();
  // Stays inactive until SetProvider installs something to copy.
  blitObject_->SetActive(false);
}

void CameraRenderTarget::OnRelease() {
  // The cameras must let go of the texture before the provider frees it.
  ApplyToCameras(nullptr);
  if (IRenderTargetProvider* current = GetTargetProvider()) current->Release();
  provider_ = nullptr;
  providerObject_ = nullptr;
  providerIsObject_ = false;
  if (blitObject_) engine::Object::Destroy(blitObject_.get());
  blitObject_ = nullptr;
  BattleSingleton::OnRelease();
}

IRenderTargetProvider* CameraRenderTarget::GetTargetProvider() const {
  // The flag tells a destroyed engine object from a plain provider, for which the reference is
  // null as well. In the first case provider_ dangles and must not be touched.
  if (providerIsObject_ && !providerObject_) return nullptr;
  return provider_;
}

void CameraRenderTarget::SetProvider(IRenderTargetProvider* provider) {
  IRenderTargetProvider* current = GetTargetProvider();
  if (provider == current) return;
  ApplyToCameras(nullptr);
  if (current) current->Release();
  provider_ = provider;
  // A provider that is not an engine object gives null here and is then used without a life test,
  // so it has to outlive its installation or be replaced first.
  auto* object = dynamic_cast<engine::Object*>(provider);
  providerObject_ = engine::Ref<engine::Object>(object);
  providerIsObject_ = object != nullptr;
  if (provider) {
    // The texture has to exist before the cameras are pointed at it. This is where a resolution
    // stored earlier takes effect.
    provider->Allocate(resolution_.x, resolution_.y);
    ApplyToCameras(provider);
  }
  SetBlitActive(provider != nullptr);
}

void CameraRenderTarget::SetBlitActive(bool on) {
  blitActive_ = on;
  if (blitObject_) blitObject_->SetActive(on);
}

bool CameraRenderTarget::IsBlitActive() const { return blitObject_ ? blitObject_->activeSelf() : blitActive_; }

void CameraRenderTarget::Blit() {
  IRenderTargetProvider* provider = GetTargetProvider();
  if (!blitHook_ || !blitHook_->enabled() || !provider) return;
  // A null destination means the screen.
  engine::Graphics::Blit(provider->GetColorTexture(), nullptr);
}

engine::Ref<engine::RenderTexture> CameraRenderTarget::GetColorTexture() const {
  if (IRenderTargetProvider* provider = GetTargetProvider()) return provider->GetColorTexture();
  return colorTexture_;
}

void CameraRenderTarget::AddCamera(CameraTargetClient* client) {
  Clients& c = TheClients();
  if (!client || std::find(c.list.begin(), c.list.end(), client) != c.list.end()) return;
  c.list.push_back(client);
  // Raised after the list has changed, so a listener reading CameraCount sees the new number. The
  // new camera is not pointed at the provider here; its own callbacks or the next ApplyToCameras
  // do that.
  c.changed.Invoke();
}

void CameraRenderTarget::RemoveCamera(CameraTargetClient* client) {
  Clients& c = TheClients();
  auto it = std::find(c.list.begin(), c.list.end(), client);
  if (it == c.list.end()) return;
  c.list.erase(it);
  c.changed.Invoke();
}

// Reaches every listed client whatever its renderIntoTarget says; that switch governs only the
// per-frame binding in the client's own callbacks.
void CameraRenderTarget::ApplyToCameras(IRenderTargetProvider* provider) {
  const engine::Ref<engine::RenderTexture> texture = provider ? provider->GetColorTexture() : nullptr;
  for (CameraTargetClient* client : TheClients().list) {
    // Clients leave the list when disabled, so every listed one is alive; its camera may not be.
    if (const engine::Ref<engine::Camera>& camera = client->GetCamera()) camera->SetTargetTexture(texture);
  }
}

size_t CameraRenderTarget::CameraCount() { return TheClients().list.size(); }

int CameraRenderTarget::AddCamerasChangedListener(std::function<void()> listener) {
  return TheClients().changed.AddListener(std::move(listener));
}

void CameraRenderTarget::RemoveCamerasChangedListener(int token) { TheClients().changed.RemoveListener(token); }

// ---- client ----

std::unique_ptr<engine::Component> CameraTargetClient::Clone() const {
  auto copy = std::make_unique<CameraTargetClient>();
  copy->renderIntoTarget = renderIntoTarget;
  return copy;
}

void CameraTargetClient::Awake() { camera_ = GetComponent<engine::Camera>(); }

void CameraTargetClient::OnEnable() { CameraRenderTarget::AddCamera(this); }

void CameraTargetClient::OnDisable() {
  // Done before leaving the list, since ApplyToCameras can no longer reach this camera afterwards.
  if (camera_) camera_->SetTargetTexture(nullptr);
  CameraRenderTarget::RemoveCamera(this);
}

// Looked up anew on each call, so a replaced or destroyed provider is noticed by the next
// callback.
IRenderTargetProvider* CameraTargetClient::ActiveProvider() const {
  if (!renderIntoTarget || !camera_) return nullptr;
  CameraRenderTarget* target = CameraRenderTarget::GetInstance();
  return target ? target->GetTargetProvider() : nullptr;
}

void CameraTargetClient::OnPreCull() {
  if (IRenderTargetProvider* p = ActiveProvider()) camera_->SetTargetTexture(p->GetColorTexture());
}

void CameraTargetClient::OnPreRender() {
  IRenderTargetProvider* p = ActiveProvider();
  if (!p) return;
  engine::Ref<engine::RenderTexture> color = p->GetColorTexture();
  // Binds the buffers separately because a provider may override GetDepthBuffer with one that is
  // not the colour texture's own.
  camera_->SetTargetBuffers(color ? color->colorBuffer() : engine::RenderBuffer{}, p->GetDepthBuffer());
}

}  // namespace kestrel::render
