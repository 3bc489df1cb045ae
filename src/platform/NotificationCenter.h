#pragma once
// The user-notification centre: its settings and authorisation, the pending
// requests with their triggers, and the application's older scheduled local
// notifications. Authorisation status: 0 not determined, 1 denied, 2
// authorised.
//
// The stand-in answers the settings the test sets; an authorisation request
// waits until the test answers it (AnswerAuthorization). Shown and opened
// notifications are raised by the test (Present, Open) and reach the
// installed delegate as the platform's would.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/AppController.h"
#include "platform/ServiceSlot.h"

namespace kestrel::platform {

/// Presentation options of a notification shown while the game is in front.
enum NotificationPresentation : uint64_t { kPresentNone = 0, kPresentSound = 2, kPresentAlert = 4 };

/// A request of the centre (system version 10 and later).
struct NotificationRequest {
  std::string identifier;
  std::string title, body;
  std::string userInfoJson;
  bool defaultSound = true;
  std::optional<double> triggerSeconds;  ///< one-shot time interval; nothing: delivered at once
};

/// A local notification scheduled with the application (earlier systems).
struct ScheduledNotification {
  std::string title, body;
  std::string userInfoJson;
  std::string soundName;
  double fireDelaySeconds = 0;
};

class INotificationDelegate {
 public:
  virtual ~INotificationDelegate() = default;
  virtual void willPresentNotification(const engine::LocalNotification& notification,
                                       std::function<void(uint64_t options)> completion) = 0;
  virtual void didReceiveNotificationResponse(const engine::LocalNotification& notification,
                                              const std::string& actionIdentifier,
                                              std::function<void()> completion) = 0;
  virtual void openSettingsForNotification(const engine::LocalNotification* notification) = 0;
};

class INotificationCenter {
 public:
  virtual ~INotificationCenter() = default;
  /// The centre's settings (system version 10 and later); `done` may run on any thread.
  virtual void GetAuthorizationStatus(std::function<void(int status)> done) = 0;
  /// Whether the application's user-notification types (versions 8 and 9) or
  /// enabled remote-notification types (earlier) are not empty.
  virtual bool UserNotificationTypesEnabled() const = 0;
  virtual bool RemoteNotificationTypesEnabled() const = 0;
  /// Badge, sound and alert; `done` runs once with the user's answer.
  virtual void RequestAuthorization(std::function<void(bool granted)> done) = 0;
  /// The delegate is not owned; null removes it.
  virtual void SetDelegate(INotificationDelegate* delegate) = 0;
  /// A request with the identifier of a pending one replaces it.
  virtual void AddRequest(const NotificationRequest& request) = 0;
  virtual void RemovePendingRequests(const std::vector<std::string>& identifiers) = 0;
  virtual std::vector<NotificationRequest> PendingRequests() const = 0;
  // Earlier systems.
  virtual void RegisterUserNotificationSettings() = 0;
  virtual void RegisterForRemoteNotifications() = 0;
  virtual void ScheduleLocalNotification(const ScheduledNotification& notification) = 0;
  virtual std::vector<ScheduledNotification> ScheduledLocalNotifications() const = 0;
  /// Cancels every scheduled notification `match` accepts.
  virtual void CancelLocalNotifications(const std::function<bool(const ScheduledNotification&)>& match) = 0;
};

class NotificationCenterStandIn final : public INotificationCenter {
 public:
  void GetAuthorizationStatus(std::function<void(int status)> done) override;
  bool UserNotificationTypesEnabled() const override;
  bool RemoteNotificationTypesEnabled() const override;
  void RequestAuthorization(std::function<void(bool granted)> done) override;
  void SetDelegate(INotificationDelegate* delegate) override;
  void AddRequest(const NotificationRequest& request) override;
  void RemovePendingRequests(const std::vector<std::string>& identifiers) override;
  std::vector<NotificationRequest> PendingRequests() const override;
  void RegisterUserNotificationSettings() override;
  void RegisterForRemoteNotifications() override;
  void ScheduleLocalNotification(const ScheduledNotification& notification) override;
  std::vector<ScheduledNotification> ScheduledLocalNotifications() const override;
  void CancelLocalNotifications(const std::function<bool(const ScheduledNotification&)>& match) override;

  void SetAuthorizationStatus(int status);
  void SetNotificationTypesEnabled(bool enabled);
  /// Answers the oldest authorisation request (the status becomes 2 or 1); false when none waits.
  bool AnswerAuthorization(bool granted);
  int authorizationRequests() const;
  int registrations() const;  ///< settings and remote registrations of earlier systems
  INotificationDelegate* delegate() const;
  /// Shows a notification while the game is in front; the delegate's presentation options.
  std::optional<uint64_t> Present(const engine::LocalNotification& notification);
  /// The user opens a notification; true once the delegate completed.
  bool Open(const engine::LocalNotification& notification, const std::string& action = "default");

 private:
  mutable std::mutex mutex_;
  int status_ = 0;
  bool typesEnabled_ = false;
  std::vector<std::function<void(bool)>> waiting_;
  int authorizationRequests_ = 0;
  int registrations_ = 0;
  INotificationDelegate* delegate_ = nullptr;
  std::vector<NotificationRequest> pending_;
  std::vector<ScheduledNotification> scheduled_;
};

using NotificationCenter = ServiceSlot<INotificationCenter, NotificationCenterStandIn>;

}  // namespace kestrel::platform
