/*
 * Turns raw socket reads into link events through a state machine: mode byte, optional key
 * exchange, then a parse loop. OnReceived takes each read by state_; once the state is Data the
 * bytes go into queue_, and Parse takes messages out of it until bytes run short, the link is full
 * or something fails. The message in progress stays in reading_ and decoder_ between calls, so one
 * message may span many reads. Failed is final: no method leaves it.
 */
#include "net/battle/runtime/BattleReceiver.h"

#include <exception>

#include "core/Log.h"
#include "net/battle/runtime/BattleMessageRegistry.h"
#include "net/battle/runtime/NetWriter.h"
#include "net/crypto/KeyExchange.h"

namespace kestrel::net {

BattleReceiver::BattleReceiver(std::shared_ptr<ClientLink> link, std::shared_ptr<BattleMessageRegistry> registry,
                               const BattleLinkSettings& settings)
    : link_(std::move(link)), registry_(std::move(registry)) {
  // An invalid nonce is only remembered here, since a plain connection does without it.
  nonceValid_ = settings.NonceBytes(nonce_);
}

BattleReceiver::~BattleReceiver() = default;

std::span<const uint8_t> BattleReceiver::OwnKey() const {
  if (!keySession_) return {};
  return keySession_->PublicKey();
}

std::span<const uint8_t> BattleReceiver::StreamKey() const {
  if (!keySession_) return {};
  return keySession_->StreamKey();
}

BattleReceiver::Result BattleReceiver::Fail() {
  state_ = Failed;
  link_->Post(ClientEvent::Closed);
  return {};
}

BattleReceiver::Result BattleReceiver::OnReceived(const uint8_t* bytes, size_t count) {
  if (count == 0) return {true, false};
  switch (state_) {
    case FirstByte: {
      // 1 selects the enciphered mode and any other value the plain one.
      if (bytes[0] == 1) {
        enciphered_ = true;
        if (!nonceValid_) {
          Log::Error("The battle server asks for an enciphered connection, but the link settings have no valid nonce");
          return Fail();
        }
        keySession_ = std::make_unique<crypto::KeySession>();
        state_ = PeerKey;
        if (count == 1) return {true, false};
        // With 17 bytes in the first read, the 16 after the mode byte are the whole key.
        return OnPeerKey(bytes + 1, count - 1);
      }
      state_ = Data;
      // Posted ahead of Parse, so the client is connected before it is handed the first message.
      link_->Post(ClientEvent::Ready);
      // Whatever came with the mode byte is already the stream.
      if (count > 1) queue_.Append(bytes + 1, count - 1);
      return Parse();
    }
    case PeerKey:
      return OnPeerKey(bytes, count);
    case Data:
      queue_.Append(bytes, count);
      return Parse();
    case DerivingKeys:
    case Failed:
      break;
  }
  return {};
}

BattleReceiver::Result BattleReceiver::OnPeerKey(const uint8_t* bytes, size_t count) {
  // The key may come in pieces: with 10 bytes held, need is 6, so a read of 4 waits for more and a
  // read of 7 fails.
  const size_t need = KeyLength - peerKeyCount_;
  if (count > need) {
    Log::ErrorFormat("The battle server sent {0} bytes where {1} bytes of its key were due", count, need);
    return Fail();
  }
  std::copy(bytes, bytes + count, peerKey_.begin() + static_cast<std::ptrdiff_t>(peerKeyCount_));
  peerKeyCount_ += count;
  if (peerKeyCount_ < KeyLength) return {true, false};
  state_ = DerivingKeys;
  try {
    keySession_->DeriveStreamKey(peerKey_);
  } catch (const std::exception&) {
    // The value itself stays out of the log.
    Log::Error("The battle server's public value is unusable (0, 1, P - 1 or not below P); the connection is closed");
    return Fail();
  }
  // Set before state_ becomes Data, so no stream byte is queued ahead of the cipher.
  queue_.SetCipher(keySession_->StreamKey(), 0, nonce_);
  state_ = Data;
  // Reading waits until the client's key is out. Ready is left to OnKeySent, as SendMessage drops
  // messages until that event is dispatched, which keeps them behind the key.
  return {false, true};
}

bool BattleReceiver::OnKeySent(bool sentWhole) {
  if (!sentWhole) {
    Log::Error("Sending the client's key to the battle server failed; the connection is closed");
    Fail();
    return false;
  }
  link_->Post(ClientEvent::Ready);
  return true;
}

BattleReceiver::Result BattleReceiver::Resume() {
  if (state_ != Data) return {};
  return Parse();
}

BattleReceiver::Result BattleReceiver::Parse() {
  constexpr Result kMore{true, false, false};
  const size_t maxBytes = link_->Limits().maxBytes;
  for (;;) {
    if (!reading_.message) {
      uint64_t id = 0;
      // Taken before the id, so the size check counts the id's bytes too.
      messageStart_ = queue_.Consumed();
      {
        NetByteQueue::Access access(queue_);
        const uint8_t* first = access.Peek(1);
        // Nothing is consumed until the whole id is there, so the next call starts at its first
        // byte again.
        if (!first) return kMore;
        const int n = VarIntLength(*first);
        const uint8_t* p = access.Peek(static_cast<size_t>(n));
        if (!p) return kMore;
        id = DecodeVarUIntPayload(p, n);
        access.Consume(static_cast<size_t>(n));
      }
      // An id past 32 bits must not wrap onto a registered one.
      std::shared_ptr<const IMessageHandler> handler = id <= UINT32_MAX ? registry_->Find(static_cast<uint32_t>(id)) : nullptr;
      if (!handler) {
        ClientEvent e;
        e.kind = ClientEvent::UnregisteredId;
        e.id = static_cast<uint32_t>(id);
        link_->Post(std::move(e));
        state_ = Failed;
        return {};
      }
      reading_.kind = ClientEvent::Message;
      reading_.message = handler->CreateMessage();
      reading_.handler = std::move(handler);
      decoder_.Start(*reading_.message, queue_);
    }
    switch (decoder_.Step()) {
      case CoroutineDecoder::Outcome::NeedMoreBytes:
        // One message alone may not hold more than the whole queue may.
        if (queue_.Consumed() - messageStart_ > maxBytes) {
          Log::ErrorFormat(
              "A battle message went past {0} bytes, the limit of what a battle connection may queue; the "
              "connection is closed",
              maxBytes);
          decoder_.Clear();
          reading_ = ClientEvent{};
          return Fail();
        }
        return kMore;
      case CoroutineDecoder::Outcome::Complete: {
        ClientEvent done = std::move(reading_);
        reading_ = ClientEvent{};
        done.bytes = static_cast<size_t>(queue_.Consumed() - messageStart_);
        // A message that arrives whole in one read skips the NeedMoreBytes check, so the size is
        // tested here as well.
        if (done.bytes > maxBytes) {
          Log::ErrorFormat(
              "A battle message of {0} bytes went past {1} bytes, the limit of what a battle connection may queue; "
              "the connection is closed",
              done.bytes, maxBytes);
          return Fail();
        }
        if (!link_->Post(std::move(done))) return {};
        // Checked after each posted message, so a pause falls between two messages and the rest
        // stays in queue_ for Resume.
        if (link_->StopIfFull()) return {false, false, true};
        break;
      }
      case CoroutineDecoder::Outcome::FormatError:
      case CoroutineDecoder::Outcome::NothingToRun:
        reading_ = ClientEvent{};
        return Fail();
    }
  }
}

}  // namespace kestrel::net
