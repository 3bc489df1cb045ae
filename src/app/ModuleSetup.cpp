/*
 * Fetches the module singletons group by group and registers each with the module manager under
 * its group's base plus a fixed offset. RegisterAll covers the eight groups, while StartFlow
 * registers nothing and is called by Startup when initialisation has finished.
 */
#include "app/ModuleSetup.h"

#include "app/GameApp.h"
#include "app/GameFlow.h"
#include "app/boot/AppContext.h"
#include "app/boot/SceneFlow.h"
#include "app/resources/BundleCache.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/SceneLoader.h"
#include "config/ConfigLoader.h"
#include "core/CallbackScheduler.h"
#include "core/ModuleManager.h"
#include "engine/Debug.h"
#include "battle/match/BattleScriptModule.h"
#include "battle/match/SoundBankModule.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/NetworkManager.h"
#include "platform/sdk/SdkBridgeModule.h"
#include "render/quality/QualityManager.h"
#include "script/LuaHost.h"
#include "ui/AlertQueue.h"
#include "ui/SoundBankSwitcher.h"
#include "ui/ViewManager.h"
#include "ui/preview/ModelPreviewModule.h"
#include "wordfilter/WordFilter.h"
#include "world/GameMain.h"
#include "world/PhysicsStepper.h"

namespace kestrel::app {

void ModuleSetup::RegisterCore(int base) {
  // Comes before the first GetInstance here, so the engine's log is already off while the modules
  // this group creates are constructed.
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
  // Gives 201, between the last core number (106) and the first network number (300).
  ModuleManager::GetInstance().Register(config::ConfigLoader::GetInstance(), base + 1);
}

void ModuleSetup::RegisterNetwork(int base) {
  ModuleManager& manager = ModuleManager::GetInstance();
  // This group uses the base itself as a number, so its first module is 300, not 301. Offsets 3 to
  // 5 are not taken here; SceneFlow follows at 306.
  manager.Register(net::ConnectionHolder::GetInstance(), base);
  manager.Register(net::LobbyConnectionManager::GetInstance(), base + 1);
  manager.Register(net::NetworkManager::GetInstance(), base + 2);
  manager.Register(SceneFlow::GetInstance(), base + 6);
}

void ModuleSetup::RegisterGame(int base) {
  ModuleManager& manager = ModuleManager::GetInstance();
  manager.Register(world::GameMain::GetInstance(), base);
  // Offset 99 puts the stepper on the last number of its hundred, 599, just below the services
  // base of 600. Bases closer together than 100 could let this number run into the next group.
  manager.Register(world::PhysicsStepper::GetInstance(), base + 99);
}

void ModuleSetup::RegisterServices(int base) {
  ModuleManager& manager = ModuleManager::GetInstance();
  manager.Register(ui::ViewManager::GetInstance(), base + 1);
  manager.Register(ui::AlertQueue::GetInstance(), base + 2);
  manager.Register(ui::ModelPreviewModule::GetInstance(), base + 3);
  manager.Register(ui::SoundBankSwitcher::GetInstance(), base + 4);
}

void ModuleSetup::RegisterApp(int base) {
  ModuleManager& manager = ModuleManager::GetInstance();
  manager.Register(AppContext::GetInstance(), base + 1);
  manager.Register(platform::SdkBridgeModule::GetInstance(), base + 2);
  manager.Register(ui::WordFilter::GetInstance(), base + 3);
}

void ModuleSetup::RegisterMatch(int base) {
  ModuleManager& manager = ModuleManager::GetInstance();
  manager.Register(battle::BattleScriptModule::GetInstance(), base + 1);
  manager.Register(battle::SoundBankModule::GetInstance(), base + 2);
}

void ModuleSetup::RegisterFlow(int base) {
  ModuleManager& manager = ModuleManager::GetInstance();
  // With the base 400 this equals GameFlow::kModuleId, a separate constant, so a change of either
  // number has to be made to both.
  manager.Register(GameFlow::GetInstance(), base);
  manager.Register(GameApp::GetInstance(), base + 1);
}

// Must wait until the modules are initialised: Startup::Frame calls it once, in the frame in which
// the start-up runner ends.
void ModuleSetup::StartFlow() { GameApp::GetInstance().StartBootstrap(); }

void ModuleSetup::RegisterAll() {
  // The order of these calls is also the order in which modules are first asked for, and so
  // created unless something reached one earlier. The bases rise with the calls, so a group moved
  // here should keep its base in step.
  RegisterCore(kCoreBase);
  RegisterConfig(kConfigBase);
  RegisterNetwork(kNetworkBase);
  RegisterFlow(kFlowBase);
  RegisterGame(kGameBase);
  RegisterServices(kServicesBase);
  RegisterApp(kAppBase);
  RegisterMatch(kMatchBase);
}

}  // namespace kestrel::app
