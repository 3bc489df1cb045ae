#pragma once
// A battle server on loopback behind the battle request sender: what level
// objects send reaches it as decoded messages.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/RequestSender.h"
#include "core/BattleSessionInfo.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/NetworkManager.h"
#include "peers/BattlePeer.h"
#include "support/PumpUntil.h"

namespace kestrel::world::testing {

class BattleServer {
 public:
  BattleServer() = default;
  BattleServer(const BattleServer&) = delete;
  BattleServer& operator=(const BattleServer&) = delete;
  ~BattleServer() {
    net::NetworkManager::GetInstance().SetSender(nullptr);
    if (peer_) peer_->Stop();
  }

  /// Starts the server and installs the sender; a failed connection fails the test.
  void Connect() {
    peer_ = std::make_unique<peers::BattlePeer>();
    peer_->Start(peers::BattlePeer::Mode::Plain);
    channels_.SetLoginAcceptedSource([] { return true; });
    channels_.SetSentHook([this](int, const net::IBattleMessage&) { ++sent_; });
    channels_.Connect(battle::RequestSender::Channel, "127.0.0.1", peer_->Port(), &client_);
    ASSERT_TRUE(Pump([&] { return channels_.IsChannelConnected(battle::RequestSender::Channel); }));
    ASSERT_TRUE(peer_->WaitForHandshake());
    net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels_));
  }
  template <class P>
  bool Pump(P pred) {
    return kestrel::testing::PumpUntil([this] { channels_.UpdateAll(); }, pred);
  }
  /// Every message received so far, in order.
  std::vector<peers::BattlePeer::Received> Received() const { return peer_->Messages(); }
  /// The received messages of type M once at least `count` of them arrived (fewer when the wait ran out).
  template <class M>
  std::vector<M> Of(size_t count) {
    std::vector<M> out;
    Pump([&] {
      out.clear();
      for (const auto& r : Received()) {
        if (const auto* m = dynamic_cast<const M*>(r.message.get())) out.push_back(*m);
      }
      return out.size() >= count;
    });
    return out;
  }
  /// Sends `message` from the server and pumps until the client has taken it off the channel (false when
  /// the wait ran out): a frame or two of pumping is not enough on a busy machine.
  bool Deliver(const net::IBattleMessage& message) {
    const int before = client_.ReceivedCount(message.Id());
    peer_->Send(message);
    return Pump([&] { return client_.ReceivedCount(message.Id()) > before; });
  }
  /// Pumps until the peer has taken in every message the client has sent so far (false when the wait ran
  /// out): what the server makes of a frame's requests is then known in that frame, however busy the machine.
  bool Settle() {
    return Pump([&] {
      return peer_->MessageCount() + static_cast<size_t>(peer_->DecodeErrorCount()) -
                 static_cast<size_t>(peer_->HeartbeatCount()) >=
             sent_;
    });
  }
  peers::BattlePeer& Peer() { return *peer_; }
  battle::BattleClient& Client() { return client_; }

 private:
  std::unique_ptr<peers::BattlePeer> peer_;
  net::ManualTimerService timers_;
  net::MessageChannelSet channels_{timers_};
  BattleSessionInfo info_;
  battle::BattleClient client_{&channels_, &info_};
  size_t sent_ = 0;
};

}  // namespace kestrel::world::testing
