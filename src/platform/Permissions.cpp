/*
 * Holds capture permission state separately for each media type, under one mutex.
 * RequestCaptureAccess queues a callback, and Answer takes the oldest of that type, stores the
 * resulting status and then runs it unlocked.
 */
#include "platform/Permissions.h"

namespace kestrel::platform {

int PermissionsStandIn::CaptureAuthorizationStatus(MediaType type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A type with no stored status reads as 0; find() is used because operator[] would insert an
  // entry and cannot be called on a const map.
  auto it = status_.find(type);
  return it == status_.end() ? 0 : it->second;
}

void PermissionsStandIn::RequestCaptureAccess(MediaType type, Granted done) {
  std::lock_guard<std::mutex> lock(mutex_);
  // This total never goes down, unlike the queue: after two requests and one answer, requestCount
  // is 2 and pendingRequests is 1.
  ++requests_[type];
  pending_[type].push_back(std::move(done));
}

void PermissionsStandIn::SetCaptureStatus(MediaType type, int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_[type] = status;
}

size_t PermissionsStandIn::pendingRequests(MediaType type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = pending_.find(type);
  return it == pending_.end() ? 0 : it->second.size();
}

int PermissionsStandIn::requestCount(MediaType type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = requests_.find(type);
  return it == requests_.end() ? 0 : it->second;
}

bool PermissionsStandIn::Answer(MediaType type, bool granted) {
  Granted done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& queue = pending_[type];
    if (queue.empty()) return false;
    done = std::move(queue.front());
    queue.erase(queue.begin());
    // Stored before the callback runs, so the callback can already read 3 or 2.
    status_[type] = granted ? 3 : 2;
  }
  if (done) done(granted);
  return true;
}

}  // namespace kestrel::platform
