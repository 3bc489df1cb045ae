/*
 * Keeps the start-up state in one process-wide record and drives the modules from the engine's
 * callbacks. Awake registers the modules and starts a coroutine; InitRoutine inside it moves the
 * status to Running, and the frame callbacks do nothing before that. A guard around the coroutine
 * catches what an Init throws and keeps its text for startupError. OnDestroy returns the status to
 * idle, so a later launcher can start again.
 */
#include "app/boot/AppLauncher.h"

#include <string>

#include <exception>
#include <locale>

#include "app/ModuleSetup.h"
#include "app/boot/ScriptEvents.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "core/NestedCoroutine.h"
#include "session/RestartMarker.h"

namespace kestrel::app {

namespace {
struct State {
  int status = AppLauncher::kIdle;
  engine::Ref<AppLauncher> instance;
  bool failed = false;
  std::string failure;
  std::function<void()> registration;
  ModuleManager::InitObserver observer;
};
// Allocated once and not deleted, so the record outlives static destruction and a launcher
// destroyed late in shutdown can still reach it.
State& S() {
  static auto* s = new State();
  return *s;
}

/// Runs the start-up runner and turns an error into a logged, final stop:
/// the engine would only log it, and the engine's console is off by now.
class GuardedStartup final : public engine::IEnumerator {
 public:
  explicit GuardedStartup(engine::EnumeratorPtr runner) : runner_(std::move(runner)) {}
  // Returns true while start-up has steps left. After the end or an error the runner is gone, so
  // further calls return false and Current gives the empty value.
  bool MoveNext() override {
    if (!runner_) return false;
    try {
      if (runner_->MoveNext()) return true;
    } catch (const std::exception& e) {
      Fail(e.what());
    } catch (...) {
      Fail("unknown error");
    }
    runner_.reset();
    return false;
  }
  const engine::YieldValue& Current() const override { return runner_ ? runner_->Current() : none_; }
  void Reset() override { runner_.reset(); }

 private:
  static void Fail(const char* what) {
    S().failed = true;
    S().failure = what;
    // InitRoutine clears the observer only after the last Init, a point an exception skips, so it
    // is cleared here too.
    ModuleManager::GetInstance().SetInitObserver(nullptr);
    Log::ErrorConcat("start-up stopped: a module's Init failed", what);
  }
  engine::EnumeratorPtr runner_;
  engine::YieldValue none_;
};

}  // namespace

int AppLauncher::status() { return S().status; }
engine::Ref<AppLauncher> AppLauncher::instance() { return S().instance; }
bool AppLauncher::startupFailed() { return S().failed; }
const std::string& AppLauncher::startupError() { return S().failure; }
void AppLauncher::SetRegistration(std::function<void()> registerModules) { S().registration = std::move(registerModules); }
void AppLauncher::SetInitObserver(ModuleManager::InitObserver observer) { S().observer = std::move(observer); }

void AppLauncher::Awake() {
  session::RestartMarker::GetInstance().Set(false);
  State& s = S();
  s.instance = engine::Ref<AppLauncher>(this);
  // Tested after the instance is taken over. A failed start-up also stops here, since its status
  // stays Initialising until a destroy resets it.
  if (s.status != kIdle) return;
  s.status = kInitialising;
  s.failed = false;
  engine::Object::DontDestroyOnLoad(engine::Ref<engine::Object>(this));
  // Formatting must not follow the device's region settings.
  std::locale::global(std::locale::classic());

  // Observer and registrations are in place before the coroutine starts, because its first step
  // asks the manager for InitAll.
  ModuleManager& manager = ModuleManager::GetInstance();
  manager.SetInitObserver(s.observer);
  if (s.registration) {
    s.registration();
  } else {
    ModuleSetup::RegisterAll();
  }
  auto runner = std::make_shared<NestedCoroutine>(InitRoutine().Share(), 1);
  StartCoroutine(std::make_shared<GuardedStartup>(std::move(runner)));
}

engine::Routine AppLauncher::InitRoutine() {
  engine::EnumeratorPtr all = ModuleManager::GetInstance().InitAll();
  co_yield all;
  ModuleManager::GetInstance().SetInitObserver(nullptr);
  S().status = kRunning;
  ModuleSetup::StartFlow();
}

void AppLauncher::Update() {
  if (S().status != kRunning) return;
  ModuleManager& manager = ModuleManager::GetInstance();
  manager.EarlyUpdateAll();
  manager.UpdateAll();
}

void AppLauncher::LateUpdate() {
  if (S().status == kRunning) ModuleManager::GetInstance().LateUpdateAll();
}

void AppLauncher::FixedUpdate() {
  if (S().status == kRunning) ModuleManager::GetInstance().FixedUpdateAll();
}

void AppLauncher::OnApplicationPause(bool paused) {
  // Sent in any status, unlike the frame hooks; the script event follows only a pause, not the
  // return from it.
  EventMessenger::Broadcast<bool>(EventIds::kApplicationPause, paused, true);
  if (paused) ScriptEvents::Notify(ScriptEventId::ApplicationPause);
}

void AppLauncher::OnDestroy() {
  State& s = S();
  try {
    ModuleManager::GetInstance().ReleaseAll();
  } catch (const std::exception& e) {
    // The teardown still completes: a status left at Running would forward
    // frames to released modules.
    Log::ErrorConcat("module release failed", e.what());
  }
  s.status = kIdle;
  s.instance = nullptr;
  EventMessenger::Cleanup();
}

}  // namespace kestrel::app
