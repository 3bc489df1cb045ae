#pragma once
// One lobby connection as the main thread sees it: owns the socket, mirrors
// its state, raises the connected (10000) and closed (10001) events, and
// drains received packets within a time budget per frame.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "net/lobby/LobbyTcpConnection.h"

namespace kestrel::net {

class LobbyConnectionManager;

class LobbyConnection {
 public:
  static constexpr double DrainBudget = 0.03;
  /// The most packets one drain takes, whatever the clock says.
  static constexpr int DrainPacketsPerFrame = 1024;
  /// A received queue at its bound that has not emptied for this long closes the connection.
  static constexpr double MaxBacklogSeconds = 5.0;

  explicit LobbyConnection(LobbyConnectionManager& manager);
  ~LobbyConnection();
  LobbyConnection(const LobbyConnection&) = delete;
  LobbyConnection& operator=(const LobbyConnection&) = delete;

  /// Makes a new socket unless reuseSocket (and one exists), and listens to its states.
  void Init(bool reuseSocket);
  void Connect(const std::string& host, int port);
  void Close();
  /// Closes the socket, gives its queued packets back and drops it.
  void Dispose();
  /// Socket threads: the last reported state.
  void OnStateChanged(int state) { reported_.store(state, std::memory_order_release); }
  /// Acts on the reported state: 2 broadcasts 10000, 0 broadcasts 10001. A
  /// failure the socket reported (a refused connect, a lost connection) since
  /// the last check broadcasts 10001 even when the state is back where it was.
  void CheckStateChange();
  /// CheckStateChange, then processes queued packets until the budget is
  /// spent (at least one, at most DrainPacketsPerFrame). A packet with bad
  /// data closes the connection and discards the rest of the queue, and so
  /// does a queue that stays at its bound without emptying for MaxBacklogSeconds.
  void ProcessReceived();
  void DiscardReceived();
  void SendBytes(std::span<const uint8_t> bytes);
  void Send(const PacketBuffer* buffer);
  bool IsConnected();

  int State() const { return state_; }
  LobbyTcpConnection* Socket() { return socket_.get(); }

 private:
  LobbyConnectionManager& manager_;
  std::unique_ptr<LobbyTcpConnection> socket_;
  int state_ = 0;
  std::atomic<int> reported_{0};
  uint32_t seenFailures_ = 0;
  double drainStart_ = 0;
  double backlogSince_ = -1;  // when the queue was seen at its bound without emptying since; -1: not

  void CheckBacklog();
};

}  // namespace kestrel::net
