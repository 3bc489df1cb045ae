#include "app/GameApp.h"

#include "app/boot/AppContext.h"
#include "app/resources/WebImageLoader.h"
#include "core/Log.h"
#include "net/lobby/NetSend.h"

namespace kestrel::app {

engine::EnumeratorPtr GameApp::Init() { return nullptr; }

void GameApp::Release() { bootstrapped_ = false; }

void GameApp::Update() {
  // The server clock, status reporter and server-data steps join here once they exist.
  WebImageLoader::GetInstance().Update();
  net::NetSend::FlushPendingMessages();
}

void GameApp::StartBootstrap() {
  bootstrapped_ = true;
  Log::Info("game app: bootstrap started");
  AppContext::GetInstance().PostStart();
}

}  // namespace kestrel::app
