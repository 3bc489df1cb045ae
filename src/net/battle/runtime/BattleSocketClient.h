#pragma once
// One battle connection as a channel sees it. The socket runs on the client's
// own I/O thread, which only posts events; Update, once per frame on the main
// thread, hands them out in order: ready, connect failed, received messages,
// closed, unregistered message id.
//
// State (0 closed, 1 connecting, 2 connected) is read and written under the
// client's own lock, and every send holds that lock for the whole message, so
// messages from the main thread and from a heartbeat thread never interleave.
// Lock order: the caller's lock (a channel's), then the client's lock, then the
// connection's; no callback runs under any of them.
//
// This client speaks the plain form of the battle handshake (the server's
// first byte is not 1) and delivers messages without fields; a server that
// asks for the enciphered form is refused and the connection closes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kestrel::net {

class BattleMessageRegistry;
class IBattleMessage;

class BattleSocketClient {
 public:
  static constexpr int StateClosed = 0;
  static constexpr int StateConnecting = 1;
  static constexpr int StateConnected = 2;
  static constexpr int ReceiveBufferSize = 8192;

  explicit BattleSocketClient(std::shared_ptr<BattleMessageRegistry> registry);
  ~BattleSocketClient();
  BattleSocketClient(const BattleSocketClient&) = delete;
  BattleSocketClient& operator=(const BattleSocketClient&) = delete;

  /// Closes any earlier connection (without a callback), then resolves the
  /// host and connects asynchronously (state 1).
  void Connect(const std::string& host, int port);
  /// State 0, the socket closed and queued events dropped. No callback runs;
  /// closing a closed client does nothing.
  void Close();
  int GetState() const;
  /// Writes the id and the body; dropped without a connection.
  void SendMessage(const IBattleMessage& message);
  /// Main thread, once per frame: handles the queued events.
  void Update();

  BattleMessageRegistry& Registry() const { return *registry_; }

  // Set by the channel; each may be empty. They run inside Update.
  std::function<void()> OnReady;
  std::function<void()> OnConnectFailed;
  std::function<void()> OnClosed;
  std::function<void(uint32_t)> OnUnregisteredId;

 private:
  struct Impl;
  std::shared_ptr<BattleMessageRegistry> registry_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kestrel::net
