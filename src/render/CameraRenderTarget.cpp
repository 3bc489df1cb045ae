#include "render/CameraRenderTarget.h"

#include "engine/Screen.h"

namespace kestrel::render {

void CameraRenderTarget::OnInit() {
  BattleSingleton::OnInit();
  resolution_ = {engine::Screen::width(), engine::Screen::height()};
}

}  // namespace kestrel::render
