/*
 * Checks a pool that keeps separate stores of reusable objects for each type. Ownership moves out
 * through Get and back through Return, while Count shows how many objects are waiting. The
 * fixture's player is set up before the pool is requested.
 */
#include "core/TypedObjectPool.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Clock.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

struct Shot {
  int hits = 0;
};
struct Trail {};

class TypedObjectPoolTest : public ::testing::Test {
 protected:
  // Declared before the player, which is constructed from it; members initialise in declaration
  // order.
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
};

TEST_F(TypedObjectPoolTest, PrewarmFillsOneTypesPoolAndGetTakesThemBackBeforeMakingNew) {
  PoolUtil::Prewarm<Shot>(0);
  PoolUtil::Prewarm<Shot>(-2);
  engine::Ref<TypedObjectPool> pool = TypedObjectPool::GetInstance();
  EXPECT_EQ(pool->Count<Shot>(), 0) << "nothing for a count of 0 or less";
  PoolUtil::Prewarm<Shot>(3);
  EXPECT_EQ(TypedObjectPool::GetInstance(), pool) << "the scene's one pool";
  EXPECT_EQ(pool->Count<Shot>(), 3);
  EXPECT_EQ(pool->Count<Trail>(), 0);

  std::unique_ptr<Shot> shot = pool->Get<Shot>();
  ASSERT_TRUE(shot);
  EXPECT_EQ(pool->Count<Shot>(), 2);
  shot->hits = 4;
  // Remembers the address, since ownership moves into the pool on the next line.
  Shot* kept = shot.get();
  pool->Return(std::move(shot));
  std::unique_ptr<Shot> again = pool->Get<Shot>();
  EXPECT_EQ(again.get(), kept) << "the last returned comes back first";
  // The pool hands objects back as they were left; resetting them is up to the user.
  EXPECT_EQ(again->hits, 4);
  EXPECT_TRUE(pool->Get<Trail>()) << "an empty pool makes a new one";

  kestrel::testing::LogCapture log;
  // A null object is reported and not stored.
  pool->Return(std::unique_ptr<Trail>());
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(pool->Count<Trail>(), 0);
  pool->Clear();
  EXPECT_EQ(pool->Count<Shot>(), 0);
}

}  // namespace
}  // namespace kestrel
