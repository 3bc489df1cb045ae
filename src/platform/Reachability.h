#pragma once
// Network reachability: the flags of a probe for the IPv4 any-address, and a
// shared monitor that reports changes to one handler while it runs.
//
// Flag bits: 0x2 reachable, 0x4 connection required, 0x8 connection on
// traffic, 0x10 intervention required, 0x20 connection on demand, 0x40000
// cellular. The stand-in answers the flags the test sets (reachable over
// wi-fi by default) and, while monitoring, hands every change to the handler
// on the thread that made it.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

namespace reach {
constexpr uint32_t kReachable = 0x2;
constexpr uint32_t kConnectionRequired = 0x4;
constexpr uint32_t kConnectionOnTraffic = 0x8;
constexpr uint32_t kInterventionRequired = 0x10;
constexpr uint32_t kConnectionOnDemand = 0x20;
constexpr uint32_t kCellular = 0x40000;
}  // namespace reach

class IReachability {
 public:
  using ChangeHandler = std::function<void(uint32_t flags)>;
  virtual ~IReachability() = default;
  /// The probe's flags; nothing when they cannot be read.
  virtual std::optional<uint32_t> Flags() const = 0;
  /// Replaces the monitor's handler (null removes it).
  virtual void SetChangeHandler(ChangeHandler handler) = 0;
  virtual void StartMonitoring() = 0;
  virtual void StopMonitoring() = 0;
  virtual bool Monitoring() const = 0;
};

class ReachabilityStandIn final : public IReachability {
 public:
  std::optional<uint32_t> Flags() const override;
  void SetChangeHandler(ChangeHandler handler) override;
  void StartMonitoring() override;
  void StopMonitoring() override;
  bool Monitoring() const override;

  /// Sets the flags (nothing: unreadable); a running monitor reports the change.
  void SetFlags(std::optional<uint32_t> flags);
  bool HasHandler() const;
  int startCount() const;
  int stopCount() const;

 private:
  mutable std::mutex mutex_;
  std::optional<uint32_t> flags_ = reach::kReachable;
  ChangeHandler handler_;
  bool monitoring_ = false;
  int starts_ = 0;
  int stops_ = 0;
};

using Reachability = ServiceSlot<IReachability, ReachabilityStandIn>;

}  // namespace kestrel::platform
