/*
 * Checks that a subscription hears despawned ids from the active battle's context exactly as long
 * as it is held. Each case starts with a new context, raises ids on its event and looks at what
 * the handler collected. The handler keeps the address of its Hearer, so the Hearer is declared
 * first and outlives the subscription.
 */
#include "character/core/DespawnSubscription.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"

namespace kestrel::character {
namespace {

struct Hearer {
  std::vector<uint64_t> heard;
  void OnGone(ecs::PackedId id) { heard.push_back(id.value); }
};

class DespawnSubscriptionTest : public ::testing::Test {
 protected:
  void SetUp() override { battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>()); }
  void TearDown() override { battle::ActiveBattle::Clear(); }
  static battle::BattleContext& Context() { return *battle::ActiveBattle::GetContext(); }
  static DespawnSubscription::IdHandler HandlerOf(Hearer& h) {
    return DespawnSubscription::IdHandler::Bind<&Hearer::OnGone>(h);
  }
};

TEST_F(DespawnSubscriptionTest, HearsUntilReleasedOrDestroyed) {
  Hearer h;
  {
    DespawnSubscription sub(HandlerOf(h));
    EXPECT_TRUE(sub.IsActive());
    Context().ObjectDespawned.Raise(ecs::PackedId(7));
    sub.Release();
    sub.Release();  // a second release leaves the list alone
    EXPECT_FALSE(sub.IsActive());
    Context().ObjectDespawned.Raise(ecs::PackedId(8));
    DespawnSubscription scoped(HandlerOf(h));
    Context().ObjectDespawned.Raise(ecs::PackedId(9));
  }
  Context().ObjectDespawned.Raise(ecs::PackedId(10));
  // 8 came after the release and 10 after the scoped subscription was destroyed, so neither was
  // heard.
  EXPECT_EQ(h.heard, (std::vector<uint64_t>{7, 9}));
  EXPECT_TRUE(Context().ObjectDespawned.Empty());
}

TEST_F(DespawnSubscriptionTest, WithoutABattleHearsNothingAndAReplacedContextIsLeftAlone) {
  Hearer h;
  battle::ActiveBattle::Clear();
  // Built with no context to join, it stays inactive and does not fail.
  DespawnSubscription none(HandlerOf(h));
  EXPECT_FALSE(none.IsActive());

  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  auto sub = std::make_unique<DespawnSubscription>(HandlerOf(h));
  // Destroys the context that sub had joined while sub still lives.
  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  // The same handler as sub's: if sub released itself from whichever context is current, it would
  // remove this one and the count would be 0.
  Context().ObjectDespawned.Add(HandlerOf(h));
  sub.reset();  // the old context is gone; the new one keeps its own subscriber
  EXPECT_EQ(Context().ObjectDespawned.Count(), 1u);
}

}  // namespace
}  // namespace kestrel::character
