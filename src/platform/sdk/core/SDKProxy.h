#pragma once
// The channel adapter contract. Every outside service is wrapped by one
// adapter; the hub (TriSDKManager) is the only caller. SDKProxyBase gives a
// do-nothing default for every operation; optional operations are offered
// only by adapters whose Provides() says so, and the hub asks before calling
// them. The three notification-centre operations are called without asking.
//
// Data travels as bytes: parameters and answers are JSON text, chunks are
// bulk data beside them. Status 0 is success. Adapters report through the
// delegate given to initSDK, from any thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/AppController.h"

namespace kestrel::platform {
class ViewController;
}

namespace kestrel::platform::sdk {

using Bytes = std::string;
using OptBytes = std::optional<std::string>;
using engine::LaunchOptions;
using engine::LocalNotification;

/// The launch option holding the address the application was opened with.
inline constexpr const char* kLaunchUrlKey = "url";

/// What the user answered to a notification.
struct NotificationResponse {
  LocalNotification notification;
  std::string actionIdentifier;
};

/// A user activity handed over by the system (for example a universal link).
struct UserActivity {
  std::string activityType;
  std::string webpageUrl;
};

/// The report contract: adapters to the hub, the hub to the facade.
class TriSDKDelegate {
 public:
  virtual ~TriSDKDelegate() = default;
  virtual void initDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) = 0;
  virtual void loginDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) = 0;
  virtual void logoutDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) = 0;
  virtual void paymentDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) = 0;
  virtual void luaCallback(const std::string& name, int32_t cid, const Bytes& data, const OptBytes& chunk) = 0;
  virtual void luaEvent(const std::string& name, const std::string& type, const Bytes& data,
                        const OptBytes& chunk) = 0;
  virtual ViewController* getUIViewController() = 0;
};

/// Operations an adapter offers only when Provides() answers true.
enum class ProxyOptional { SetRoleData, SupportedOrientations, ContinueUserActivity, ChannelId };

class SDKProxy {
 public:
  using FetchCompletion = std::function<void(uint64_t fetchResult)>;
  using PresentCompletion = std::function<void(uint64_t presentationOptions)>;
  using Completion = std::function<void()>;
  using RestorationHandler = std::function<void()>;

  virtual ~SDKProxy() = default;

  virtual void initSDK(TriSDKDelegate* delegate) = 0;
  virtual std::string getSdkName() = 0;
  virtual void login(const Bytes& params) = 0;
  virtual void logout(const Bytes& params) = 0;
  virtual void pay(const std::string& orderId, const Bytes& params) = 0;
  virtual void async_call(int32_t cid, const std::string& type, const Bytes& params, const Bytes& chunk) = 0;
  virtual Bytes sync_call(const std::string& type, const Bytes& params, const Bytes& chunk) = 0;
  virtual void cast(const std::string& type, const Bytes& params, const Bytes& chunk) = 0;

  virtual bool didFinishLaunchingWithOptions(const LaunchOptions& options) = 0;
  virtual void applicationWillResignActive() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;
  virtual void applicationDidBecomeActive() = 0;
  virtual void applicationWillTerminate() = 0;
  virtual void didRegisterForRemoteNotificationsWithDeviceToken(const Bytes& token) = 0;
  virtual void didFailToRegisterForRemoteNotificationsWithError(const std::string& error) = 0;
  virtual void didReceiveLocalNotification(const LocalNotification& notification) = 0;
  virtual void didReceiveRemoteNotification(const std::string& payloadJson) = 0;
  virtual void didReceiveRemoteNotificationFetch(const std::string& payloadJson, FetchCompletion completion) = 0;
  virtual bool openURLWithOptions(const std::string& url, const LaunchOptions& options) = 0;
  virtual bool openURLSourceApplication(const std::string& url, const std::string& sourceApplication,
                                        const std::string& annotation) = 0;
  virtual bool handleOpenURL(const std::string& url) = 0;

  // Optional: called only when Provides() says so.
  virtual bool Provides(ProxyOptional) const { return false; }
  virtual void setRoleData(const Bytes& /*params*/, const std::string& /*type*/) {}
  virtual uint64_t supportedInterfaceOrientationsForWindow(uint64_t defaultMask) { return defaultMask; }
  virtual bool continueUserActivity(const UserActivity& /*activity*/, RestorationHandler /*handler*/) { return false; }
  virtual std::string getChannelId() { return {}; }

  // Optional, but called without asking.
  virtual void willPresentNotification(const LocalNotification& notification, PresentCompletion completion) = 0;
  virtual void didReceiveNotificationResponse(const NotificationResponse& response, Completion completion) = 0;
  virtual void openSettingsForNotification(const LocalNotification* notification) = 0;
};

/// The do-nothing adapter every adapter derives from.
class SDKProxyBase : public SDKProxy {
 public:
  /// Keeps the delegate; reports nothing.
  void initSDK(TriSDKDelegate* delegate) override { triSDKDelegate.store(delegate); }
  std::string getSdkName() override { return {}; }
  void login(const Bytes&) override {}
  void logout(const Bytes&) override {}
  void pay(const std::string&, const Bytes&) override {}
  void async_call(int32_t, const std::string&, const Bytes&, const Bytes&) override {}
  Bytes sync_call(const std::string&, const Bytes&, const Bytes&) override { return "{}"; }
  void cast(const std::string&, const Bytes&, const Bytes&) override {}

  bool didFinishLaunchingWithOptions(const LaunchOptions&) override { return false; }
  void applicationWillResignActive() override {}
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}
  void applicationDidBecomeActive() override {}
  void applicationWillTerminate() override {}
  void didRegisterForRemoteNotificationsWithDeviceToken(const Bytes&) override {}
  void didFailToRegisterForRemoteNotificationsWithError(const std::string&) override {}
  void didReceiveLocalNotification(const LocalNotification&) override {}
  void didReceiveRemoteNotification(const std::string&) override {}
  void didReceiveRemoteNotificationFetch(const std::string&, FetchCompletion) override {}
  bool openURLWithOptions(const std::string&, const LaunchOptions&) override { return false; }
  bool openURLSourceApplication(const std::string&, const std::string&, const std::string&) override {
    return false;
  }
  bool handleOpenURL(const std::string&) override { return false; }

  void willPresentNotification(const LocalNotification&, PresentCompletion) override {}
  void didReceiveNotificationResponse(const NotificationResponse&, Completion) override {}
  void openSettingsForNotification(const LocalNotification*) override {}

 protected:
  /// The hub, set by initSDK (the hub lives for the process); read from any thread.
  std::atomic<TriSDKDelegate*> triSDKDelegate{nullptr};
};

}  // namespace kestrel::platform::sdk
