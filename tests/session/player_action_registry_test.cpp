// The players acted on from the match result: a new one tells the rows once.
#include <gtest/gtest.h>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "session/PlayerActionRegistry.h"

namespace kestrel::session {
namespace {

TEST(PlayerActionRegistryTest, ANewPlayerIsAnnouncedOnceAndResetForgetsAll) {
  PlayerActionRegistry& registry = PlayerActionRegistry::GetInstance();
  // The registry is a singleton, so players left by an earlier test would keep the first Add from
  // counting as new.
  registry.Reset();
  int added = 0;
  const Callback<> count([&added] { ++added; });
  EventMessenger::AddListener(EventIds::At(PlayerActionRegistry::kAddedEventIndex), count);
  registry.Add(42);
  registry.Add(42);
  registry.Add(7);
  // The repeated 42 sends nothing, so 42 and 7 give two events.
  EXPECT_EQ(added, 2);
  EXPECT_TRUE(registry.Contains(42));
  EXPECT_FALSE(registry.Contains(8));
  registry.SetPendingTarget(7);
  registry.SetBusy(true);
  EXPECT_EQ(registry.GetPendingTarget(), 7);
  EXPECT_TRUE(registry.IsBusy());
  registry.Reset();
  EXPECT_FALSE(registry.Contains(42));
  EXPECT_FALSE(registry.IsBusy());
  // The callback refers to a local variable and must be removed before that variable goes out of
  // scope.
  EventMessenger::RemoveListener(EventIds::At(PlayerActionRegistry::kAddedEventIndex), count);
}

}  // namespace
}  // namespace kestrel::session
