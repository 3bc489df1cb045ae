/*
 * Keeps a notification centre's state in memory behind one mutex. Authorisation requests queue in
 * waiting_ until AnswerAuthorization takes the front one, updates the status and runs its
 * callback. Pending requests and the older scheduled notifications sit in separate lists that do
 * not affect each other. Authorisation callbacks and delegate calls run after the mutex is
 * released: it is not recursive, and they can then call back into this object.
 */
#include "platform/NotificationCenter.h"

#include <algorithm>

namespace kestrel::platform {

void NotificationCenterStandIn::GetAuthorizationStatus(std::function<void(int)> done) {
  // The status is copied out under the lock, and `done` runs after the inner block ends, on the
  // calling thread and before this method returns.
  int status;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    status = status_;
  }
  if (done) done(status);
}

bool NotificationCenterStandIn::UserNotificationTypesEnabled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return typesEnabled_;
}

// Reads the same flag as UserNotificationTypesEnabled, so one call to SetNotificationTypesEnabled
// changes both answers.
bool NotificationCenterStandIn::RemoteNotificationTypesEnabled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return typesEnabled_;
}

void NotificationCenterStandIn::RequestAuthorization(std::function<void(bool)> done) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++authorizationRequests_;
  // An empty callback is queued too and takes its turn, so the queue length matches the unanswered
  // requests.
  waiting_.push_back(std::move(done));
}

void NotificationCenterStandIn::SetDelegate(INotificationDelegate* delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = delegate;
}

void NotificationCenterStandIn::AddRequest(const NotificationRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Erasing first keeps identifiers unique in pending_. A replaced request moves to the end: with
  // a, b pending, adding a again leaves b, a.
  std::erase_if(pending_, [&](const NotificationRequest& r) { return r.identifier == request.identifier; });
  pending_.push_back(request);
}

void NotificationCenterStandIn::RemovePendingRequests(const std::vector<std::string>& identifiers) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(pending_, [&](const NotificationRequest& r) {
    return std::find(identifiers.begin(), identifiers.end(), r.identifier) != identifiers.end();
  });
}

std::vector<NotificationRequest> NotificationCenterStandIn::PendingRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_;
}

void NotificationCenterStandIn::RegisterUserNotificationSettings() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++registrations_;
}

void NotificationCenterStandIn::RegisterForRemoteNotifications() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Shares its counter with RegisterUserNotificationSettings: one call to each makes
  // registrations() return 2.
  ++registrations_;
}

void NotificationCenterStandIn::ScheduleLocalNotification(const ScheduledNotification& notification) {
  std::lock_guard<std::mutex> lock(mutex_);
  scheduled_.push_back(notification);
}

std::vector<ScheduledNotification> NotificationCenterStandIn::ScheduledLocalNotifications() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return scheduled_;
}

void NotificationCenterStandIn::CancelLocalNotifications(
    const std::function<bool(const ScheduledNotification&)>& match) {
  std::lock_guard<std::mutex> lock(mutex_);
  // `match` runs with the mutex held, so it must not call any locking method of this object, or it
  // would deadlock. It must hold a callable unless nothing is scheduled.
  std::erase_if(scheduled_, match);
}

void NotificationCenterStandIn::SetAuthorizationStatus(int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = status;
}

void NotificationCenterStandIn::SetNotificationTypesEnabled(bool enabled) {
  std::lock_guard<std::mutex> lock(mutex_);
  typesEnabled_ = enabled;
}

bool NotificationCenterStandIn::AnswerAuthorization(bool granted) {
  std::function<void(bool)> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_.empty()) return false;
    done = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    // The status changes before the callback runs, so a callback that asks for it already sees the
    // new value. With an empty queue the early return leaves it untouched.
    status_ = granted ? 2 : 1;
  }
  if (done) done(granted);
  return true;
}

int NotificationCenterStandIn::authorizationRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return authorizationRequests_;
}

int NotificationCenterStandIn::registrations() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return registrations_;
}

INotificationDelegate* NotificationCenterStandIn::delegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return delegate_;
}

std::optional<uint64_t> NotificationCenterStandIn::Present(const engine::LocalNotification& notification) {
  // The pointer is copied under the lock and used without it, so the delegate must stay alive
  // until its call returns, even if it is replaced meanwhile.
  INotificationDelegate* d = delegate();
  if (!d) return std::nullopt;
  // Stays empty unless the delegate runs the completion before returning, so an empty result means
  // either no delegate or no immediate answer.
  std::optional<uint64_t> options;
  d->willPresentNotification(notification, [&options](uint64_t o) { options = o; });
  return options;
}

bool NotificationCenterStandIn::Open(const engine::LocalNotification& notification, const std::string& action) {
  INotificationDelegate* d = delegate();
  if (!d) return false;
  bool completed = false;
  d->didReceiveNotificationResponse(notification, action, [&completed] { completed = true; });
  return completed;
}

}  // namespace kestrel::platform
