#pragma once
// The socket side of one lobby connection: TCP to a numeric address, reads on
// its own I/O thread, frames (2-byte big-endian length + packed packet) cut
// into pooled buffers and queued for the main thread, asynchronous sends.
//
// Connect, Close, the sends and IsConnected are called from the main thread;
// completions run on the connection's I/O thread under the connection's lock.
// A completion of a client that Close or a reconnect has replaced changes
// nothing and reports nothing. At the received queue's bound the reads stop
// (complete frames past it stay held), and go on from the I/O thread once the
// main thread has taken the queue down to half.

#include <memory>

#include "net/lobby/LobbySocketBase.h"

namespace kestrel::net {

class LobbyTcpConnection final : public LobbySocketBase {
 public:
  static constexpr int ReadSize = 20480;
  static constexpr int FrameHeaderSize = 2;
  static constexpr int MaxPacketSize = 65535 - FrameHeaderSize;
  /// The longest frame body that fits the receive buffer with its header.
  static constexpr int MaxFrameLength = MaxPacketSize - FrameHeaderSize;

  LobbyTcpConnection();
  ~LobbyTcpConnection() override;

  /// Connects to a numeric IPv4 or IPv6 address; no name is resolved. Reports
  /// 0 first when a client existed, then 1, then 2 or 0 from the I/O thread.
  /// A host that is no numeric address, or a bad port, logs an error and reports 0.
  void Connect(const std::string& host, int port) override;
  /// Closes the client and reports 0; packets already queued stay queued.
  void Close() override;
  /// Queues a copy of the bytes for sending; the caller may reuse them at once.
  void SendBytes(std::span<const uint8_t> bytes) override;
  void Send(const PacketBuffer& buffer) override;
  bool IsConnected() override;

 protected:
  void OnReceivedTaken() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kestrel::net
