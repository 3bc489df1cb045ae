/*
 * Keeps the flags, the handler and the monitor's state under one mutex, so calls from several
 * threads see whole values. A flag change is stored first and then handed to the handler on the
 * calling thread, provided the monitor was running at that moment.
 */
#include "platform/Reachability.h"

namespace kestrel::platform {

std::optional<uint32_t> ReachabilityStandIn::Flags() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return flags_;
}

void ReachabilityStandIn::SetChangeHandler(ChangeHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = std::move(handler);
}

void ReachabilityStandIn::StartMonitoring() {
  std::lock_guard<std::mutex> lock(mutex_);
  monitoring_ = true;
  ++starts_;
}

void ReachabilityStandIn::StopMonitoring() {
  std::lock_guard<std::mutex> lock(mutex_);
  monitoring_ = false;
  ++stops_;
}

bool ReachabilityStandIn::Monitoring() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return monitoring_;
}

// Does not compare with the old flags, so setting equal flags reports again. Unreadable flags
// reach the handler as 0, whereas Flags() answers nothing for them.
void ReachabilityStandIn::SetFlags(std::optional<uint32_t> flags) {
  ChangeHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    flags_ = flags;
    if (monitoring_) handler = handler_;
  }
  // Called outside the lock: the handler may stop the monitor.
  if (handler) handler(flags.value_or(0));
}

bool ReachabilityStandIn::HasHandler() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<bool>(handler_);
}

int ReachabilityStandIn::startCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return starts_;
}

int ReachabilityStandIn::stopCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stops_;
}

}  // namespace kestrel::platform
