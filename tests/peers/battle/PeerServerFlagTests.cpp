// The server's flag raised on the client's player and on one opponent for a while, then lowered; a client
// player down when it is due is left out.
#include <gtest/gtest.h>

#include <vector>

#include "net/battle/messages/messages_events.gen.h"
#include "peers/PeerPlayers.h"
#include "peers/PeerServerFlag.h"

namespace kestrel::peers {
namespace {

constexpr uint8_t kClient = 1;

// Runs the same course with the client's player up and down; only the number of raised flags
// differs, two against one.
TEST(PeerServerFlag, RaisedOnTheClientAndAnOpponentThenLoweredOnceAMatch) {
  for (const bool clientDown : {false, true}) {
    SCOPED_TRACE(clientDown ? "the client's player down" : "the client's player up");
    PeerPlayers players(1, 2, kClient, 1001);
    players.Respawn(0);
    if (clientDown) players.Find(kClient)->alive = false;
    PeerServerFlag flag;
    flag.Plan(0, kClient);
    std::vector<std::pair<uint8_t, bool>> sent;
    // Collects (seat, raised) in the order sent. The ASSERT leaves only this lambda, not the whole
    // test.
    auto take = [&](const PeerPlayers::Messages& m) {
      for (const auto& message : m) {
        const auto* f = dynamic_cast<const net::BattleMessage347*>(message.get());
        ASSERT_NE(f, nullptr);
        sent.emplace_back(f->Data.Field1.value, f->Data.Field2.value);
      }
    };
    for (double now = 0; now < PeerServerFlag::kRaiseAfter - 0.01; now += 0.1) take(flag.Step(now, players));
    EXPECT_TRUE(sent.empty()) << "nothing before it is due";
    take(flag.Step(PeerServerFlag::kRaiseAfter, players));
    ASSERT_EQ(sent.size(), clientDown ? 1u : 2u);
    // The opponent's flag is sent last, so it is at the back whether or not the client's own came
    // before it.
    const uint8_t opponent = sent.back().first;
    EXPECT_NE(players.Find(opponent)->side, players.Find(kClient)->side);
    if (!clientDown) EXPECT_EQ(sent.front(), std::make_pair(kClient, true));
    EXPECT_TRUE(sent.back().second);
    flag.Plan(PeerServerFlag::kRaiseAfter, kClient);  // a second round's plan changes nothing
    const size_t raised = sent.size();
    for (double now = PeerServerFlag::kRaiseAfter + 0.1; now < 20; now += 0.1) take(flag.Step(now, players));
    // Two raised flags give four messages in all, and a single one gives two.
    ASSERT_EQ(sent.size(), 2 * raised) << "each lowered once, and never raised again";
    for (size_t i = raised; i < sent.size(); ++i) {
      // Each lowering is matched with the raising that many places earlier: with two raised, entry
      // 2 goes with 0 and entry 3 with 1. The flags therefore come down in the order they went up.
      EXPECT_EQ(sent[i].first, sent[i - raised].first);
      EXPECT_FALSE(sent[i].second);
    }
    EXPECT_EQ(flag.GetCounts().raised, static_cast<int>(raised));
    EXPECT_EQ(flag.GetCounts().lowered, static_cast<int>(raised));
    EXPECT_EQ(flag.GetCounts().onClient, clientDown ? 0 : 1);
  }
}

}  // namespace
}  // namespace kestrel::peers
