// The least battle router on channel 2 against a loopback battle peer: every
// message the server may send is read (and dropped unless someone handles its
// id), so the connection stays up; an id outside the catalogue still ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "battle/BattleClient.h"
#include "core/BattleSessionInfo.h"
#include "net/battle/messages/catalog.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "peers/BattlePeer.h"
#include "support/PumpUntil.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using peers::BattlePeer;

class RouterTest : public ::testing::Test {
 protected:
  net::ManualTimerService timers_;
  net::MessageChannelSet channels_{timers_};
  BattleSessionInfo info_;
  BattleClient client_{&channels_, &info_};
  BattlePeer peer_;
  int connected_ = 0, errors_ = 0;

  void SetUp() override {
    channels_.RegisterHandlers(2, Callback<>([this] { ++connected_; }), nullptr, Callback<>([this] { ++errors_; }),
                               nullptr);
  }
  template <class P>
  bool Pump(P pred) {
    return kestrel::testing::PumpUntil([this] { channels_.UpdateAll(); }, pred);
  }
};

TEST_F(RouterTest, EveryServerMessageIsReadAndTheConnectionStaysUp) {
  std::vector<std::shared_ptr<net::IBattleMessage>> all;
  for (const net::BattleMessageInfo& info : net::BattleMessageTypes()) {
    if (info.direction == net::BattleDirection::ClientToServer) continue;
    if (info.id <= 2 && std::string(info.name).back() == 'B') continue;  // the probe's pair
    all.push_back(info.create());
  }
  ASSERT_GT(all.size(), 100u);
  peer_.SetGreeting(all);
  peer_.Start(BattlePeer::Mode::Enciphered);
  int seen2031 = 0;
  client_.SetHandler(2031, [&](net::IBattleMessage& m) {
    EXPECT_NE(dynamic_cast<net::BattleMessage2031*>(&m), nullptr);
    ++seen2031;
  });
  channels_.Connect(2, "127.0.0.1", peer_.Port(), &client_);
  // All but the build check's reply, which the client checks itself, are dropped or the scripts'.
  ASSERT_TRUE(Pump([&] { return client_.DroppedCount() + seen2031 >= int(all.size()) - 1; }));
  ASSERT_TRUE(Pump([&] { return client_.ReceivedCount(1014) == 1; }));
  EXPECT_EQ(client_.DroppedCount() + seen2031, int(all.size()) - 1);
  EXPECT_EQ(client_.DroppedById().count(1014), 0u);
  EXPECT_EQ(client_.BuildCheckFailures(), 1);  // a fresh 1014 is not this build's
  EXPECT_EQ(seen2031, 1);
  EXPECT_EQ(errors_, 0);
  EXPECT_TRUE(channels_.IsChannelConnected(2));

  kestrel::testing::LogCapture log;
  peer_.SendFault(BattlePeer::Fault::UnregisteredId);
  ASSERT_TRUE(Pump([&] { return errors_ > 0; }));
  EXPECT_TRUE(log.Contains("999"));
  EXPECT_FALSE(channels_.IsChannelConnected(2));
}

TEST_F(RouterTest, AForeignBuildIsLoggedOnce) {
  net::BattleMessage1014 foreign;
  foreign.Data.Field1 = "another build";
  peer_.SetGreeting({std::make_shared<net::BattleMessage1014>(foreign)});
  peer_.Start(BattlePeer::Mode::Plain);
  kestrel::testing::LogCapture log;
  channels_.Connect(2, "127.0.0.1", peer_.Port(), &client_);
  ASSERT_TRUE(Pump([&] { return client_.BuildCheckFailures() == 1; }));
  EXPECT_EQ(log.Count("build check"), 1u);
}

}  // namespace
}  // namespace kestrel::battle
