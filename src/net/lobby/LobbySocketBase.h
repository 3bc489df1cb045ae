#pragma once
// The part of a lobby socket that both its socket threads and the main thread
// use: the queue of received packets, the state callback and the closed flag.
// States: 0 closed, 1 connecting, 2 connected.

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

  LockedQueue<PacketBufferPtr>& GetReceivedQueue() { return received_; }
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
  void CountFailure() { failures_.fetch_add(1, std::memory_order_acq_rel); }

 private:
  LockedQueue<PacketBufferPtr> received_;
  std::atomic<bool> closed_{true};
  std::atomic<uint32_t> failures_{0};
  std::mutex callbackMutex_;
  StateCallback stateCallback_;
};

}  // namespace kestrel::net
