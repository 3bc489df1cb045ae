#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../../channels/BattlePeer.h"
#include "core/ModuleManager.h"
#include "net/battle/runtime/BattleMessageRegistry.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::net {
namespace {

using namespace std::chrono_literals;

class BattleMessage2001 final : public IBattleMessage {
 public:
  static constexpr uint32_t MessageId = 2001;
  using HandlerType = MessageHandler<BattleMessage2001>;
  using CallbackType = MessageHandlerCallback<BattleMessage2001>;
  uint32_t Id() const override { return MessageId; }
  // Writes nothing, so the message has an id but no body.
  void Write(NetWriter&) const override {}
};

class Router final : public IBattleHandlerObject {
 public:
  // Keeps the addresses it was given, so a test can check that they are the holder's own objects
  // and not others of the same type.
  Router(IMessageChannelSet& c, BattleSessionInfo& i) : channels(&c), info(&i) {}
  IMessageChannelSet* channels;
  BattleSessionInfo* info;
  int pongs = 0;
  void RegisterHandlers(BattleMessageRegistry& r) override {
    r.Add<BattleMessage2001>(this, [this](BattleSocketClient&, BattleMessage2001&) { ++pongs; });
  }
};

class Sender final : public IRequestSender {
 public:
  explicit Sender(IMessageChannelSet& c) : channels(&c) {}
  IMessageChannelSet* channels;
};

// Runs a module's start-up coroutine to its end; returns the frames it took.
int RunInit(IModule& module) {
  // A null enumerator counts as zero frames. Each MoveNext that returns true is one frame, so a
  // coroutine that yields once and then ends gives 1.
  engine::EnumeratorPtr e = module.Init();
  int frames = 0;
  while (e && e->MoveNext()) ++frames;
  return frames;
}

class NetworkModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Holder().SetTimerService(&timers_);
    // The factories are set before the Init calls, and the holder starts before the manager,
    // because the manager's parts are built on the holder's channels and session info.
    NetworkManager::SetClientFactory([](IMessageChannelSet& c, BattleSessionInfo& i) {
      return std::make_shared<Router>(c, i);
    });
    NetworkManager::SetSenderFactory([](IMessageChannelSet& c) { return std::make_shared<Sender>(c); });
    EXPECT_EQ(RunInit(Holder()), 1);
    EXPECT_EQ(RunInit(Manager()), 1);
  }
  void TearDown() override {
    Holder().Release();
    // The timer service is a member of the fixture while the holder is a singleton, so the pointer
    // is cleared before the fixture goes away.
    Holder().SetTimerService(nullptr);
    NetworkManager::SetClientFactory(nullptr);
    NetworkManager::SetSenderFactory(nullptr);
  }
  static ConnectionHolder& Holder() { return ConnectionHolder::GetInstance(); }
  static NetworkManager& Manager() { return NetworkManager::GetInstance(); }
  template <class P>
  bool Pump(P pred) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      // Update comes before the check, so the condition is tested at least once after fresh work;
      // false means 10 seconds passed without it holding.
      Holder().Update();
      if (pred()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  ManualTimerService timers_;
  test::BattlePeer peer_;
};

TEST_F(NetworkModulesTest, ManagerBuildsItsPartsOnTheHoldersChannelsAndSessionInfo) {
  auto* router = dynamic_cast<Router*>(Manager().GetClient());
  ASSERT_TRUE(router);
  EXPECT_EQ(router->channels, Holder().GetChannel());
  EXPECT_EQ(router->info, Holder().GetSessionInfo());
  auto* sender = dynamic_cast<Sender*>(Manager().GetSender());
  ASSERT_TRUE(sender);
  EXPECT_EQ(sender->channels, Holder().GetChannel());
  EXPECT_EQ(Holder().GetStage(), 0);
}

TEST_F(NetworkModulesTest, BattleChannelDrivesTheLoginStage) {
  Holder().ConnectBattle("127.0.0.1", peer_.Port());
  ASSERT_TRUE(Pump([] { return Holder().GetStage() == 1; }));
  EXPECT_TRUE(Holder().IsBattleChannelConnected());
  // A second connect is refused while the battle channel is up.
  EXPECT_THROW(Holder().ConnectBattle("127.0.0.1", peer_.Port()), ChannelError);

  // Messages reach the manager's client.
  peer_.SendId(2001);
  auto* router = dynamic_cast<Router*>(Manager().GetClient());
  ASSERT_TRUE(Pump([&] { return router->pongs == 1; }));

  // Past stage 1 the whole protocol passes channel 2.
  Holder().SetStage(2);
  Holder().GetChannel()->Send(2, BattleMessage2001());
  ASSERT_TRUE(peer_.WaitForIds(1, 1));

  // A lost channel resets the stage and stops the heartbeat.
  peer_.CloseLatest();
  ASSERT_TRUE(Pump([] { return Holder().GetStage() == 0; }));
  EXPECT_FALSE(Holder().IsBattleChannelConnected());

  // Reconnecting uses the remembered address.
  Holder().ReconnectBattle();
  ASSERT_TRUE(Pump([] { return Holder().GetStage() == 1; }));
  // The peer's accepts add up over the whole test: one for the first connect and one for the
  // reconnect.
  ASSERT_TRUE(peer_.WaitForAccepts(2));
}

TEST_F(NetworkModulesTest, ReleaseClosesTheBattleChannel) {
  Holder().ConnectBattle("127.0.0.1", peer_.Port());
  ASSERT_TRUE(Pump([] { return Holder().GetStage() == 1; }));
  Holder().Release();
  EXPECT_EQ(Holder().GetStage(), 0);
  // The channel set itself survives Release; only its channels are gone.
  EXPECT_EQ(Holder().GetChannelSet()->ChannelCount(), 0u);
}

}  // namespace
}  // namespace kestrel::net
