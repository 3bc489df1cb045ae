#pragma once
// The application root component of the main scene and the single driver of
// the module system.
//
// Awake (first launcher only): clears the restart marker, marks its object
// persistent, fixes the process culture, runs the eight registration groups
// (bases 100 to 800) and starts the start-up coroutine: ModuleManager::InitAll
// inside a NestedCoroutine of one step per engine step, so each module's Init
// (with the waits it yields) ends before the next begins. When every Init has
// ended the status becomes Running, the post-start chain runs in that frame
// (ModuleSetup::StartFlow) and from then on Update forwards EarlyUpdateAll and
// UpdateAll, LateUpdate LateUpdateAll and FixedUpdate FixedUpdateAll. Before
// that no module hook runs, whatever the engine calls.
//
// A second launcher that wakes while one is alive only takes over the instance
// reference. An Init that raises ends the start-up for good: the error is
// logged, later modules are not initialised and the status stays Initialising.
// Destroying any launcher releases every module (descending priority), resets
// the status and empties the event messenger. Main thread only.

#include <functional>
#include <string>

#include "core/ModuleManager.h"
#include "engine/Behaviour.h"

namespace kestrel::app {

class AppLauncher final : public engine::Behaviour {
 public:
  enum Status : int { kIdle = 0, kInitialising = 1, kRunning = 2 };

  /// The culture the whole process formats numbers and dates with.
  static constexpr const char* kCultureName = "C";

  static int status();
  /// The launcher that woke most recently; null after a destroy.
  static engine::Ref<AppLauncher> instance();
  /// True once an Init raised and the start-up stopped.
  static bool startupFailed();
  /// Why the start-up stopped (the error's text; empty while it has not).
  static const std::string& startupError();

  /// Replaces the eight registration groups (hosts and tests that run their own
  /// module set); an empty function restores them.
  static void SetRegistration(std::function<void()> registerModules);
  /// Hears each module's Init as it begins (the host prints these).
  static void SetInitObserver(ModuleManager::InitObserver observer);

 protected:
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  engine::Routine InitRoutine();
};

}  // namespace kestrel::app
