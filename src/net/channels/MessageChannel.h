#pragma once
// One battle connection as the channel set sees it: its socket client, the
// client's handler registry, a 2-second heartbeat on a timer thread and four
// events (Connected and Status fire at most once per channel).
//
// The channel's mutex is the channel lock: the heartbeat takes it and then,
// inside the client's operations, the client's lock; CreateClient and Dispose
// take it to set or drop the client, so a heartbeat sees a whole client or
// none. Everything else runs on the main thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/Callback.h"

namespace kestrel::net {

class BattleMessageRegistry;
class BattleSocketClient;
class IBattleHandlerObject;
class IBattleMessage;
class PeriodicTimer;
class TimerService;

class MessageChannel {
 public:
  static constexpr std::chrono::milliseconds HeartbeatInterval{2000};
  /// Told (on the timer thread, under the channel lock) just before each heartbeat is sent.
  using HeartbeatSentHook = std::function<void(std::chrono::steady_clock::time_point)>;

  MessageChannel(int id, TimerService& timers);
  ~MessageChannel();
  MessageChannel(const MessageChannel&) = delete;
  MessageChannel& operator=(const MessageChannel&) = delete;

  Callback<> Connected;
  Callback<> Error;
  Callback<> Closed;
  Callback<int> Status;

  void CreateClient();
  void Connect(const std::string& host, int port);
  /// True when the message reached the socket.
  bool Send(const IBattleMessage& message);
  /// The client's per-frame event processing.
  void Update();
  bool IsConnected() const;
  /// Connecting or connected.
  bool IsActive() const;
  void SetHeartbeat(bool enabled);
  /// Closes the client (an error of it is logged and passed on) and in every case raises Closed.
  void Close();
  /// Close, then the timer goes, then the client.
  void Dispose();
  void AddHandlerObject(IBattleHandlerObject* object);
  void RemoveHandlerObject(IBattleHandlerObject* object);
  int GetId() const { return id_; }
  void SetId(int id) { id_ = id; }
  void ClearEvents();
  void SetHeartbeatSentHook(HeartbeatSentHook hook);

  BattleMessageRegistry& Registry() const { return *registry_; }
  /// The client's state, 0 without a client.
  int ClientState() const;
  /// The client's receive queue: its bounds, and the most messages and bytes it held at once
  /// (zeros without a client).
  struct QueueReport {
    size_t maxMessages = 0;
    size_t maxBytes = 0;
    size_t peakMessages = 0;
    size_t peakBytes = 0;
  };
  QueueReport ClientQueue() const;

 private:
  void OnHeartbeatTimer();
  void OnReady();
  void OnConnectFailed();
  void OnConnectionLost();
  void OnUnregisteredId(uint32_t id);

  mutable std::mutex lock_;
  int id_;
  std::shared_ptr<BattleMessageRegistry> registry_;
  std::shared_ptr<BattleSocketClient> client_;  // written under lock_, on the main thread only
  std::unique_ptr<PeriodicTimer> heartbeat_;
  HeartbeatSentHook heartbeatSent_;  // under lock_
};

}  // namespace kestrel::net
