#pragma once
// The receive side of one battle connection, without its socket: the mode
// byte, the server's 16-byte public value, the stream key and both ciphers,
// then the parse of received bytes into messages (id, then the message's
// reader through the decoder). What it learns it posts to the client link as
// events 1 (ready), 3 (message), 4 (closed) and 5 (unregistered id). The
// socket side feeds it each read and does what the result asks (go on
// reading, send the client's public value, or wait: the link's queue is at
// its bound, and the link's onRoom tells when to call Resume).
//
// Used by one thread at a time (the socket's receive completions).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "net/battle/runtime/BattleLinkSettings.h"
#include "net/battle/runtime/ClientEvent.h"
#include "net/battle/runtime/CoroutineDecoder.h"
#include "net/battle/runtime/NetByteQueue.h"

namespace kestrel::net {

namespace crypto {
class KeySession;
}

class BattleMessageRegistry;

class BattleReceiver {
 public:
  enum State { FirstByte = 0, PeerKey = 1, DerivingKeys = 2, Data = 3, Failed = 4 };
  static constexpr size_t KeyLength = 16;

  struct Result {
    bool receiveMore = false;
    /// The client's public value must go out now (unenciphered); then call OnKeySent.
    bool sendKey = false;
    /// The link's queue is full: read nothing until Resume says to.
    bool paused = false;
  };

  BattleReceiver(std::shared_ptr<ClientLink> link, std::shared_ptr<BattleMessageRegistry> registry,
                 const BattleLinkSettings& settings);
  ~BattleReceiver();
  BattleReceiver(const BattleReceiver&) = delete;
  BattleReceiver& operator=(const BattleReceiver&) = delete;

  /// One read's bytes (at least one).
  Result OnReceived(const uint8_t* bytes, size_t count);
  /// After sendKey: whether the whole public value went out. Posts ready (and
  /// the caller starts reading) or logs and posts closed.
  bool OnKeySent(bool sentWhole);
  /// Once the link has room again: parses what was left queued.
  Result Resume();

  State GetState() const { return state_; }
  bool IsEnciphered() const { return enciphered_; }
  /// The client's public value (enciphered mode, once sendKey was asked).
  std::span<const uint8_t> OwnKey() const;
  /// The 32-byte stream key and the nonce for the send cipher (enciphered mode, after sendKey).
  std::span<const uint8_t> StreamKey() const;
  std::span<const uint8_t> Nonce() const { return nonce_; }
  const NetByteQueue& Queue() const { return queue_; }

 private:
  Result OnPeerKey(const uint8_t* bytes, size_t count);
  Result Fail();
  /// Parses what is queued.
  Result Parse();

  std::shared_ptr<ClientLink> link_;
  std::shared_ptr<BattleMessageRegistry> registry_;
  std::array<uint8_t, BattleLinkSettings::NonceLength> nonce_{};
  bool nonceValid_ = false;
  State state_ = FirstByte;
  bool enciphered_ = false;
  std::unique_ptr<crypto::KeySession> keySession_;
  std::array<uint8_t, KeyLength> peerKey_{};
  size_t peerKeyCount_ = 0;

  NetByteQueue queue_;
  CoroutineDecoder decoder_;
  ClientEvent reading_;  // the message being read, if any
  uint64_t messageStart_ = 0;  // the queue's consumed count where it began
};

}  // namespace kestrel::net
