/*
 * Passes the platform's application callbacks on to the current player and keeps a process-wide
 * table of controller factories by class name. A factory is registered under a name, that name is
 * set as the current one, and Create then builds the controller from it, falling back to the
 * engine's own class. The table sits behind one mutex, while the launch flag and the list of taken
 * URLs belong to each controller object.
 */
#include "engine/AppController.h"

#include <mutex>

#include "engine/Debug.h"
#include "engine/Player.h"

namespace kestrel::engine {

namespace {

constexpr const char* kEngineClass = "AppController";

struct ControllerClasses {
  std::mutex mutex;
  std::map<std::string, AppController::Factory> factories;
  std::string current = kEngineClass;
};

// Allocated once and not deleted, so code that runs during static destruction can still reach the
// table.
ControllerClasses& Classes() {
  static auto* classes = new ControllerClasses();
  return *classes;
}

// Callbacks that arrive while there is no current player are dropped, not queued for a later one.
template <class F>
void OnPlayer(F&& f) {
  if (Player::HasCurrent()) f(Player::Current());
}

}  // namespace

bool AppController::DidFinishLaunchingWithOptions(const LaunchOptions&) {
  launched_ = true;
  return true;
}

void AppController::WillResignActive() {
  OnPlayer([](Player& p) { p.SetApplicationFocus(false); });
}
void AppController::DidEnterBackground() {
  OnPlayer([](Player& p) { p.SetApplicationPaused(true); });
}
void AppController::WillEnterForeground() {
  OnPlayer([](Player& p) { p.SetApplicationPaused(false); });
}
void AppController::DidBecomeActive() {
  OnPlayer([](Player& p) { p.SetApplicationFocus(true); });
}
void AppController::WillTerminate() {
  OnPlayer([](Player& p) { p.Quit(); });
}
void AppController::DidRegisterForRemoteNotificationsWithDeviceToken(const std::string&) {}
void AppController::DidFailToRegisterForRemoteNotificationsWithError(const std::string&) {}
void AppController::DidReceiveLocalNotification(const LocalNotification&) {}
void AppController::DidReceiveRemoteNotification(const std::string&) {}

bool AppController::OpenUrlWithOptions(const std::string& url, const LaunchOptions&) {
  engineUrls_.push_back(url);
  return true;
}
bool AppController::OpenUrlFromSourceApplication(const std::string& url, const std::string&, const std::string&) {
  engineUrls_.push_back(url);
  return true;
}
bool AppController::HandleOpenUrl(const std::string& url) {
  engineUrls_.push_back(url);
  return true;
}

void AppController::RegisterClass(const std::string& name, Factory factory) {
  auto& c = Classes();
  std::lock_guard<std::mutex> lock(c.mutex);
  // An empty factory removes the name, after which Create falls back to the engine's class for it.
  if (factory) {
    c.factories[name] = std::move(factory);
  } else {
    c.factories.erase(name);
  }
}

void AppController::SetControllerClassName(const std::string& name) {
  auto& c = Classes();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.current = name.empty() ? kEngineClass : name;
}

std::string AppController::ControllerClassName() {
  auto& c = Classes();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.current;
}

std::unique_ptr<AppController> AppController::Create() {
  Factory factory;
  std::string name;
  {
    auto& c = Classes();
    std::lock_guard<std::mutex> lock(c.mutex);
    name = c.current;
    auto it = c.factories.find(name);
    // Copied so that the factory can run after the lock is released. The mutex is not recursive,
    // so a factory that called RegisterClass under the lock would deadlock.
    if (it != c.factories.end()) factory = it->second;
  }
  if (factory) {
    // A factory that returns null is handled like a name without a factory.
    if (auto controller = factory()) return controller;
  }
  if (name != kEngineClass) Debug::LogError("application controller class " + name + " not found; using the engine's");
  return std::make_unique<AppController>();
}

}  // namespace kestrel::engine
