#pragma once
// The push and analytics adapter ("FIREBASE"): registers for remote
// notifications, turns every remote notification that arrives or is opened
// into an event for the scripts (held back until the scripts have finished
// initialising), answers token and topic requests and forwards analytics
// events. The local notification service keeps the notification centre's
// delegate slot and passes remote notifications on through the hub.

#include <string>
#include <utility>
#include <vector>

#include "platform/Firebase.h"
#include "platform/sdk/core/SDKProxy.h"

namespace kestrel::platform::sdk {

inline constexpr const char* kFirebaseVersion = "1.0.2";
inline constexpr const char* kFirebaseBanner = "SDK_VER:FIREBASE=1.0.2";

class SDKProxyFirebase final : public SDKProxyBase, public IMessagingDelegate {
 public:
  static constexpr const char* kClassName = "SDKProxyFirebase";
  static constexpr const char* kName = "FIREBASE";
  static constexpr const char* kOpened = "EVT_ON_SERVER_NOTIFICATION";
  static constexpr const char* kOpenedFollow = "EVT_ON_SERVER_NOTIFICATION_OPEN";
  static constexpr const char* kInApp = "EVT_ON_SERVER_NOTIFICATION_RECEIVED_INAPP";

  /// The object the scripts receive for a payload: {"title", "content", "ext"}, compact JSON.
  static std::string NotificationObject(const std::string& payloadJson);
  /// Sees each token notice ("FCMToken", {"token": ...}); none by default.
  using TokenObserver = std::function<void(const std::string& name, const std::string& userInfoJson)>;
  static void SetTokenObserver(TokenObserver observer);

  void initSDK(TriSDKDelegate* delegate) override;
  std::string getSdkName() override { return kName; }
  void cast(const std::string& type, const Bytes& params, const Bytes& chunk) override;
  void async_call(int32_t cid, const std::string& type, const Bytes& params, const Bytes& chunk) override;
  void didReceiveRemoteNotificationFetch(const std::string& payloadJson, FetchCompletion completion) override;
  void willPresentNotification(const LocalNotification& notification, PresentCompletion completion) override;
  void didReceiveNotificationResponse(const NotificationResponse& response, Completion completion) override;

  void didReceiveRegistrationToken(const std::string& token) override;
  void didReceiveMessage(const std::string&) override {}

 private:
  void Handle(const std::string& payloadJson, const char* event);
  void Send(const std::string& event, const std::string& objectJson);
  void Topic(int32_t cid, const Bytes& params, bool subscribe);
  void Reply(int32_t cid, bool success, std::string bodyJson);

  // Touched on the main thread only.
  bool didLUAFinishInit_ = false;
  std::vector<std::pair<std::string, std::string>> msgArray_;  ///< event name, object JSON
};

}  // namespace kestrel::platform::sdk
