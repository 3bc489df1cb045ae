#pragma once
// The game's application controller: every application callback goes to the
// SDK facade first, then to the engine's own handling. Opening a URL through
// the options form answers the facade's answer and never reaches the engine;
// the two older forms reach both and answer the engine's.

#include "engine/AppController.h"

namespace kestrel::platform::sdk {

class MainAppController final : public engine::AppController {
 public:
  static constexpr const char* kClassName = "MainAppController";

  /// Registers the class with the engine and makes it the controller class
  /// (what the class's load hook does on the device; the host calls it before start-up).
  static void Register();

  bool DidFinishLaunchingWithOptions(const engine::LaunchOptions& options) override;
  void WillResignActive() override;
  void DidEnterBackground() override;
  void WillEnterForeground() override;
  void DidBecomeActive() override;
  void WillTerminate() override;
  void DidRegisterForRemoteNotificationsWithDeviceToken(const std::string& token) override;
  void DidFailToRegisterForRemoteNotificationsWithError(const std::string& error) override;
  void DidReceiveLocalNotification(const engine::LocalNotification& notification) override;
  void DidReceiveRemoteNotification(const std::string& payloadJson) override;
  bool OpenUrlWithOptions(const std::string& url, const engine::LaunchOptions& options) override;
  bool OpenUrlFromSourceApplication(const std::string& url, const std::string& sourceApplication,
                                    const std::string& annotation) override;
  bool HandleOpenUrl(const std::string& url) override;
};

}  // namespace kestrel::platform::sdk
