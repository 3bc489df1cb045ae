#pragma once
// Drives the module start-up frame by frame for a host: registers the groups,
// runs ModuleManager::InitAll inside a NestedCoroutine (one step per frame),
// then marks itself running and calls ModuleSetup::StartFlow. Per-frame passes
// reach the modules only once running, from the frame after start-up ended.
//
//   app::Startup startup;
//   startup.Begin();                       // or Begin(customRegistration)
//   each frame:  startup.Frame();          // EarlyUpdate + Update when running
//                startup.LateFrame();      // LateUpdate when running
//   fixed steps: startup.FixedFrame();
//   at exit:     startup.Shutdown();       // ReleaseAll, then the messenger's Cleanup

#include <functional>
#include <memory>

#include "core/ModuleManager.h"

namespace kestrel {
class NestedCoroutine;
}

namespace kestrel::app {

class Startup {
 public:
  enum class State { Idle, Starting, Running, Failed, Stopped };

  Startup();
  ~Startup();
  Startup(const Startup&) = delete;
  Startup& operator=(const Startup&) = delete;

  /// Registers the modules (ModuleSetup::RegisterAll unless given) and prepares
  /// the start-up runner. `observer` hears each module's Init as it begins.
  void Begin(std::function<void()> registerModules = nullptr, ModuleManager::InitObserver observer = nullptr);

  /// Begins one engine frame. While starting: one advance of the start-up (an
  /// error there is logged and ends the start-up: State Failed, no passes ever).
  /// While running: EarlyUpdateAll, then UpdateAll.
  State Frame();
  /// LateUpdateAll and FixedUpdateAll while running, except in the frame in
  /// which the start-up ended (passes start with the next Frame).
  void LateFrame();
  void FixedFrame();

  /// Releases every module (descending) and empties the messenger.
  void Shutdown();

  State state() const { return state_; }
  bool Running() const { return state_ == State::Running; }
  /// Frames spent starting (advances of the start-up runner).
  long StartupFrames() const { return startupFrames_; }

 private:
  State state_ = State::Idle;
  std::shared_ptr<NestedCoroutine> runner_;
  long startupFrames_ = 0;
  bool startedThisFrame_ = false;
};

}  // namespace kestrel::app
