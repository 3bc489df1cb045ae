#pragma once
// One battle connection as a channel sees it. The socket runs on the client's
// own I/O thread, which only posts events; Update, once per frame on the main
// thread, runs the watchdog and then hands the events out in order: ready,
// connect failed, received messages, closed, unregistered message id.
//
// State (0 closed, 1 connecting, 2 connected) is read and written under the
// client's own lock, and every send holds that lock for the whole message, so
// the chunks of one message are enciphered and queued before the next's and a
// heartbeat never interleaves with another message. Lock order: the caller's
// lock (a channel's), then the client's, then the connection's; the client's
// lock and the event lock it shares with its connection are never held
// together, and no callback runs under any of them.
//
// Received messages wait in the link's bounded queue (BattleQueueLimits); at
// the bound the socket stops reading. Update hands out at most the frame's
// budget (a count and a time), and closes, with an error naming the limit, a
// connection whose queue has stayed at its bound without emptying for
// maxBacklog: a server that sends faster than the client takes.
//
// The watchdog closes a connection whose sends stopped completing or that
// received nothing for 10 s during a battle (50 s otherwise), measured on a
// monotonic clock of the client's own; it sleeps while timeouts are
// suspended and while connecting. The wall-clock times of sends and receives
// go out through the activity hooks (for the scripts' view of the link).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/DateTime.h"
#include "net/battle/runtime/BattleConnection.h"
#include "net/battle/runtime/ClientEvent.h"

namespace kestrel::net {

class BattleMessageRegistry;
class IBattleMessage;

class BattleSocketClient {
 public:
  static constexpr int StateClosed = 0;
  static constexpr int StateConnecting = 1;
  static constexpr int StateConnected = 2;
  static constexpr std::chrono::seconds BattleSilenceLimit{10};
  static constexpr std::chrono::seconds IdleSilenceLimit{50};

  explicit BattleSocketClient(std::shared_ptr<BattleMessageRegistry> registry);
  ~BattleSocketClient();
  BattleSocketClient(const BattleSocketClient&) = delete;
  BattleSocketClient& operator=(const BattleSocketClient&) = delete;

  /// Closes any earlier connection (without a callback), then connects
  /// asynchronously (state 1).
  void Connect(const std::string& host, int port);
  /// State 0, the socket closed and queued events dropped. No callback runs;
  /// closing a closed client does nothing.
  void Close();
  int GetState() const;
  /// Writes the id and the body and sends them. While not connected the
  /// message is dropped with a log line: nothing may reach the server before
  /// the handshake is done. True when the message was handed to the socket.
  bool SendMessage(const IBattleMessage& message);
  /// Main thread, once per frame: the watchdog, then the queued events
  /// within the frame's budget, then the backlog check.
  void Update();
  void ConnectionWatchdog();

  BattleMessageRegistry& Registry() const { return *registry_; }
  /// The current connection (tests read its handshake state), or null.
  std::shared_ptr<BattleConnection> Connection() const;

  /// The watchdog's monotonic time of the last completed send (or of the connect); 0 without a connection.
  int64_t LastSendTime() const;
  /// The monotonic clock of this client's watchdog (nanoseconds); null restores the steady clock.
  void SetClock(MonotonicClock clock);
  /// The queue bounds and the per-frame budget of the connections made from now on.
  void SetQueueLimits(const BattleQueueLimits& limits);
  BattleQueueLimits QueueLimits() const;
  /// The most messages and wire bytes the current connection has queued at once; 0 without one.
  size_t PeakQueuedMessages() const;
  size_t PeakQueuedBytes() const;

  // Set by the channel; each may be empty. They run inside Update.
  std::function<void()> OnReady;
  std::function<void()> OnConnectFailed;
  std::function<void()> OnClosed;
  std::function<void(uint32_t)> OnUnregisteredId;

  // Hooks filled by higher layers, process-wide.
  /// Whether timeouts are suspended, and whether a battle is running (the 10 s limit).
  static void SetWatchdogSources(std::function<bool()> timeoutsSuspended, std::function<bool()> battleRunning);
  /// Told the wall-clock time of each completed send (any thread) and of each message handed out (main thread).
  static void SetActivityHooks(std::function<void(engine::DateTime)> sent,
                               std::function<void(engine::DateTime)> received);

 private:
  void Open(const std::function<void(BattleConnection&)>& start);
  void DispatchEvents();
  /// Closes a connection whose queue stayed at its bound too long.
  void CheckBacklog();

  struct Impl;
  std::shared_ptr<BattleMessageRegistry> registry_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kestrel::net
