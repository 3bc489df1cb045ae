#include "render/CameraRenderTarget.h"

#include "engine/Screen.h"

namespace kestrel::render {

void CameraRenderTarget::OnInit() {
  BattleSingleton::OnInit();
  resolution_ = {engine::Screen::width(), engine::Screen::height()};
}

void CameraRenderTarget::OnRelease() {
  SetProvider(nullptr);
  BattleSingleton::OnRelease();
}

IRenderTargetProvider* CameraRenderTarget::GetTargetProvider() const {
  if (providerIsObject_ && !providerObject_) return nullptr;
  return provider_;
}

void CameraRenderTarget::SetProvider(IRenderTargetProvider* provider) {
  IRenderTargetProvider* current = GetTargetProvider();
  if (provider == current) return;
  if (current) current->Release();
  provider_ = provider;
  auto* object = dynamic_cast<engine::Object*>(provider);
  providerObject_ = engine::Ref<engine::Object>(object);
  providerIsObject_ = object != nullptr;
  if (provider) provider->Allocate(resolution_.x, resolution_.y);
  SetBlitActive(provider != nullptr);
}

engine::Ref<engine::RenderTexture> CameraRenderTarget::GetColorTexture() const {
  if (IRenderTargetProvider* provider = GetTargetProvider()) return provider->GetColorTexture();
  return colorTexture_;
}

}  // namespace kestrel::render
