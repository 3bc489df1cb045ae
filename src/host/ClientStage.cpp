#include "host/ClientStage.h"

#include <typeinfo>

#include "app/boot/AppLauncher.h"
#include "app/boot/ClientBoot.h"
#include "core/TypeName.h"
#include "engine/Player.h"

namespace kestrel::host {

ClientStage::ClientStage() = default;
ClientStage::~ClientStage() { Stop(); }

bool ClientStage::Start(HostContext& context, std::string& error) {
  context_ = &context;
  player_ = std::make_unique<engine::Player>();
  app::ClientBoot::RegisterTypes();
  // The launcher switches the engine console off at start-up, so module
  // progress is reported through the host's own lines.
  app::AppLauncher::SetInitObserver([this](int32_t priority, IModule& module) {
    ++modulesStarted_;
    context_->Progress("init " + std::to_string(priority) + " " + TypeName(typeid(module)));
  });
  if (!app::ClientBoot::Configure(context.DataDir(), error)) return false;
  if (!app::ClientBoot::LoadStartThenMain(error)) return false;
  context.Progress("loaded the start scene, then the main scene");
  return true;
}

FrameResult ClientStage::Frame(const FrameInfo&, std::string& error) {
  player_->Tick();
  if (app::AppLauncher::startupFailed()) {
    error = "module start-up failed (see the log above)";
    return FrameResult::Failed;
  }
  if (!reportedRunning_ && app::AppLauncher::status() == app::AppLauncher::kRunning) {
    reportedRunning_ = true;
    context_->Progress("start-up finished: " + std::to_string(modulesStarted_) + " modules running");
  }
  if (player_->quitRequested()) return FrameResult::Quit;
  return FrameResult::Continue;
}

void ClientStage::Stop() {
  if (!player_) return;
  // Destroying the player destroys the scenes' objects; the launcher's
  // destruction releases every module in descending priority.
  player_.reset();
  app::AppLauncher::SetInitObserver(nullptr);
  if (context_) context_->Progress("released the modules");
}

}  // namespace kestrel::host
