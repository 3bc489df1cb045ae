#pragma once
// The part of a lobby socket that both its socket threads and the main thread
// use: the queue of received packets, the state callback and the closed flag.
// States: 0 closed, 1 connecting, 2 connected.
//
// The received queue is bounded (packets and bytes): a socket stops reading
// at the bound and goes on once the main thread, taking packets through
// TakeReceived, has brought it down to half.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>

#include "net/lobby/LockedQueue.h"
#include "net/lobby/PacketBuffer.h"

namespace kestrel::net {

class LobbySocketBase {
 public:
  /// Runs on whichever thread reports; receivers store the value and return.
  using StateCallback = std::function<void(int state)>;

  LobbySocketBase() = default;
  virtual ~LobbySocketBase() = default;
  LobbySocketBase(const LobbySocketBase&) = delete;
  LobbySocketBase& operator=(const LobbySocketBase&) = delete;

  virtual void Connect(const std::string& host, int port) = 0;
  virtual void Close() = 0;
  virtual void SendBytes(std::span<const uint8_t> bytes) = 0;
  virtual void Send(const PacketBuffer& buffer) = 0;
  virtual bool IsConnected() = 0;

  static constexpr int DefaultMaxQueuedPackets = 4096;
  static constexpr int DefaultMaxQueuedBytes = 4 << 20;

  LockedQueue<PacketBufferPtr>& GetReceivedQueue() { return received_; }
  /// Main thread: the oldest received packet, false when none waits.
  bool TakeReceived(PacketBufferPtr& packet) {
    if (!received_.TryDequeue(packet)) return false;
    queuedBytes_.fetch_sub(packet ? packet->Length() : 0, std::memory_order_acq_rel);
    OnReceivedTaken();
    return true;
  }
  /// The bound of the received queue (from the next read on).
  void SetQueueLimits(int packets, int bytes) {
    maxPackets_.store(packets > 0 ? packets : 1, std::memory_order_release);
    maxBytes_.store(bytes > 0 ? bytes : 1, std::memory_order_release);
  }
  int MaxQueuedPackets() const { return maxPackets_.load(std::memory_order_acquire); }
  int MaxQueuedBytes() const { return maxBytes_.load(std::memory_order_acquire); }
  int QueuedBytes() const { return queuedBytes_.load(std::memory_order_acquire); }
  bool QueueAtBound() const { return received_.Count() >= MaxQueuedPackets() || QueuedBytes() >= MaxQueuedBytes(); }
  bool QueueAtHalf() const {
    return received_.Count() <= MaxQueuedPackets() / 2 && QueuedBytes() <= MaxQueuedBytes() / 2;
  }
  bool IsClosed() const { return closed_.load(std::memory_order_acquire); }

  void SetStateCallback(StateCallback callback) {
    std::lock_guard lock(callbackMutex_);
    stateCallback_ = std::move(callback);
  }
  /// How many times the socket has closed on a failure (refused or failed
  /// connect, bad address, peer close, read or write error, bad frame), as
  /// opposed to a Close the owner asked for. Raised after the state 0 report.
  uint32_t FailureCount() const { return failures_.load(std::memory_order_acquire); }

 protected:
  void ReportState(int state) {
    std::lock_guard lock(callbackMutex_);
    if (stateCallback_) stateCallback_(state);
  }
  void SetClosed(bool closed) { closed_.store(closed, std::memory_order_release); }
  /// Socket threads: bytes of packets just queued.
  void AddQueuedBytes(int bytes) { queuedBytes_.fetch_add(bytes, std::memory_order_acq_rel); }
  /// Main thread, after each packet taken: a socket stopped at the bound may read on.
  virtual void OnReceivedTaken() {}
  void CountFailure() { failures_.fetch_add(1, std::memory_order_acq_rel); }

 private:
  LockedQueue<PacketBufferPtr> received_;
  std::atomic<bool> closed_{true};
  std::atomic<uint32_t> failures_{0};
  std::atomic<int> queuedBytes_{0};
  std::atomic<int> maxPackets_{DefaultMaxQueuedPackets};
  std::atomic<int> maxBytes_{DefaultMaxQueuedBytes};
  std::mutex callbackMutex_;
  StateCallback stateCallback_;
};

}  // namespace kestrel::net
