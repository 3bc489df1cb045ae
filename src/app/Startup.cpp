/*
 * Takes the modules from registration through initialisation to per-frame passes and release, as a
 * small state machine. Begin prepares the runner, Frame advances it once per call until it ends or
 * throws, and the late and fixed passes check the same state. Begin acts only in Idle, so a failed
 * or stopped instance cannot be started again.
 */
#include "app/Startup.h"

#include <exception>

#include "app/ModuleSetup.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "core/NestedCoroutine.h"

namespace kestrel::app {

Startup::Startup() = default;
Startup::~Startup() = default;

void Startup::Begin(std::function<void()> registerModules, ModuleManager::InitObserver observer) {
  if (state_ != State::Idle) return;
  ModuleManager& manager = ModuleManager::GetInstance();
  // Set before the runner exists, so it is in place for the first module.
  manager.SetInitObserver(std::move(observer));
  if (registerModules) {
    registerModules();
  } else {
    ModuleSetup::RegisterAll();
  }
  runner_ = std::make_shared<NestedCoroutine>(manager.InitAll(), 1);
  state_ = State::Starting;
}

Startup::State Startup::Frame() {
  startedThisFrame_ = false;
  switch (state_) {
    case State::Starting: {
      ++startupFrames_;
      bool more;
      try {
        more = runner_->MoveNext();
      } catch (const std::exception& e) {
        // Later modules are never initialised and the passes never start.
        Log::ErrorConcat("start-up stopped", e.what());
        runner_.reset();
        state_ = State::Failed;
        return state_;
      }
      if (!more) {
        runner_.reset();
        ModuleManager::GetInstance().SetInitObserver(nullptr);
        state_ = State::Running;
        // If the runner ends in frame 5, LateFrame and FixedFrame skip until the sixth Frame call
        // clears this flag and runs the first updates.
        startedThisFrame_ = true;
        ModuleSetup::StartFlow();
      }
      return state_;
    }
    case State::Running: {
      ModuleManager& manager = ModuleManager::GetInstance();
      manager.EarlyUpdateAll();
      manager.UpdateAll();
      return state_;
    }
    default:
      return state_;
  }
}

void Startup::LateFrame() {
  if (state_ == State::Running && !startedThisFrame_) ModuleManager::GetInstance().LateUpdateAll();
}

void Startup::FixedFrame() {
  if (state_ == State::Running && !startedThisFrame_) ModuleManager::GetInstance().FixedUpdateAll();
}

void Startup::Shutdown() {
  // Starting and Failed pass through, so a partial start-up is released too; a second call does
  // nothing.
  if (state_ == State::Idle || state_ == State::Stopped) return;
  state_ = State::Stopped;
  runner_.reset();
  ModuleManager::GetInstance().ReleaseAll();
  EventMessenger::Cleanup();
}

}  // namespace kestrel::app
