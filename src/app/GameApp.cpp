#include "app/GameApp.h"

#include "app/boot/AppContext.h"
#include "core/Log.h"

namespace kestrel::app {

engine::EnumeratorPtr GameApp::Init() { return nullptr; }

void GameApp::Release() { bootstrapped_ = false; }

void GameApp::StartBootstrap() {
  bootstrapped_ = true;
  Log::Info("game app: bootstrap started");
  AppContext::GetInstance().PostStart();
}

}  // namespace kestrel::app
