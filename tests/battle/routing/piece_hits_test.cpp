// Hits on the blocks of a level's destructible wall, and their undo over a replay.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/routing/BattleRouter.h"
#include "battle/routing/DirectHandlers.h"
#include "core/BattleSessionInfo.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "support/LogCapture.h"
#include "world/walls/WallsFixture.h"

namespace kestrel::world::testing {
namespace {

class PieceHitsTest : public WallsTest {
 protected:
  PieceHitsTest() {
    battle::routing::BattleRouter::Install(client);
    client.SetSession(&Session());
    LiveAt(10);
  }
  ~PieceHitsTest() override {
    client.SetSession(nullptr);
    Session().ClearTimeline();
  }
  void Hit(uint32_t wall, engine::Vector3 point, std::vector<uint32_t> pieces) {
    auto m = std::make_unique<net::BattleMessage43>();
    m->Data.Field1.value = wall;
    m->Data.Field3.X.value = point.x, m->Data.Field3.Y.value = point.y, m->Data.Field3.Z.value = point.z;
    for (uint32_t p : pieces) m->Data.Field4.Add(net::NetVarUInt(p));
    client.Dispatch(std::move(m));
  }
  BattleSessionInfo info;
  battle::BattleClient client{nullptr, &info};
};

TEST_F(PieceHitsTest, TheListedBlockNearestTheHitBreaksAndAReplayPutsTheBlocksBackFirst) {
  auto wall = Wall(Asset(4), 17);
  const engine::Vector3 nearTwo = wall->GetColliders()[2]->bounds().center;
  Hit(17, nearTwo, {0, 2, 3});
  EXPECT_EQ(Standing(*wall), (std::vector<bool>{true, true, false, true})) << "the first index only starts the search";

  LiveAt(11);
  wall->BreakBlock(0);  // broken since, by another hit
  Rewind(9);
  EXPECT_EQ(Standing(*wall), (std::vector<bool>{true, true, true, true})) << "every listed block put back";
  PlayTo(11);
  EXPECT_EQ(Standing(*wall), (std::vector<bool>{true, true, false, true}));
}

TEST_F(PieceHitsTest, AMissingWallOrAnIndexOutsideItsBlocksIsLogged) {
  auto wall = Wall(Asset(2), 17);
  kestrel::testing::LogCapture log;
  Hit(99, {}, {0});
  EXPECT_TRUE(log.Contains("no destructible object 99")) << log.Dump();
  Hit(17, {}, {5, 0});
  EXPECT_TRUE(log.Contains("piece 5 is outside the pieces of destructible object 17")) << log.Dump();
  Hit(17, {}, {});
  EXPECT_EQ(Standing(*wall), (std::vector<bool>{true, true})) << "nothing broke";

  battle::routing::DirectHandlers::CountPieces(&Context(), 99, {0});  // no wall: nothing
  wall->gameObject()->SetActive(false);
  wall->BreakBlock(1);
  battle::routing::DirectHandlers::CountPieces(&Context(), 17, {1});
  EXPECT_FALSE(wall->GetColliders()[1]->enabled()) << "an inactive wall is left alone";
}

}  // namespace
}  // namespace kestrel::world::testing
