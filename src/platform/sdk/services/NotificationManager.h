#pragma once
// Local notifications the scripts schedule and cancel. The manager asks the
// user for permission, keeps one addition waiting while permission is not
// determined (a later one replaces it), and is the notification centre's
// delegate: its own notifications (marked in their user information) become
// "CALLBACK_LOCAL_NOTIFICATION" callbacks, others go on to the hub. Events
// that arrive before the scripts said they are ready are held and delivered,
// once, by LOCAL_NOTIFICATION_INIT.
//
// Generated identifiers cycle through 2147323647 to 2147333647, the next one
// kept in the user defaults.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/sdk/core/SdkScriptModule.h"
#include "platform/sdk/core/VantelSDKManager.h"

namespace kestrel::platform::sdk {

template <class T>
class SharedInstance;

class NotificationManager final : public INotificationDelegate {
 public:
  static constexpr const char* kNotifyIdKey = "vantelsdk_local_notify_id";
  static constexpr int64_t kFirstNotifyId = 2147323647;
  static constexpr int64_t kLastNotifyId = 2147333647;
  static constexpr const char* kCallbackType = "CALLBACK_LOCAL_NOTIFICATION";
  static constexpr const char* kEventReceiveInApp = "EVT_ON_LOCAL_NOTIFICATION_RECEIVE_INAPP";
  static constexpr const char* kEventNotification = "EVT_ON_LOCAL_NOTIFICATION";
  static constexpr const char* kEventOpen = "EVT_ON_LOCAL_NOTIFICATION_OPEN";

  static NotificationManager& instance();
  /// Drops the shared manager (tests).
  static void Reset();

  /// LOCAL_NOTIFICATION_INIT: checks permission, then delivers the held events.
  void onLuaInitFinish();
  /// The parameters' JSON text; the identifier. Text that is not a JSON
  /// object is refused (nothing).
  std::optional<std::string> addLocalNotification(const std::string& paramsJson);
  void removeNotification(const std::string& notifyId);
  void checkPermission();
  void requestPermission();
  int64_t authorizationStatus() const;
  bool didLUAFinishInit() const;
  /// The next generated identifier, and the stored one after it.
  std::string getNotifyId();
  void setNotifyId(const std::string& notifyId);

  // Older systems' entry, forwarded by the facade.
  void didReceiveLocalNotification(const LocalNotification& notification);

  // The notification centre's delegate.
  void willPresentNotification(const LocalNotification& notification,
                               std::function<void(uint64_t options)> completion) override;
  void didReceiveNotificationResponse(const LocalNotification& notification, const std::string& actionIdentifier,
                                      std::function<void()> completion) override;
  void openSettingsForNotification(const LocalNotification* notification) override;

  void addNotificationCenterDelegate(INotificationDelegate* delegate);
  void removeNotificationCenterDelegate(INotificationDelegate* delegate);

 private:
  template <class>
  friend class SharedInstance;
  NotificationManager() = default;

  struct Held {
    std::string type;
    std::string valueJson;
  };
  void doPost(const std::string& notifyId, const std::string& paramsJson);
  void handleReceiveNotification(const std::string& userInfoJson, const std::string& event);

  mutable std::mutex mutex_;
  int64_t authorizationStatus_ = 0;
  std::optional<std::string> postNotifyId_;
  std::optional<std::string> postNotifyConfig_;  ///< the waiting parameters' JSON text
  bool didLUAFinishInit_ = false;
  std::vector<Held> msgArray_;
  std::vector<INotificationDelegate*> delegates_;
};

/// The facade's local-notification hook, over the shared manager.
std::shared_ptr<LocalNotificationService> MakeLocalNotificationService();

std::vector<SdkFunctionRow> NotificationSdkFunctions();

}  // namespace kestrel::platform::sdk
