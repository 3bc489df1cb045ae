#include "platform/sdk/core/MainAppController.h"

#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/VantelSDKManager.h"

namespace kestrel::platform::sdk {

namespace {
VantelSDKManager& Facade() { return VantelSDKManager::instance(); }
void Line(const char* what) { SdkLog(std::string("MainAppController ") + what); }
}  // namespace

void MainAppController::Register() {
  engine::AppController::RegisterClass(kClassName, [] { return std::make_unique<MainAppController>(); });
  engine::AppController::SetControllerClassName(kClassName);
}

bool MainAppController::DidFinishLaunchingWithOptions(const engine::LaunchOptions& options) {
  Line("didFinishLaunchingWithOptions");
  Facade().didFinishLaunchingWithOptions(options);
  return AppController::DidFinishLaunchingWithOptions(options);
}

void MainAppController::WillResignActive() {
  Line("applicationWillResignActive");
  Facade().applicationWillResignActive();
  AppController::WillResignActive();
}

void MainAppController::DidEnterBackground() {
  Line("applicationDidEnterBackground");
  Facade().applicationDidEnterBackground();
  AppController::DidEnterBackground();
}

void MainAppController::WillEnterForeground() {
  Line("applicationWillEnterForeground");
  Facade().applicationWillEnterForeground();
  AppController::WillEnterForeground();
}

void MainAppController::DidBecomeActive() {
  Line("applicationDidBecomeActive");
  Facade().applicationDidBecomeActive();
  AppController::DidBecomeActive();
}

void MainAppController::WillTerminate() {
  Line("applicationWillTerminate");
  Facade().applicationWillTerminate();
  AppController::WillTerminate();
}

void MainAppController::DidRegisterForRemoteNotificationsWithDeviceToken(const std::string& token) {
  Line("didRegisterForRemoteNotificationsWithDeviceToken");
  Facade().didRegisterForRemoteNotificationsWithDeviceToken(token);
  AppController::DidRegisterForRemoteNotificationsWithDeviceToken(token);
}

void MainAppController::DidFailToRegisterForRemoteNotificationsWithError(const std::string& error) {
  Line("didFailToRegisterForRemoteNotificationsWithError");
  Facade().didFailToRegisterForRemoteNotificationsWithError(error);
  AppController::DidFailToRegisterForRemoteNotificationsWithError(error);
}

void MainAppController::DidReceiveLocalNotification(const engine::LocalNotification& notification) {
  Line("didReceiveLocalNotification");
  Facade().didReceiveLocalNotification(notification);
  AppController::DidReceiveLocalNotification(notification);
}

void MainAppController::DidReceiveRemoteNotification(const std::string& payloadJson) {
  Line("didReceiveRemoteNotification");
  Facade().didReceiveRemoteNotification(payloadJson);
  AppController::DidReceiveRemoteNotification(payloadJson);
}

bool MainAppController::OpenUrlWithOptions(const std::string& url, const engine::LaunchOptions& options) {
  Line("app_openUrl_options");
  return Facade().openURLWithOptions(url, options);
}

bool MainAppController::OpenUrlFromSourceApplication(const std::string& url, const std::string& sourceApplication,
                                                     const std::string& annotation) {
  Line("app_openUrl_sourceApplication_annotation");
  Facade().openURLSourceApplication(url, sourceApplication, annotation);
  return AppController::OpenUrlFromSourceApplication(url, sourceApplication, annotation);
}

bool MainAppController::HandleOpenUrl(const std::string& url) {
  Line("app_handleOpenUrl");
  Facade().handleOpenURL(url);
  return AppController::HandleOpenUrl(url);
}

}  // namespace kestrel::platform::sdk
