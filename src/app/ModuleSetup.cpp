#include "app/ModuleSetup.h"

#include "app/GameApp.h"
#include "app/GameFlow.h"
#include "app/resources/BundleCache.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/SceneLoader.h"
#include "config/ConfigLoader.h"
#include "core/CallbackScheduler.h"
#include "core/ModuleManager.h"
#include "engine/Debug.h"
#include "render/QualityManager.h"
#include "script/LuaHost.h"

namespace kestrel::app {

void ModuleSetup::RegisterCore(int base) {
  engine::Debug::SetLogEnabled(false);
  ModuleManager& manager = ModuleManager::GetInstance();
  manager.Register(script::LuaHost::GetInstance(), base + 1);
  manager.Register(render::QualityManager::GetInstance(), base + 2);
  manager.Register(CallbackScheduler::GetInstance(), base + 3);
  manager.Register(BundleCache::GetInstance(), base + 4);
  manager.Register(ResourceManager::GetInstance(), base + 5);
  manager.Register(SceneLoader::GetInstance(), base + 6);
}

void ModuleSetup::RegisterConfig(int base) {
  ModuleManager::GetInstance().Register(config::ConfigLoader::GetInstance(), base + 1);
}

void ModuleSetup::RegisterFlow(int base) {
  ModuleManager& manager = ModuleManager::GetInstance();
  manager.Register(GameFlow::GetInstance(), base);
  manager.Register(GameApp::GetInstance(), base + 1);
}

void ModuleSetup::StartFlow() { GameApp::GetInstance().StartBootstrap(); }

void ModuleSetup::RegisterAll() {
  RegisterCore(kCoreBase);
  RegisterConfig(kConfigBase);
  RegisterFlow(kFlowBase);
}

}  // namespace kestrel::app
