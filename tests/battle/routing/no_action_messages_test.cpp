// Server messages the client knows and takes no action on: read off the real
// link and counted apart from the messages no handler takes, while a scripts'
// handler set for one still gets it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/routing/BattleRouter.h"
#include "battle/routing/NoActionMessages.h"
#include "core/BattleSessionInfo.h"
#include "engine/EngineFixture.h"
#include "net/battle/messages/catalog.gen.h"
#include "net/battle/messages/messages_link.gen.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "peers/BattlePeer.h"
#include "support/PumpUntil.h"

namespace kestrel::battle::routing {
namespace {

std::shared_ptr<net::IBattleMessage> Make(uint32_t id) {
  for (const net::BattleMessageInfo& info : net::BattleMessageTypes()) {
    if (info.id == id && info.direction != net::BattleDirection::ClientToServer) return info.create();
  }
  return nullptr;
}

class NoActionMessagesTest : public engine::testing::EngineTest {
 protected:
  net::ManualTimerService timers_;
  net::MessageChannelSet channels_{timers_};
  BattleSessionInfo info_;
  BattleClient client_{&channels_, &info_};
  peers::BattlePeer peer_;

  NoActionMessagesTest() {
    BattleRouter::Install(client_);
    channels_.RegisterHandlers(2, nullptr, nullptr, nullptr, nullptr);
  }
  ~NoActionMessagesTest() override {
    channels_.CloseAll();
    peer_.Stop();
  }
};

TEST_F(NoActionMessagesTest, TheyAreCatalogueServerMessagesWithoutARouteAndCountedApartFromUnhandledOnes) {
  // A mark on a routed id would hide nothing and say something false.
  for (uint32_t id : NoActionMessages::Ids()) {
    EXPECT_NE(Make(id), nullptr) << id << " is no server message of the catalogue";
    EXPECT_FALSE(client_.HasRoute(id)) << id;
    EXPECT_TRUE(client_.IsNoActionId(id)) << id;
  }
  // Some server message that nothing takes, when one is left (the build check handles its own).
  std::optional<uint32_t> unhandled;
  for (const net::BattleMessageInfo& info : net::BattleMessageTypes()) {
    if (info.direction == net::BattleDirection::ClientToServer || client_.HasRoute(info.id) ||
        client_.IsNoActionId(info.id) || info.id <= 2 || info.id == net::BattleMessage1014::MessageId)
      continue;
    unhandled = info.id;
    break;
  }
  int scripts452 = 0;
  client_.SetHandler(452, [&](net::IBattleMessage& m) { scripts452 += m.Id() == 452; });
  std::vector<std::shared_ptr<net::IBattleMessage>> greeting = {Make(21), Make(601), Make(601), Make(452), Make(69)};
  if (unhandled) greeting.push_back(Make(*unhandled));
  peer_.SetGreeting(greeting);
  peer_.Start(peers::BattlePeer::Mode::Enciphered);
  channels_.Connect(2, "127.0.0.1", peer_.Port(), &client_);
  const int expected = unhandled ? 5 : 4;
  ASSERT_TRUE(kestrel::testing::PumpUntil([this] { channels_.UpdateAll(); },
                                          [&] { return client_.DroppedCount() == expected && scripts452 == 1; }));
  EXPECT_EQ(client_.NoActionById(), (std::map<uint32_t, int>{{21, 1}, {69, 1}, {601, 2}}));
  if (unhandled) EXPECT_EQ(client_.DroppedById(), (std::map<uint32_t, int>{{*unhandled, 1}}));
  EXPECT_TRUE(channels_.IsChannelConnected(2));
}

}  // namespace
}  // namespace kestrel::battle::routing
