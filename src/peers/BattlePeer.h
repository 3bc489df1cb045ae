#pragma once
// A loopback battle server of its own: accepts one client at a time on
// 127.0.0.1, opens in plain or enciphered mode (mode byte, then in
// enciphered mode its 16-byte public value and the client's in return, one
// ChaCha20 stream per direction), decodes the client's messages with the
// battle codec, counts heartbeats, sends scripted messages, floods well-formed
// ones and misbehaves on demand.
//
// Runs its own I/O thread; every public operation is safe from any thread.
// The waits block the caller up to a deadline and report whether the
// condition was met.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::net {
class IBattleMessage;
}

namespace kestrel::peers {

class RequestAudit;

class BattlePeer {
 public:
  enum class Mode { Plain, Enciphered };

  /// How the peer opens each accepted connection.
  enum class Opening {
    Normal,         ///< the mode byte (with its 16 key bytes when enciphered) in one segment
    SplitKey,       ///< enciphered: the mode byte and 5 key bytes, then the other 11 after a pause
    ExtraKeyBytes,  ///< enciphered: the mode byte and 17 bytes in one segment
    DataAfterMode,  ///< plain: the mode byte and the greeting messages in one segment
    DegenerateKey,  ///< enciphered: the public value 1
    Silent,         ///< nothing at all
  };

  enum class Fault {
    Garbage,          ///< bytes that are no message (a NetBool field of 0x02 after a valid id)
    UnregisteredId,   ///< the id 999, which no handler of the catalogue takes
    CloseMidMessage,  ///< the first half of a message, then the connection closes
    UnknownWithBody,  ///< the id 4000, which no battle message has, with body bytes the client must never read
  };

  /// One message as the peer received it; message is null for an id the codec does not know.
  struct Received {
    uint32_t id = 0;
    std::shared_ptr<net::IBattleMessage> message;
  };
  /// Makes the answers to a received message (any number, sent in order).
  using Responder = std::function<std::vector<std::shared_ptr<net::IBattleMessage>>(const Received&)>;

  BattlePeer();
  ~BattlePeer();
  BattlePeer(const BattlePeer&) = delete;
  BattlePeer& operator=(const BattlePeer&) = delete;

  /// Listens on 127.0.0.1; port 0 picks a free one. Returns the port.
  int Start(Mode mode = Mode::Plain, int port = 0);
  void Stop();
  int Port() const;

  /// For connections accepted from now on.
  void SetMode(Mode mode);
  void SetOpening(Opening opening);
  /// For connections accepted from now on: the messages after the handshake go out a few bytes
  /// at a time (1, 2, 3, 5 bytes in turn, a short pause after each chunk), `chunks` chunks in
  /// all, as a slow link would deliver them; 0 sends each message whole.
  void SetTrickledStart(size_t chunks);
  /// The cipher nonce (12 ASCII characters); the link settings' by default.
  void SetNonce(std::string nonce);
  /// Messages sent right after each handshake (the scripted opening of a battle).
  void SetGreeting(std::vector<std::shared_ptr<net::IBattleMessage>> messages);
  void SetResponder(uint32_t id, Responder responder);
  /// Sees every message of the current client as it is decoded (on the I/O
  /// thread), and every one the codec could not read (with a null message).
  using Observer = std::function<void(const Received&)>;
  void SetObserver(Observer observer);
  /// Reads the client's messages of this id as another class of it (the
  /// latency probe's pair shares ids 1 and 2 with the battle connection's).
  void SetMessageClass(uint32_t id, std::function<std::unique_ptr<net::IBattleMessage>()> create);

  /// To the current client, enciphered as its stream is.
  void Send(const net::IBattleMessage& message);
  void SendRaw(std::vector<uint8_t> bytes);
  void SendFault(Fault fault);
  /// Sends count copies of the message to the current client (after its
  /// handshake) as fast as it reads them, in batches of about 64 KiB.
  void Flood(const net::IBattleMessage& message, size_t count);
  /// Flood messages handed to the socket so far.
  size_t FloodSent() const;
  /// Chunks of messages cut by SetTrickledStart so far.
  size_t ChunksSent() const;
  /// The encoded id and body of a message.
  static std::vector<uint8_t> Encode(const net::IBattleMessage& message);
  void CloseClient();

  bool WaitForClient(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool WaitForAccepts(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  /// Waits until the current client's handshake is done (plain: at once after the mode byte).
  bool WaitForHandshake(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool WaitForMessages(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool WaitForHeartbeats(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  /// Waits until the current client has closed its side (or none is connected).
  bool WaitForClientGone(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  /// Every message of the current and earlier clients, heartbeats included.
  std::vector<Received> Messages() const;
  size_t MessageCount() const;
  int HeartbeatCount() const;
  int AcceptCount() const;
  /// Bytes received that the codec could not read (an unknown id or a format error).
  int DecodeErrorCount() const;
  /// Raw bytes received from the current client after its handshake (deciphered).
  size_t ReceivedByteCount() const;
  /// Its check of every request received, by kind.
  RequestAudit& Audit();
  const RequestAudit& Audit() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace kestrel::peers
