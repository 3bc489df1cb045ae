#pragma once
// The SDK facade: the single entry of the native SDK layer. The application
// controller hands it every application callback (it passes them on to the
// hub, adding two application events for the scripts); the game attaches it
// to the script state once during start-up (a network check, the hub's
// initialisation of every adapter, the script modules in passive mode); and
// as the hub's delegate it turns every adapter report into a script callback.
//
// VantelSDKInit runs the start: without a network it waits for reachability,
// and after 5 s of real time (the main task queue's clock) asks the player
// with a Retry/Ignore alert. It hands the combined result to the scripts when
// they ask (trisdk_init): the handler, the kept result and the starting flag
// are guarded by one lock, so a result is neither lost nor handed twice.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/sdk/core/SDKProxy.h"

struct lua_State;

namespace kestrel::engine {
class TaskQueue;
}

namespace kestrel::platform::sdk {

template <class T>
class SharedInstance;

struct InitResult {
  bool isSucc = false;
  int64_t status_code = 0;
  Bytes data;
};

class VantelSDKInit {
 public:
  using InitHandler = std::function<void(int64_t statusCode, const Bytes& data)>;
  static constexpr double kAlertDelaySeconds = 5.0;
  static constexpr const char* kDefaultTitle = "Notice";
  static constexpr const char* kDefaultMessage = "No network is available. Check the connection and try again.";
  static constexpr const char* kDefaultCancel = "Ignore";
  static constexpr const char* kDefaultRetry = "Retry";

  /// Starts with delegate D (the facade); nothing while a start is running.
  void initSdk(TriSDKDelegate* delegate);
  void setInitResult(InitResult result);
  void setInitHandler(InitHandler handler);
  /// Shows the no-network alert while start-up still waits for the network.
  void alertNetwork();
  /// 1: Retry; any other index: Ignore.
  void alertViewClickedButtonAtIndex(int index);
  void stopMonitoring();
  TriSDKDelegate* delegate() const;
  void setDelegate(TriSDKDelegate* delegate);

 private:
  void OnReachabilityChange(uint32_t flags);
  void StartHub(TriSDKDelegate* delegate);

  mutable std::mutex mutex_;  // initHandler_, initResult_, isIniting_, delegate_
  InitHandler initHandler_;
  std::optional<InitResult> initResult_;
  bool isIniting_ = false;
  TriSDKDelegate* delegate_ = nullptr;
};

/// The local-notification service as the facade reaches it (filled at start-up).
class LocalNotificationService {
 public:
  virtual ~LocalNotificationService() = default;
  /// The older platform entry for a local notification, before the hub sees it.
  virtual void didReceiveLocalNotification(const LocalNotification& notification) = 0;
};

class VantelSDKManager final : public TriSDKDelegate {
 public:
  /// Created once under concurrent first use; lives for the process.
  static VantelSDKManager& instance();
  /// Drops the shared facade (tests).
  static void ResetShared();

  /// Attach step 1: the root view controller, the delivery queue (null: the
  /// main queue), a new pending queue, then the start.
  void init(ViewController* rootViewController, engine::TaskQueue* queue);
  /// The scripts' request for the combined result ("TRISDK_EVENT" 5).
  void initTrisdk();
  /// Active attach: the state is attached and the waiting callbacks re-posted.
  void lua_init(lua_State* L);
  /// Passive: the modules only (the game's path).
  void lua_init_passive(lua_State* L, bool passive);
  void lua_free();

  bool didFinishLaunchingWithOptions(const LaunchOptions& options);
  void applicationWillResignActive();
  void applicationDidEnterBackground();
  void applicationWillEnterForeground();
  void applicationDidBecomeActive();
  void applicationWillTerminate();
  void didRegisterForRemoteNotificationsWithDeviceToken(const Bytes& token);
  void didFailToRegisterForRemoteNotificationsWithError(const std::string& error);
  void didReceiveLocalNotification(const LocalNotification& notification);
  void didReceiveRemoteNotification(const std::string& payloadJson);
  void didReceiveRemoteNotificationFetch(const std::string& payloadJson, SDKProxy::FetchCompletion completion);
  bool openURLWithOptions(const std::string& url, const LaunchOptions& options);
  bool openURLSourceApplication(const std::string& url, const std::string& sourceApplication,
                                const std::string& annotation);
  bool handleOpenURL(const std::string& url);
  uint64_t supportedInterfaceOrientationsForWindow(uint64_t defaultMask);
  bool continueUserActivity(const UserActivity& activity, SDKProxy::RestorationHandler handler);

  // TriSDKDelegate, towards the hub.
  void initDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) override;
  void loginDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) override;
  void logoutDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) override;
  void paymentDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) override;
  void luaCallback(const std::string& name, int32_t cid, const Bytes& data, const OptBytes& chunk) override;
  void luaEvent(const std::string& name, const std::string& type, const Bytes& data, const OptBytes& chunk) override;
  ViewController* getUIViewController() override;

  VantelSDKInit& vantelSDKInit() { return *vantelSDKInit_; }

  // Hooks the later services fill.
  /// Creates the store purchase service when the configuration asks for it.
  static void SetPurchaseServiceStarter(std::function<void()> starter);
  /// The local-notification service; null empties the hook.
  static void SetLocalNotificationService(std::shared_ptr<LocalNotificationService> service);
  /// The in-app browser's orientation mask while it is open, else nothing.
  static void SetBrowserOrientationSource(std::function<std::optional<uint64_t>()> source);

 private:
  template <class>
  friend class SharedInstance;
  VantelSDKManager();
  std::unique_ptr<VantelSDKInit> vantelSDKInit_;
};

// Attach functions.
void sdk_set_queue_and_view(ViewController* rootViewController, engine::TaskQueue* queue);
void sdk_attach_state(lua_State* L);
void sdk_detach_state();
void sdk_post_open_url(const std::string& url);
void sdk_post_background();

}  // namespace kestrel::platform::sdk
