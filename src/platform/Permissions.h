#pragma once
// Capture authorisation (microphone, camera). Statuses: 0 not determined,
// 1 restricted, 2 denied, 3 authorised. (Notification settings are the
// notification centre's.)
//
// The stand-in answers the statuses the test sets; an access request waits
// until the test answers it (Answer), which also records the user's choice.

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

enum class MediaType { Audio, Video };

class IPermissions {
 public:
  using Granted = std::function<void(bool granted)>;
  virtual ~IPermissions() = default;
  virtual int CaptureAuthorizationStatus(MediaType type) const = 0;
  /// Shows the platform's request; `done` runs once with the user's answer.
  virtual void RequestCaptureAccess(MediaType type, Granted done) = 0;
};

class PermissionsStandIn final : public IPermissions {
 public:
  int CaptureAuthorizationStatus(MediaType type) const override;
  void RequestCaptureAccess(MediaType type, Granted done) override;

  void SetCaptureStatus(MediaType type, int status);
  /// Requests shown and not answered yet.
  size_t pendingRequests(MediaType type) const;
  int requestCount(MediaType type) const;
  /// Answers the oldest request of a type (the status becomes 3 or 2); false when none waits.
  bool Answer(MediaType type, bool granted);

 private:
  mutable std::mutex mutex_;
  std::map<MediaType, int> status_;
  std::map<MediaType, std::vector<Granted>> pending_;
  std::map<MediaType, int> requests_;
};

using Permissions = ServiceSlot<IPermissions, PermissionsStandIn>;

}  // namespace kestrel::platform
