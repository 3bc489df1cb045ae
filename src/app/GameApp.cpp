#include "app/GameApp.h"

#include "app/boot/AppContext.h"
#include "app/resources/WebImageLoader.h"
#include "battle/ServerTime.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "script/LuaRefs.h"
#include "net/lobby/NetSend.h"

namespace kestrel::app {

engine::EnumeratorPtr GameApp::Init() {
  // Of the managers the game app starts, only the local settings exist so far.
  AppContext::GetInstance().LoadLocalSettings();
  battle::ServerTime::GetInstance().AddListeners();
  return nullptr;
}

void GameApp::Release() {
  battle::ServerTime::GetInstance().RemoveListeners();
  bootstrapped_ = false;
}

void GameApp::Update() {
  // The status reporter and server-data steps join here once they exist.
  battle::ServerTime::GetInstance().Update();
  WebImageLoader::GetInstance().Update();
  net::NetSend::FlushPendingMessages();
}

void GameApp::SetFlowState(const std::string& name) {
  if (name == flowState_) return;
  flowState_ = name;
  EventMessenger::Broadcast<std::string>(EventIds::At(7), flowState_, true);
}

void GameApp::StartBootstrap() {
  bootstrapped_ = true;
  Log::Info("game app: bootstrap started");
  AppContext::GetInstance().PostStart();
}

}  // namespace kestrel::app
