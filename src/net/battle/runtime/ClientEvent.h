#pragma once
// What a battle connection tells its client, and the lock object they share.
// The connection posts events on its socket thread; the client takes them off
// on the main thread. Once the client detaches (closes), nothing more is
// posted and what waits is dropped.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "net/battle/runtime/IBattleMessage.h"
#include "net/battle/runtime/MessageHandler.h"

namespace kestrel::net {

struct ClientEvent {
  static constexpr int Ready = 1;
  static constexpr int ConnectFailed = 2;
  static constexpr int Message = 3;
  static constexpr int Closed = 4;
  static constexpr int UnregisteredId = 5;

  int kind = 0;
  std::shared_ptr<const IMessageHandler> handler;
  std::unique_ptr<IBattleMessage> message;
  uint32_t id = 0;
};

/// Monotonic time in nanoseconds, for the watchdog.
using MonotonicClock = std::function<int64_t()>;

class ClientLink {
 public:
  explicit ClientLink(MonotonicClock clock) : clock_(std::move(clock)), lastSend_(clock_()) {}

  /// Appends an event while the client listens; false once it has detached.
  bool Post(ClientEvent event) {
    std::lock_guard guard(lock_);
    if (!attached_) return false;
    events_.push_back(std::move(event));
    return true;
  }
  bool Post(int kind) {
    ClientEvent e;
    e.kind = kind;
    return Post(std::move(e));
  }
  /// The oldest event; false when there is none or the client has detached.
  bool Take(ClientEvent& out) {
    std::lock_guard guard(lock_);
    if (!attached_ || events_.empty()) return false;
    out = std::move(events_.front());
    events_.pop_front();
    return true;
  }
  void Detach() {
    std::lock_guard guard(lock_);
    attached_ = false;
    events_.clear();
  }
  bool IsAttached() {
    std::lock_guard guard(lock_);
    return attached_;
  }

  int64_t Now() const { return clock_(); }
  /// The monotonic time of the last completed send (or of the connect).
  int64_t LastSend() const { return lastSend_.load(std::memory_order_relaxed); }
  void SetLastSend(int64_t t) { lastSend_.store(t, std::memory_order_relaxed); }

  /// Told the wall-clock time of every completed send (any thread); set before the connect.
  std::function<void()> onSent;

 private:
  std::mutex lock_;
  bool attached_ = true;
  std::deque<ClientEvent> events_;
  MonotonicClock clock_;
  std::atomic<int64_t> lastSend_;
};

}  // namespace kestrel::net
