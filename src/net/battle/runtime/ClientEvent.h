#pragma once
// What a battle connection tells its client, and the lock object they share.
// The connection posts events on its socket thread; the client takes them off
// on the main thread. Once the client detaches (closes), nothing more is
// posted and what waits is dropped.
//
// The received messages waiting for the main thread are bounded (count and
// wire bytes): at the bound the receive side stops reading, so the server's
// sends back up in TCP instead of in our memory, and reading goes on once the
// main thread has taken the queue down to half. The link also remembers since
// when the queue has been at its bound without emptying (the client closes a
// connection that stays there).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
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
  /// A received message's wire bytes (its id and fields).
  size_t bytes = 0;
};

/// What one battle connection may hold for the main thread, and how much of
/// it the main thread hands out per frame.
struct BattleQueueLimits {
  size_t maxMessages = 4096;
  /// Also the longest single message.
  size_t maxBytes = size_t{2} << 20;
  /// A queue at its bound that has not emptied for this long closes the connection.
  std::chrono::milliseconds maxBacklog{5000};
  /// Messages handed out per Update, and the time they may take (the client's clock).
  size_t dispatchPerFrame = 1024;
  std::chrono::milliseconds dispatchTime{30};
};

/// Monotonic time in nanoseconds, for the watchdog.
using MonotonicClock = std::function<int64_t()>;

class ClientLink {
 public:
  explicit ClientLink(MonotonicClock clock, BattleQueueLimits limits = {})
      : clock_(std::move(clock)), limits_(limits), lastSend_(clock_()) {}

  /// Appends an event while the client listens; false once it has detached.
  bool Post(ClientEvent event) {
    std::lock_guard guard(lock_);
    if (!attached_) return false;
    if (event.kind == ClientEvent::Message) {
      ++messages_;
      bytes_ += event.bytes;
      peakMessages_ = std::max(peakMessages_, messages_);
      peakBytes_ = std::max(peakBytes_, bytes_);
      if (AtBoundLocked() && backlogSince_ == 0) backlogSince_ = std::max<int64_t>(clock_(), 1);
    }
    events_.push_back(std::move(event));
    return true;
  }
  bool Post(int kind) {
    ClientEvent e;
    e.kind = kind;
    return Post(std::move(e));
  }
  /// The oldest event; false when there is none or the client has detached.
  /// Runs onRoom (outside the lock) when a stopped reader may go on.
  bool Take(ClientEvent& out) {
    bool resume = false;
    {
      std::lock_guard guard(lock_);
      if (!attached_ || events_.empty()) return false;
      out = std::move(events_.front());
      events_.pop_front();
      if (out.kind == ClientEvent::Message) {
        --messages_;
        bytes_ -= std::min(bytes_, out.bytes);
      }
      if (events_.empty()) backlogSince_ = 0;
      if (readerStopped_ && messages_ <= limits_.maxMessages / 2 && bytes_ <= limits_.maxBytes / 2) {
        readerStopped_ = false;
        resume = true;
      }
    }
    if (resume && onRoom) onRoom();
    return true;
  }
  /// Receive side, after each message: true when the queue is at its bound,
  /// and the reader must then wait for onRoom.
  bool StopIfFull() {
    std::lock_guard guard(lock_);
    if (!attached_ || !AtBoundLocked()) return false;
    readerStopped_ = true;
    return true;
  }
  void Detach() {
    std::lock_guard guard(lock_);
    attached_ = false;
    events_.clear();
    messages_ = bytes_ = 0;
    backlogSince_ = 0;
  }
  const BattleQueueLimits& Limits() const { return limits_; }
  /// Since when (the link's clock) the queue has been at its bound without emptying; 0 when it is not.
  int64_t BacklogSince() {
    std::lock_guard guard(lock_);
    return backlogSince_;
  }
  /// The most messages and bytes queued at once (for tests and diagnostics).
  size_t PeakMessages() {
    std::lock_guard guard(lock_);
    return peakMessages_;
  }
  size_t PeakBytes() {
    std::lock_guard guard(lock_);
    return peakBytes_;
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
  /// Runs on the main thread when a reader stopped at the bound may go on; set before the connect.
  std::function<void()> onRoom;

 private:
  bool AtBoundLocked() const { return messages_ >= limits_.maxMessages || bytes_ >= limits_.maxBytes; }

  std::mutex lock_;
  bool attached_ = true;
  std::deque<ClientEvent> events_;
  MonotonicClock clock_;
  BattleQueueLimits limits_;
  size_t messages_ = 0;
  size_t bytes_ = 0;
  size_t peakMessages_ = 0;
  size_t peakBytes_ = 0;
  bool readerStopped_ = false;
  int64_t backlogSince_ = 0;
  std::atomic<int64_t> lastSend_;
};

}  // namespace kestrel::net
